#include "kits/spacedtextlayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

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
