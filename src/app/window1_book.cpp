// The book file: loading it into the editor at start-up, saving it.

#include "app/app.h"
#include "app/bookfile.h"
#include "editing/editorformat.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "window/window1.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QTextCursor>

QString Window1::editorText() const
{
    // The editor keeps its text read until the next change: the text with
    // its line ends made geol is kept as long (a book is read many times
    // between two edits).
    const QString raw = TextArea1->text();
    if (!raw.isSharedWith(m_editorRaw) || raw.size() != m_editorRaw.size() || m_editorEol != geol) {
        m_editorRaw = raw;
        m_editorEol = geol;
        m_editorText = textops::normalizeLineEnds(raw, geol.isEmpty() ? QStringLiteral("\n") : geol);
    }
    return m_editorText;
}

namespace {
// The digest that tells whether the book file was changed outside vaxo.
constexpr auto kDigest = QCryptographicHash::Blake2b_256;

// Keeps bytes in a copy beside the book: in the first copy name that is
// free or already holds exactly these bytes; never over other content.
bookfile::NewCopy keepOriginal(const QString &book, textfile::Encoding encoding, const QByteArray &bytes)
{
    return bookfile::writeNewCopy(
        [&](int n) { return bookfile::originalCopyName(book, encoding, n); },
        [&](const QString &path) { return textfile::writeBytes(path, bytes, {textfile::permissionsOf(book)}); },
        &bytes);
}
}  // namespace

void Window1::loadBook()
{
    if (gvaf.isNone() || !gvaf.exists())
        return;
    gfilepath = gvaf.child(bookfile::bookFileName(gmyfilename, versionnumber->caption()));
    if (gfilepath.isNone()) {
        speak(QStringLiteral("fff is nil"));
        return;
    }
    // Only a real file is the book: never a link (whose target may be any
    // file of the system) or a device, folder or pipe.
    const QString refused = bookfile::refusedBookFile(gfilepath.nativePath(), textfile::kindOf(gfilepath.nativePath()));
    if (!refused.isEmpty()) {
        speak(QStringLiteral("nil"));
        Prompts::message(refused);
        return;
    }
    if (!gfilepath.exists()) {
        const QString missing = QStringLiteral("today's book file doesn't seem to be there.");
        speak(missing);
        Prompts::message(missing);
        return;
    }
    QString fileText;
    {
        // The bytes are read once: a book that is not UTF-8 keeps exactly
        // the bytes that were read.
        QByteArray bytes;
        const auto r = textfile::readBytes(gfilepath.nativePath(), &bytes);
        if (!r.ok) {
            // The book stands but its text could not be had: the editor
            // stays hidden, and no save of this run may write over it.
            qDebug() << "load:" << gfilepath.nativePath() << r.error;
            m_unreadBook = gfilepath.nativePath();
            m_unreadBookReason = r.error;
            speak(QStringLiteral("nil"));
            Prompts::message(bookfile::unreadBookMessage(m_unreadBook, m_unreadBookReason));
            return;
        }
        m_bookDigest = QCryptographicHash::hash(bytes, kDigest);
        qsizetype stray = 0;
        fileText = textfile::decode(bytes, &m_bookEncoding, &stray);
        if (m_bookEncoding != textfile::Encoding::Utf8)
            keepForeignOriginal(bytes, stray);
    }

    {
        const bookfile::LoadedBook book = bookfile::loadBook(fileText, geol);
        fileText = QString();
        gchapters = book.chapters;
        gwhole = book.whole;
        gnumberofchapters = book.numberOfChapters;
        // The book is converted on a worker while the editor is filled;
        // the conversion at the end of the load takes that result.
        convertAhead(book.editorText());
        fillEditor(book);
    }
    // The loaded text is where undo stops: the filling and styling above
    // are not the author's edits.
    TextArea1->document()->clearUndoRedoStacks();
    TextArea1->setTextCursor(QTextCursor(TextArea1->document()));
    TextArea1->setVisible(true);
    gh2black = 0;
    gsavedtext = editorText();

    dotimer1action(QStringLiteral("open line 76"));
    gsavedtext = sameText(gsavedtext);
    // Start-up goes on with the book converted (the window is not shown
    // yet): the conversion started ahead is waited for here, and the
    // second call's words follow its own.
    preview()->finishConversion();
    doconvert();
}

