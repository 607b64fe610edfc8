#pragma once
// The book's session: what lives as long as the book is open, with one
// owner. It owns the book file (the load, saves, the recovery copy), the
// book preview (the conversions and the book kept), the conversion driver
// (the pause in typing, the index refresh and the conversion with their
// guards and words), the output run and one-chapter mode, and decides what
// each of them does next: the text a save writes and what follows its
// write, what a pause in typing does, which book an Output takes, what an
// end signal keeps. It reads the window only through its Host (the
// editor's text, where the book's folders stand, the page template) and
// tells the window what to show and say by signals. No widget: its tests
// drive a book through it without a window.
//
//     BookSession session(&folderLock);
//     session.attach(host, previewParts);               // the window's side
//     session.setEol(eol);
//     connect(&session, &BookSession::said, ...);       // its words, beeps, index, saves
//     session.tick();                                   // a pause in typing
//     session.save();                                   // the whole book as it stands
//     session.enterOneChapter(whole, choose, ready);    // the chapter to show, when it is ready
//     session.chapterEdited(chapterText);               // at each change of it
//     const BookSession::Left left = session.leaveOneChapter();  // left.changed: save it
//     session.startOutput(command);                     // outputStep ..., outputEnded

#include "app/bookfileowner.h"
#include "app/recoverycopies.h"
#include "chapters/onechaptercore.h"
#include "convert/bookpreview.h"
#include "export/outputrun.h"
#include "kits/folderitem.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

template <typename T>
class QFutureWatcher;
class FolderLock;

class BookSession : public QObject {
    Q_OBJECT
public:
    // Where the book stands now (the working folder can move to the
    // Desktop's for the rest of a run) and how it is named.
    struct BookPlaces {
        FolderItem working;  // gvaf
        FolderItem images;   // gimagesfolder
        QString base;        // gmyfilename, "howto"
        QString version;     // the version caption, "v0.40"
    };
    // What the session reads of the window, asked at its steps: only what
    // the window alone knows.
    struct Host {
        std::function<QString()> editorText;  // the text of the editor shown, line ends made eol
        std::function<BookPlaces()> places;
        std::function<QString()> pageTemplate;
    };
    // Saves see `lock`, the working folder's lock of this run (none: no
    // lock is looked at).
    explicit BookSession(FolderLock *lock = nullptr, QObject *parent = nullptr);
    // The window's side, until it goes: its host, and the preview's views
    // and timers (asked when the preview is first needed).
    BookSession(Host host, std::function<BookPreview::Parts()> previewParts, FolderLock *lock = nullptr,
                QObject *parent = nullptr);
    // Stops the output run (untold) and waits for the writes under way.
    ~BookSession() override;

    // The window comes: what the session reads of it, and the preview's
    // parts. The window goes: the session reads nothing of it any more, the
    // preview (whose views were the window's) goes, a conversion under way
    // is dropped untold, and the book file stays, with what was handed over.
    void attach(Host host, std::function<BookPreview::Parts()> previewParts);
    void detach();
    // The line end (geol; "\n" until set).
    void setEol(const QString &eol);
    const QString &eol() const { return m_eol; }
    // Where the book file is and how it is named now (no folder: none).
    BookFile::Names names() const;
    // Where a recovery copy goes when not beside the book, and the folder
    // of the note of such copies.
    static QStringList recoveryPlaces();
    static QString noteFolder();

    BookFile &file() { return *m_file; }
    BookPreview &preview();
    bool hasPreview() const { return m_preview != nullptr; }

    // ----- The book kept (the preview's), as the window shows it

    // The book of the latest conversion delivered (an empty one at first).
    const ConvertedBookRef &book() { return preview().book(); }
    // Its page (UTF-8): the conversion's, then the render's; and a page
    // changed by hand in its place (the tints).
    const QByteArray &page() { return preview().page(); }
    void setPage(QByteArray page) { preview().setPage(std::move(page)); }
    // The block table (lbc) and its twin (lbcc), as models.
    BlockTable *table() { return preview().table(); }
    BlockTable *twin() { return preview().twin(); }
    // The cross-check's step (timerghall).
    void crossCheck() { preview().crossCheck(); }

