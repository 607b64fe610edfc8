#include "kits/spacedtextlayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include <algorithm>

SpacedTextLayout::SpacedTextLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

QRectF SpacedTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    // Qt's own placing first: it lays out a block without lines and puts
    // its lines one under the other.
    QRectF box = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible())
        return box;
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight || format.lineHeight() == 100)
        return box;
    // Every line its own height, whole pixels, times the spacing, as the
    // rich-text layout spaces them, to the nearest whole pixel (the view
    // stands on whole pixels, and a line it scrolls to starts at its top
    // edge). The places follow from the heights alone, so placing the
    // lines again (after Qt has laid the block out anew, or for every call)
    // gives the same places.
    const qreal factor = format.lineHeight() / 100.0;
    QTextLayout *layout = block.layout();
    int y = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.x(), y));
        y += qRound(qCeil(line.height()) * factor);
    }
    box.setHeight(y + (block.next().isValid() ? 0 : document()->documentMargin()));
    return box;
}

void SpacedTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    if (charsAdded < kAheadFrom)
        return;
    const int first = document()->findBlock(from).blockNumber();
    const bool idle = m_aheadFrom < 0;
    m_aheadFrom = idle ? first : std::min(m_aheadFrom, first);
    if (idle)
        QTimer::singleShot(kAheadGap, this, &SpacedTextLayout::makeAhead);
}

void SpacedTextLayout::makeAhead()
{
    QTextBlock b = document()->findBlockByNumber(m_aheadFrom);
    for (int n = 0; b.isValid() && n < kAheadSlice; ++n, b = b.next())
        b.layout();  // made when missing; nothing laid out
    if (!b.isValid()) {
        m_aheadFrom = -1;
        return;
    }
    m_aheadFrom = b.blockNumber();
    QTimer::singleShot(kAheadGap, this, &SpacedTextLayout::makeAhead);
}