void Window1::writeDesktopCopy(const QString &page, const textfile::Options &asTheBook)
{
    // The Desktop copy is reported like the dated copy; a missing Desktop
    // is not made, and said once a run.
    const FolderItem desktop = Places::desktop();
    const QString copyName = gmyfilename + QStringLiteral(".html");
    if (desktop.exists()) {
        const FolderItem copy = desktop.child(copyName);
        const auto r = textfile::writeText(
            copy.nativePath(),
            [&](const textfile::PutText &put) { return bookfile::desktopCopy(page, geol, put); },
            asTheBook);
        if (!r.ok)
            Prompts::message(QStringLiteral("The Desktop copy \"%1\" could not be written: %2")
                                 .arg(copy.nativePath(), r.error));
    } else if (!m_toldNoDesktop) {
        m_toldNoDesktop = true;
        Prompts::message(bookfile::noDesktopMessage(desktop.nativePath(), copyName));
    }
}

void Window1::fillEditor(const bookfile::LoadedBook &book)
{
    // The paragraphs go in with their styles: the title and every chapter
    // head bold 30, the rest plain 18, all in Georgia. Paragraphs of one
    // style in a row go in as one text, every block with the editor's line
    // spacing.
    TextArea1->clear();
    const QTextCharFormat formats[2] = {editing::editorCharFormat(false), editing::editorCharFormat(true)};
    // The filling is no edit of the author's: it records nothing to undo.
    QTextDocument *const d = TextArea1->document();
    const bool undo = d->isUndoRedoEnabled();
    d->setUndoRedoEnabled(false);
    QTextCursor c(d);
    c.beginEditBlock();
    TextArea1->spaceBlock(c);
    QString run;
    bool runHeading = false;
    for (const bookfile::StyledPiece &p : book.pieces) {
        if (p.heading != runHeading && !run.isEmpty()) {
            c.insertText(run, formats[runHeading]);
            run.clear();
        }
        run += p.text;
        runHeading = p.heading;
    }
    if (!run.isEmpty())
        c.insertText(run, formats[runHeading]);
    c.endEditBlock();
    d->setUndoRedoEnabled(undo);
}

void Window1::keepForeignOriginal(const QByteArray &original, qsizetype strayBytes)
{
    // The original bytes are kept beside the book before anything writes
    // the book as UTF-8; until they are, no save writes over the book.
    const QString book = gfilepath.nativePath();
    const bookfile::NewCopy kept = keepOriginal(book, m_bookEncoding, original);
    if (!kept.ok)
        m_unkeptOriginal = original;
    Prompts::message(bookfile::foreignEncodingMessage(book, m_bookEncoding, strayBytes, kept.path,
                                                      kept.ok ? QString() : kept.error));
}

namespace {
// A save that did not reach the disk is never reported as saved.
void failed(const QString &file, const QString &why)
{
    Prompts::message(QStringLiteral("The book could not be saved to \"%1\": %2").arg(file, why));
}
}  // namespace

QString Window1::bookText() const
{
    // One-chapter mode saves the whole book, never the one chapter shown.
    return gallorone == u"one" ? bookfile::chapterJoin(gchapters, geol) : editorText();
}

int Window1::bookPermissions() const
{
    if (gvaf.isNone())
        return -1;
    return textfile::permissionsOf(gvaf.child(bookfile::bookFileName(gmyfilename, versionnumber->caption())).nativePath());
}

bool Window1::saveBarred()
{
    // After a load that could not read the book, the editor never held its
    // text: whatever a save wrote would replace the book's text.
    if (!m_unreadBook.isEmpty()) {
        failed(m_unreadBook, bookfile::unreadBookSaveReason(m_unreadBookReason));
        return true;
    }
    // A working folder that another run holds now gets no more saves; the
    // lock is looked at first (a lock file removed since the last refresh
    // is made again).
    if (auto *app = qobject_cast<App *>(QCoreApplication::instance())) {
        app->folderLock().refresh();
        if (app->folderLock().lost()) {
            failed(gfilepath.nativePath(), bookfile::folderLostReason());
            return true;
        }
    }
    return false;
}

