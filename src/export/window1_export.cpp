// The output run: the PDF, then the EPUB folder, the HTML5 pages and the
// mobi set on the Desktop, then the finish sound. The writers of
// ebookset.h make every text; this frame only makes the folders and
// writes the files in their order, and tells the author once, at the end,
// what could not be written. Every folder and file is as private as the
// book (its permission bits).

#include "app/bookfile.h"
#include "chapters/chaptermodel.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "kits/pagetemplate.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "qxm/blocktable.h"
#include "pdf/typesetter.h"
#include "window/rowsmodel.h"
#include "window/window1.h"

#include <QDateTime>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// The chapter list's rows as the window shows them (shared, when the list
// holds the index's rows as one list).
QStringList chapterListRows(ListBox *list)
{
    if (const auto *shared = qobject_cast<const RowsModel *>(list->model()))
        return shared->rows();
    QStringList rows;
    for (int r = 0; r < list->listCount(); ++r)
        rows.append(list->cell(r, 0));
    return rows;
}
}  // namespace

const BlockTable::Rows &Window1::pdfRows()
{
    return m_pdfBook ? *m_pdfBook->rows : blockTable()->rows();
}

QStringList Window1::dowriteebooks(QStringList *notCopied)
{
    // The book kept, at once: its rows are read here, on the window's
    // thread, as they stand.
    const ConvertedBookRef &book = m_session->book();
    outputrun::Input in;
    in.book = BookSession::runBook(*book);
    in.chapterRows = chapterListRows(Listbox1);
    const FolderItem desktop = Places::desktop();
    in.desktop = desktop.isNone() ? QString() : desktop.nativePath();
    in.name = gmyfilename;
    in.eol = geol;
    in.fileBits = bookPermissions();
    return outputrun::writeEbooks(in, notCopied);
}

void Window1::dopdf()
{
    startOutput(true);
}

void Window1::refuse(const QString &word, const QString &sentence)
{
    speak(word);
    TitleNotice &n = m_titleNotice;
    if (!n.hold) {
        n.hold = new QTimer(this);
        n.hold->setObjectName(QStringLiteral("titlenoticehold"));
        n.hold->setSingleShot(true);
        n.hold->setTimerType(Qt::PreciseTimer);  // a coarse one may lapse 5 % early
        n.hold->setInterval(3000);
        connect(n.hold, &QTimer::timeout, this, [this] {
            if (windowTitle() == m_titleNotice.text && m_titleNotice.rewritten)
                setWindowTitle(m_titleNotice.beneath);
        });
    }
    if (!titleHeld()) {
        n.beneath = windowTitle();
        n.rewritten = false;
    }
    n.text = sentence;
    setWindowTitle(sentence);
    n.hold->start();
}

bool Window1::titleHeld() const
{
    return m_titleNotice.hold && m_titleNotice.hold->isActive() && windowTitle() == m_titleNotice.text;
}

QString Window1::runTitle() const
{
    return titleHeld() ? m_titleNotice.beneath : windowTitle();
}

void Window1::showRunTitle(const QString &text)
{
    if (!titleHeld()) {
        setWindowTitle(text);
        return;
    }
    m_titleNotice.beneath = text;
    m_titleNotice.rewritten = true;
}

void Window1::startOutput(bool ebooks)
{
    // One run at a time: a second is refused, in words.
    if (outputRunning()) {
        refuse(QStringLiteral("output still running"),
               QStringLiteral("Output is still making the products of the last command: this one was not "
                              "started."));
        return;
    }
    // 1.
    if (ebooks)
        beep();
    m_outputTitle = {runTitle(), QString()};

    // What the run takes from the window at the command: the time of its
    // name, the editor's text for the PDF's copy, the heading menu's choice
    // (it marks page 1; the run refills the menu). The session gives it
    // the book of the text at the command.
    BookSession::OutputCommand command;
    outputrun::Input &in = command.in;
    in.runName = typeset::runName(QDateTime::currentDateTime());
    in.text = TextArea1->text();
    in.chosenHeading = PopupMenu1->listIndex() + 1;
    {
        const QSignalBlocker quiet(PopupMenu1);
        PopupMenu1->setListIndex(-1);
        PopupMenu1->deleteAllRows();
    }
    const FolderItem desktop = Places::desktop();
    in.desktop = desktop.isNone() ? QString() : desktop.nativePath();
    in.name = gmyfilename;
    in.eol = geol;
    in.fileBits = bookPermissions();
    in.ebooks = ebooks;
    in.guarded = outputrun::authorsFolders(gvaf.isNone() ? QString() : gvaf.nativePath(), in.desktop,
                                           Places::home().nativePath());
    command.shownChapterRows = [this] { return chapterListRows(Listbox1); };
    m_session->startOutput(std::move(command));
}

void Window1::finishOutput(const BookSession::OutputMade &made)
{
    if (runTitle() == m_outputTitle.lastStep && !m_outputTitle.lastStep.isEmpty())
        showRunTitle(m_outputTitle.before);
    const outputrun::Result &r = made.result;
    if (r.stopped)
        return;

    // 2. The PDF: its words, its records and its load, then what it has
    // to tell.
    if (!r.noFolder.isEmpty())
        Prompts::message(r.noFolder);
    else
        showTypesetting(made);
    if (!made.ebooks)
        return;
    // 3.-12. What the e-books could not hold.
    QStringList told;
    if (!r.notWritten.isEmpty())
        told << QStringLiteral("The output run could not renew everything on the Desktop. Not renewed (what "
                               "stood there before stays as it was):\n\n")
                    + r.notWritten.join(u'\n') + QStringLiteral("\n\nThe book file is unchanged.");
    if (!r.notCopied.isEmpty())
        told << QStringLiteral("These web pictures could not be copied into the e-books, which link to their "
                               "web addresses instead:\n\n")
                    + r.notCopied.join(u'\n');
    if (!r.kept.isEmpty())
        told << QStringLiteral("Files of yours in the output folders had the names of the book's own files, "
                               "which took their places. Yours are kept beside them under dated names:\n\n")
                    + r.kept.join(u'\n');
    if (!told.isEmpty())
        Prompts::message(told.join(QStringLiteral("\n\n")));
    if (!r.notWritten.isEmpty())
        return;
    // 13.
    dofinishsound();
}

void Window1::doelectric()
{
    dopdf();
}

void Window1::dofinishsound()
{
    MoviePlayer1->play();
    MoviePlayer1->setMovie(QStringLiteral("beeper22"));
}

void Window1::outputbutton_Action(BevelButton *)
{
    dopdf();
}

bool Window1::_stuffelectric_Action()
{
    doelectric();
    return true;
}

void Window1::MoviePlayer1_Open(SoundPlayer *)
{
    dofinishsound();
}

void Window1::MoviePlayer1_Play(SoundPlayer *) {}
