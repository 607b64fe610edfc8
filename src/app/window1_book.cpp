// The book file: loading it into the editor at start-up, saving it.

#include "app/bookfile.h"
#include "app/leftovers.h"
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
    // The editor keeps its text as it changes, every break read as its
    // line end (a document holds no "\r"): with geol that line end, it is
    // the text, shared. Another line end makes a text of its own, kept
    // until the next change (a book is read many times between two edits).
    const QString raw = TextArea1->text();
    if (TextArea1->shown()->lineEnd() == (geol.isEmpty() ? QStringLiteral("\n") : geol))
        return raw;
    if (!raw.isSharedWith(m_editorRaw) || raw.size() != m_editorRaw.size() || m_editorEol != geol) {
        m_editorRaw = raw;
        m_editorEol = geol;
        m_editorText = textops::normalizeFileLineEnds(raw, geol.isEmpty() ? QStringLiteral("\n") : geol);
    }
    return m_editorText;
}

BookSession::Host Window1::sessionHost()
{
    BookSession::Host h;
    h.editorText = [this] { return editorText(); };
    h.places = [this] { return BookSession::BookPlaces{gvaf, gimagesfolder, gmyfilename, versionnumber->caption()}; };
    h.pageTemplate = [] { return pageTemplateText(); };
    return h;
}

BookFile::Names Window1::bookNames() const
{
    return m_session->names();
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
    // What saves and Output runs that were cut short (a kill -9, a power
    // cut) left behind goes first, and what it put back or kept is told;
    // this run holds the working folder.
    {
        QStringList places{gvaf.nativePath()};
        if (const FolderItem desktop = Places::desktop(); desktop.exists())
            places << desktop.nativePath()
                   << outputrun::productFolders(desktop.nativePath(), gmyfilename,
                                                outputrun::authorsFolders(gvaf.nativePath(), desktop.nativePath(),
                                                                          Places::home().nativePath()));
        const leftovers::Found found = leftovers::tidy(places, bookNames());
        if (!found.told.isEmpty())
            Prompts::message(found.told);
        // This book's texts among them are the start's offer's.
        m_leftTexts = found.texts;
    }
    const BookFile::Loaded loaded = bookFile().load(gfilepath.nativePath());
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
        m_session->loaded(book.chapters, book.whole);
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
    bookFile().setSavedText(editorText());
    m_session->handOver();

    dotimer1action(BookSession::Refresh::Load);
    bookFile().setSavedText(m_session->sameText(bookFile().savedText()));
    // Start-up goes on with the book converted (the window is not shown
    // yet): the conversion started ahead is waited for here, and the
    // second call's words follow its own.
    m_session->finishConversion();
    doconvert();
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

int Window1::bookPermissions() const
{
    if (gvaf.isNone())
        return -1;
    return textfile::permissionsOf(gvaf.child(bookfile::bookFileName(gmyfilename, versionnumber->caption())).nativePath());
}

void Window1::dosave(std::function<void(bool saved)> then, bool finishSound)
{
    m_session->save(std::move(then), finishSound);
}

void Window1::showSave(const BookSession::AfterSave &plan)
{
    // Once a write, whatever number of requests it carried (or once a
    // save refused): its words (a refused save's word is what it says
    // first: its box comes after), its messages, the save button's sound.
    for (const QString &word : plan.words)
        speak(word);
    for (const QString &m : plan.messages)
        Prompts::message(m);
    if (plan.finishSound)
        dofinishsound();
}

void Window1::whenIndexUpToDate(std::function<void()> then)
{
    m_session->whenIndexUpToDate(std::move(then));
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
    m_session->quickSave(gfilepath.parent().nativePath());
}