bool Window1::mayReplaceBook(const QString &book, const QString &text, const QDateTime &now, QString *outsideCopy)
{
    if (!confirmEmptySave(text, book))
        return false;
    if (!m_unkeptOriginal.isNull()) {
        const bookfile::NewCopy kept = keepOriginal(book, m_bookEncoding, m_unkeptOriginal);
        if (!kept.ok) {
            failed(book, QStringLiteral("its original bytes could not be kept in \"%1\" first: %2")
                             .arg(kept.path, kept.error));
            return false;
        }
        m_unkeptOriginal = QByteArray();
    }
    // What was written there from outside is kept before it is replaced.
    return keepOutsideVersion(book, now, outsideCopy);
}

bool Window1::keepOutsideVersion(const QString &book, const QDateTime &now, QString *keptCopy)
{
    // What stands there now against what this run last read or wrote: a
    // file only touched is the same; a file that is gone has nothing to keep.
    QByteArray found;
    if (textfile::kindOf(book) == textfile::Kind::Regular) {
        const textfile::Result r = textfile::digestOf(book, kDigest, &found);
        if (!r.ok) {
            failed(book, QStringLiteral("it could not be read to see whether it was changed outside vaxo (%1). "
                                        "Nothing was written; your text is still in the editor.")
                             .arg(r.error));
            return false;
        }
    }
    if (found.isEmpty() || found == m_bookDigest)
        return true;
    const QString version = versionnumber->caption();
    auto copyName = [&](int n) {
        return gvaf.child(bookfile::datedFileName(gmyfilename, version, now, QStringLiteral("outside"), n)).nativePath();
    };
    QByteArray bytes;
    const textfile::Result read = textfile::readBytes(book, &bytes);
    const bookfile::NewCopy kept =
        read.ok ? bookfile::writeNewCopy(copyName,
                                         [&](const QString &path) {
                                             // Synced with its folder: it is someone's work.
                                             return textfile::writeBytes(path, bytes, {bookPermissions(), nullptr, true});
                                         })
                : bookfile::NewCopy{false, copyName(1), read.error};
    if (!kept.ok) {
        failed(book, bookfile::outsideChangeUnkeptReason(kept.path, kept.error));
        return false;
    }
    // Kept: a save that fails from here on does not keep it again. The
    // author is told once the book has been written: no question waits
    // between this look at the book and the write.
    m_bookDigest = QCryptographicHash::hash(bytes, kDigest);
    *keptCopy = kept.path;
    return true;
}

textfile::Result Window1::writeBookFile(const QString &book, const QString &content)
{
    QCryptographicHash digest(kDigest);
    textfile::Options options;
    options.digest = &digest;
    // The book's new name is on the disk too before it counts as saved.
    options.syncFolder = true;
    const textfile::Result r = textfile::write(book, content, options);
    if (r.ok) {
        m_bookDigest = digest.result();
    } else {
        // A write that failed after its rename (the folder's sync) left
        // the new text in the book: that is no change from outside.
        QByteArray now;
        if (textfile::digestOf(book, kDigest, &now).ok && now == digest.result())
            m_bookDigest = now;
    }
    return r;
}

