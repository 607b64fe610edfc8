#include "app/booksession.h"

#include "app/app.h"
#include "app/bookfile.h"
#include "kits/textfile.h"
#include "kits/textops.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace {
// A save that did not reach the disk is never reported as saved.
QString notSaved(const QString &file, const QString &why)
{
    return QStringLiteral("The book could not be saved to \"%1\": %2").arg(file, why);
}
}  // namespace

BookSession::BookSession(Host host, std::function<BookPreview::Parts()> previewParts, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_file(std::make_unique<BookFile>())
    , m_previewParts(std::move(previewParts))
{
    // Saves see the working folder's lock of this run.
    if (auto *app = qobject_cast<App *>(QCoreApplication::instance()))
        m_file->useLock(&app->folderLock());
    connect(m_file.get(), &BookFile::saveTold, this, &BookSession::showSaved);
}

BookSession::~BookSession()
{
    stopOutput();
}

BookPreview &BookSession::preview()
{
    if (!m_preview) {
        m_preview = new BookPreview(m_previewParts ? m_previewParts() : BookPreview::Parts{}, this);
        emit previewMade(m_preview);
    }
    return *m_preview;
}

// ----- One-chapter mode

void BookSession::loaded(const QStringList &chapters, const QString &whole)
{
    m_chapters = chapters;
    m_whole = whole;
}

void BookSession::prepared(const onechapter::Prepared &ready)
{
    if (!ready.chapters.isEmpty())
        m_ready = ready;
}

QList<int> BookSession::sectionChaptersOf(const QStringList &chapters) const
{
    // Those prepared beside a conversion, when they are of these chapters
    // (the book as saved was indexed so: equal, though not shared).
    if (chapters.isSharedWith(m_ready.chapters) || chapters == m_ready.chapters)
        return m_ready.sectionChapters;
    return onechapter::sectionChapters(chapters, m_host.eol());
}

int BookSession::enterOneChapter(const QString &whole,
                                 const std::function<int(const QList<int> &sections, int last)> &choose)
{
    if (oneChapter())
        return -1;
    m_mode = QStringLiteral("one");
    // Rebuilt on every entry, so edits made to the whole book are in: the
    // chapters prepared beside the text's conversion, when they are of
    // this text; else cut here.
    if (!m_ready.isOf(whole))
        m_ready = onechapter::prepare(whole, m_host.eol());
    m_chapters = m_ready.chapters;
    m_shown = choose(m_ready.sectionChapters, int(m_chapters.size()) - 2);
    // Room for the way back, the book's length and some.
    m_joinRoom = QtConcurrent::run(&onechapter::roomFor, whole.size() + whole.size() / 16 + 4096);
    return m_shown;
}

void BookSession::showChapter(int k)
{
    if (oneChapter() && k >= 0 && k < m_chapters.size())
        m_shown = k;
}

void BookSession::chapterEdited(const QString &text)
{
    // Every change goes back into the chapter shown, never into a chapter
    // the menu's row merely names.
    if (!oneChapter())
        return;
    if (m_shown >= 0 && m_shown < m_chapters.size())
        m_chapters[m_shown] = text;
    // Nothing converts here, so no tick hands the book over: the next
    // pause in typing does.
    m_file->handOverAtPause([this] { return unsaved(); });
}

BookSession::Left BookSession::leaveOneChapter()
{
    Left left;
    if (!oneChapter())
        return left;
    m_mode = QStringLiteral("all");
    left.left = true;
    const QString before = m_whole;
    // The room made at the way in, when it is ready (never waited for).
    QString room;
    if (m_joinRoom.isValid() && m_joinRoom.isFinished() && m_joinRoom.resultCount() > 0)
        room = m_joinRoom.takeResult();
    m_joinRoom = {};
    m_whole = onechapter::joinBook(m_chapters, m_host.eol(), std::move(room));
    // Exact: a change of letter case is a change, and is saved.
    left.changed = m_whole != before;
    left.shown = std::exchange(m_shown, -1);
    return left;
}

// ----- The book's text and its saves

QString BookSession::bookText() const
{
    return oneChapter() ? bookfile::chapterJoin(m_chapters, m_host.eol()) : m_host.editorText();
}

int BookSession::permissions() const
{
    const BookFile::Names names = m_host.names();
    return names.folder.isEmpty() ? -1 : textfile::permissionsOf(names.book());
}

void BookSession::save(std::function<void(bool saved)> then, bool finishSound)
{
    const QDateTime now = QDateTime::currentDateTime();
    const BookFile::Names names = m_host.names();
    auto refused = [&](AfterSave told) {
        emit saveShown(told);
        if (then)
            then(false);
    };
    if (const QString barred = m_file->barred(names.folder.isEmpty() ? QString() : names.book()); !barred.isEmpty())
        return refused({.messages = {barred}});
    if (names.folder.isEmpty())
        return refused({.messages = {notSaved(QStringLiteral("vaxo-folder"), QStringLiteral("no working folder was found."))},
                        .words = {QStringLiteral("gvaffis is nil")}});
    if (!QFileInfo(names.folder).isDir())
        return refused({.messages = {notSaved(names.folder, QStringLiteral("the folder does not exist."))},
                        .words = {QStringLiteral("gvaffis not exists")}});
    const QString text = bookText();
    if (m_host.confirmBlank && !m_host.confirmBlank(text, names.book())) {
        if (then)
            then(false);
        return;
    }
    // The book is written on the book file's worker; the window goes on.
    // The write is told once (saveShown), then `then` gets its outcome.
    handOver();
    m_file->save({text, m_host.eol(), names, now, true, finishSound}, [then](const BookFile::Saved &saved) {
        if (then)
            then(saved.ok);
    });
}

void BookSession::quickSave(const QString &folder)
{
    BookFile::Names names = m_host.names();
    names.folder = folder;
    if (const QString barred = m_file->barred(names.book()); !barred.isEmpty()) {
        emit saveShown({.messages = {barred}});
        return;
    }
    const QString text = bookText();
    if (m_host.confirmBlank && !m_host.confirmBlank(text, names.book()))
        return;
    BookFile::Save request{text, m_host.eol(), names, QDateTime::currentDateTime()};
    request.datedCopy = false;
    m_file->save(request);
}

void BookSession::showSaved(const BookFile::Saved &saved)
{
    // Once a write, whatever number of requests it carried: its messages,
    // "saved", the save button's sound, then the index refresh and the
    // conversion of the text, and the Desktop copy of the page of the text
    // saved.
    AfterSave plan{.messages = saved.messages, .text = saved.text};
    if (!saved.ok) {
        emit saveShown(plan);
        return;
    }
    if (!saved.datedCopy) {
        // The quick save: the book file alone.
        plan.words = {QStringLiteral("drop box save"), QStringLiteral("ok")};
        emit saveShown(plan);
        return;
    }
    plan.words = {QStringLiteral("saved")};
    plan.finishSound = saved.finishSound;
    plan.refresh = true;
    emit saveShown(plan);
    writeDesktopCopyOf(saved.text);
    // The second call's words follow those of the conversion that the
    // index refresh started.
    if (m_host.convert)
        preview().whenConverted(m_host.convert);
}

void BookSession::whenIndexUpToDate(std::function<void()> then)
{
    // The saves asked for are told first (each starts the index refresh
    // and the conversion of its text), then the conversions under way are
    // delivered: the index is then of the text saved, or newer.
    m_file->whenSavesTold([this, then = std::move(then)]() mutable { preview().whenConverted(std::move(then)); });
}

void BookSession::finishSaves()
{
    // A save's result starts its conversion, whose arrival asks for the
    // Desktop copy.
    m_file->finish();
    preview().finishConversion();
    m_file->finish();
}

void BookSession::writeDesktopCopy(std::function<QByteArray()> page)
{
    // The Desktop copy is reported like the dated copy; a missing Desktop
    // is not made, and said once a run. It is written on the book file's
    // worker, after the save it belongs to.
    const QString desktop = m_host.desktop();
    const QString copyName = m_host.names().base + QStringLiteral(".html");
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir()) {
        if (!std::exchange(m_toldNoDesktop, true))
            emit told(bookfile::noDesktopMessage(desktop, copyName));
        return;
    }
    const QString path = QDir(desktop).filePath(copyName);
    QPointer<BookSession> self(this);
    m_file->writeDesktopCopy(path, std::move(page), m_host.eol(), permissions(), [self, path](const QString &error) {
        if (!error.isEmpty() && self)
            emit self->told(QStringLiteral("The Desktop copy \"%1\" could not be written: %2").arg(path, error));
    });
}

