#pragma once
// Files the program leaves on the author's Desktop (the cross-check's error
// list, the saved book page).

#include <QString>

// Writes text whole (through a save file) to the Desktop's file `name`:
// false, with the reason in the debug log, when there is no Desktop or the
// file cannot be written.
bool writeDesktopFile(const QString &name, const QString &text);
