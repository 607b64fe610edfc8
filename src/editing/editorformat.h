#pragma once
// The editor's one text format: Georgia, black; chapter heads bold 30
// pixels, everything else plain 18.

#include <QTextCharFormat>

namespace editing {

QTextCharFormat editorCharFormat(bool heading = false);

}  // namespace editing