    // ----- One-chapter mode
    //
    // The editor holds the whole book ("all") or one chapter of it ("one"),
    // every change of which is written back into its element of the
    // chapters; leaving joins them into the whole book again.
    bool oneChapter() const { return m_mode == u"one"; }
    const QString &gallorone() const { return m_mode; }      // "all" or "one"
    const QStringList &gchapters() const { return m_chapters; }  // element 0 empty, element k chapter k
    const int &gshownchapter() const { return m_shown; }            // the chapter shown, -1 in whole-book mode
    const QString &gwhole() const { return m_whole; }        // the whole book as last joined or loaded
    // The book as loaded: its chapters and its whole text.
    void loaded(const QStringList &chapters, const QString &whole);
    // The chapters and sections prepared beside a conversion (its index).
    void prepared(const onechapter::Prepared &ready);
    // Where each section lies among these chapters (from those prepared
    // when they are of these chapters).
    QList<int> sectionChaptersOf(const QStringList &chapters) const;
    // The same for the book `text` the editor holds: those prepared beside
    // its conversion (delivered with its index) when they are of it, never
    // counted on the window's thread then; else among `chapters`.
    QList<int> sectionChaptersOf(const QStringList &chapters, const QString &text) const;
    // Enters one-chapter mode with the editor's whole text: the chapters
    // of that text and the chapter to show, which `choose` picks from where
    // the sections lie (and the last chapter's index) once they are known;
    // `show` then gets it (and the whole text cut), as the mode becomes
    // one. The chapters are those a conversion prepared when they are of
    // this text (at once), those the conversion of this text under way
    // prepares, or else they are cut beside the window: the window is not
    // held, and the way in is under way meanwhile (entering()). A text
    // changed meanwhile is cut again. False when the mode is one already or
    // a way in is under way.
    using ChooseChapter = std::function<int(const QList<int> &sections, int last)>;
    using ShowChapter = std::function<void(int shown, const QString &whole)>;
    bool enterOneChapter(const QString &whole, ChooseChapter choose, ShowChapter show);
    // A way in waits for its chapters.
    bool entering() const { return m_entering != nullptr; }
    // The way in under way is given up (the mode stays all).
    void cancelEntering();
    // Another chapter shown in one-chapter mode (k in range).
    void showChapter(int k);
    // The chapter shown was changed: its text now. The whole book is handed
    // over at the next pause in typing.
    void chapterEdited(const QString &text);
    // The author typed (in either mode): the book is handed over and kept
    // in the pause's copy at the next pause in typing.
    void typed();
    struct Left {
        bool left = false;     // the mode was one
        bool changed = false;  // the join differs from the book as last joined or loaded
        int shown = -1;        // the chapter shown until now
    };
    // Back to whole-book mode: the chapters joined into gwhole (in memory
    // made ready at the way in). A changed book is saved by the caller,
    // once the editor holds it.
    Left leaveOneChapter();
    // The sorter's tidying of the whole text.
    void setWhole(const QString &whole) { m_whole = whole; }

    // ----- The book's text and its saves

    // The whole book as a save writes it: the editor's text, or in
    // one-chapter mode the chapters joined (never the chapter alone).
    QString bookText() const;
    // Saves the whole book: the checks (a book the load could not read,
    // the working folder held elsewhere or gone, a blank text asked
    // about), then the write on the book file's worker; the window goes
    // on. The write is shown once (saveShown), then `then` gets whether the
    // book was written and confirmed.
    void save(std::function<void(bool saved)> then = {}, bool finishSound = false);
    // The quick save: the book file alone, in `folder` (where the load
    // found it): no dated copy, index, conversion or Desktop copy.
    void quickSave(const QString &folder);
    // What a save's write shows in the window, in order: its messages, its
    // words, the finish sound. The session then runs the index refresh,
    // which converts the text saved, and writes the Desktop copy of its
    // page.
    struct AfterSave {
        QStringList messages = {};
        QStringList words = {};
        bool finishSound = false;
        QString text = {};  // the text written
    };
    // Runs `then` once the saves asked for are told and the conversions
    // under way delivered: the index is then of the text saved, or newer.
    void whenIndexUpToDate(std::function<void()> then);
    // Waits for the saves under way and tells them now (the close's
    // question waits for their result).
    void finishSaves();
    // The Desktop copy of the page of exactly this text.
    void writeDesktopCopyOf(const QString &text);

    // ----- Edits not saved (a pause in typing, an end signal)

    // Hands what an end signal keeps to the book file (the whole book as
    // a save would write it), for the signal's thread to keep at once; at a
    // pause in typing it is kept in the pause's copy too.
    void handOver(bool atPause = false);
    // What is handed over: the book as a save would write it (in one-chapter
    // mode the chapters, joined only where a copy is written), and where a
    // copy goes.
    RecoveryCopies::Unsaved unsaved() const;
    // The same of the whole book's text given.
    RecoveryCopies::Unsaved unsavedOf(const QString &text) const;

