#include "app/booksession.h"

#include "app/bookfile.h"
#include "chapters/chaptermodel.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

namespace {
// A save that did not reach the disk is never reported as saved.
QString notSaved(const QString &file, const QString &why)
{
    return QStringLiteral("The book could not be saved to \"%1\": %2").arg(file, why);
}
}  // namespace

BookSession::BookSession(FolderLock *lock, QObject *parent)
    : QObject(parent)
    , m_file(std::make_unique<BookFile>())
    , m_lock(lock)
{
    // Saves see the working folder's lock of this run.
    m_file->useLock(lock);
    connect(m_file.get(), &BookFile::saveTold, this, &BookSession::showSaved);
}

BookSession::BookSession(Host host, std::function<BookPreview::Parts()> previewParts, FolderLock *lock,
                         QObject *parent)
    : BookSession(lock, parent)
{
    attach(std::move(host), std::move(previewParts));
}

BookSession::~BookSession()
{
    detach();
}

void BookSession::attach(Host host, std::function<BookPreview::Parts()> previewParts)
{
    m_host = std::move(host);
    m_previewParts = std::move(previewParts);
    m_closing = false;
}

void BookSession::detach()
{
    cancelEntering();
    stopOutput();
    if (m_preview) {
        // Its views were the window's: nothing under way reaches them.
        m_preview->stop();
        delete std::exchange(m_preview, nullptr);
    }
    m_host = {};
    m_previewParts = {};
}

void BookSession::setEol(const QString &eol)
{
    m_eol = eol.isEmpty() ? QStringLiteral("\n") : eol;
}

BookFile::Names BookSession::names() const
{
    if (!m_host.places)
        return {};
    const BookPlaces p = m_host.places();
    return {p.working.isNone() ? QString() : p.working.nativePath(), p.base, p.version};
}

QStringList BookSession::recoveryPlaces()
{
    // Where the working folder is gone or cannot be written: the Desktop,
    // the home folder, then the system's temporary folder. The next start
    // reads the note in the preferences folder for copies that are not
    // beside the book.
    QStringList elsewhere;
    for (const FolderItem &place : {Places::desktop(), Places::home()}) {
        if (!place.isNone())
            elsewhere << place.nativePath();
    }
    elsewhere << QDir::tempPath();
    return elsewhere;
}

QString BookSession::noteFolder()
{
    return Places::preferences().nativePath();
}

QString BookSession::editorText() const
{
    return m_host.editorText ? m_host.editorText() : QString();
}

BookPreview &BookSession::preview()
{
    if (!m_preview) {
        m_preview = new BookPreview(m_previewParts ? m_previewParts() : BookPreview::Parts{}, this);
        // The index of a text comes with its conversion.
        connect(m_preview, &BookPreview::indexed, this,
                [this](const chapters::BookIndex &index, const QString &text) { showIndexOf(index, text, true); });
        connect(m_preview, &BookPreview::settingUp, this, &BookSession::pageComing);
        connect(m_preview, &BookPreview::delivered, this, &BookSession::delivered);
        connect(m_preview, &BookPreview::finished, this, &BookSession::finished);
        connect(m_preview, &BookPreview::rendered, this, &BookSession::rendered);
        connect(m_preview, &BookPreview::crossChecked, this, &BookSession::crossChecked);
        connect(m_preview, &BookPreview::beep, this, &BookSession::previewBeeped);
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
    return onechapter::sectionChapters(chapters, m_eol);
}

QList<int> BookSession::sectionChaptersOf(const QStringList &chapters, const QString &text) const
{
    return m_ready.isOf(text) ? m_ready.sectionChapters : sectionChaptersOf(chapters);
}

// A way in to one chapter that waits for its chapters.
struct BookSession::Entering {
    QString whole;
    ChooseChapter choose;
    ShowChapter show;
    QFutureWatcher<onechapter::Prepared> *cutting = nullptr;
};

bool BookSession::enterOneChapter(const QString &whole, ChooseChapter choose, ShowChapter show)
{
    if (oneChapter() || entering())
        return false;
    auto entering = std::make_shared<Entering>(Entering{whole, std::move(choose), std::move(show), nullptr});
    m_entering = entering;
    // The text the chapters are cut from is handed over: an end signal
    // during the cut keeps it.
    if (m_host.editorText)
        m_file->copies().handOver(unsavedOf(whole));
    // Rebuilt on every entry, so edits made to the whole book are in: the
    // chapters prepared beside the text's conversion, when they are of
    // this text, at once; those the conversion of this text under way
    // prepares, when it is delivered; else cut beside the window.
    if (m_ready.isOf(whole)) {
        entered(entering, m_ready);
        return true;
    }
    if (m_preview && m_preview->converts(whole)) {
        m_preview->whenIndexed(whole, [this, entering] {
            if (m_entering != entering)
                return;
            if (m_ready.isOf(entering->whole))
                entered(entering, m_ready);
            else
                cutChapters(entering);
        });
        return true;
    }
    cutChapters(entering);
    return true;
}

void BookSession::cutChapters(const std::shared_ptr<Entering> &entering)
{
    auto *watcher = new QFutureWatcher<onechapter::Prepared>(this);
    entering->cutting = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, entering, watcher] {
        watcher->deleteLater();
        if (m_entering != entering)
            return;
        entering->cutting = nullptr;
        entered(entering, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&onechapter::prepare, entering->whole, m_eol));
}

