#pragma once
// Start-up, load and save logic over values: the working-folder search, the
// book file's normalisation and styling on load, the saved content, the
// dated name and the Desktop HTML copy.

#include "kits/folderitem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace startup {

inline const QString kWorkingFolderName = QStringLiteral("vaxo-folder");
inline const QString kNoFolderMessage =
    QStringLiteral("couldn't find any vaxo-folder in any of the usual places...");
inline const QString kAmbiguousMessage = QStringLiteral(
    "you have folders named 'vaxo-folder' in multiple locations. this is not a good idea. you "
    "should rename the ones you're not using to something else, to avoid confusing yourself, and "
    "this app. for now, i don't know which one to use...");
inline const QString kSeveralMessage = QStringLiteral(
    "you have folders named 'vaxo-folder' in multiple locations. this is not a good idea. you "
    "should rename the ones you're not using to something else, to avoid confusing yourself, and "
    "this app. for now, i'm using the one on the desktop.");

struct FolderSearch {
    int mask = 0;           // 1 home, 2 Documents, 4 Desktop, 8 current directory
    FolderItem chosen;      // none when start-up must stop
    QString message;        // the message box to show first, empty for none
    bool profileGetsPath = false;
};

// Looks for "vaxo-folder" in the four places. One folder reached from two
// places counts once: for the place other than the current directory, and
// among the others for the higher-ranked (Desktop, then Documents, then home).
FolderSearch findWorkingFolder(const FolderItem &desktop, const FolderItem &currentDir,
                               const FolderItem &documents, const FolderItem &home);

// The profile file's content for a search result.
QString profileText(const FolderSearch &search, const QString &eol);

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

}  // namespace startup
