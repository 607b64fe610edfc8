// The editor's two modes and the navigator. The editor holds the whole
// book, or one chapter of it while every edit is written back into that
// chapter: the switch cuts the book into its chapters on the way in
// (beside the window) and joins them on the way back, saving the book when
// the join differs from the book as last joined or loaded. Whatever
// chooses a row of the chapter menu, the navigator brings the caption, the
// window title, both book-page previews, the editor and a shown PDF view to
// that row's section.

#include "chapters/chapterview.h"

#include "app/booksession.h"
#include "chapters/keyhold.h"
#include "chapters/onechaptercore.h"
#include "chapters/panellock.h"
#include "editing/charwatch.h"
#include "editing/editorformat.h"
#include "editing/textreset.h"
#include "editing/titleprotocol_editor.h"
#include "kits/escape.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "kits/textops.h"

#include <QAction>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {
// The caret and the view at the start of the text, in the text reset's
// plain format.
void placeAtStart(controls::EditorStack *editor)
{
    editor->setTextCursor(QTextCursor(editor->document()));
    editor->setCurrentCharFormat(editing::editorCharFormat());
    editor->verticalScrollBar()->setValue(0);
}

// Makes the editor's line that holds character `pos` of `text` (the
// editor's text with line ends made eol) its top visible line, as far as
// the text below reaches.
void scrollEditorToLineOf(controls::TextArea *editor, const QString &text, int pos, const QString &eol)
{
    // The document counts each line end as one character.
    int docPos = pos;
    if (eol.size() > 1)
        docPos -= textops::count(text.left(pos), eol) * int(eol.size() - 1);
    if (pos <= 0)
        editorlines::setScrollPosition(editor, 0);
    else
        editorlines::showLinesAbove(editor, docPos, 0);
}
}  // namespace

ChapterView::ChapterView(BookSession &session, const Widgets &widgets, Host host, QObject *parent)
    : QObject(parent), m_session(session), m_w(widgets), m_host(std::move(host))
{
}

ChapterView::~ChapterView() = default;

bool ChapterView::oneChapterShown() const
{
    return m_session.oneChapter();
}

const QString &ChapterView::gallorone() const
{
    return m_session.gallorone();
}

const QStringList &ChapterView::gchapters() const
{
    return m_session.gchapters();
}

const int &ChapterView::gshownchapter() const
{
    return m_session.gshownchapter();
}

const QString &ChapterView::gwhole() const
{
    return m_session.gwhole();
}

QList<chaptermode::Enabling> ChapterView::menuEnabling() const
{
    return chaptermode::menuEnabling(m_mode, !m_w.lbsort->isHidden());
}

bool ChapterView::holds(const QAction *a) const
{
    return m_panelLock && m_panelLock->holds(a);
}

// ===== The mode

void ChapterView::step(std::initializer_list<chaptermode::Event> events)
{
    const Mode before = m_mode;
    for (const chaptermode::Event e : events)
        m_mode = chaptermode::next(m_mode, e);
    if (m_mode == before)
        return;
    // The two mode commands, the toggle item and the toggle row follow the
    // mode, with everything else the menus enable in it.
    if (chaptermode::oneChosen(before) != chaptermode::oneChosen(m_mode)) {
        if (QAction *item = m_host.actionNamed(QStringLiteral("jumper")))
            item->setText(chaptermode::jumperText(m_mode));
        setToggleRow(chaptermode::toggleRow(m_mode));
    }
    m_host.enableMenuItems();
    emit modeChanged(m_mode);
}

void ChapterView::setToggleRow(const QString &text)
{
    m_w.chaptermenu->setRowText(0, text);
    if (m_w.chapterList->listCount() > 0)
        m_w.chapterList->setCell(0, 0, text);
}

// The chapter to show on entry for the chosen row: the toggle row shows
// element 0, a row the chapter that holds its section's start. No row
// chosen shows the first chapter; a row past the book's sections the last.
int ChapterView::chapterToShow(const QList<int> &sections, int last) const
{
    const chapters::Target target = chapters::resolve(m_w.chaptermenu->menuValue(), m_w.chaptermenu->rowCount());
    if (target.kind == chapters::Target::Nothing)
        return m_w.chaptermenu->menuValue() < 0 ? 1 : last;
    const int k = onechapter::chapterOfRow(sections, target.row);
    return k < 0 ? last : k;
}

