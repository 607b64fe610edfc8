/*
 * Turns the working folder into shelf rows and cover assignments, and works out where covers stand
 * on the shelf picture. scan numbers shelves s and books b and writes both into each cover's tag.
 * placeCover reads a tag's last two digits back as row and column, and snapRow picks the row
 * nearest a dropped cover. The rest builds the bookshelf page and decodes covers from a capped
 * in-memory copy, which CoverReader runs on worker threads.
 */
#include "views/shelfcore.h"

#include "export/uploadcore.h"
#include "kits/escape.h"
#include "kits/safefile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace shelf {

namespace {
// Truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
int cut(double v)
{
    return int(std::trunc(v));
}

// A folder's entries, hidden ones and dangling links included, in shelf
// order; empty when it cannot be listed.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    sortNames(names);
    return names;
}

// The number a text starts with: blanks, a sign, digits with an optional
// fraction; 0 when it starts with none.
double leadingValue(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i)
        ++digits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i)
            ++digits;
    }
    return digits == 0 ? 0.0 : s.mid(start, i - start).toDouble();
}

int digitValue(QChar c)
{
    // Any character other than 0 to 9 gives 0, so a tag ending in letters gives row 0 and column
    // 0.
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}
}  // namespace

bool isShelf(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'.')
        && name.compare(QLatin1String("images"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("not-really-here"), Qt::CaseInsensitive) != 0;
}

bool isBook(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(u'.');
}

QString coverName(const QString &book)
{
    return book + QStringLiteral(".jpg");
}

bool fitsFileName(const QString &name)
{
    // Counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and fail.
    return name.toUtf8().size() <= 255;
}

QString helpTag(const QString &book, int shelf, int number)
{
    // Shelf 12, book 3 gives "Name 123", whose last two characters shelfCode reads as row 2,
    // column 3.
    return book.section(u'.', 0, 0) + u' ' + QString::number(shelf) + QString::number(number);
}

void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal without regard to case fall back to QString's case-sensitive order, so "B"
        // comes before "b" and no two distinct names tie.
        return c != 0 ? c < 0 : a < b;
    });
}

std::array<QString, kCanvases + 1> Scan::finalPaths() const
{
    std::array<QString, kCanvases + 1> paths;
    // A later cover on the same canvas overwrites an earlier one, so canvas 33 ends with the last
    // cover found.
    for (const Cover &c : covers)
        paths[c.canvas] = c.path;
    return paths;
}

Scan scan(const QString &folder)
{
    Scan result;
    if (folder.isEmpty())
        return result;
    // s counts every shelf row, including vanished shelves and files, so the numbers in tags
    // follow the list's shelf rows. k advances only for covers that exist.
    int s = 0, k = 0;
    for (const QString &name : entries(folder)) {
        if (!isShelf(name))
            continue;
        result.rows.append({name, QString(), QString(), QString()});
        ++s;
        const QString shelfPath = folder + u'/' + name;
        const QFileInfo shelfInfo(shelfPath);
        if (!shelfInfo.exists()) {
            // Gone since the listing, or a link to nothing.
            result.notices << QStringLiteral("not exists");
            continue;
        }
        if (!shelfInfo.isDir())
            continue;
        int b = 0;
        for (const QString &book : entries(shelfPath)) {
            if (!isBook(book))
                continue;
            ++b;
            result.rows.append({QStringLiteral("->"), book, QString::number(s), QString::number(b)});
            const QString cover = coverName(book);
            if (!fitsFileName(cover)) {
                result.notices << QStringLiteral("nil");
                continue;
            }
            const QString coverPath = shelfPath + u'/' + book + u'/' + cover;
            if (!QFileInfo::exists(coverPath))
                continue;
            k = std::min(k + 1, kCanvases);
            result.covers.append({k, helpTag(book, s, b), coverPath});
        }
    }
    return result;
}

Code shelfCode(const QString &tag)
{
    // A one-character tag gives that character as the row and leaves the column at 0.
    const QString code = tag.right(2);
    Code c;
    if (code.size() > 0)
        c.row = digitValue(code[0]);
    if (code.size() > 1)
        c.column = digitValue(code[1]);
    return c;
}

