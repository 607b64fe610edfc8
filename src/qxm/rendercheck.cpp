#include "qxm/rendercheck.h"

#include "kits/textops.h"


namespace render {

namespace {
namespace S = qxm;

// The link column (5) is not compared: the typesetter writes each row's
// PDF page into the block table's cell (the heading boxes and the PDF view
// read it there), never into the render's copy, so after an output run the
// two differ by design and not by fault.
struct Check {
    const char *label;
    int column;
};
constexpr Check kChecks[] = {
    {"lbccell=", S::glbcn},
    {"glbcbumper=", S::glbcbumper},
    {"glbccell2=", S::glbccell2},
    {"gblctag=", S::glbctag},
    {"glbchtml=", S::glbchtml},
    {"glbcimageheight=", S::glbcimageheight},
    {"glbcimagewidth=", S::glbcimagewidth},
    {"glbcimageurl=", S::glbcimageurl},
    {"glbcimagename=", S::glbcimagename},
};
}  // namespace

QString check(std::vector<qxm::BlockRow> &renderRows, const std::vector<qxm::BlockRow> &table, const QString &eol)
{
    renderRows.resize(table.size());
    const QString e2 = eol + eol;
    QString out;
    for (size_t i = 0; i < table.size(); ++i) {
        for (const Check &c : kChecks) {
            const QString &mine = table[i][c.column];
            QString &theirs = renderRows[i][c.column];
            shareEqual(theirs, mine);
            if (textops::same(mine, theirs))
                continue;
            out += QLatin1String(c.label) + mine + QStringLiteral(" and x=") + theirs + e2;
        }
    }
    return out;
}

}  // namespace render
