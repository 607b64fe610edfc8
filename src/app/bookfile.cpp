#include "app/bookfile.h"

#include "kits/textfile.h"
#include "kits/textops.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include <algorithm>
#include <vector>

namespace bookfile {

QList<StyledPiece> LoadedBook::pieces() const
{
    QList<StyledPiece> out;
    out.reserve(paragraphs.size());
    qsizetype at = 0;
    for (const StyledParagraph &p : paragraphs) {
        out.append({editor.mid(at, p.length), p.heading});
        at += p.length;
    }
    return out;
}

namespace {
// The seven single replacements of the load, each of the first match in
// the text as it stands then, by one line end: six blanks followed by a
// line end, then five, four, three, two, one and one blank again. The
// first match of k blanks and a line end is the first line end with at
// least k blanks before it, and replacing it takes k blanks from there;
// so the runs of blanks before line ends are found in one pass and the
// text is written again in another.
QString dropFirstBlanksBeforeLineEnds(const QString &t, const QString &eol)
{
    if (eol.isEmpty() || eol.contains(u' ')) {
        QString out = t;
        for (int blanks : {6, 5, 4, 3, 2, 1, 1})
            out = textops::replaceFirst(out, QString(blanks, u' ') + eol, eol);
        return out;
    }
    struct Run {
        qsizetype end;  // where the line end starts
        qsizetype blanks;  // blanks right before it
        qsizetype drop = 0;  // blanks to take away
    };
    std::vector<Run> runs;
    for (qsizetype at = t.indexOf(eol); at >= 0; at = t.indexOf(eol, at + eol.size())) {
        qsizetype blanks = 0;
        while (at - blanks > 0 && t[at - blanks - 1] == u' ')
            ++blanks;
        if (blanks > 0)
            runs.push_back({at, blanks});
    }
    bool changed = false;
    for (int k : {6, 5, 4, 3, 2, 1, 1}) {
        for (Run &r : runs) {
            if (r.blanks - r.drop >= k) {
                r.drop += k;
                changed = true;
                break;
            }
        }
    }
    if (!changed)
        return t;
    QString out;
    out.reserve(t.size());
    qsizetype from = 0;
    for (const Run &r : runs) {
        if (r.drop == 0)
            continue;
        out += QStringView(t).mid(from, r.end - r.drop - from);
        from = r.end;
    }
    out += QStringView(t).mid(from);
    return out;
}
}  // namespace

LoadedBook loadBook(const QString &fileText, const QString &eol)
{
    using namespace textops;
    const QString e2 = eol + eol;
    const QString e6 = eol.repeated(6);
    QString t = normalizeFileLineEnds(fileText, eol);
    t = replaceAll(t, eol.repeated(8), e6);
    t = replaceAll(t, eol.repeated(7), e6);
    t = replaceAll(t, QString(16, u' ') + eol, eol);
    t = dropFirstBlanksBeforeLineEnds(t, eol);

    LoadedBook book;
    book.text = t;
    // The chapters: the pieces of E6 + w + E6 cut at every E6, where w is
    // E E + t + E E; the first piece is the empty one before the first E6.
    // A huge book is copied once for them, and that copy becomes the
    // editor's text.
    QString x;
    x.reserve(e2.size() + t.size() + e2.size() + e6.size());
    x.append(e2).append(t).append(e2).append(e6);
    book.chapters.append(QString());
    for (qsizetype from = 0;;) {
        const qsizetype brk = x.indexOf(e6, from);
        book.chapters.append(x.mid(from, (brk < 0 ? x.size() : brk) - from));
        if (brk < 0)
            break;
        from = brk + e6.size();
    }
    book.whole = u' ' + trim(t) + eol;
    book.numberOfChapters = int(book.chapters.size()) - 2;

    // The paragraphs: the pieces of w cut at every E E (the first, empty,
    // stands before w's first E E), that is those of t + E E. Every piece
    // but the last two goes to the editor followed by E E, the one before
    // the last followed by E; so the editor's text is t + E E up to its
    // last E E, then E. A piece is a heading after a run of two or more
    // empty pieces (the title too), the last one never.
    x.chop(e6.size());
    x.remove(0, e2.size());
    QList<qsizetype> breaks;
    for (qsizetype at = x.indexOf(e2); at >= 0; at = x.indexOf(e2, at + e2.size()))
        breaks.append(at);
    int empties = 3;
    qsizetype from = 0;
    for (qsizetype k = 0; k + 1 < breaks.size(); ++k) {
        const qsizetype length = breaks[k] - from;
        book.paragraphs.append({length + e2.size(), empties >= 2});
        empties = length == 0 ? empties + 1 : 0;
        from = breaks[k] + e2.size();
    }
    book.paragraphs.append({breaks.last() - from + eol.size(), false});
    x.truncate(breaks.last());
    x.append(eol);
    book.editor = std::move(x);
    return book;
}

namespace {
// What of a text goes into the book file: from its first to its last
// character that is no blank, tab or line end (its tabs go too, so these
// are the ends of the text without tabs).
QStringView bookBody(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && textops::isTrimmed(text[b]))
        ++b;
    while (e > b && textops::isTrimmed(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}
}  // namespace

bool bookFileContent(QStringView text, const QString &eol, const std::function<bool(QStringView)> &put)
{
    const QStringView body = bookBody(text);
    if (!put(u" "))
        return false;
    for (qsizetype from = 0; from < body.size();) {
        qsizetype tab = body.indexOf(u'\t', from);
        if (tab < 0)
            tab = body.size();
        if (tab > from && !put(body.mid(from, tab - from)))
            return false;
        from = tab + 1;
    }
    return put(eol);
}

QString bookFileContent(const QString &text, const QString &eol)
{
    QString out;
    out.reserve(bookBody(text).size() + eol.size() + 1);
    bookFileContent(text, eol, [&out](QStringView part) {
        out += part;
        return true;
    });
    return out;
}

bool sameBookFileContent(QStringView a, QStringView b)
{
    const QStringView x = bookBody(a), y = bookBody(b);
    if (!x.contains(u'\t') && !y.contains(u'\t'))
        return x == y;
    // Character by character, the tabs left out.
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < x.size() && x[i] == u'\t')
            ++i;
        while (j < y.size() && y[j] == u'\t')
            ++j;
        if (i == x.size() || j == y.size())
            return i == x.size() && j == y.size();
        if (x[i++] != y[j++])
            return false;
    }
}

