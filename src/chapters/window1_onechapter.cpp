// Whole-book and one-chapter modes: the editor holds the whole book, or one
// chapter of it while every edit is written back into that chapter. The
// switch splits the book into its chapters on the way in and joins them on
// the way out, saving the book when the join differs from the book as last
// joined or loaded.

#include "chapters/chaptermodel.h"
#include "chapters/onechaptercore.h"
#include "editing/charwatch.h"
#include "editing/editorformat.h"
#include "editing/textreset.h"
#include "kits/notifier.h"
#include "kits/textops.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QScopeGuard>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {
// The toggle row of the chapter menu and of the hidden chapter list.
void setToggleRow(Window1 *w, const QString &text)
{
    w->chaptermenu->setRowText(0, text);
    if (w->Listbox1->listCount() > 0)
        w->Listbox1->setCell(0, 0, text);
}

// The chapter to show on entry for the chosen row: the toggle row shows
// element 0, a row the chapter that holds its section's start. No row
// chosen shows the first chapter; a row past the book's sections the last.
// The toggle item's text in a mode: where its next press goes.
QString jumperText(bool oneChapter)
{
    return oneChapter ? QStringLiteral("jerk to all-chapters") : QStringLiteral("jerk to one-chapter");
}

// The caret and the view at the start of the text, in the text reset's
// plain format.
void placeAtStart(controls::EditorStack *editor)
{
    editor->setTextCursor(QTextCursor(editor->document()));
    editor->setCurrentCharFormat(editing::editorCharFormat());
    editor->verticalScrollBar()->setValue(0);
}

int chapterToShow(const Window1 &w, const QList<int> &sections, int last)
{
    const chapters::Target target = chapters::resolve(w.chaptermenu->menuValue(), w.chaptermenu->rowCount());
    if (target.kind == chapters::Target::Nothing)
        return w.chaptermenu->menuValue() < 0 ? 1 : last;
    const int k = onechapter::chapterOfRow(sections, target.row);
    return k < 0 ? last : k;
}
}  // namespace

// The keys typed while the way into one chapter is under way: taken from
// the book's editor as they come, and given to the editor shown once the
// chapter shows (or to the book's, when the way in is given up).
class Window1::KeyHold : public QObject {
public:
    using QObject::QObject;
    std::vector<std::unique_ptr<QEvent>> held;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            held.emplace_back(e->clone());
            return true;
        default:
            return false;
        }
    }
};

void Window1::holdKeys()
{
    if (!m_keyHold) {
        m_keyHold = new KeyHold(this);
        TextArea1->book()->installEventFilter(m_keyHold);
    }
}

void Window1::releaseKeys()
{
    if (!m_keyHold)
        return;
    TextArea1->book()->removeEventFilter(m_keyHold);
    const std::vector<std::unique_ptr<QEvent>> held = std::move(m_keyHold->held);
    delete std::exchange(m_keyHold, nullptr);
    // The editing commands are on again before their keys run.
    Event_EnableMenuItems();
    TextArea *to = TextArea1->shown();
    for (const std::unique_ptr<QEvent> &e : held) {
        // Each key in its turn, as Qt gives it: to the editor when it takes
        // the key itself (typing, its own undo and redo), else to the menu
        // command whose shortcut it is (Ctrl+B), else to the editor.
        if (e->type() == QEvent::KeyPress) {
            const auto *key = static_cast<const QKeyEvent *>(e.get());
            QKeyEvent asked(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                            ushort(key->count()));
            asked.ignore();
            QCoreApplication::sendEvent(to, &asked);
            if (!asked.isAccepted()) {
                if (QAction *command = commandOfKey(QKeySequence(key->keyCombination()))) {
                    command->trigger();
                    continue;
                }
            }
        }
        QCoreApplication::sendEvent(to, e.get());
    }
}

QAction *Window1::commandOfKey(const QKeySequence &key) const
{
    for (QAction *a : MainMenuBar::instance()->findChildren<QAction *>()) {
        if (a->isEnabled() && !a->menu() && a->shortcuts().contains(key))
            return a;
    }
    return nullptr;
}