bool Window1::dosave()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (saveBarred())
        return false;
    if (gvaf.isNone()) {
        speak(QStringLiteral("gvaffis is nil"));
        failed(QStringLiteral("vaxo-folder"), QStringLiteral("no working folder was found."));
        return false;
    }
    if (!gvaf.exists()) {
        speak(QStringLiteral("gvaffis not exists"));
        failed(gvaf.nativePath(), QStringLiteral("the folder does not exist."));
        return false;
    }
    const QString version = versionnumber->caption();
    const FolderItem current = gvaf.child(bookfile::bookFileName(gmyfilename, version));

    // Nothing is written beside or through a book file that is not a real file.
    const QString refused = bookfile::refusedBookFile(current.nativePath(), textfile::kindOf(current.nativePath()));
    if (!refused.isEmpty()) {
        Prompts::message(refused);
        return false;
    }

    const QString text = bookText();
    QString outsideCopy;
    if (!mayReplaceBook(current.nativePath(), text, now, &outsideCopy))
        return false;
    const QString content = bookfile::bookFileContent(text, geol);

    // The copies are as private as the book; a dated copy never replaces
    // another (a second save within the second gets "-2", and on).
    const textfile::Options asTheBook{bookPermissions()};
    const bookfile::NewCopy dated = bookfile::writeNewCopy(
        [&](int n) { return gvaf.child(bookfile::datedFileName(gmyfilename, version, now, {}, n)).nativePath(); },
        [&](const QString &path) { return textfile::write(path, content, asTheBook); });
    const auto currentWrite = writeBookFile(current.nativePath(), content);
    if (!currentWrite.ok)
        failed(current.nativePath(), currentWrite.error);
    if (!outsideCopy.isEmpty())
        Prompts::message(bookfile::outsideChangeMessage(current.nativePath(), outsideCopy));
    if (!currentWrite.ok)
        return false;
    if (!dated.ok)
        Prompts::message(QStringLiteral("The dated copy \"%1\" could not be written: %2").arg(dated.path, dated.error));
    speak(QStringLiteral("saved"));
    gsavedtext = text;

    dotimer1action(QStringLiteral("after save"));
    gsavedtext = sameText(gsavedtext);

    // The Desktop copy is of the page of exactly the text saved: it is
    // written once that text's conversion has arrived, also when a newer
    // one has replaced it in the previews by then. In one-chapter mode,
    // where a save converts nothing, and where the text could not be
    // converted, it is of the book page as it stands.
    const auto copy = [this, asTheBook](const BookPreview::Book &book) { writeDesktopCopy(book.page, asTheBook); };
    if (gallorone == u"one" || !preview()->whenMade(text, copy))
        preview()->whenConverted([this, copy] { copy(*preview()->book()); });
    // The second call's words follow those of the conversion that the
    // index refresh started.
    preview()->whenConverted([this] { doconvert(); });
    return true;
}

bool Window1::confirmEmptySave(const QString &text, const QString &bookPath)
{
    if (!bookfile::isBlank(text))
        return true;
    if (textfile::kindOf(bookPath) != textfile::Kind::Regular)
        return true;
    // A book that cannot be read now may hold any text: it is not taken
    // for an empty one.
    QString old;
    const textfile::Result read = textfile::read(bookPath, &old);
    if (read.ok && bookfile::isBlank(old))
        return true;
    enum { SaveEmpty, Cancel };
    const int answer = Prompts::ask(
        QStringLiteral("The editor is empty. Save anyway, and replace the book \"%1\" with an empty one?").arg(bookPath),
        read.ok ? QStringLiteral("The book file holds %1 characters of text now.").arg(textops::trim(old).size())
                : QStringLiteral("The book file cannot be read now (%1), so what it holds is not known.").arg(read.error),
        {QStringLiteral("save empty"), QStringLiteral("Cancel")}, Cancel, Cancel);
    if (answer == SaveEmpty)
        return true;
    speak(QStringLiteral("not saved"));
    return false;
}

void Window1::dosnowball()
{
    dosave();
}

void Window1::savebutton_Action(BevelButton *)
{
    dosave();
    dofinishsound();
}

bool Window1::_stuffsnowball_Action()
{
    dosnowball();
    return true;
}

void Window1::BevelButton4_Action(BevelButton *)
{
    QString outsideCopy;
    const QString text = bookText();
    if (!saveBarred() && !gfilepath.isNone()
        && mayReplaceBook(gfilepath.nativePath(), text, QDateTime::currentDateTime(), &outsideCopy)) {
        const auto r = writeBookFile(gfilepath.nativePath(), bookfile::bookFileContent(text, geol));
        if (r.ok)
            speak(QStringLiteral("drop box save"));
        else
            failed(gfilepath.nativePath(), r.error);
        if (!outsideCopy.isEmpty())
            Prompts::message(bookfile::outsideChangeMessage(gfilepath.nativePath(), outsideCopy));
    }
    speak(QStringLiteral("ok"));
}
