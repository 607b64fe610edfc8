#pragma once
// The book file over values: its normalisation and styling on load, the
// saved content, the chapter join, the dated name and the Desktop HTML copy.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace bookfile {

struct StyledPiece {
    QString text;      // what is appended to the editor, line ends included
    bool heading;      // bold 30 when true, plain 18 otherwise
};

struct LoadedBook {
    QString text;              // the normalised text
    QStringList chapters;      // element 0 empty, then one per chapter, then the rest
    QString whole;             // one blank + the trimmed chapter text + eol
    int numberOfChapters = 0;
    QList<StyledPiece> pieces; // the editor's paragraphs in order
    QString editorText() const;
};

// The book file's text as the editor takes it: line ends made eol, long
// runs of line ends and blanks before line ends normalised, and the
// paragraphs styled (title and chapter heads as headings).
LoadedBook loadBook(const QString &fileText, const QString &eol);

// The book file's content: one blank, then the text with every tab removed
// and trimmed, then eol.
QString bookFileContent(const QString &text, const QString &eol);

// The whole book joined from its chapters (as one-chapter mode holds it).
QString chapterJoin(const QStringList &chapters, const QString &eol);

// "YYYY_MM_DD__hh_mm_ss".
QString timeStamp(const QDateTime &when);
QString bookFileName(const QString &base, const QString &versionCaption);
QString datedFileName(const QString &base, const QString &versionCaption, const QDateTime &when);

// The Desktop copy of the book page: everything before the first "</body>",
// then two line ends, "</body></html>", and line ends.
QString desktopCopy(const QString &page, const QString &eol);

}  // namespace bookfile
