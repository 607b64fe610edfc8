#pragma once
// The book's session: what lives as long as the book is open, with one
// owner. It owns the book file (the load, saves, the recovery copy), the
// book preview (the conversions and the book kept), the output run and
// one-chapter mode, and decides what each of them does next: the text a
// save writes and what follows its write, what a pause in typing does,
// which book an Output takes, what an end signal keeps. It reads the window
// only through the values its Host answers (the editor's text, the book's
// names) and tells the window what to show by signals. No widget: its tests
// drive a book through it without a window.
//
//     BookSession session(host, previewParts);
//     connect(&session, &BookSession::saveShown, ...);   // messages, words, the refresh
//     session.save();                                   // the whole book as it stands
//     const int k = session.enterOneChapter(whole, choose);  // the chapter to show
//     session.chapterEdited(chapterText);               // at each change of it
//     const BookSession::Left left = session.leaveOneChapter();  // left.changed: save it
//     session.startOutput(command);                     // outputStep ..., outputEnded

#include "app/bookfileowner.h"
#include "chapters/onechaptercore.h"
#include "convert/bookpreview.h"
#include "export/outputrun.h"

#include <QFuture>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

template <typename T>
class QFutureWatcher;

class BookSession : public QObject {
    Q_OBJECT
public:
    // What the session reads of the window, asked at its steps.
    struct Host {
        std::function<QString()> eol;          // the line end (geol)
        std::function<QString()> editorText;   // the text of the editor shown, line ends made eol
        std::function<BookFile::Names()> names;  // where the book file is now (no folder: none)
        std::function<QStringList()> recoveryPlaces;  // where a recovery copy goes when not beside the book
        std::function<QString()> noteFolder;   // the note of copies not beside the book
        std::function<QString()> desktop;      // the Desktop folder (empty: none)
        std::function<qxm::ConvertInput(const QString &text)> conversionInput;
        std::function<QString()> pageTemplate;
        // Before a save writes a blank text over a book with text: whether
        // to go on (the author is asked).
        std::function<bool(const QString &text, const QString &book)> confirmBlank;
        // The conversion driver's conversion of the editor's text, with its
        // guards and words (doconvert).
        std::function<void()> convert;
    };
    // `previewParts` gives the preview's views and timers when the preview
    // is first needed.
    BookSession(Host host, std::function<BookPreview::Parts()> previewParts, QObject *parent = nullptr);
    // Stops the output run (untold) and waits for the writes under way.
    ~BookSession() override;

    BookFile &file() { return *m_file; }
    BookPreview &preview();
    bool hasPreview() const { return m_preview != nullptr; }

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
    // Enters one-chapter mode with the editor's whole text: the chapters
    // of that text (those prepared when they are of it), and the chapter
    // to show, which `choose` picks from where the sections lie (and the
    // last chapter's index). Answers the chapter shown; -1 when the mode
    // was one already.
    int enterOneChapter(const QString &whole, const std::function<int(const QList<int> &sections, int last)> &choose);
    // Another chapter shown in one-chapter mode (k in range).
    void showChapter(int k);
    // The chapter shown was changed: its text now. The whole book is handed
    // over at the next pause in typing.
    void chapterEdited(const QString &text);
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
    // What a save's write asks of the window, in order: its messages, its
    // words, the finish sound, then the index refresh with the conversion
    // of the text saved (and the Desktop copy of its page, which the
    // session writes).
    struct AfterSave {
        QStringList messages = {};
        QStringList words = {};
        bool finishSound = false;
        bool refresh = false;
        QString text = {};  // the text written
    };
    // Runs `then` once the saves asked for are told and the conversions
    // under way delivered: the index is then of the text saved, or newer.
    void whenIndexUpToDate(std::function<void()> then);
    // Waits for the saves under way and tells them now, with the
    // conversion and the Desktop copy they ask for (closing, quitting).
    void finishSaves();
    // The Desktop copy of the page of exactly this text.
    void writeDesktopCopyOf(const QString &text);

    // ----- Edits not saved (a pause in typing, an end signal)

    // Hands what an end signal keeps to the book file (the whole book as
    // a save would write it), for the signal's thread to keep at once.
    void handOver();
    // What is handed over: the book as a save would write it (in one-chapter
    // mode the chapters, joined only where a copy is written), and where a
    // copy goes.
    BookFile::Unsaved unsaved() const;
    // A pause in typing: the hand-over, then what the tick does next.
    struct Tick {
        bool convert = true;  // the index refresh and the conversion run
        bool quiet = false;   // the conversion's timer goes off (one chapter shown: nothing converts)
    };
    Tick tick();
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
    void writeDesktopCopy(std::function<QByteArray()> page);
    int permissions() const;
    void launchOutput(OutputCommand command, ConvertedBookRef book, std::optional<qxm::ConvertInput> convert);
    void finishOutput(quint64 id);

    Host m_host;
    std::unique_ptr<BookFile> m_file;
    std::function<BookPreview::Parts()> m_previewParts;
    BookPreview *m_preview = nullptr;

    QString m_mode = QStringLiteral("all");
    QStringList m_chapters;
    int m_shown = -1;
    QString m_whole;
    onechapter::Prepared m_ready;
    // Memory for the book joined again at the way back, made ready on a
    // worker at the way in (fresh memory for a huge book takes long to
    // come, and the way back is taken on the window's thread).
    QFuture<QString> m_joinRoom;

    bool m_toldNoDesktop = false;
    OutputRun m_output;
};
