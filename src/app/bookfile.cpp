#include "app/bookfile.h"

#include "kits/textops.h"

namespace bookfile {

QString LoadedBook::editorText() const
{
    QString out;
    out.reserve(text.size() + 4);
    for (const StyledPiece &p : pieces)
        out += p.text;
    return out;
}

LoadedBook loadBook(const QString &fileText, const QString &eol)
{
    using namespace textops;
    const QString e2 = eol + eol;
    const QString e6 = eol.repeated(6);
    QString t = normalizeLineEnds(fileText, eol);
    t = replaceAll(t, eol.repeated(8), e6);
    t = replaceAll(t, eol.repeated(7), e6);
    t = replaceAll(t, QString(16, u' ') + eol, eol);
    for (int blanks : {6, 5, 4, 3, 2, 1, 1})
        t = replaceFirst(t, QString(blanks, u' ') + eol, eol);

    LoadedBook book;
    book.text = t;
    const QString w = e2 + t + e2;
    const QString framed = e6 + w + e6;
    book.chapters = split(framed, e6);
    book.whole = u' ' + trim(framed) + eol;
    book.numberOfChapters = int(book.chapters.size()) - 2;

    const QStringList pieces = split(w, e2);
    const qsizetype n = pieces.size() - 1;
    int empties = 3;
    for (qsizetype i = 1; i <= n - 2; ++i) {
        book.pieces.append({pieces[i] + e2, empties >= 2});
        empties = pieces[i].isEmpty() ? empties + 1 : 0;
    }
    book.pieces.append({pieces[n - 1] + eol, false});
    return book;
}

QString bookFileContent(const QString &text, const QString &eol)
{
    QString noTabs = text;
    noTabs.remove(u'\t');
    return u' ' + textops::trim(noTabs) + eol;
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

QString datedFileName(const QString &base, const QString &versionCaption, const QDateTime &when)
{
    return base + u'-' + versionCaption.right(2) + QStringLiteral("--") + timeStamp(when)
           + QStringLiteral(".qxm");
}

QString desktopCopy(const QString &page, const QString &eol)
{
    using namespace textops;
    QString t = replaceAll(page, QStringLiteral("</p></div></div></p></div>"),
                           QStringLiteral("</p></div></div>"));
    t = replaceAll(t, QStringLiteral("(9999)\")"), QStringLiteral("(9999)\""));
    const int at = inStr(t, QStringLiteral("</body>"));
    t = at > 0 ? t.left(at - 1) : QString();
    return t + eol + eol + QStringLiteral("</body></html>") + eol + eol;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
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

QString originalCopyName(const QString &bookPath, int n)
{
    return bookPath + QStringLiteral(".windows-1252") + (n > 1 ? u'-' + QString::number(n) : QString());
}

QString foreignEncodingMessage(const QString &bookPath, const QString &copyPath, const QString &error)
{
    const QString read = QStringLiteral("The book file \"%1\" is not UTF-8 text, so vaxo read it as Windows-1252 "
                                        "(Western European). ")
                             .arg(bookPath);
    if (error.isEmpty())
        return read + QStringLiteral("Its original bytes are kept unchanged in \"%1\"; the next save writes the "
                                     "book as UTF-8.")
                          .arg(copyPath);
    return read + QStringLiteral("Its original bytes could not be kept in \"%1\" (%2), so vaxo will not save over "
                                 "the book until they can be.")
                      .arg(copyPath, error);
}

}  // namespace bookfile