void BookSession::entered(const std::shared_ptr<Entering> &entering, onechapter::Prepared ready)
{
    // A text changed meanwhile (a command edited it) is cut again: the
    // chapters are always of the text the editor holds.
    const QString now = editorText();
    if (!now.isSharedWith(entering->whole) && now != entering->whole) {
        entering->whole = now;
        if (m_ready.isOf(now))
            ready = m_ready;
        else
            return cutChapters(entering);
    }
    m_entering.reset();
    m_ready = std::move(ready);
    m_mode = QStringLiteral("one");
    m_chapters = m_ready.chapters;
    m_shown = entering->choose(m_ready.sectionChapters, int(m_chapters.size()) - 2);
    // Room for the way back, the book's length and some.
    const qsizetype size = entering->whole.size();
    m_joinRoom = QtConcurrent::run(&onechapter::roomFor, size + size / 16 + 4096);
    if (entering->show)
        entering->show(m_shown, entering->whole);
}

void BookSession::cancelEntering()
{
    if (const std::shared_ptr<Entering> entering = std::exchange(m_entering, nullptr)) {
        if (entering->cutting) {
            entering->cutting->disconnect(this);
            connect(entering->cutting, &QFutureWatcherBase::finished, entering->cutting, &QObject::deleteLater);
        }
    }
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
    typed();
}

void BookSession::typed()
{
    // Whatever a conversion, a save or the cut does meanwhile, the text of
    // the next pause is handed over and kept in the pause's copy.
    m_file->copies().handOverAtPause([this] { return unsaved(); });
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
    m_whole = onechapter::joinBook(m_chapters, m_eol, std::move(room));
    // Exact: a change of letter case is a change, and is saved.
    left.changed = m_whole != before;
    left.shown = std::exchange(m_shown, -1);
    return left;
}

// ----- The book's text and its saves

QString BookSession::bookText() const
{
    return oneChapter() ? bookfile::chapterJoin(m_chapters, m_eol) : editorText();
}

int BookSession::permissions() const
{
    const BookFile::Names n = names();
    return n.folder.isEmpty() ? -1 : textfile::permissionsOf(n.book());
}

bool BookSession::confirmBlank(const QString &text, const QString &bookPath)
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
    emit said(QStringLiteral("not saved"));
    return false;
}

void BookSession::save(std::function<void(bool saved)> then, bool finishSound)
{
    const QDateTime now = QDateTime::currentDateTime();
    const BookFile::Names n = names();
    auto refused = [&](AfterSave told) {
        emit saveShown(told);
        if (then)
            then(false);
    };
    if (const QString barred = m_file->barred(n.folder.isEmpty() ? QString() : n.book()); !barred.isEmpty())
        return refused({.messages = {barred}});
    if (n.folder.isEmpty())
        return refused({.messages = {notSaved(QStringLiteral("vaxo-folder"), QStringLiteral("no working folder was found."))},
                        .words = {QStringLiteral("gvaffis is nil")}});
    if (!QFileInfo(n.folder).isDir())
        return refused({.messages = {notSaved(n.folder, QStringLiteral("the folder does not exist."))},
                        .words = {QStringLiteral("gvaffis not exists")}});
    const QString text = bookText();
    if (!confirmBlank(text, n.book())) {
        if (then)
            then(false);
        return;
    }
    // The book is written on the book file's worker; the window goes on.
    // The write is told once (saveShown), then `then` gets its outcome.
    handOver();
    m_file->save({text, m_eol, n, now, true, finishSound}, [then](const BookFile::Saved &saved) {
        if (then)
            then(saved.ok);
    });
}

