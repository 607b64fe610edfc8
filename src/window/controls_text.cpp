// The one-line text field and the text area.

#include "window/controls.h"

#include <algorithm>
#include <utility>

#include "kits/spacedtextlayout.h"

#include "editing/charwatch.h"
#include "editing/keptchars.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace controls {

// --- TextField

TextField::TextField(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onTextChange)
            onTextChange();
    });
}

bool TextField::event(QEvent *e)
{
    hover(e);
    return QLineEdit::event(e);
}

void TextField::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    if (onKeyUp)
        onKeyUp(keyText(e));
}

void TextField::mousePressEvent(QMouseEvent *e)
{
    if (!claimPress(e))
        QLineEdit::mousePressEvent(e);
}

void TextField::mouseReleaseEvent(QMouseEvent *e)
{
    if (!claimRelease(e))
        QLineEdit::mouseReleaseEvent(e);
}

// --- TextArea

namespace {
// The stand-ins of the characters kept apart in a document (keptchars.h),
// held by the document itself: they go with it from area to area.
QString standInsOf(const QTextDocument *d)
{
    return d->property(keptchars::kStandInsProperty).toString();
}

// A document laid out as the area lays its text out.
std::unique_ptr<QTextDocument> spacedDocument()
{
    auto d = std::make_unique<QTextDocument>();
    d->setDocumentLayout(new SpacedTextLayout(d.get()));
    return d;
}
}  // namespace

TextArea::TextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The area's own document, with the area's layout, in place of the
    // one it was made with (and owned by the area).
    std::unique_ptr<QTextDocument> own = spacedDocument();
    QTextDocument *made = document();
    own->setDefaultFont(made->defaultFont());
    own->setDefaultTextOption(made->defaultTextOption());
    QTextDocument *d = own.release();
    d->setParent(this);
    adopt(d);
    setDocument(d);
}

void TextArea::adopt(QTextDocument *d)
{
    if (d->property("vaxoTextArea").toBool())
        return;
    d->setProperty("vaxoTextArea", true);
    // The watch keeps the text as the area reads it, and TextChange
    // follows its characters: a colour, style or font put on the text
    // changes none.
    connect(new CharWatch(d, CharWatch::Reading::AsText), &CharWatch::charactersChanged, this, [this, d] {
        if (d == document() && onTextChange)
            onTextChange();
    });
}

std::unique_ptr<QTextDocument> TextArea::newDocument() const
{
    std::unique_ptr<QTextDocument> d = spacedDocument();
    const QTextDocument *now = document();
    d->setDefaultFont(now->defaultFont());
    d->setDefaultTextOption(now->defaultTextOption());
    d->setDocumentMargin(now->documentMargin());
    d->setIndentWidth(now->indentWidth());
    d->setUndoRedoEnabled(now->isUndoRedoEnabled());
    return d;
}

std::unique_ptr<QTextDocument> TextArea::swapDocument(std::unique_ptr<QTextDocument> next)
{
    QTextDocument *held = document();
    // Handed back whole: the area lets go of it before it takes the next
    // (a document the area owns would go with the swap).
    held->setParent(nullptr);
    QTextDocument *taken = next.release();
    adopt(taken);
    taken->setParent(this);
    setDocument(taken);
    return std::unique_ptr<QTextDocument>(held);
}

void TextArea::setLineSpacing(double factor)
{
    m_lineSpacing = factor;
    applyLineSpacing();
}

void TextArea::applyLineSpacing()
{
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setLineHeight(m_lineSpacing * 100.0, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
}

QString TextArea::text() const
{
    // Kept up by the document's watch as the text changes: handed out
    // shared, never read whole again.
    CharWatch *watch = CharWatch::of(document());
    QString t = watch ? watch->text() : document()->toRawText();
    if (m_lineEnd != u"\n")
        t.replace(u'\n', m_lineEnd);
    return t;
}

QString TextArea::textToHold(const QString &text)
{
    const QString standIns = keptchars::standInsFor(text);
    document()->setProperty(keptchars::kStandInsProperty, standIns);
    return keptchars::toDocument(text, standIns);
}

std::optional<QString> TextArea::textToInsert(const QString &text)
{
    QTextDocument *d = document();
    QString standIns = standInsOf(d);
    if (standIns.isEmpty()) {
        if (!keptchars::holdsKept(text))
            return text;
        // The first of the four in this document: stand-ins that neither
        // text nor the document holds.
        CharWatch *watch = CharWatch::of(d);
        standIns = keptchars::standInsFor(text, watch ? watch->text() : d->toRawText());
        if (standIns.isEmpty())
            return text;
        d->setProperty(keptchars::kStandInsProperty, standIns);
    } else if (keptchars::clashes(text, standIns)) {
        return std::nullopt;
    }
    return keptchars::toDocument(text, standIns);
}

namespace {
// The stand-ins a document takes in place of others, as one step of the
// edit that changes its characters: undone and redone with it.
class StandInsChange : public QAbstractUndoItem {
public:
    StandInsChange(QTextDocument *d, QString before, QString after)
        : m_document(d), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_document->setProperty(keptchars::kStandInsProperty, m_before); }
    void redo() override { m_document->setProperty(keptchars::kStandInsProperty, m_after); }

private:
    QTextDocument *m_document;
    QString m_before, m_after;
};
}  // namespace

