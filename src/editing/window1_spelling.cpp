// Spell checking: the File menu's "spellcheck" opens the spelling window
// (src/editing/spellingwindow.h) over the editor.

#include "editing/spellingwindow.h"
#include "window/window1.h"

bool Window1::_spellcheck_Action()
{
    spelling::MainWindow::showFor(this);
    return true;
}
