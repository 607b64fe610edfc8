// The output run: the PDF, then the EPUB folder, the HTML5 pages and the
// mobi set on the Desktop, then the finish sound. The writers of
// ebookset.h make every text; this frame only makes the folders and
// writes the files in their order, and tells the author once, at the end,
// what could not be written. Every folder and file is as private as the
// book (its permission bits).

#include "app/bookfile.h"
#include "chapters/chaptermodel.h"
#include "convert/bookpreview.h"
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
#include <QtConcurrent>

namespace {
// What the run reads of a book. Its rows are shared, not copied (a huge
// book's copy held the window): a conversion gives the window new rows and
// leaves these as they are, and the one write into a book's rows, the PDF
// run's page record, comes when the run has ended (one run at a time).
outputrun::Book runBook(const BookPreview::Book &book)
{
    return {book.rows, book.text, book.page, book.booktitle, book.settingsWords, book.imagesFolder};
}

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
    const BookPreview::BookRef &book = preview()->book();
    outputrun::Input in;
    in.book = runBook(*book);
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
    if (m_output.phase != OutputPhase::Idle) {
        refuse(QStringLiteral("output still running"),
               QStringLiteral("Output is still making the products of the last command: this one was not "
                              "started."));
        return;
    }
    // 1.
    if (ebooks)
        beep();
    const quint64 id = ++m_output.id;
    m_output.phase = OutputPhase::Waiting;
    m_output.titleBefore = runTitle();
    m_output.lastStep.clear();
    m_output.ebooks = ebooks;

    // What the run takes from the window at the command: the time of its
    // name, the editor's text for the PDF's copy, the heading menu's choice
    // (it marks page 1; the run refills the menu).
    outputrun::Input in;
    in.runName = typeset::runName(QDateTime::currentDateTime());
    m_output.runName = in.runName;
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

    // The products are of the text at the command. One chapter in the
    // editor: the whole book as a save writes it, the chapter joined in,
    // converted for the run alone (on its worker); the previews, the block
    // table and the chapter index stay as they are.
    if (gallorone == u"one") {
        launchOutput(std::move(in), nullptr, conversionInput(bookText()));
        return;
    }
    // The whole book: the editor's text, converted now when no conversion
    // has taken it yet; the run starts when that conversion arrives (the
    // window does not wait for it).
    const QString text = editorText();
    if (text != glastconvert)
        doconvert();
    if (preview()->whenMade(text, [this, id, in](const BookPreview::Book &book) {
            if (m_output.id == id && m_output.phase == OutputPhase::Waiting)
                launchOutput(in, std::make_shared<BookPreview::Book>(book), std::nullopt);
        }))
        return;
    // A blank text leaves the book kept; a text the conversion declined
    // (too few chapters) is converted for the run alone: the products are
    // never of an older text.
    if (textops::isBlank(text))
        launchOutput(std::move(in), preview()->book(), std::nullopt);
    else
        launchOutput(std::move(in), nullptr, conversionInput(text));
}

void Window1::launchOutput(outputrun::Input in, BookPreview::BookRef book, std::optional<qxm::ConvertInput> convert)
{
    const quint64 id = m_output.id;
    m_output.phase = OutputPhase::Running;
    if (book) {
        in.book = runBook(*book);
        // The chapter list is the one the window shows when the book is the
        // one it shows; else the run makes the book's own.
        if (book->text == preview()->book()->text) {
            in.chapterRows = chapterListRows(Listbox1);
        }
    }
    auto stop = std::make_shared<OutputStop>();
    stop->window = this;
    m_output.stop = stop;
    // The run's steps go to the title as they come (beneath a refusal that
    // holds it), while the run is the window's (a stopped run tells
    // nothing, also once the window is gone).
    auto progress = [stop, id](const QString &step) {
        QMutexLocker lock(&stop->lock);
        if (!stop->window)
            return;
        QMetaObject::invokeMethod(
            stop->window,
            [w = stop->window, id, step] {
                if (w->m_output.id != id || w->m_output.phase != OutputPhase::Running)
                    return;
                w->m_output.lastStep = step;
                w->showRunTitle(step);
            },
            Qt::QueuedConnection);
    };
    auto *watcher = new QFutureWatcher<OutputMade>(this);
    m_output.watcher = watcher;
    connect(watcher, &QFutureWatcher<OutputMade>::finished, this, [this, id] { finishOutput(id); });
    watcher->setFuture(QtConcurrent::run([in = std::move(in), book = std::move(book), convert = std::move(convert),
                                          pageTemplate = convert ? pageTemplateText() : QString(), stop,
                                          progress]() mutable {
        OutputMade made;
        made.book = std::move(book);
        if (convert) {
            made.book = BookPreview::makeNow(*convert, pageTemplate);
            in.book = runBook(*made.book);
        }
        made.result = outputrun::run(in, progress, stop->stop);
        return made;
    }));
}

void Window1::stopOutput()
{
    if (m_output.phase == OutputPhase::Idle)
        return;
    // A run waiting for its book is dropped; one under way stops at its
    // next row or file, on its own: nothing waits for it, its partial
    // products never take the place of whole ones, and nothing of it is
    // told any more.
    ++m_output.id;
    if (const std::shared_ptr<OutputStop> stop = std::exchange(m_output.stop, nullptr)) {
        stop->stop.store(true);
        QMutexLocker lock(&stop->lock);
        stop->window = nullptr;
    }
    if (QFutureWatcher<OutputMade> *watcher = std::exchange(m_output.watcher, nullptr)) {
        watcher->disconnect(this);
        if (watcher->isFinished())
            watcher->deleteLater();
        else
            connect(watcher, &QFutureWatcher<OutputMade>::finished, watcher, &QObject::deleteLater);
    }
    m_output.phase = OutputPhase::Idle;
}

void Window1::finishOutput(quint64 id)
{
    QFutureWatcher<OutputMade> *watcher = std::exchange(m_output.watcher, nullptr);
    if (!watcher || m_output.id != id)
        return;
    const OutputMade made = watcher->result();
    watcher->deleteLater();
    m_output.stop.reset();
    m_output.phase = OutputPhase::Idle;
    if (runTitle() == m_output.lastStep && !m_output.lastStep.isEmpty())
        showRunTitle(m_output.titleBefore);
    const outputrun::Result &r = made.result;
    if (r.stopped)
        return;

    // 2. The PDF: its words, its records and its load, then what it has
    // to tell.
    if (!r.noFolder.isEmpty())
        Prompts::message(r.noFolder);
    else
        showTypesetting(made);
    if (!m_output.ebooks)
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