    // ----- The conversion driver
    //
    // Three seconds after the last edit (the conversion timer's tick), at
    // the load and after every save, the index refresh runs: when the text
    // changed since it last indexed it, it converts it (its index and tab
    // labels are made with the conversion, beside the window). A
    // conversion starts with the refresh, and its guards keep an unchanged,
    // empty or unsplittable text (and one chapter shown) from converting.
    // The words and beeps come as signals, in the order they are said.

    // Who asks for an index refresh; each says its own word, or none.
    enum class Refresh {
        Timer,      // the conversion timer's tick: "timer convert"
        Timer1,     // the index timer: "timer 1 timer"
        Load,       // the load at start-up: quiet
        AfterSave,  // a save was written: quiet
        BeforeConversion,  // a conversion begins with it: quiet
    };
    // The index refresh (dotimer1action): in one-chapter mode "no"; for a
    // blank text nothing; else the caller's word, and a text changed since
    // the last refresh is taken up and converted.
    void refresh(Refresh who);
    // The conversion (doconvert): the refresh first, then the guards (one
    // chapter shown, a blank text, the text last converted, a text without
    // a blank line), each with its word; a text that passes is converted.
    void convert();
    // Converts the text again even when it was converted as it stands.
    void convertAgain();
    // The conversion proper of a text: block table, page, previews, render.
    void convertText(const QString &text);
    // Starts converting a text on a worker now, for the conversion of the
    // same text to come (the load converts while the editor is filled).
    void convertAhead(const QString &text);
    // Waits for the conversions under way and delivers them now (start-up:
    // the window is not shown yet).
    void finishConversion();
    // What a pause in typing does next, after the hand-over, the refresh
    // and the conversion it started (tickEnded).
    struct Tick {
        bool quiet = false;   // one chapter shown: nothing converts, the timer goes off, the previews stay
    };
    // A pause in typing (the conversion timer's tick): the book handed
    // over, the refresh, then, once the conversion it started is
    // delivered, the conversion's words (or "same as last convert"), then
    // tickEnded.
    void tick();
    // The text stands indexed and converted as it is, in whole-book mode.
    bool convertedAsItStands() const;
    // The editor's text as last indexed (glasts; "\"xxxxx\"" until the
    // first refresh) and as last converted (glastconvert; empty at first).
    const QString &glasts() const { return m_glasts; }
    const QString &glastconvert() const { return m_glastconvert; }
    // The text as last indexed when it equals text: the book's texts then
    // share one copy.
    QString sameText(const QString &text) const;
    // The conversion's input for a text (the book's folders as they stand).
    qxm::ConvertInput conversionInput(const QString &text) const;

    // ----- Closing

    // The window goes: no save is asked for any more; the saves under way
    // are written and told (their Desktop copies go on beside it), the
    // output run is stopped untold, and conversions under way are dropped,
    // never delivered. The newest save's Desktop copy is made until
    // `copiesBy` (counted from the author's answer, or the close), older
    // ones not (BookFile::endCopies).
    static constexpr int kEndCopyMs = 2500;
    void close(QDeadlineTimer copiesBy = QDeadlineTimer(kEndCopyMs));
    bool closing() const { return m_closing; }
    // Saves told from now on belong to a window that goes (or, false
    // again, to one that stays after all): nothing is refreshed or
    // converted after them, and their Desktop copies make their pages
    // beside the window.
    void setClosing(bool closing) { m_closing = closing; }

    // The recovery copy of the edits not saved, written now (a signal, the
    // session manager): its path, empty when nothing was unsaved or kept.
    QString keepUnsaved();

    // ----- The output run (one at a time)