void BookSession::writeDesktopCopyOf(const QString &text)
{
    // The page of exactly the text saved: the one a conversion made of it,
    // or else one made for the copy alone, in its turn with the
    // conversions (in one-chapter mode the whole book as the save wrote
    // it): a huge book's pages are made one at a time.
    auto ofBook = [this](const BookPreview::Book &book) {
        writeDesktopCopy([page = book.page] { return page; });
    };
    if (!oneChapter() && preview().whenMade(text, ofBook))
        return;
    writeDesktopCopy([page = preview().pageLater(m_host.conversionInput(text), m_host.pageTemplate())]() mutable {
        return page.takeResult();
    });
}

// ----- Edits not saved

BookFile::Unsaved BookSession::unsaved() const
{
    BookFile::Unsaved u{{}, m_host.eol(), m_host.names(), m_host.recoveryPlaces(), m_host.noteFolder(), {}};
    if (oneChapter())
        u.chapters = m_chapters;
    else
        u.text = m_host.editorText();
    return u;
}

void BookSession::handOver()
{
    m_file->handOver(unsaved());
}

BookSession::Tick BookSession::tick()
{
    // A pause in typing: the text of now is what an end signal keeps when
    // the window's thread is busy then. One chapter shown converts
    // nothing: the tick goes quiet there, as a finished conversion quiets
    // it with the whole book in the editor.
    handOver();
    return {.convert = true, .quiet = oneChapter()};
}

