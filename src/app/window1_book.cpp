// The book file: loading it into the editor at start-up, saving it.

#include "app/app.h"
#include "app/bookfile.h"
#include "convert/bookpreview.h"
#include "editing/editorformat.h"
#include "export/outputrun.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "window/window1.h"

#include <QByteArray>
#include <QCoreApplication>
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
        m_editorText = textops::normalizeFileLineEnds(raw, geol.isEmpty() ? QStringLiteral("\n") : geol);
    }
    return m_editorText;
}

BookFile::Names Window1::bookNames() const
{
    return {gvaf.isNone() ? QString() : gvaf.nativePath(), gmyfilename, versionnumber->caption()};
}

void Window1::loadBook()
{
    if (gvaf.isNone() || !gvaf.exists())
        return;
    gfilepath = gvaf.child(bookfile::bookFileName(gmyfilename, versionnumber->caption()));
    if (gfilepath.isNone()) {
        speak(QStringLiteral("fff is nil"));
        return;
    }
    // What saves that were cut short (a kill -9, a power cut) left behind
    // goes first; this run holds the working folder.
    {
        QStringList places{gvaf.nativePath()};
        if (const FolderItem desktop = Places::desktop(); desktop.exists())
            places << desktop.nativePath() << outputrun::productFolders(desktop.nativePath(), gmyfilename);
        BookFile::removeLeftovers(places);
    }
    const BookFile::Loaded loaded = m_bookFile->load(gfilepath.nativePath());
    switch (loaded.outcome) {
    case BookFile::Loaded::Outcome::Missing: {
        const QString missing = QStringLiteral("today's book file doesn't seem to be there.");
        speak(missing);
        Prompts::message(missing);
        return;
    }
    case BookFile::Loaded::Outcome::Refused:
    case BookFile::Loaded::Outcome::Unread:
        // The editor stays hidden; no save of this run writes over the book.
        speak(QStringLiteral("nil"));
        for (const QString &m : loaded.messages)
            Prompts::message(m);
        return;
    case BookFile::Loaded::Outcome::Loaded:
        break;
    }
    for (const QString &m : loaded.messages)
        Prompts::message(m);

    {
        const bookfile::LoadedBook book = bookfile::loadBook(loaded.text, geol);
        gchapters = book.chapters;
        gwhole = book.whole;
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
    m_bookFile->setSavedText(editorText());
    handOverUnsaved();

    dotimer1action(QStringLiteral("open line 76"));
    m_bookFile->setSavedText(sameText(m_bookFile->savedText()));
    // Start-up goes on with the book converted (the window is not shown
    // yet): the conversion started ahead is waited for here, and the
    // second call's words follow its own.
    preview()->finishConversion();
    doconvert();
}

void Window1::writeDesktopCopy(std::function<QByteArray()> page)
{
    // The Desktop copy is reported like the dated copy; a missing Desktop
    // is not made, and said once a run. It is written on the book file's
    // worker, after the save it belongs to.
    const FolderItem desktop = Places::desktop();
    const QString copyName = gmyfilename + QStringLiteral(".html");
    if (!desktop.exists()) {
        if (!m_toldNoDesktop) {
            m_toldNoDesktop = true;
            Prompts::message(bookfile::noDesktopMessage(desktop.nativePath(), copyName));
        }
        return;
    }
    const QString path = desktop.child(copyName).nativePath();
    m_bookFile->writeDesktopCopy(path, std::move(page), geol, bookPermissions(), [path](const QString &error) {
        if (!error.isEmpty())
            Prompts::message(QStringLiteral("The Desktop copy \"%1\" could not be written: %2").arg(path, error));
    });
}

void Window1::writeDesktopCopyOf(const QString &text)
{
    // The page of exactly the text saved: the one a conversion made of it,
    // or else one made for the copy alone, in its turn with the
    // conversions (in one-chapter mode the whole book as the save wrote
    // it): a huge book's pages are made one at a time.
    auto ofBook = [this](const BookPreview::Book &book) {
        writeDesktopCopy([page = book.page] { return page; });
    };
    if (gallorone != u"one" && preview()->whenMade(text, ofBook))
        return;
    writeDesktopCopy([page = preview()->pageLater(conversionInput(text), pageTemplateText())]() mutable {
        return page.takeResult();
    });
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
    // A run of paragraphs of one style goes in as one text (each of its
    // characters read back as it is).
    const QString text = TextArea1->textToHold(book.editorText());
    qsizetype runStart = 0, at = 0;
    bool runHeading = false;
    for (const bookfile::StyledParagraph &p : book.paragraphs) {
        if (p.heading != runHeading && at > runStart) {
            c.insertText(text.mid(runStart, at - runStart), formats[runHeading]);
            runStart = at;
        }
        runHeading = p.heading;
        at += p.length;
    }
    if (at > runStart)
        c.insertText(text.mid(runStart, at - runStart), formats[runHeading]);
    c.endEditBlock();
    d->setUndoRedoEnabled(undo);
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

void Window1::dosave(std::function<void(bool saved)> then, bool finishSound)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto answer = [&then](bool saved) {
        if (then)
            then(saved);
    };
    if (const QString barred = m_bookFile->barred(gfilepath.nativePath()); !barred.isEmpty()) {
        Prompts::message(barred);
        return answer(false);
    }
    if (gvaf.isNone()) {
        speak(QStringLiteral("gvaffis is nil"));
        failed(QStringLiteral("vaxo-folder"), QStringLiteral("no working folder was found."));
        return answer(false);
    }
    if (!gvaf.exists()) {
        speak(QStringLiteral("gvaffis not exists"));
        failed(gvaf.nativePath(), QStringLiteral("the folder does not exist."));
        return answer(false);
    }
    const BookFile::Names names = bookNames();
    const QString text = bookText();
    if (!confirmEmptySave(text, names.book()))
        return answer(false);

    // The book is written on the book file's worker; the window goes on.
    // The write is told once (showSave), then `then` gets its outcome.
    handOverUnsaved();
    m_bookFile->save({text, geol, names, now, true, finishSound}, [then](const BookFile::Saved &saved) {
        if (then)
            then(saved.ok);
    });
}

void Window1::showSave(const BookFile::Saved &saved)
{
    // Once a write, whatever number of requests it carried: its messages,
    // "saved", the save button's sound, then the index refresh and the
    // conversion of the text, and the Desktop copy of the page of the text
    // saved.
    for (const QString &m : saved.messages)
        Prompts::message(m);
    if (!saved.ok)
        return;
    if (!saved.datedCopy) {
        // The quick save: the book file alone.
        speak(QStringLiteral("drop box save"));
        speak(QStringLiteral("ok"));
        return;
    }
    speak(QStringLiteral("saved"));
    if (saved.finishSound)
        dofinishsound();
    dotimer1action(QStringLiteral("after save"));
    m_bookFile->setSavedText(sameText(saved.text));
    writeDesktopCopyOf(saved.text);
    // The second call's words follow those of the conversion that the
    // index refresh started.
    preview()->whenConverted([this] { doconvert(); });
}

void Window1::whenIndexUpToDate(std::function<void()> then)
{
    // The saves asked for are told first (each starts the index refresh
    // and the conversion of its text), then the conversions under way are
    // delivered: the index is then of the text saved, or newer.
    m_bookFile->whenSavesTold([this, then = std::move(then)]() mutable { preview()->whenConverted(std::move(then)); });
}

void Window1::handOverUnsaved()
{
    m_bookFile->handOver({bookText(), geol, bookNames(), recoveryPlaces(), Places::preferences().nativePath()});
}

void Window1::finishSaves()
{
    // A save's result starts its conversion, whose arrival asks for the
    // Desktop copy.
    m_bookFile->finish();
    preview()->finishConversion();
    m_bookFile->finish();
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
    // The finish sound follows the save's words.
    dosave({}, true);
}

bool Window1::_stuffsnowball_Action()
{
    dosnowball();
    return true;
}

void Window1::BevelButton4_Action(BevelButton *)
{
    // The book file alone, where the load found it: no dated copy, no
    // index, conversion or Desktop copy. "ok" only when nothing failed.
    if (gfilepath.isNone()) {
        speak(QStringLiteral("ok"));
        return;
    }
    if (const QString barred = m_bookFile->barred(gfilepath.nativePath()); !barred.isEmpty()) {
        Prompts::message(barred);
        return;
    }
    const QString text = bookText();
    if (!confirmEmptySave(text, gfilepath.nativePath()))
        return;
    BookFile::Names names = bookNames();
    names.folder = gfilepath.parent().nativePath();
    BookFile::Save request{text, geol, names, QDateTime::currentDateTime()};
    request.datedCopy = false;
    m_bookFile->save(request);
}