QString TextArea::textToTakeIn(const QString &text)
{
    if (std::optional<QString> in = textToInsert(text))
        return *in;
    // The text holds a stand-in of the document's as a character of its
    // own: the document stands in with four that neither holds, and its
    // stand-ins are changed to those, each keeping its format.
    QTextDocument *d = document();
    const QString before = standInsOf(d);
    const QString raw = d->toRawText();
    const QString after =
        keptchars::standInsFor(QString(text).append(QStringView(keptchars::kKept, 4)), raw + before);
    if (after.isEmpty())
        return text;  // no character is left to stand in (keptchars.h)
    // The area's caret is left to the caller, which places it once its
    // edit has ended (placing it here, inside that edit, would lay out
    // text the layout has not been told of yet).
    QTextCursor c(d);
    c.beginEditBlock();
    d->appendUndoItem(new StandInsChange(d, before, after));
    d->setProperty(keptchars::kStandInsProperty, after);
    for (qsizetype at = 0; at < raw.size(); ++at) {
        const qsizetype k = before.indexOf(raw.at(at));
        if (k < 0)
            continue;
        c.setPosition(int(at));
        c.setPosition(int(at + 1), QTextCursor::KeepAnchor);
        const QTextCharFormat format = c.charFormat();
        c.insertText(QString(after.at(k)), format);
    }
    c.endEditBlock();
    return keptchars::toDocument(text, after);
}

QMimeData *TextArea::createMimeDataFromSelection() const
{
    // The selection as the document holds it: each break between blocks a
    // U+2029, a typed line break a U+2028, the four kept apart as their
    // stand-ins.
    QString t = textCursor().selectedText();
    for (QChar &ch : t) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = u'\n';
    }
    auto *mime = new QMimeData;
    mime->setText(keptchars::fromDocument(std::move(t), standInsOf(document())));
    return mime;
}

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // One edit, which undo takes back whole (new stand-ins of the
    // document's with it, when the text holds one of its stand-ins). The
    // caret is shown only once the edit has ended: inside an open edit the
    // layout has not been told of the text put in yet, and would lay out
    // lines that are gone (Qt's own paste shows it at once).
    QTextCursor c = textCursor();
    const int anchor = c.anchor(), position = c.position();
    c.beginEditBlock();
    const QString in = textToTakeIn(source->text());
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    c.insertFragment(QTextDocumentFragment::fromPlainText(in));
    c.endEditBlock();
    // A drop puts the text in within an edit of Qt's own, which leaves the
    // caret after it and shows it once that edit has ended.
    if (!m_dropping)
        setTextCursor(c);
}

void TextArea::dropEvent(QDropEvent *e)
{
    const bool before = std::exchange(m_dropping, true);
    QPlainTextEdit::dropEvent(e);
    m_dropping = before;
}

void TextArea::spaceBlock(QTextCursor &c) const
{
    QTextBlockFormat f = c.blockFormat();
    f.setLineHeight(m_lineSpacing * 100.0, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(f);
}

void TextArea::setText(const QString &text)
{
    QTextDocument *d = document();
    QTextCursor c(d);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    spaceBlock(c);
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    c.insertText(textToHold(t));
    c.endEditBlock();
    d->clearUndoRedoStacks();
    // The caret at the start, as a new text has it (left at the end, it
    // would make every change of width lay the whole text out again).
    setTextCursor(QTextCursor(d));
}

void TextArea::setTextColor(const QColor &c)
{
    QTextCharFormat f;
    f.setForeground(c);
    mergeCurrentCharFormat(f);
}

void TextArea::setHideSelection(bool on)
{
    QPalette p = palette();
    if (on) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(p);
}

void TextArea::keyPressEvent(QKeyEvent *e)
{
    if (onKeyDown && onKeyDown(keyText(e))) {
        e->accept();
        return;
    }
    // A paragraph break typed: the new paragraph in the typing format and
    // spaced (Qt's own starts it unformatted after an empty paragraph).
    if (m_typingFormat && !isReadOnly() && e->matches(QKeySequence::InsertParagraphSeparator)) {
        QTextCursor c = textCursor();
        QTextBlockFormat block = c.blockFormat();
        block.setLineHeight(m_lineSpacing * 100.0, QTextBlockFormat::ProportionalHeight);
        c.beginEditBlock();
        c.removeSelectedText();
        c.setBlockFormat(block);
        c.insertBlock(block, *m_typingFormat);
        c.endEditBlock();
        setTextCursor(c);
        setCurrentCharFormat(*m_typingFormat);
        ensureCursorVisible();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextArea::setTypingFormat(const QTextCharFormat &format)
{
    const bool first = !m_typingFormat;
    m_typingFormat = format;
    if (first)
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextArea::keepTypingFormat);
    keepTypingFormat();
}

void TextArea::keepTypingFormat()
{
    // Only the caret's format for what comes next: the text is not touched.
    if (m_typingFormat && !textCursor().hasSelection()
        && !textCursor().charFormat().hasProperty(QTextFormat::FontFamilies))
        setCurrentCharFormat(*m_typingFormat);
}

void TextArea::keyReleaseEvent(QKeyEvent *e)
{
    QPlainTextEdit::keyReleaseEvent(e);
    if (onKeyUp)
        onKeyUp(keyText(e));
}

void TextArea::mousePressEvent(QMouseEvent *e)
{
    if (!claimPress(e))
        QPlainTextEdit::mousePressEvent(e);
}

void TextArea::mouseReleaseEvent(QMouseEvent *e)
{
    if (!claimRelease(e))
        QPlainTextEdit::mouseReleaseEvent(e);
}

// The second press of a double click comes as a double-click event; it is
// a mouse-down all the same.
void TextArea::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!claimPress(e))
        QPlainTextEdit::mouseDoubleClickEvent(e);
}

