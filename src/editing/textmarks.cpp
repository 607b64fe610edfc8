#include "editing/textmarks.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

TextMarks &TextMarks::of(QTextDocument *doc)
{
    if (auto *marks = doc->findChild<TextMarks *>(QString(), Qt::FindDirectChildrenOnly))
        return *marks;
    return *new TextMarks(doc);
}

TextMarks::TextMarks(QTextDocument *doc)
    : QObject(doc)
    , m_doc(doc)
{
    // The document reports changes only once it has a layout.
    doc->documentLayout();
    connect(doc, &QTextDocument::contentsChange, this, &TextMarks::onContentsChange);
}

void TextMarks::add(int from, int to, const QTextCharFormat &format)
{
    const int last = std::max(0, m_doc->characterCount() - 1);
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);
    if (from == to)
        return;
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                 [&](const Mark &m) { return m.start.position() == from && m.end.position() == to; }),
                  m_marks.end());
    Mark m{QTextCursor(m_doc), QTextCursor(m_doc), format};
    m.start.setPosition(from);
    m.end.setPosition(to);
    m.end.setKeepPositionOnInsert(true);
    m_marks.append(m);
    paint(from, to);
}

void TextMarks::onContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // Without marks no block holds any: a change has nothing to show.
    if (m_painting || m_marks.isEmpty())
        return;
    // A mark whose characters are gone ends (text typed where it stood
    // lies past its end, which stays before it).
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                 [](const Mark &m) { return m.start.position() >= m.end.position(); }),
                  m_marks.end());
    // The changed blocks show the marks over them anew: what they held
    // before stood at the old places of their characters.
    paint(position, position + added);
}

void TextMarks::paint(int from, int to)
{
    const QTextBlock last = m_doc->findBlock(to);
    for (QTextBlock b = m_doc->findBlock(from); b.isValid(); b = b.next()) {
        paintBlock(b);
        if (b == last)
            break;
    }
}

void TextMarks::paintBlock(const QTextBlock &block)
{
    const int from = block.position();
    const int to = from + block.length() - 1;  // the block's own characters
    QList<QTextLayout::FormatRange> ranges;
    for (const Mark &m : m_marks) {
        const int s = std::max(m.start.position(), from);
        const int e = std::min(m.end.position(), to);
        if (s < e)
            ranges.append({s - from, e - s, m.format});
    }
    QTextLayout *layout = block.layout();
    if (ranges == layout->formats())
        return;
    layout->setFormats(ranges);
    // The block is laid out again with them; its characters and formats
    // are not touched.
    m_painting = true;
    m_doc->markContentsDirty(from, block.length());
    m_painting = false;
}
