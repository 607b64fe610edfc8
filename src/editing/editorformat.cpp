/*
 * Builds the editor's one character format: a Georgia font in black, bold at 30 pixels for a
 * heading, otherwise plain at 18.
 */
#include "editing/editorformat.h"

#include <QFont>

namespace editing {

QTextCharFormat editorCharFormat(bool heading)
{
    QFont font(QStringLiteral("Georgia"));
    font.setPixelSize(heading ? 30 : 18);
    font.setBold(heading);
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    f.setForeground(Qt::black);
    return f;
}

}  // namespace editing
