#include "editing/charwatch.h"

#include "editing/keptchars.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// Room for the edits to come: a kept text grows in place.
constexpr qsizetype kSlack = 64 * 1024;

QString copyOf(const QString &text)
{
    QString copy;
    copy.reserve(text.size() + kSlack);
    copy.append(text);
    return copy;
}
}  // namespace

CharWatch::CharWatch(QTextDocument *doc, Reading reading)
    : QObject(doc)
    , m_doc(doc)
    , m_reading(reading)
{
    m_text = wholeDocument();
    m_length = m_text.size();
    // The document reports changes only once it has a layout.
    doc->documentLayout();
    connect(doc, &QTextDocument::contentsChange, this, &CharWatch::onContentsChange);
}

CharWatch::~CharWatch()
{
    // A copy under way reads a text it holds itself: it ends on its own.
}

CharWatch *CharWatch::of(const QTextDocument *doc)
{
    return doc ? doc->findChild<CharWatch *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString CharWatch::read(QString raw) const
{
    if (m_reading == Reading::Raw)
        return raw;
    // The document's breaks read as line ends, then the characters kept
    // apart (their stand-ins lie elsewhere).
    QChar *p = raw.data();
    for (qsizetype i = 0, n = raw.size(); i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u == 0x2029 || u == 0x2028)
            p[i] = u'\n';
    }
    return keptchars::fromDocument(std::move(raw), m_doc->property(keptchars::kStandInsProperty).toString());
}

QString CharWatch::wholeDocument() const
{
    return m_doc ? read(m_doc->toRawText()) : QString();
}

qsizetype CharWatch::docLength() const
{
    return std::max(0, m_doc->characterCount() - 1);
}

// The document's characters in [position, position + length), cut to the
// text (the document's last, implicit paragraph end is not part of it).
QString CharWatch::range(int position, int length) const
{
    const int size = int(docLength());
    position = std::clamp(position, 0, size);
    length = std::clamp(length, 0, size - position);
    if (length == 0)
        return QString();
    QTextCursor c(m_doc);
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    return read(c.selectedText());
}

QString CharWatch::text()
{
    // Edits that wait for a copy: the text of now is the copy with them.
    if (m_copy.isValid() && !m_waiting.empty())
        takeCopy();
    // Handed out, a huge text is shared: a spare copy is made beside the
    // window at once, so that the next edit finds it there (the edits
    // that come before it is made wait for it).
    if (!m_copy.isValid() && m_text.size() >= kCopyBeside) {
        m_copy = QtConcurrent::run(copyOf, m_text);
        m_length = m_text.size();
    }
    return m_text;
}

void CharWatch::takeCopy()
{
    if (!m_copy.isValid())
        return;
    QString copy = m_copy.result();
    m_copy = {};
    m_text = std::move(copy);
    for (const Edit &e : std::exchange(m_waiting, {}))
        apply(e);
}

void CharWatch::apply(const Edit &e)
{
    const qsizetype at = std::clamp<qsizetype>(e.at, 0, m_text.size());
    m_text.replace(at, std::clamp<qsizetype>(e.gone, 0, m_text.size() - at), e.now);
}

QChar CharWatch::charNow(qsizetype p) const
{
    // Back through the edits that wait: a place after an edit's new text
    // stood where it stood before the edit.
    for (auto e = m_waiting.rbegin(); e != m_waiting.rend(); ++e) {
        if (p < e->at)
            continue;
        if (p < e->at + e->now.size())
            return e->now.at(p - e->at);
        p += e->gone - e->now.size();
    }
    return p < m_text.size() ? m_text.at(p) : QChar();
}

bool CharWatch::sameAsNow(qsizetype at, const QString &chars) const
{
    if (m_waiting.empty())
        return QStringView(m_text).mid(at, chars.size()) == chars;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (charNow(at + i) != chars.at(i))
            return false;
    }
    return true;
}

void CharWatch::onContentsChange(int position, int removed, int added)
{
    if (!m_doc)
        return;
    if (m_copy.isValid() && m_copy.isFinished())
        takeCopy();
    const QString now = range(position, added);
    const qsizetype before = m_copy.isValid() ? m_length : m_text.size();
    const qsizetype at = std::clamp<qsizetype>(position, 0, before);
    const qsizetype gone = std::clamp<qsizetype>(removed, 0, before - at);
    const bool differs = gone != now.size();
    // A report that keeps the length may be formats alone: the characters
    // it covers are compared with those of now. While a copy is made they
    // are read through the edits that wait for it (a long range behind
    // many edits waits for the copy instead).
    if (!differs && m_copy.isValid() && gone * qsizetype(m_waiting.size() + 1) > kCompareWaiting)
        takeCopy();
    bool changed = differs;
    if (m_copy.isValid()) {
        changed = changed || !sameAsNow(at, now);
        if (changed) {
            m_waiting.push_back({at, gone, now});
            m_length = before - gone + now.size();
        }
    } else {
        changed = changed || QStringView(m_text).mid(at, gone) != now;
        if (changed) {
            if (!m_text.isDetached() && m_text.size() >= kCopyBeside) {
                // Held elsewhere (handed out whole) and no spare copy made:
                // copied beside the window, the edit waits for it.
                m_copy = QtConcurrent::run(copyOf, m_text);
                m_waiting.push_back({at, gone, now});
                m_length = before - gone + now.size();
            } else {
                apply({at, gone, now});
            }
        }
    }
    // A report that does not cover the whole change (clearing the document
    // reports its two steps out of order): take the text afresh.
    const qsizetype length = m_copy.isValid() ? m_length : m_text.size();
    if (length != docLength()) {
        if (m_copy.isValid()) {
            m_copy.waitForFinished();
            m_copy = {};
            m_waiting.clear();
        }
        m_text = wholeDocument();
        changed = true;
    }
    if (changed)
        emit charactersChanged();
}