QString chapterJoin(const QStringList &chapters, const QString &eol)
{
    return chapters.join(eol.repeated(6));
}

QString timeStamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy_MM_dd__HH_mm_ss"));
}

QString bookFileName(const QString &base, const QString &versionCaption)
{
    return base + u'-' + versionCaption.right(2) + QStringLiteral(".qxm");
}

QString datedFileName(const QString &base, const QString &versionCaption, const QDateTime &when,
                      const QString &kind, int n)
{
    return base + u'-' + versionCaption.right(2) + QStringLiteral("--") + timeStamp(when)
           + (kind.isEmpty() ? QString() : u'-' + kind) + (n > 1 ? u'-' + QString::number(n) : QString())
           + QStringLiteral(".qxm");
}

bool isOfBook(const QString &name, const QString &base, const QString &versionCaption)
{
    const QString book = bookFileName(base, versionCaption);
    if (name == book)
        return true;
    const QString dated = base + u'-' + versionCaption.right(2) + QStringLiteral("--");
    return name.startsWith(dated) && name.endsWith(QLatin1String(".qxm")) && name.size() > dated.size() + 4;
}

NewCopy writeNewCopy(const std::function<QString(int n)> &nameFor,
                     const std::function<textfile::Result(const QString &path)> &write, const QByteArray *same)
{
    for (int n = 1; n <= 999; ++n) {
        const QString path = nameFor(n);
        const textfile::Kind kind = textfile::kindOf(path);
        if (kind == textfile::Kind::Missing) {
            const textfile::Result r = write(path);
            return {r.ok, path, r.error};
        }
        QByteArray there;
        if (same && kind == textfile::Kind::Regular && textfile::readBytes(path, &there).ok && there == *same)
            return {true, path, {}};
    }
    return {false, nameFor(1), QStringLiteral("every name for the copy is taken")};
}

namespace {
// Whether bytes start with an ASCII piece, letters in any case.
bool startsFolded(QByteArrayView bytes, QByteArrayView piece)
{
    return bytes.size() >= piece.size() && qstrnicmp(bytes.data(), piece.data(), piece.size()) == 0;
}
}  // namespace