    enum class OutputPhase { Idle, Waiting, Running };
    // What the window takes at the command; the session adds the book.
    struct OutputCommand {
        outputrun::Input in;
        // The chapter list's rows as the window shows them (asked when the
        // run's book is the one the window shows).
        std::function<QStringList()> shownChapterRows;
    };
    // What the run made: the book it made its products from (the PDF's
    // rows) and what it did.
    struct OutputMade {
        ConvertedBookRef book;
        outputrun::Result result;
        bool ebooks = true;
        QString runName;
    };
    // Starts a run of the book of the text at the command: in one-chapter
    // mode the whole book as a save writes it, converted for the run alone;
    // else the editor's text, converted now when no conversion has taken
    // it yet (the run starts when that conversion arrives). False, and
    // nothing starts, while a run is under way.
    bool startOutput(OutputCommand command);
    // Stops the run under way without waiting for it (the window goes, a
    // signal): it stops between two rows of its typesetting or two files
    // of its e-books, its partial products never replace whole ones, and
    // nothing of it is told.
    void stopOutput();
    OutputPhase outputPhase() const { return m_output.phase; }
    // What a run reads of a book.
    static outputrun::Book runBook(const ConvertedBook &book);
    bool outputRunning() const { return m_output.phase != OutputPhase::Idle; }

signals:
    // The preview, made at its first need (the window wires its views).
    void previewMade(BookPreview *preview);
    void saveShown(const BookSession::AfterSave &plan);
    // A message for the author (a Desktop copy not written, no Desktop).
    void told(const QString &message);
    // A word to speak, and the system beep, in the order they come.
    void said(const QString &word);
    void beeped();
    // A conversion is asked for (doconvert's start): the right-hand preview
    // stands for the book page again.
    void conversionAsked();
    // The conversion of a text begins: the conversion timer goes off and the
    // text counts as converted.
    void converting(const QString &text);
    // The index of the text last indexed, to show: made with its
    // conversion (`converted`: its tab labels are the conversion's), or
    // here when the text is not converted.
    void indexed(const chapters::BookIndex &index, const QString &text, bool converted);
    // The rest of a pause in typing, once its conversion is delivered.
    void tickEnded(const BookSession::Tick &tick);
    // A conversion's delivery, step by step (convert/bookpreview.h): the
    // right-hand preview's old page goes; its words and notes; after its
    // page is shown, the window's finish. The render's notes, and the
    // cross-check's comparison (empty: none differs).
    void pageComing();
    void delivered(const qxm::ConvertResult &result, const ConvertedBook &book);
    void finished(const ConvertedBook &book);
    void rendered(const render::Result &result);
    void crossChecked(const QString &errors);
    // The render's page handed to the previews, and the cross-check, each
    // with its beep.
    void previewBeeped();
    void outputStep(const QString &step);
    void outputEnded(const BookSession::OutputMade &made);

private:
    struct OutputStop {
        std::atomic<bool> stop{false};
        QMutex lock;
        BookSession *session = nullptr;
    };
    struct OutputRun {
        OutputPhase phase = OutputPhase::Idle;
        quint64 id = 0;
        std::shared_ptr<OutputStop> stop;
        QFutureWatcher<OutputMade> *watcher = nullptr;
        bool ebooks = true;
        QString runName;
    };
    void showSaved(const BookFile::Saved &saved);
    void writeDesktopCopy(BookFile::DesktopPage page);
    int permissions() const;
    // Before a save writes a blank text over a book with text: whether to
    // go on (the author is asked).
    bool confirmBlank(const QString &text, const QString &book);
    // The run of `book`, or of the book `convert` makes on the run's worker
    // (of the join of `chapters` there, when they are given).
    void launchOutput(OutputCommand command, ConvertedBookRef book, std::optional<qxm::ConvertInput> convert,
                      QStringList chapters = {});
    void finishOutput(quint64 id);
    QString editorText() const;
    void showIndexOf(const chapters::BookIndex &index, const QString &text, bool converted);
    // The way in under way, once its chapters are cut.
    struct Entering;
    void entered(const std::shared_ptr<Entering> &entering, onechapter::Prepared ready);
    void cutChapters(const std::shared_ptr<Entering> &entering);

    Host m_host;
    std::unique_ptr<BookFile> m_file;
    std::function<BookPreview::Parts()> m_previewParts;
    BookPreview *m_preview = nullptr;
    FolderLock *m_lock = nullptr;
    QString m_eol = QStringLiteral("\n");
    bool m_closing = false;

    // The driver's memory of the text: as last indexed and last converted.
    QString m_glasts = QStringLiteral("\"xxxxx\"");
    QString m_glastconvert;

    QString m_mode = QStringLiteral("all");
    QStringList m_chapters;
    int m_shown = -1;
    QString m_whole;
    onechapter::Prepared m_ready;
    std::shared_ptr<Entering> m_entering;
    // Memory for the book joined again at the way back, made ready on a
    // worker at the way in (fresh memory for a huge book takes long to
    // come, and the way back is taken on the window's thread).
    QFuture<QString> m_joinRoom;

    bool m_toldNoDesktop = false;
    // Desktop copies that wait for a conversion of their text: made beside
    // the window once the window goes (its conversions are dropped).
    struct DesktopWaiting {
        std::shared_ptr<std::atomic<bool>> waiting;
        BookFile::DesktopPage makeBeside;
    };
    std::vector<DesktopWaiting> m_desktopWaiting;
    OutputRun m_output;
};