void BookSession::quickSave(const QString &folder)
{
    BookFile::Names n = names();
    n.folder = folder;
    if (const QString barred = m_file->barred(n.book()); !barred.isEmpty()) {
        emit saveShown({.messages = {barred}});
        return;
    }
    const QString text = bookText();
    if (!confirmBlank(text, n.book()))
        return;
    BookFile::Save request{text, m_eol, n, QDateTime::currentDateTime()};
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
    emit saveShown(plan);
    if (!m_closing)
        refresh(Refresh::AfterSave);
    writeDesktopCopyOf(saved.text);
    // The second call's words follow those of the conversion that the
    // index refresh started.
    if (!m_closing)
        preview().whenConverted([this] { convert(); });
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
    m_file->finishSaves();
}

void BookSession::writeDesktopCopy(BookFile::DesktopPage page)
{
    // The Desktop copy is reported like the dated copy; a missing Desktop
    // is not made, and said once a run. It is written on the book file's
    // worker, after the save it belongs to.
    const FolderItem place = Places::desktop();
    const QString desktop = place.isNone() ? QString() : place.nativePath();
    const QString copyName = names().base + QStringLiteral(".html");
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir()) {
        if (!std::exchange(m_toldNoDesktop, true))
            emit told(bookfile::noDesktopMessage(desktop, copyName));
        return;
    }
    const QString path = QDir(desktop).filePath(copyName);
    QPointer<BookSession> self(this);
    m_file->writeDesktopCopy(path, std::move(page), m_eol, permissions(), [self, path](const QString &error) {
        if (!error.isEmpty() && self && !self->m_closing)
            emit self->told(QStringLiteral("The Desktop copy \"%1\" could not be written: %2").arg(path, error));
    });
}

void BookSession::writeDesktopCopyOf(const QString &text)
{
    // The page of exactly the text saved: the one a conversion made of it,
    // or else one made for the copy alone, in its turn with the
    // conversions (in one-chapter mode the whole book as the save wrote
    // it): a huge book's pages are made one at a time. Once the window
    // goes, conversions are dropped: a copy waiting for one makes its page
    // itself.
    const qxm::ConvertInput in = conversionInput(text);
    const QString pageTemplate = m_host.pageTemplate ? m_host.pageTemplate() : QString();
    // Made on the copies' worker, which stops it when the copy stops.
    const auto makeBeside = [in, pageTemplate](const std::atomic<bool> *stop) {
        return BookPreview::makeNow(in, pageTemplate, stop)->page;
    };
    if (m_closing || (!m_preview && !m_previewParts)) {
        if (m_preview && m_preview->book()->text == text && !m_preview->page().isEmpty())
            writeDesktopCopy([page = m_preview->page()](const std::atomic<bool> *) { return page; });
        else
            writeDesktopCopy(makeBeside);
        return;
    }
    auto waiting = std::make_shared<std::atomic<bool>>(true);
    auto ofBook = [this, waiting](const BookPreview::Book &book) {
        if (waiting->exchange(false))
            writeDesktopCopy([page = book.page](const std::atomic<bool> *) { return page; });
    };
    if (!oneChapter() && preview().whenMade(text, ofBook)) {
        std::erase_if(m_desktopWaiting, [](const DesktopWaiting &d) { return !d.waiting->load(); });
        m_desktopWaiting.push_back({waiting, makeBeside});
        return;
    }
    writeDesktopCopy([page = preview().pageLater(in, pageTemplate), makeBeside](const std::atomic<bool> *stop) mutable {
        // The conversions' worker may be busy with a book nobody waits for
        // any more: a copy that stops does not wait for it.
        while (!page.isFinished() && !stop->load())
            QThread::msleep(5);
        if (stop->load())
            return QByteArray();
        return page.resultCount() > 0 ? page.takeResult() : makeBeside(stop);
    });
}

