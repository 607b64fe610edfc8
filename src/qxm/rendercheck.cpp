#include "qxm/rendercheck.h"

#include "kits/textops.h"


namespace render {

namespace {
namespace S = qxm;

QString element(const QStringList &l, int i)
{
    return i < l.size() ? l[i] : QString();
}

// The twin list's column of each array.
struct Column {
    int column;
    QStringList ThreadArrays::*array;
};
constexpr Column kTwinColumns[] = {
    {S::glbcn, &ThreadArrays::addrow},
    {S::glbctag, &ThreadArrays::tag},
    {S::glbccell2, &ThreadArrays::cell2},
    {S::glbcimagename, &ThreadArrays::imagename},
    {S::glbcimageurl, &ThreadArrays::imageurl},
    {S::glbcimagewidth, &ThreadArrays::imagewidth},
    {S::glbcimageheight, &ThreadArrays::imageheight},
    {S::glbchtml, &ThreadArrays::html},
    {S::glbcbumper, &ThreadArrays::bumper},
    {S::glbclink5, &ThreadArrays::link5},
};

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

void extendArrays(ThreadArrays &a, int rowCount)
{
    for (QStringList *l : {&a.imagename, &a.imageurl, &a.imagewidth, &a.imageheight, &a.link5, &a.html}) {
        while (l->size() < rowCount)
            l->append(QString());
    }
}

std::vector<qxm::BlockRow> twinRows(const ThreadArrays &a, int rowCount)
{
    std::vector<qxm::BlockRow> rows(size_t(qMax(0, rowCount)));
    for (int i = 0; i < rowCount; ++i) {
        for (const Column &c : kTwinColumns)
            rows[size_t(i)][c.column] = element(a.*c.array, i);
    }
    return rows;
}

QString errorList(const std::vector<qxm::BlockRow> &table, const ThreadArrays &a, const QString &eol)
{
    const QString e2 = eol + eol;
    QString out;
    for (size_t i = 0; i < table.size(); ++i) {
        for (const Check &c : kChecks) {
            const QString &mine = table[i][c.column];
            const QString theirs = element(a.*c.array, int(i));
            if (textops::same(mine, theirs))
                continue;
            out += QLatin1String(c.label) + mine + QStringLiteral(" and x=") + theirs + e2;
        }
    }
    return out;
}

void shareCells(ThreadArrays &a, const std::vector<qxm::BlockRow> &table)
{
    for (const Check &c : kChecks) {
        QStringList &l = a.*c.array;
        const qsizetype n = qMin(l.size(), qsizetype(table.size()));
        for (qsizetype i = 0; i < n; ++i)
            shareEqual(l[i], table[size_t(i)][c.column]);
    }
}

Checked check(ThreadArrays &a, const std::vector<qxm::BlockRow> &table, const QString &eol)
{
    shareCells(a, table);
    const int rows = int(table.size());
    extendArrays(a, rows);
    return {twinRows(a, rows), errorList(table, a, eol)};
}

}  // namespace render