QString BookSession::keepUnsaved()
{
    const BookFile::Names names = m_host.names();
    if (names.folder.isEmpty())
        return {};
    return m_file->keepUnsaved(bookText(), m_host.eol(), names, m_host.recoveryPlaces(), m_host.noteFolder());
}

// ----- The output run

outputrun::Book BookSession::runBook(const ConvertedBook &book)
{
    // Its rows are shared, not copied (a huge book's copy held the window):
    // a conversion gives the window new rows and leaves these as they are,
    // and the one write into a book's rows, the PDF run's page record,
    // comes when the run has ended (one run at a time).
    return {book.rows, book.text, book.page, book.booktitle, book.settingsWords, book.imagesFolder};
}

bool BookSession::startOutput(OutputCommand command)
{
    // One run at a time.
    if (outputRunning())
        return false;
    const quint64 id = ++m_output.id;
    m_output.phase = OutputPhase::Waiting;
    m_output.ebooks = command.in.ebooks;
    m_output.runName = command.in.runName;

    // The products are of the text at the command. One chapter in the
    // editor: the whole book as a save writes it, the chapter joined in,
    // converted for the run alone (on its worker); the previews, the block
    // table and the chapter index stay as they are.
    if (oneChapter()) {
        launchOutput(std::move(command), nullptr, m_host.conversionInput(bookText()));
        return true;
    }
    // The whole book: the editor's text, converted now when no conversion
    // has taken it yet; the run starts when that conversion arrives (the
    // window does not wait for it).
    const QString text = m_host.editorText();
    const auto launchWith = [this, id, command](const BookPreview::Book &book) {
        if (m_output.id == id && m_output.phase == OutputPhase::Waiting)
            launchOutput(command, std::make_shared<BookPreview::Book>(book), std::nullopt);
    };
    if (preview().whenMade(text, launchWith))
        return true;
    if (m_host.convert)
        m_host.convert();
    if (preview().whenMade(text, launchWith))
        return true;
    // A blank text leaves the book kept; a text the conversion declined
    // (too few chapters) is converted for the run alone: the products are
    // never of an older text.
    if (textops::isBlank(text))
        launchOutput(std::move(command), preview().book(), std::nullopt);
    else
        launchOutput(std::move(command), nullptr, m_host.conversionInput(text));
    return true;
}

void BookSession::launchOutput(OutputCommand command, ConvertedBookRef book, std::optional<qxm::ConvertInput> convert)
{
    const quint64 id = m_output.id;
    m_output.phase = OutputPhase::Running;
    outputrun::Input in = std::move(command.in);
    if (book) {
        in.book = runBook(*book);
        // The chapter list is the one the window shows when the book is the
        // one it shows; else the run makes the book's own.
        if (command.shownChapterRows && book->text == preview().book()->text)
            in.chapterRows = command.shownChapterRows();
    }
    auto stop = std::make_shared<OutputStop>();
    stop->session = this;
    m_output.stop = stop;
    // The run's steps are told as they come, while the run is the
    // session's (a stopped run tells nothing, also once the session is
    // gone).
    auto progress = [stop, id](const QString &step) {
        QMutexLocker lock(&stop->lock);
        if (!stop->session)
            return;
        QMetaObject::invokeMethod(
            stop->session,
            [s = stop->session, id, step] {
                if (s->m_output.id == id && s->m_output.phase == OutputPhase::Running)
                    emit s->outputStep(step);
            },
            Qt::QueuedConnection);
    };
    auto *watcher = new QFutureWatcher<OutputMade>(this);
    m_output.watcher = watcher;
    connect(watcher, &QFutureWatcher<OutputMade>::finished, this, [this, id] { finishOutput(id); });
    watcher->setFuture(QtConcurrent::run([in = std::move(in), book = std::move(book), convert = std::move(convert),
                                          pageTemplate = convert ? m_host.pageTemplate() : QString(), stop,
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

void BookSession::stopOutput()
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
        stop->session = nullptr;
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

void BookSession::finishOutput(quint64 id)
{
    QFutureWatcher<OutputMade> *watcher = std::exchange(m_output.watcher, nullptr);
    if (!watcher || m_output.id != id)
        return;
    OutputMade made = watcher->result();
    watcher->deleteLater();
    m_output.stop.reset();
    m_output.phase = OutputPhase::Idle;
    made.ebooks = m_output.ebooks;
    made.runName = m_output.runName;
    emit outputEnded(made);
}