bool desktopCopy(QByteArrayView page, const QString &eol, const std::function<bool(QByteArrayView)> &put)
{
    // One pass over the page up to its first "</body>", making both
    // replacements on the way. Neither replacement can make or break a
    // "</body>", and the two never overlap, so this is the page with the
    // first replaced everywhere, then the second, then cut. Every match
    // starts with "<" or "(", which no byte of a character outside ASCII
    // is.
    static constexpr QByteArrayView bodyEnd("</body>");
    static constexpr QByteArrayView closes("</p></div></div></p></div>");
    static constexpr QByteArrayView closesBy("</p></div></div>");
    static constexpr QByteArrayView call("(9999)\")");
    static constexpr QByteArrayView callBy("(9999)\"");
    const QByteArrayView p(page);
    const qsizetype n = p.size();
    const char *d = p.data();

    // The parts of the copy, kept as views until the body's end is found
    // (no "</body>": nothing of the page is copied).
    std::vector<QByteArrayView> parts;
    qsizetype from = 0;
    bool cut = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = d[i];
        if (c == '<') {
            if (i + 2 >= n || d[i + 1] != '/')
                continue;
            const char third = char(d[i + 2] | 0x20);
            if (third == 'b' && startsFolded(p.sliced(i), bodyEnd)) {
                cut = true;
                parts.push_back(p.sliced(from, i - from));
                break;
            }
            if (third == 'p' && startsFolded(p.sliced(i), closes)) {
                parts.push_back(p.sliced(from, i - from));
                parts.push_back(closesBy);
                i += closes.size() - 1;
                from = i + 1;
            }
        } else if (c == '(' && p.sliced(i).startsWith(call)) {
            parts.push_back(p.sliced(from, i - from));
            parts.push_back(callBy);
            i += call.size() - 1;
            from = i + 1;
        }
    }
    if (cut) {
        for (QByteArrayView part : parts) {
            if (!part.isEmpty() && !put(part))
                return false;
        }
    }
    const QByteArray e = eol.toUtf8();
    for (QByteArrayView end : {QByteArrayView(e), QByteArrayView(e), QByteArrayView("</body></html>"),
                               QByteArrayView(e), QByteArrayView(e)}) {
        if (!put(end))
            return false;
    }
    return true;
}

QString desktopCopy(const QString &page, const QString &eol)
{
    QByteArray out;
    desktopCopy(page.toUtf8(), eol, [&out](QByteArrayView part) {
        out += part;
        return true;
    });
    return QString::fromUtf8(out);
}

bool isWholeBookFile(QByteArrayView bytes)
{
    return bytes.startsWith(' ') && (bytes.endsWith('\n') || bytes.endsWith('\r'))
           && textfile::isUtf8(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

NewCopy moveToNewName(const QString &path, const std::function<QString(int n)> &nameFor)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 999; ++n) {
        const QString to = nameFor(n);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(to).constData(), RENAME_NOREPLACE)
            == 0)
            return {true, to, {}};
        if (errno == EEXIST)
            continue;
        // A file system without the flag: a plain rename while nothing
        // stands there.
        if ((errno == EINVAL || errno == ENOSYS) && textfile::kindOf(to) == textfile::Kind::Missing
            && ::rename(from.constData(), QFile::encodeName(to).constData()) == 0)
            return {true, to, {}};
        return {false, to, QString::fromLocal8Bit(std::strerror(errno))};
    }
    return {false, nameFor(1), QStringLiteral("every name for the copy is taken")};
}

bool isBlank(const QString &text)
{
    return textops::isBlank(text);
}

QString refusedBookFile(const QString &path, textfile::Kind kind)
{
    switch (kind) {
    case textfile::Kind::Link:
        return QStringLiteral("The book file \"%1\" is a symbolic link. vaxo reads and writes the book only as a "
                              "real file in the working folder, never through a link: put the book file itself "
                              "in its place.")
            .arg(path);
    case textfile::Kind::Other:
        return QStringLiteral("The book file \"%1\" is not a regular file. vaxo reads and writes the book only as "
                              "a real file in the working folder.")
            .arg(path);
    case textfile::Kind::Missing:
    case textfile::Kind::Regular:
        break;
    }
    return {};
}

QString originalCopyName(const QString &bookPath, textfile::Encoding encoding, int n)
{
    const bool utf16 = encoding == textfile::Encoding::Utf16LE || encoding == textfile::Encoding::Utf16BE;
    return bookPath + (utf16 ? QStringLiteral(".utf-16") : QStringLiteral(".windows-1252"))
           + (n > 1 ? u'-' + QString::number(n) : QString());
}

