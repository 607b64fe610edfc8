#pragma once
// The book file over values: its normalisation and styling on load, the
// saved content, the chapter join, the dated name and the Desktop HTML copy.

#include "kits/textfile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace bookfile {

struct StyledPiece {
    QString text;      // what is appended to the editor, line ends included
    bool heading;      // bold 30 when true, plain 18 otherwise
};

// A paragraph of the editor's text: its length (line ends included) and
// its style.
struct StyledParagraph {
    qsizetype length;
    bool heading;
};

struct LoadedBook {
    QString text;              // the normalised text
    QStringList chapters;      // element 0 empty, then one per chapter, then the rest
    QString whole;             // one blank + the trimmed chapter text + eol
    int numberOfChapters = 0;
    QString editor;            // the editor's text: its paragraphs in order
    QList<StyledParagraph> paragraphs;  // their lengths and styles
    const QString &editorText() const { return editor; }
    // The paragraphs with their texts.
    QList<StyledPiece> pieces() const;
};

// The book file's text as the editor takes it: line ends made eol, long
// runs of line ends and blanks before line ends normalised, and the
// paragraphs styled (title and chapter heads as headings).
LoadedBook loadBook(const QString &fileText, const QString &eol);

// The book file's content: one blank, then the text with every tab removed
// and trimmed, then eol.
QString bookFileContent(const QString &text, const QString &eol);
// The same handed on part by part, never made whole; false as soon as put
// refuses a part.
bool bookFileContent(QStringView text, const QString &eol, const std::function<bool(QStringView)> &put);
// Whether two texts give the same book file content (neither is made).
//
//     sameBookFileContent(u"\n Title\tx\n", u"Titlex")   // true
bool sameBookFileContent(QStringView a, QStringView b);

// The whole book joined from its chapters (as one-chapter mode holds it).
QString chapterJoin(const QStringList &chapters, const QString &eol);

// "YYYY_MM_DD__hh_mm_ss".
QString timeStamp(const QDateTime &when);
QString bookFileName(const QString &base, const QString &versionCaption);
// The n-th name (from 1) of a dated copy, with its kind (none for the
// copy every save writes, "outside" or "recovered") before the extension:
//
//     datedFileName("howto", "v0.40", when)                  // howto-40--2026_12_12__19_37_11.qxm
//     datedFileName("howto", "v0.40", when, {}, 2)           // howto-40--2026_12_12__19_37_11-2.qxm
//     datedFileName("howto", "v0.40", when, "outside", 3)    // howto-40--2026_12_12__19_37_11-outside-3.qxm
QString datedFileName(const QString &base, const QString &versionCaption, const QDateTime &when,
                      const QString &kind = {}, int n = 1);
// Whether a file name is one of this book's: the book file's, or a dated
// copy's of any kind ("howto-40.qxm", "howto-40--<time>-recovered.qxm").
bool isOfBook(const QString &name, const QString &base, const QString &versionCaption);

// A copy written beside the book under a name of its own: the first of
// nameFor(1), nameFor(2), ... (at most 999) where nothing stands, so that
// no copy ever replaces another. With `same`, a name that holds exactly
// those bytes already is taken as the copy (nothing is written).
struct NewCopy {
    bool ok = false;
    QString path;   // the copy, or the first name when none was written
    QString error;  // empty when ok
};
NewCopy writeNewCopy(const std::function<QString(int n)> &nameFor,
                     const std::function<textfile::Result(const QString &path)> &write,
                     const QByteArray *same = nullptr);

// The Desktop copy of the book page: everything before the first "</body>",
// then two line ends, "</body></html>", and line ends.
QString desktopCopy(const QString &page, const QString &eol);
// The same of a page kept as UTF-8, handed on part by part as UTF-8, never
// held whole (a big book's page is hundreds of megabytes); false as soon as
// put refuses a part.
bool desktopCopy(QByteArrayView page, const QString &eol, const std::function<bool(QByteArrayView)> &put);

// True when the text holds nothing but blanks, tabs and line ends: what a
// save would write is then an empty book.
bool isBlank(const QString &text);

// Why the file at path cannot be the book (empty when it can): a book file
// is a regular file, never a link or anything else.
QString refusedBookFile(const QString &path, textfile::Kind kind);

// The n-th name (from 1) for the copy that keeps a book's original bytes
// when it was not read as plain UTF-8: "<book file>.windows-1252" (read as
// Windows-1252, wholly or its stray bytes) or "<book file>.utf-16", then
// with "-2", "-3" and on.
QString originalCopyName(const QString &bookPath, textfile::Encoding encoding, int n);

// What the author is told once when the book was not read as plain UTF-8:
// how it was read (with the count of stray bytes of a UTF-8 book), the
// copy that keeps the original, or (error not empty) why it could not be
// made, so that no save writes over the book until it can.
QString foreignEncodingMessage(const QString &bookPath, textfile::Encoding encoding, qsizetype strayBytes,
                               const QString &copyPath, const QString &error);

// What the author is told when the book file stands but could not be
// read (error: the system's reason): the editor stays empty and nothing is
// saved over the book in this run.
QString unreadBookMessage(const QString &bookPath, const QString &error);
// Why a save after such a load writes nothing (follows "could not be saved
// to <book>: ").
QString unreadBookSaveReason(const QString &error);

// What the author is told when a save found the book file changed since
// vaxo loaded or saved it (by another program, a sync client, a shell):
// the version found is kept in copyPath, and the save goes on.
QString outsideChangeMessage(const QString &bookPath, const QString &copyPath);
// Why a save wrote nothing when that version could not be kept (follows
// "could not be saved to <book>: ").
QString outsideChangeUnkeptReason(const QString &copyPath, const QString &error);

// The note in the working folder that names the recovery copies beside
// the book, for the next start (recoverynote.h).
QString recoveryNoteName();

// Whether bytes have the shape of every book file a save or a recovery
// copy writes: one blank first, a line end last, well-formed UTF-8. A
// write cut short while it wrote ends short of its last line end (as a
// rule: a cut that falls right after a line end is not told apart).
//
//     isWholeBookFile(" Title\n\nText.\n")   // true
//     isWholeBookFile(" Title\n\nTe")         // false
bool isWholeBookFile(QByteArrayView bytes);

// Moves a file to the first of nameFor(1), nameFor(2), ... (at most 999)
// where nothing stands, never over anything.
NewCopy moveToNewName(const QString &path, const std::function<QString(int n)> &nameFor);

// What a save says when the working folder's lock was lost to another run
// (follows "could not be saved to <book>: ").
QString folderLostReason();

// What a save says (once a run) when there is no Desktop folder for the
// Desktop copy: the folder looked for (may be empty) and the copy's name.
QString noDesktopMessage(const QString &desktopPath, const QString &copyName);

// A Desktop copy that a run's end could not make (its page was not ready
// in time): noted in `noteFolder`, and told once by the next start, which
// says which copy is older than which book, or that it was not made when
// none stands (empty when none is noted; the note goes).
void noteOlderDesktopCopy(const QString &noteFolder, const QString &copy, const QString &book);
QString olderDesktopCopy(const QString &noteFolder);

}  // namespace bookfile