void Window1::dooneorall(const QString &mode, std::function<void()> then)
{
    // The two mode commands, the toggle item and the toggle row follow the
    // mode. A way in under way counts as one chapter chosen: the commands
    // back to the whole book give it up.
    const bool oneBefore = oneChapterChosen();
    const auto enabling = qScopeGuard([this, oneBefore] {
        if (oneChapterChosen() == oneBefore)
            return;
        Event_EnableMenuItems();
        if (QAction *item = MainMenuBar::instance()->actionNamed(QStringLiteral("jumper")))
            item->setText(jumperText(oneChapterChosen()));
        setToggleRow(this, oneChapterChosen() ? chapters::kShowAllRow : chapters::kShowOneRow);
    });
    if (mode == u"one") {
        // The session cuts the book of the editor's text into its chapters
        // (beside the window when no conversion has) and chooses the
        // chapter to show once they are cut; keys typed meanwhile go into
        // that chapter.
        if (then)
            m_whenChapterShown.push_back(std::move(then));
        const bool started = m_session->enterOneChapter(
            editorText(), [this](const QList<int> &sections, int last) { return chapterToShow(*this, sections, last); },
            [this](int shown, const QString &) { showOneChapter(shown); });
        if (started && m_session->entering())
            holdKeys();
        else if (!m_session->entering())
            runWhenChapterShown();
        return;
    }
    if (mode != u"all")
        return;
    const auto done = qScopeGuard([&then] {
        if (then)
            then();
    });
    if (m_session->entering()) {
        // A way in under way is given up: the whole book stays, with the
        // keys typed meanwhile.
        m_session->cancelEntering();
        m_whenChapterShown.clear();
        releaseKeys();
        return;
    }
    const BookSession::Left left = m_session->leaveOneChapter();
    if (!left.left)
        return;
    speak(left.changed ? QStringLiteral("chapters were changed") : QStringLiteral("same"));
    const int chosen = chaptermenu->menuValue();

    gloading = 1;
    if (TextArea1->showsChapter())
        putBackWholeBook(gwhole);
    else
        editing::textReset(TextArea1->shown(), gwhole);
    if (left.changed) {
        // The save re-indexes the book; the positioning goes by the rows of
        // the book as saved, once its index (made with its conversion) is
        // in. The window stays free meanwhile.
        dosave();
        whenIndexUpToDate([this, shown = left.shown, chosen, book = gchapters] {
            // A mode changed meanwhile keeps the editor as it is.
            if (!oneChapterShown())
                backToChapter(book, shown, chosen);
        });
    } else {
        backToChapter(gchapters, left.shown, chosen);
    }
    gloading = 0;
    setToggleRow(this, chapters::kShowOneRow);
}

void Window1::showOneChapter(int shown)
{
    // The whole book's text stays in its editor, laid out as it is, set
    // aside while the chapter shows in the chapter's editor in its place: a
    // huge book is neither taken apart and built again nor laid out again
    // by the switch. A fresh text, set up as the book's (the last
    // chapter's goes).
    TextArea1->chapter()->swapDocument(TextArea1->book()->newDocument());
    TextArea1->showChapter();
    gloading = 1;
    editing::textReset(TextArea1->shown(), gchapters[shown]);
    gloading = 0;
    setToggleRow(this, chapters::kShowAllRow);
    // A way in that waited: the mode changed after the command returned.
    if (m_keyHold) {
        Event_EnableMenuItems();
        if (QAction *item = MainMenuBar::instance()->actionNamed(QStringLiteral("jumper")))
            item->setText(jumperText(true));
    }
    releaseKeys();
    runWhenChapterShown();
}

void Window1::runWhenChapterShown()
{
    for (const std::function<void()> &then : std::exchange(m_whenChapterShown, {}))
        then();
}

