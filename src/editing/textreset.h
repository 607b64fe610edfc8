#pragma once
// The text reset: the way a command puts a whole new text into the editor
// or into the sorter's preview, so that it shows in Georgia, plain, 18
// points, black, scrolled to the top, with the caret at the start. The
// text goes in exactly as given (every line end a paragraph break, every
// other character read back as it is).

#include <QString>

namespace controls {
class TextArea;
}

namespace editing {
void textReset(controls::TextArea *area, const QString &text);
}