void ChapterView::dooneorall(const QString &mode, std::function<void()> then)
{
    if (mode == u"one") {
        // The session cuts the book of the editor's text into its chapters
        // (beside the window when no conversion has) and chooses the
        // chapter to show once they are cut; keys typed meanwhile go into
        // that chapter. A way in under way counts as one chapter chosen:
        // the commands back to the whole book give it up.
        if (then)
            m_whenChapterShown.push_back(std::move(then));
        const bool started = m_session.enterOneChapter(
            m_host.editorText(),
            [this](const QList<int> &sections, int last) { return chapterToShow(sections, last); },
            [this](int shown, const QString &) { showOneChapter(shown); });
        if (started && m_session.entering()) {
            step({chaptermode::Event::WayIn});
            if (!m_keyHold)
                m_keyHold = new KeyHold(m_w.editor->book(), this);
        } else if (!m_session.entering()) {
            runWhenChapterShown();
        }
        return;
    }
    if (mode != u"all")
        return;
    const auto done = qScopeGuard([&then] {
        if (then)
            then();
    });
    if (m_session.entering()) {
        // A way in under way is given up: the whole book stays, with the
        // keys typed meanwhile.
        m_session.cancelEntering();
        m_whenChapterShown.clear();
        step({chaptermode::Event::GiveUp});
        releaseKeys();
        return;
    }
    const BookSession::Left left = m_session.leaveOneChapter();
    if (!left.left)
        return;
    speak(left.changed ? QStringLiteral("chapters were changed") : QStringLiteral("same"));
    const int chosen = m_w.chaptermenu->menuValue();

    m_putting = true;
    if (m_w.editor->showsChapter())
        putBackWholeBook(gwhole());
    else
        editing::textReset(m_w.editor->shown(), gwhole());
    if (left.changed) {
        // The save re-indexes the book; the positioning goes by the rows of
        // the book as saved, once its index (made with its conversion) is
        // in. The window stays free meanwhile.
        ++m_waysBack;
        m_host.save({});
        m_host.whenIndexUpToDate([this, shown = left.shown, chosen, book = gchapters()] {
            // A mode changed meanwhile keeps the editor as it is.
            if (!oneChapterShown())
                backToChapter(book, shown, chosen);
            if (--m_waysBack == 0)
                step({chaptermode::Event::Positioned});
        });
    } else {
        backToChapter(gchapters(), left.shown, chosen);
    }
    m_putting = false;
    setToggleRow(chapters::kShowOneRow);
    step({left.changed && m_waysBack > 0 ? chaptermode::Event::WayBackSaved : chaptermode::Event::WayBack});
}

void ChapterView::jumper()
{
    const QString text = chaptermode::jumperText(m_mode);
    QString said = text.mid(5);
    said = textops::replaceFirst(said, QStringLiteral("chapters"), QString());
    said = textops::replaceFirst(said, QStringLiteral("chapter"), QString());
    speak(said);
    dooneorall(oneChapterChosen() ? QStringLiteral("all") : QStringLiteral("one"));
}

bool ChapterView::takeChapterEdit()
{
    // One chapter shown: every change goes back into the chapter shown
    // (never into a chapter the menu's row merely names). Not while a
    // chapter is being put in or the sorter is open.
    if (oneChapterShown() && !m_putting && m_w.lbsort->isHidden()) {
        m_session.chapterEdited(m_host.editorText());
        return true;
    }
    return false;
}

void ChapterView::showOneChapter(int shown)
{
    // The whole book's text stays in its editor, laid out as it is, set
    // aside while the chapter shows in the chapter's editor in its place: a
    // huge book is neither taken apart and built again nor laid out again
    // by the switch. A fresh text, set up as the book's (the last
    // chapter's goes).
    controls::EditorStack *editor = m_w.editor;
    editor->chapter()->swapDocument(editor->book()->newDocument());
    editor->showChapter();
    m_putting = true;
    editing::textReset(editor->shown(), gchapters()[shown]);
    m_putting = false;
    setToggleRow(chapters::kShowAllRow);
    // A way in that waited: the mode changes after the command returned.
    // One that did not (its chapters were cut already): the mode is one at
    // once, in one step.
    step({chaptermode::Event::WayIn, chaptermode::Event::ChapterShown});
    releaseKeys();
    runWhenChapterShown();
}

void ChapterView::runWhenChapterShown()
{
    for (const std::function<void()> &then : std::exchange(m_whenChapterShown, {}))
        then();
}