void TextArea::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    if (onGotFocus)
        onGotFocus();
}

void TextArea::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (onLostFocus)
        onLostFocus();
}

void TextArea::contextMenuEvent(QContextMenuEvent *e)
{
    if (!onConstructContextualMenu) {
        QPlainTextEdit::contextMenuEvent(e);
        return;
    }
    QMenu menu(this);
    if (!onConstructContextualMenu(&menu, e->pos().x(), e->pos().y()) || menu.isEmpty()) {
        QPlainTextEdit::contextMenuEvent(e);  // not handled: the editor's own menu
        return;
    }
    QAction *chosen = menu.exec(e->globalPos());
    if (chosen && onContextualMenuAction)
        onContextualMenuAction(chosen);
}

// --- EditorStack

EditorStack::EditorStack(QWidget *parent, const std::function<TextArea *(QWidget *)> &make)
    : QWidget(parent)
{
    m_layout = new QStackedLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_book = make(this);
    m_chapter = make(this);
    m_book->setObjectName(QStringLiteral("bookeditor"));
    m_chapter->setObjectName(QStringLiteral("chaptereditor"));
    // Both areas call the place's hooks, bound once by the window.
    for (TextArea *area : {m_book, m_chapter}) {
        m_layout->addWidget(area);
        area->onTextChange = [this] {
            if (onTextChange)
                onTextChange();
        };
        area->onGotFocus = [this] {
            if (onGotFocus)
                onGotFocus();
        };
        area->onLostFocus = [this] {
            if (onLostFocus)
                onLostFocus();
        };
        area->onKeyDown = [this](const QString &key) { return onKeyDown && onKeyDown(key); };
        area->onKeyUp = [this](const QString &key) {
            if (onKeyUp)
                onKeyUp(key);
        };
        area->onConstructContextualMenu = [this](QMenu *menu, int x, int y) {
            return onConstructContextualMenu && onConstructContextualMenu(menu, x, y);
        };
        area->onContextualMenuAction = [this](QAction *item) {
            return onContextualMenuAction && onContextualMenuAction(item);
        };
        area->onMouseDown = [this](int x, int y) { return onMouseDown && onMouseDown(x, y); };
        area->onMouseUp = [this](int x, int y) {
            if (onMouseUp)
                onMouseUp(x, y);
        };
    }
    showArea(m_book);
}

TextArea *EditorStack::shown() const
{
    return static_cast<TextArea *>(m_layout->currentWidget());
}

void EditorStack::showArea(TextArea *area)
{
    // The area takes the place as it is now (the layout places only the
    // area shown, and only once it runs), and the layout moves the focus
    // to it when the other had it.
    area->setGeometry(rect());
    m_layout->setCurrentWidget(area);
    setFocusProxy(area);
}

void EditorStack::showBook()
{
    showArea(m_book);
}

void EditorStack::showChapter()
{
    showArea(m_chapter);
}

void EditorStack::setReadOnly(bool on)
{
    forBoth(&TextArea::setReadOnly, on);
}

void EditorStack::setTypingFormat(const QTextCharFormat &format)
{
    forBoth(&TextArea::setTypingFormat, format);
}

void EditorStack::setLineSpacing(double factor)
{
    forBoth(&TextArea::setLineSpacing, factor);
}

void EditorStack::setLineEnd(const QString &eol)
{
    forBoth(&TextArea::setLineEnd, eol);
}

void EditorStack::setAcceptTabs(bool on)
{
    forBoth(&TextArea::setAcceptTabs, on);
}

void EditorStack::setHideSelection(bool on)
{
    forBoth(&TextArea::setHideSelection, on);
}

}  // namespace controls