QString foreignEncodingMessage(const QString &bookPath, textfile::Encoding encoding, qsizetype strayBytes,
                               const QString &copyPath, const QString &error)
{
    QString read;
    switch (encoding) {
    case textfile::Encoding::Utf8WithStrayBytes:
        read = QStringLiteral("The book file \"%1\" is UTF-8 text but for %2 %3 that %4 not UTF-8; vaxo read %5 "
                              "as Windows-1252 (Western European) and the rest as UTF-8. ")
                   .arg(bookPath)
                   .arg(strayBytes)
                   .arg(strayBytes == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"),
                        strayBytes == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                        strayBytes == 1 ? QStringLiteral("that byte") : QStringLiteral("those bytes"));
        break;
    case textfile::Encoding::Utf16LE:
    case textfile::Encoding::Utf16BE:
        read = QStringLiteral("The book file \"%1\" is UTF-16 text (%2, as its byte-order mark says), and vaxo "
                              "read it so. ")
                   .arg(bookPath,
                        encoding == textfile::Encoding::Utf16LE ? QStringLiteral("little-endian")
                                                                : QStringLiteral("big-endian"));
        break;
    case textfile::Encoding::Utf8:
    case textfile::Encoding::Windows1252:
        read = QStringLiteral("The book file \"%1\" is not UTF-8 text, so vaxo read it as Windows-1252 "
                              "(Western European). ")
                   .arg(bookPath);
        break;
    }
    if (error.isEmpty())
        return read + QStringLiteral("Its original bytes are kept unchanged in \"%1\"; the next save writes the "
                                     "book as UTF-8.")
                          .arg(copyPath);
    return read + QStringLiteral("Its original bytes could not be kept in \"%1\" (%2), so vaxo will not save over "
                                 "the book until they can be.")
                      .arg(copyPath, error);
}

QString unreadBookMessage(const QString &bookPath, const QString &error)
{
    return QStringLiteral("The book file \"%1\" could not be read: %2. vaxo shows no text and saves nothing over "
                          "the book in this run, so its text stays as it is. Make the file readable (or put a "
                          "readable copy in its place) and start vaxo again.")
        .arg(bookPath, error);
}

QString unreadBookSaveReason(const QString &error)
{
    return QStringLiteral("the book file could not be read when vaxo started (%1), and a save would replace the "
                          "text it holds. Nothing was written. Make the file readable and start vaxo again.")
        .arg(error);
}

QString outsideChangeMessage(const QString &bookPath, const QString &copyPath)
{
    return QStringLiteral("The book file \"%1\" was changed outside vaxo since vaxo last loaded or saved it. "
                          "That version is kept unchanged in \"%2\" before this save wrote the book. Take from "
                          "the copy what you want to keep.")
        .arg(bookPath, copyPath);
}

QString outsideChangeUnkeptReason(const QString &copyPath, const QString &error)
{
    return QStringLiteral("the book file was changed outside vaxo since vaxo last loaded or saved it, and that "
                          "version could not be kept in \"%1\" first (%2). Nothing was written; your text is "
                          "still in the editor.")
        .arg(copyPath, error);
}

QString recoveryNoteName()
{
    return QStringLiteral(".vaxo.recovered");
}

QString folderLostReason()
{
    return QStringLiteral("another vaxo works in this working folder now (this vaxo's lock file was removed or "
                          "replaced while it ran), and two at once would write over each other's saves. Nothing "
                          "was written; your text is still in the editor.");
}

QString noDesktopMessage(const QString &desktopPath, const QString &copyName)
{
    const QString where = desktopPath.isEmpty() ? QStringLiteral("there is no Desktop folder")
                                                : QStringLiteral("there is no Desktop folder \"%1\"").arg(desktopPath);
    return QStringLiteral("The book is saved, but its Desktop copy \"%1\" was not written: %2, and vaxo does not make "
                          "one. (This is said once.)")
        .arg(copyName, where);
}

namespace {
const char kOlderDesktopNote[] = "vaxo-desktop-copy-older.txt";
}  // namespace

void noteOlderDesktopCopy(const QString &noteFolder, const QString &copy, const QString &book)
{
    const textfile::Result r = textfile::write(QDir(noteFolder).filePath(QLatin1String(kOlderDesktopNote)),
                                               copy + u'\n' + book + u'\n');
    if (!r.ok)
        qDebug() << "the older Desktop copy could not be noted:" << r.error;
}

QString olderDesktopCopy(const QString &noteFolder)
{
    const QString note = QDir(noteFolder).filePath(QLatin1String(kOlderDesktopNote));
    QString text;
    if (!QFileInfo::exists(note) || !textfile::read(note, &text).ok)
        return {};
    QFile::remove(note);
    const QStringList lines = text.split(u'\n');
    const QString copy = lines.value(0).trimmed();
    if (copy.isEmpty())
        return {};
    const QString book = lines.value(1).trimmed();
    const QString ofBook = book.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(book);
    // A Desktop that had none (the first save's copy missed its time).
    if (textfile::kindOf(copy) == textfile::Kind::Missing)
        return QStringLiteral("The Desktop copy \"%1\" of the book%2 was not made: vaxo ended before the page of the "
                              "last save was made. The next save makes it.")
            .arg(copy, ofBook);
    return QStringLiteral("The Desktop copy \"%1\" is older than the book%2: vaxo ended before the page of the last "
                          "save was made. The next save writes the copy again.")
        .arg(copy, ofBook);
}

}  // namespace bookfile
