// Closing the main window, quitting, the File menu and the window's own
// small handlers.

#include "app/tempfile.h"
#include "dialogs/mymsgbox.h"
#include "kits/modetimer.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "kits/textops.h"
#include "window/window1.h"

#include <QCloseEvent>
#include <QMouseEvent>

void Window1::closeEvent(QCloseEvent *e)
{
    if (Event_CancelClose(false) || !Event_Close()) {
        e->ignore();
        return;
    }
    e->accept();
}

bool Window1::Event_CancelClose(bool)
{
    return false;
}

bool Window1::Event_Close()
{
    // The end's time counts from the close, or from the author's answer.
    QDeadlineTimer copiesBy(BookSession::kEndCopyMs);
    const bool tempFolder = tempfile::folderExists();
    if (tempFolder) {
        tempfile::remove();
        speak(tempfile::exists() ? QStringLiteral("still exists, can't kill it") : QStringLiteral("all gone"));
    }

    // An output run under way goes on while the author answers (the
    // question comes at once): it is stopped only when the window goes.
    dooneorall(QStringLiteral("all"));
    // A save under way (the one leaving one-chapter mode started, or one
    // asked for before) is written before the question: its result decides
    // it.
    m_session->finishSaves();

    if (glasts.isEmpty())
        speak(QStringLiteral("g last is empty"));
    // Edits count from the text last saved or loaded, exactly: a change of
    // letter case is a change. Both texts are the ones kept (the editor's
    // as it stands, the saved one in the editor's form): compared as
    // trimmed, nothing is copied.
    const QString text = editorText();
    const QString savedText = textops::normalizeFileLineEnds(bookFile().savedText(), geol.isEmpty() ? "\n" : geol);
    const QStringView s = textops::trimmed(text);
    const QStringView saved = textops::trimmed(savedText);
    if (s != saved && !s.isEmpty()) {
        enum { Save, DontSave, Cancel };
        const int answer = Prompts::ask(
            // "g=" the length of the text compared against, "s=" the
            // editor's.
            QStringLiteral("g=%1 and s=%2 -- do you want to save changes to this document before closing?")
                .arg(saved.size())
                .arg(s.size()),
            QStringLiteral("if you don't save, your changes will be lost. "),
            {QStringLiteral("save"), QStringLiteral("do not save"), QStringLiteral("Cancel")}, Save, Cancel);
        copiesBy = QDeadlineTimer(BookSession::kEndCopyMs);
        bool keepOpen = false;
        if (answer == Save) {
            // The window goes only once the book is written; what the save
            // asks for after it (the index, the conversion) is not done
            // for a window that goes.
            bool written = false;
            m_session->setClosing(true);
            dosave([&written](bool saved) { written = saved; });
            m_session->finishSaves();
            keepOpen = !written;
            m_session->setClosing(!keepOpen);
        } else if (answer == DontSave) {
            speak(QStringLiteral("don't save"));
            // The author lets the edits go: the copy of the last pause goes
            // with them.
            bookFile().copies().dropPauseCopy();
        } else {
            speak(QStringLiteral("cancel"));
            keepOpen = true;
        }
        if (keepOpen) {
            // The window stays, in whole-book mode, with its temporary file.
            if (tempFolder)
                tempfile::write(geol.isEmpty() ? QStringLiteral("\n") : geol);
            return false;
        }
    } else if (s == saved) {
        // Nothing is lost: a copy of a pause in between is needless. (An
        // empty editor keeps it: that text may be all there is.)
        bookFile().copies().dropPauseCopy();
    }
    // The window goes at once: an output run under way is stopped and not
    // waited for (its partial products never replace whole ones), the
    // conversions under way are dropped (nothing is delivered to a window
    // that goes), and a save under way is written. Nothing new starts: the
    // window's timers stop (a pause's tick still due, a find, a reload),
    // the quit's alone runs.
    for (ModeTimer *t : findChildren<ModeTimer *>()) {
        if (t != timertoquit)
            t->setMode(0);
    }
    m_session->close(copiesBy);
    doquitter();
    return true;
}

void Window1::doquitter()
{
    timertoquit->setPeriod(11);
    timertoquit->setMode(1);
}

void Window1::timertoquit_Action(ModeTimer *)
{
    // Quitting closes the window first (with its prompt when due); the
    // closing arms the timer again, and then the program ends.
    if (isVisible()) {
        close();
        return;
    }
    emit quitRequested();
}

bool Window1::_FileCloseWindow_Action()
{
    close();
    return true;
}

bool Window1::_FileQuit_Action()
{
    doquitter();
    return true;
}

bool Window1::_FileAboutthisAlpha_Action()
{
    mymsgbox::instance()->Show();
    return true;
}

bool Window1::_FileNewFile_Action()
{
    speak(QStringLiteral("new book -- must code"));
    return true;
}

bool Window1::_FileOpenBook_Action()
{
    speak(QStringLiteral("open book -- must code"));
    return true;
}

bool Window1::_FileOpenRecent_Action()
{
    speak(QStringLiteral("open recent -- must code"));
    return true;
}

bool Window1::_FileLocatevaxofolder_Action()
{
    speak(QStringLiteral("locate vaxo folder -- must code"));
    return true;
}

bool Window1::Event_MouseDown(int, int)
{
    beep();
    if (QWidget *f = focusWidget())
        f->clearFocus();
    return false;
}

void Window1::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    QMainWindow::mousePressEvent(e);
}

void Window1::versionnumber_Action(BevelButton *)
{
    lbc->setVisible(false);
    if (librarybutton->isVisible())
        wordcount->setVisible(!wordcount->isVisible());
    mymsgbox::instance()->Show();
}