CoverPlace placeCover(const QString &tag, int W, int H, int T)
{
    const Code code = shelfCode(tag);
    CoverPlace p;
    // Example: W=800, H=600, T=0, tag "X 23": width 80, left cut(300 - 50) = 250, height 60,
    // rowTops[2] = cut(294 - 60) = 234, so the top is 234.
    p.width = cut(W / 10.0);
    p.left = cut(W / 8.0 * code.column - W / 16.0);
    p.height = cut(H / 10.0);
    for (int n = 0; n < int(kRowPercent.size()); ++n)
        p.rowTops[n] = cut(T + H * kRowPercent[n] / 100.0 - p.height);
    // Digits 6 to 9 leave top empty, so the caller keeps the canvas where it is.
    if (code.row >= 0 && code.row <= 5)
        p.top = p.rowTops[code.row];
    return p;
}

int snapRow(int top, const RowTops &rowTops)
{
    qint64 best = 99999;
    int chosen = -1;
    // Row 0 is no candidate. The strict < keeps the smaller row number when two rows are equally
    // near.
    for (int n = 1; n <= 5; ++n) {
        const qint64 d = std::abs(qint64(rowTops[n]) - top);
        if (d < best) {
            best = d;
            chosen = n;
        }
    }
    return chosen;
}

QString shelfPictureAddress(const QString &endpoint)
{
    // Anything that is not http or https with a host falls back to the built-in endpoint. User
    // info, path, query and fragment are then replaced, so only scheme, host and port carry over.
    QUrl u(endpoint, QUrl::StrictMode);
    const bool web = u.isValid() && !u.host().isEmpty()
                     && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"));
    if (!web)
        u = QUrl(QString::fromLatin1(upload::kBuiltInEndpoint));
    u.setUserInfo(QString());
    u.setPath(QStringLiteral("/simple/shelf12.jpg"));
    u.setQuery(QString());
    u.setFragment(QString());
    // Fully encoded: the address stands in an unquoted attribute.
    return u.toString(QUrl::FullyEncoded);
}

QString bannerDay(const QString &caption)
{
    // Example: "v0.40" gives "40", then 30, then "30". "v0.15" gives 5, padded to "05". A caption
    // ending "x5" reads 0, giving "-10".
    const double day = leadingValue(caption.right(2)) - 10;
    QString text = QString::number(day, 'g', 15);
    if (text.size() < 2)
        text.prepend(u'0');
    return text;
}

QString bookshelfPage(const QString &caption, const QString &endpoint)
{
    const QString div = QStringLiteral("<div style=width:100%;height:100%;margin:0;padding:0;>");
    const QString img = QStringLiteral("<img src=") + shelfPictureAddress(endpoint)
        + QStringLiteral(" style=-webkit-user-select:none;-moz-user-select:none;margin:0;padding:0;"
                         "-ms-user-select:none;user-select:none;width:100%;height:33.3%>");
    return div + div + img + img + img
        + QStringLiteral("<h5 style=position:absolute;left:75px;top:15px;color:yellow;"
                         "font-size:24px;text-align:left;text-indent:0>")
        + QStringLiteral("bookshelf interface looks ok, but is only skin-deep...") + QStringLiteral(" -- 2017/08/")
        + bannerDay(caption) + QStringLiteral(" -- (vaxo-hh-") + escape::htmlText(caption) + u')'
        + QStringLiteral("</h1></div></div>");
}

QSize coverReadSize(const QSize &source, const QSize &bound)
{
    // Example: 1920x1080 into 480x480 gives 480x270. A zero-area source gives an invalid size,
    // which readScaled treats as unreadable. expandedTo keeps a very thin picture at least 1 pixel
    // on each side.
    if (!source.isValid() || source.isEmpty())
        return {};
    if (source.width() <= bound.width() && source.height() <= bound.height())
        return source;
    return source.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

namespace {
QImage readScaled(QIODevice *device)
{
    QImageReader reader(device);
    const QSize size = coverReadSize(reader.size(), kCoverBound);
    // A picture whose size is unknown before decoding is not read: it
    // could only be read whole.
    if (!size.isValid())
        return {};
    reader.setScaledSize(size);
    return reader.read();
}
}  // namespace

QImage readCover(const QString &path)
{
    // Only a regular file of at most the pictures' cap is read: a FIFO
    // would hold the worker (and the quit that waits for it), /dev/zero
    // would be read without end. From memory the JPEG decoder takes its
    // fast path (about a sixth quicker than from the file).
    safefile::Read file = safefile::readRegular(path, safefile::kPictureCap);
    // A failed or over-cap read gives a null image, which CoverReader passes on as an unreadable
    // cover.
    if (!file.ok)
        return {};
    QByteArray data = std::move(file.bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readScaled(&buffer);
}

}  // namespace shelf
