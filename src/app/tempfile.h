#pragma once
// The temporary file "vaxo-temp.txt": written at start-up, deleted when the
// main window closes. Finding it at start-up means an earlier run ended
// without closing its window. It lives in our private temporary folder.

#include <QString>

namespace tempfile {
// False when there is no private temporary folder.
bool folderExists();
bool exists();
// Writes the start-up line; answers whether it was written.
bool write(const QString &eol);
// Deletes the file (when there is one).
void remove();
}  // namespace tempfile
