#include "qxm/rendercheck.h"

#include "kits/textops.h"


namespace render {

namespace {
namespace S = qxm;

QString element(const QStringList &l, int i)
{
    return i < l.size() ? l[i] : QString();
}

// The link column (5) is not compared: the typesetter writes each row's
// PDF page into the block table's cell (the heading boxes and the PDF view
// read it there), never into the render's copy, so after an output run the
// two differ by design and not by fault.
struct Check {
    const char *label;
    int column;
    QStringList ThreadArrays::*array;
};
constexpr Check kChecks[] = {
    {"lbccell=", S::glbcn, &ThreadArrays::addrow},
    {"glbcbumper=", S::glbcbumper, &ThreadArrays::bumper},
    {"glbccell2=", S::glbccell2, &ThreadArrays::cell2},
    {"gblctag=", S::glbctag, &ThreadArrays::tag},
    {"glbchtml=", S::glbchtml, &ThreadArrays::html},
    {"glbcimageheight=", S::glbcimageheight, &ThreadArrays::imageheight},
    {"glbcimagewidth=", S::glbcimagewidth, &ThreadArrays::imagewidth},
    {"glbcimageurl=", S::glbcimageurl, &ThreadArrays::imageurl},
    {"glbcimagename=", S::glbcimagename, &ThreadArrays::imagename},
};
}  // namespace

namespace {
// The error list of the table against the render's cells, whatever holds
// them: theirs(i, check) is the render's cell of row i for that check.
template <typename Theirs>
QString errorsOf(const std::vector<qxm::BlockRow> &table, Theirs theirs, const QString &eol)
{
    const QString e2 = eol + eol;
    QString out;
    for (size_t i = 0; i < table.size(); ++i) {
        for (const Check &c : kChecks) {
            const QString &mine = table[i][c.column];
            const QString other = theirs(i, c);
            if (textops::same(mine, other))
                continue;
            out += QLatin1String(c.label) + mine + QStringLiteral(" and x=") + other + e2;
        }
    }
    return out;
}
}  // namespace

QString errorList(const std::vector<qxm::BlockRow> &table, const ThreadArrays &a, const QString &eol)
{
    return errorsOf(table, [&a](size_t i, const Check &c) { return element(a.*c.array, int(i)); }, eol);
}

QString check(std::vector<qxm::BlockRow> &renderRows, const std::vector<qxm::BlockRow> &table, const QString &eol)
{
    renderRows.resize(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        for (const Check &c : kChecks)
            shareEqual(renderRows[i][c.column], table[i][c.column]);
    }
    return errorsOf(table, [&renderRows](size_t i, const Check &c) { return renderRows[i][c.column]; }, eol);
}

}  // namespace render