void Window1::putBackWholeBook(const QString &text)
{
    // The whole book's text is shown again and edited where the join
    // differs from it: at its two ends (the join's blank in front, no line
    // end after) and in the chapters edited meanwhile, each with the text
    // reset's plain format; the rest of the text and its layout stay. The
    // document reads every break as "\n", whatever the line end; the undo
    // history starts anew.
    TextArea1->showBook();
    // The chapter's editor keeps no chapter meanwhile.
    TextArea1->chapter()->swapDocument(TextArea1->book()->newDocument());
    QTextDocument *d = TextArea1->document();
    CharWatch *watch = CharWatch::of(d);
    const QString now = geol == u"\n" ? text : textops::normalizeFileLineEnds(text, QStringLiteral("\n"));
    if (!watch) {
        editing::textReset(TextArea1->shown(), now);
        return;
    }
    const QString was = watch->text();
    const QList<onechapter::Change> changes = onechapter::changes(was, now);
    if (changes.isEmpty()) {
        // The same text: a text reset would still have been a change.
        if (TextArea1->onTextChange)
            TextArea1->onTextChange();
        d->clearUndoRedoStacks();
        return placeAtStart(TextArea1);
    }
    std::vector<QString> pieces;
    for (const onechapter::Change &c : changes) {
        std::optional<QString> in = TextArea1->textToInsert(now.mid(c.from, c.length));
        if (!in) {
            // A text the book's document cannot take in among its own goes
            // in whole.
            editing::textReset(TextArea1->shown(), now);
            return;
        }
        pieces.push_back(std::move(*in));
    }
    const QTextCharFormat plain = editing::editorCharFormat();
    QTextCursor c(d);
    // Back to front, each its own edit: each leaves the places of those
    // before it, and the document reports each as the range it changed
    // (in one edit block it reports one range from the first to the last,
    // and its layout and the text's watch would go over all of the book
    // between).
    for (qsizetype k = changes.size() - 1; k >= 0; --k) {
        c.setPosition(int(changes[k].at));
        c.setPosition(int(changes[k].at + changes[k].removed), QTextCursor::KeepAnchor);
        c.insertText(pieces[size_t(k)], plain);
    }
    d->clearUndoRedoStacks();
    placeAtStart(TextArea1);
}

void Window1::backToChapter(const QStringList &book, int shown, int chosen)
{
    // Back to the chosen row's chapter; with the toggle row (or no title
    // row, or a row that no longer lies in the chapter shown) chosen, to
    // the chapter that was shown. Only title rows are ever chosen here, so
    // the positioning never switches the mode again. The sections are
    // those delivered with the index of the book the editor holds, when
    // they are of it (after a save, the book saved).
    const QList<int> sections = m_session->sectionChaptersOf(book, editorText());
    int row = chosen;
    if (!chapters::isTitleRow(row, chaptermenu->rowCount()) || onechapter::chapterOfRow(sections, row) != shown)
        row = onechapter::rowOfChapter(sections, shown);
    if (!chapters::isTitleRow(row, chaptermenu->rowCount()))
        return;
    // The row, then the next (wrapping, with its word) and back: the
    // editor, the previews and the PDF view are moved once, to where the
    // last of the three steps ends.
    const chapters::Step next = chapters::nextRow(row, chaptermenu->rowCount());
    const chapters::Step back = chapters::prevRow(next.row >= 0 ? next.row : row, chaptermenu->rowCount());
    const int end = back.row >= 0 ? back.row : next.row >= 0 ? next.row : row;
    const int loading = std::exchange(gloading, 1);
    if (next.row >= 0 && next.wrap)
        speak(QStringLiteral("wrap"));
    dochaptermenugoto(end);
    gloading = loading;
}

bool Window1::_StuffShowOneChapter_Action()
{
    dooneorall(QStringLiteral("one"));
    return true;
}

bool Window1::_StuffShowAllChapters_Action()
{
    dooneorall(QStringLiteral("all"));
    return true;
}

// The toggle item goes by the mode: to the other mode, saying where.
bool Window1::_jumper_Action()
{
    const QString text = jumperText(oneChapterChosen());
    QString said = text.mid(5);
    said = textops::replaceFirst(said, QStringLiteral("chapters"), QString());
    said = textops::replaceFirst(said, QStringLiteral("chapter"), QString());
    speak(said);
    dooneorall(oneChapterChosen() ? QStringLiteral("all") : QStringLiteral("one"));
    return true;
}