// ----- Edits not saved

RecoveryCopies::Unsaved BookSession::unsavedOf(const QString &text) const
{
    return {text, m_eol, names(), recoveryPlaces(), noteFolder(), {}};
}

RecoveryCopies::Unsaved BookSession::unsaved() const
{
    RecoveryCopies::Unsaved u = unsavedOf(oneChapter() ? QString() : editorText());
    if (oneChapter())
        u.chapters = m_chapters;
    return u;
}

void BookSession::handOver(bool atPause)
{
    if (m_host.editorText)
        m_file->copies().handOver(unsaved(), atPause);
}

QString BookSession::keepUnsaved()
{
    // Without the window, what it handed over last.
    if (!m_host.editorText)
        return m_file->copies().keepHandedOver();
    const BookFile::Names n = names();
    if (n.folder.isEmpty())
        return {};
    return m_file->copies().keepUnsaved(bookText(), m_eol, n, recoveryPlaces(), noteFolder());
}

// ----- The conversion driver

QString BookSession::sameText(const QString &text) const
{
    return text.size() == m_glasts.size() && text == m_glasts ? m_glasts : text;
}

qxm::ConvertInput BookSession::conversionInput(const QString &text) const
{
    qxm::ConvertInput in;
    in.text = text;
    in.eol = m_eol;
    if (m_host.places) {
        const BookPlaces p = m_host.places();
        in.workingFolder = p.working;
        in.imagesFolder = p.images;
    }
    in.desktop = Places::desktop();
    in.mode = qxm::Mode::Gui;
    return in;
}

void BookSession::showIndexOf(const chapters::BookIndex &index, const QString &text, bool converted)
{
    // The chapters one-chapter mode needs come with the index.
    prepared(index.oneChapter);
    emit indexed(index, text, converted);
}

void BookSession::refresh(Refresh who)
{
    // Once the end has begun nothing new starts: no index, no conversion.
    if (m_closing)
        return;
    if (oneChapter()) {
        emit said(QStringLiteral("no"));
        return;
    }
    const QString text = editorText();
    if (textops::isBlank(text))
        return;
    if (who == Refresh::Timer)
        emit said(QStringLiteral("timer convert"));
    else if (who == Refresh::Timer1)
        emit said(QStringLiteral("timer 1 timer"));
    // Exact: a change of letter case is a change.
    if (text == m_glasts)
        return;
    m_glasts = text;
    // The index of the text comes with its conversion: it is made on the
    // worker beside it and shown as the conversion arrives, before the
    // conversion's own steps. A text that is not converted now is indexed
    // here.
    convert();
    if (!preview().converts(m_glasts))
        showIndexOf(chapters::indexBook(m_glasts, m_eol), m_glasts, false);
}

void BookSession::convert()
{
    if (m_closing)
        return;
    emit beeped();
    emit conversionAsked();
    refresh(Refresh::BeforeConversion);
    if (oneChapter())
        return;
    const QString t = sameText(editorText());
    if (textops::isBlank(t)) {
        emit said(QStringLiteral("no text"));
        return;
    }
    // Exact: a change of letter case is converted too.
    if (t == m_glastconvert) {
        emit said(QStringLiteral("same as last convert"));
        return;
    }
    if (!chapters::hasPieces(t, m_eol)) {
        emit said(QStringLiteral("not enough chapters"));
        return;
    }
    // The tab labels are made with the conversion, on its worker, and
    // given to the tab buttons as it arrives (indexed).
    emit beeped();
    // The converter normalises the line ends first: the text as read here
    // converts the same as the editor's own.
    convertText(t);
    m_glastconvert = t;
}

void BookSession::convertAgain()
{
    m_glastconvert.clear();
    convert();
}

void BookSession::convertText(const QString &text)
{
    // Set-up; the rest follows when the conversion's result arrives (the
    // preview's old page goes then, as the new one comes).
    emit beeped();
    emit converting(text);
    preview().convert(conversionInput(sameText(text)), m_host.pageTemplate ? m_host.pageTemplate() : QString());
}