void ChapterView::releaseKeys()
{
    if (!m_keyHold)
        return;
    KeyHold *hold = std::exchange(m_keyHold, nullptr);
    // The editing commands are on before their keys run.
    m_host.enableMenuItems();
    hold->release(m_w.editor->shown(), [this](const QKeySequence &key) { return commandOfKey(key); });
    delete hold;
}

QAction *ChapterView::commandOfKey(const QKeySequence &key) const
{
    for (QAction *a : m_host.menuEntries()) {
        if (a->isEnabled() && !a->menu() && a->shortcuts().contains(key))
            return a;
    }
    return nullptr;
}

void ChapterView::putBackWholeBook(const QString &text)
{
    // The whole book's text is shown again and edited where the join
    // differs from it: at its two ends (the join's blank in front, no line
    // end after) and in the chapters edited meanwhile, each with the text
    // reset's plain format; the rest of the text and its layout stay. The
    // document reads every break as "\n", whatever the line end; the undo
    // history starts anew.
    controls::EditorStack *editor = m_w.editor;
    editor->showBook();
    // The chapter's editor keeps no chapter meanwhile.
    editor->chapter()->swapDocument(editor->book()->newDocument());
    QTextDocument *d = editor->document();
    CharWatch *watch = CharWatch::of(d);
    const QString &eol = m_session.eol();
    const QString now = eol == u"\n" ? text : textops::normalizeFileLineEnds(text, QStringLiteral("\n"));
    if (!watch) {
        editing::textReset(editor->shown(), now);
        return;
    }
    const QString was = watch->text();
    const QList<onechapter::Change> changes = onechapter::changes(was, now);
    if (changes.isEmpty()) {
        // The same text: a text reset would still have been a change.
        if (editor->onTextChange)
            editor->onTextChange();
        d->clearUndoRedoStacks();
        return placeAtStart(editor);
    }
    std::vector<QString> pieces;
    for (const onechapter::Change &c : changes) {
        std::optional<QString> in = editor->textToInsert(now.mid(c.from, c.length));
        if (!in) {
            // A text the book's document cannot take in among its own goes
            // in whole.
            editing::textReset(editor->shown(), now);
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
    placeAtStart(editor);
}

void ChapterView::backToChapter(const QStringList &book, int shown, int chosen)
{
    // Back to the chosen row's chapter; with the toggle row (or no title
    // row, or a row that no longer lies in the chapter shown) chosen, to
    // the chapter that was shown. Only title rows are ever chosen here, so
    // the positioning never switches the mode again. The sections are
    // those delivered with the index of the book the editor holds, when
    // they are of it (after a save, the book saved).
    const int rows = m_w.chaptermenu->rowCount();
    const QList<int> sections = m_session.sectionChaptersOf(book, m_host.editorText());
    int row = chosen;
    if (!chapters::isTitleRow(row, rows) || onechapter::chapterOfRow(sections, row) != shown)
        row = onechapter::rowOfChapter(sections, shown);
    if (!chapters::isTitleRow(row, rows))
        return;
    // The row, then the next (wrapping, with its word) and back: the
    // editor, the previews and the PDF view are moved once, to where the
    // last of the three steps ends.
    const chapters::Step next = chapters::nextRow(row, rows);
    const chapters::Step back = chapters::prevRow(next.row >= 0 ? next.row : row, rows);
    const int end = back.row >= 0 ? back.row : next.row >= 0 ? next.row : row;
    const bool putting = std::exchange(m_putting, true);
    if (next.row >= 0 && next.wrap)
        speak(QStringLiteral("wrap"));
    dochaptermenugoto(end);
    m_putting = putting;
}

// ===== The index and the navigator

void ChapterView::showIndex(const chapters::BookIndex &b)
{
    const int chosen = m_w.chaptermenu->menuValue();

    // The sorter's list is refilled when it opens; its selection handler
    // ignores what emptying it does.
    gsortboxshutup = 1;
    m_w.lbsorttext->setText(QString());
    m_w.lbsort->deleteAllRows();
    gsortboxshutup = 0;

    // The menu and the hidden list hold the same rows, shared: a huge
    // book's rows go in at once, without an item per row.
    m_w.chaptermenu->setRows(b.menuRows);
    m_host.listRows(b.menuRows);
    // The rows are made for the whole book; an index that comes while one
    // chapter is chosen (a conversion asked for before the way in) keeps
    // the toggle row of the mode.
    if (oneChapterChosen())
        setToggleRow(chaptermode::toggleRow(m_mode));

    // The first index after start-up chooses the first row.
    if (chosen == -2) {
        m_w.chaptermenu->setMenuValue(1);
        chaptermenuaction();
        if (QWidget *f = m_w.window->focusWidget())
            f->clearFocus();
    }

    // The chapter slots; slots past the last section keep their text.
    QStringList before;
    QList<QAction *> items;
    for (int k = 1; k <= chapters::kSlotCount; ++k) {
        QAction *a = m_host.actionNamed(QStringLiteral("Chapterschapterstab%1").arg(k));
        items.append(a);
        before.append(a ? escape::fromCaption(a->text()) : QString());
    }
    const QStringList texts = chapters::slotTexts(before, b.index.titles);
    for (int k = 0; k < chapters::kSlotCount; ++k) {
        if (items[k] && texts[k] != before[k])
            items[k]->setText(escape::caption(texts[k]));
    }
}

void ChapterView::chaptermenuaction()
{
    controls::BevelButton *menu = m_w.chaptermenu;
    const chapters::Target target = chapters::resolve(menu->menuValue(), menu->rowCount());
    if (target.kind == chapters::Target::Toggle) {
        dooneorall(oneChapterChosen() ? QStringLiteral("all") : QStringLiteral("one"));
        return;
    }
    if (target.kind == chapters::Target::Nothing)
        return;

    const int v = target.row;
    const QString t = menu->rowText(v);
    const QString &eol = m_session.eol();
    menu->setMenuValue(v);
    menu->setCaption(t);
    m_host.setTitle(t);

    // Both previews go to the heading, by the id the book page gives it.
    const QString script = chapters::jumpScript(t, eol);
    m_w.rightPreview->runScript(script);
    m_w.centrePreview->runScript(script);

    // The editor shows the title line at its top; a title it cannot find
    // (the book's first section, another chapter shown) shows the top.
    const QString text = m_host.editorText();
    scrollEditorToLineOf(m_w.editor->shown(), text, qMax(0, chapters::titlePosition(text, t, eol)), eol);

    // One chapter shown: the chapter that holds the row's section goes into
    // the editor, trimmed with one blank in front, and becomes the chapter
    // that edits are written back to. A row past the book's sections loads
    // nothing: the chapter shown stays.
    if (oneChapterShown()) {
        const QStringList &chapters = gchapters();
        const int k = onechapter::chapterOfRow(m_session.sectionChaptersOf(chapters), v);
        if (k >= 0 && k < chapters.size()) {
            m_putting = true;
            editing::textReset(m_w.editor->shown(), u' ' + textops::trim(chapters[k]));
            m_session.showChapter(k);
            m_putting = false;
        }
    }

    m_host.pdfToCaption(menu->caption());
}

void ChapterView::dochaptermenugoto(int n)
{
    m_w.chaptermenu->setMenuValue(n);
    chaptermenuaction();
}

void ChapterView::doprev()
{
    const chapters::Step step = chapters::prevRow(m_w.chaptermenu->menuValue(), m_w.chaptermenu->rowCount());
    if (step.row >= 0)
        dochaptermenugoto(step.row);
}

void ChapterView::donext()
{
    const chapters::Step step = chapters::nextRow(m_w.chaptermenu->menuValue(), m_w.chaptermenu->rowCount());
    if (step.row < 0)
        return;
    dochaptermenugoto(step.row);
    if (step.wrap)
        speak(QStringLiteral("wrap"));
}

void ChapterView::goToSlot(int n)
{
    // A slot past the last section keeps an older title: it goes nowhere.
    if (chapters::isTitleRow(n, m_w.chaptermenu->rowCount()))
        dochaptermenugoto(n);
}

bool ChapterView::keyDown(const QString &key)
{
    // Nothing moves while the chapter sorter is open.
    if (!m_w.lbsort->isHidden() || key.size() != 1)
        return false;
    const char16_t k = key[0].unicode();
    if (k == 11 || k == 28 || k == u'p' || k == u'P') {
        doprev();
        return true;
    }
    if (k == 12 || k == 29 || k == u'n' || k == u'N') {
        donext();
        return true;
    }
    if (k == 1) {
        dochaptermenugoto(1);
        return true;
    }
    return false;
}
