#include "editing/charwatch.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

CharWatch::CharWatch(QTextDocument *doc)
    : QObject(doc)
    , m_doc(doc)
    , m_text(doc->toRawText())
{
    // The document reports changes only once it has a layout.
    doc->documentLayout();
    connect(doc, &QTextDocument::contentsChange, this, &CharWatch::onContentsChange);
}

// The document's characters in [position, position + length), cut to the
// text (the document's last, implicit paragraph end is not part of it).
QString CharWatch::range(int position, int length) const
{
    const int size = std::max(0, m_doc->characterCount() - 1);
    position = std::clamp(position, 0, size);
    length = std::clamp(length, 0, size - position);
    if (length == 0)
        return QString();
    QTextCursor c(m_doc);
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    return c.selectedText();
}

void CharWatch::onContentsChange(int position, int removed, int added)
{
    if (!m_doc)
        return;
    const int at = std::clamp(position, 0, int(m_text.size()));
    const int gone = std::clamp(removed, 0, int(m_text.size()) - at);
    const QString now = range(position, added);
    bool changed = QStringView(m_text).mid(at, gone) != now;
    if (changed)
        m_text.replace(at, gone, now);
    // A report that does not cover the whole change (clearing the document
    // reports its two steps out of order): take the text afresh.
    if (m_text.size() != m_doc->characterCount() - 1) {
        m_text = m_doc->toRawText();
        changed = true;
    }
    if (changed)
        emit charactersChanged();
}