void BookSession::convertAhead(const QString &text)
{
    preview().convertAhead(conversionInput(text), m_host.pageTemplate ? m_host.pageTemplate() : QString());
}

void BookSession::finishConversion()
{
    preview().finishConversion();
}

bool BookSession::convertedAsItStands() const
{
    if (oneChapter())
        return false;
    const QString t = editorText();
    return t == m_glasts && t == m_glastconvert && !textops::isBlank(t);
}

void BookSession::tick()
{
    // Once the end has begun, a tick still due does nothing.
    if (m_closing)
        return;
    // A pause in typing: the text of now is what an end signal keeps when
    // the window's thread is busy then. One chapter shown converts
    // nothing: the tick goes quiet there, as a finished conversion quiets
    // it with the whole book in the editor, and the previews stay as they
    // are. Its text is kept in the pause's copy too.
    handOver(true);
    const Tick tick{.quiet = oneChapter()};
    refresh(Refresh::Timer);
    // The rest follows the conversion that the refresh may have started:
    // its words come after that conversion's. A tick converts once: when
    // the text stands indexed and converted as it is, the conversion would
    // only say so.
    preview().whenConverted([this, tick] {
        if (convertedAsItStands()) {
            emit beeped();
            emit conversionAsked();
            emit said(QStringLiteral("same as last convert"));
        } else {
            convert();
        }
        emit tickEnded(tick);
    });
}

// ----- Closing

void BookSession::close(QDeadlineTimer copiesBy)
{
    m_closing = true;
    // The newest save's Desktop copy is made within the end's time, the
    // older ones not at all; one not made by then is told at the next
    // start.
    const BookFile::Names n = names();
    m_file->endCopies(copiesBy, noteFolder(), n.folder.isEmpty() ? QString() : n.book());
    cancelEntering();
    // The run stops at its next row or file, untold; the conversions under
    // way are dropped (nothing is delivered to a window that goes), and
    // the Desktop copies that waited for one make their pages themselves.
    stopOutput();
    if (m_preview)
        m_preview->stop();
    for (const DesktopWaiting &d : std::exchange(m_desktopWaiting, {})) {
        if (d.waiting->exchange(false))
            writeDesktopCopy(d.makeBeside);
    }
    // A save under way is written and told (its Desktop copy goes on
    // beside it).
    m_file->finishSaves();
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
    // table and the chapter index stay as they are. The chapters are
    // joined on the run's worker: a huge book's join would hold the window.
    if (oneChapter()) {
        launchOutput(std::move(command), nullptr, conversionInput(QString()), m_chapters);
        return true;
    }
    // The whole book: the editor's text, converted now when no conversion
    // has taken it yet; the run starts when that conversion arrives (the
    // window does not wait for it).
    const QString text = editorText();
    const auto launchWith = [this, id, command](const BookPreview::Book &book) {
        if (m_output.id == id && m_output.phase == OutputPhase::Waiting)
            launchOutput(command, std::make_shared<BookPreview::Book>(book), std::nullopt);
    };
    if (preview().whenMade(text, launchWith))
        return true;
    convert();
    if (preview().whenMade(text, launchWith))
        return true;
    // A blank text leaves the book kept; a text the conversion declined
    // (too few chapters) is converted for the run alone: the products are
    // never of an older text.
    if (textops::isBlank(text))
        launchOutput(std::move(command), preview().book(), std::nullopt);
    else
        launchOutput(std::move(command), nullptr, conversionInput(text));
    return true;
}

void BookSession::launchOutput(OutputCommand command, ConvertedBookRef book, std::optional<qxm::ConvertInput> convert,
                               QStringList chapters)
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
    const QString pageTemplate = convert && m_host.pageTemplate ? m_host.pageTemplate() : QString();
    watcher->setFuture(QtConcurrent::run([in = std::move(in), book = std::move(book), convert = std::move(convert),
                                          chapters = std::move(chapters), pageTemplate, stop, progress]() mutable {
        OutputMade made;
        made.book = std::move(book);
        if (convert) {
            if (!chapters.isEmpty())
                convert->text = bookfile::chapterJoin(chapters, convert->eol);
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
