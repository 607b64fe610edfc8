#pragma once
// Whole-file text reading and writing. Every write goes through QSaveFile
// (temporary file, then rename), so a failed write never leaves a torn
// file behind; failures come back with a readable reason.

#include <QString>

namespace textfile {

struct Result {
    bool ok = false;
    QString error;  // empty when ok
};

// Reads the whole file as UTF-8 (a UTF-8 byte-order mark is dropped).
Result read(const QString &path, QString *text);

// Writes text whole as UTF-8 without byte-order mark.
Result write(const QString &path, const QString &text);

// Appends one line (text + eol), creating the file when missing; the file
// is rewritten whole with the old content kept.
Result appendLine(const QString &path, const QString &line, const QString &eol);

}  // namespace textfile
