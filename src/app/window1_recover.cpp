// What a run ended from outside keeps: the edits not saved yet, in a dated
// "-recovered" copy beside the book, and a note that lets the next start
// tell the author where they are.

#include "app/bookfile.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "window/window1.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

QString Window1::writeRecoveryCopy()
{
    if (gvaf.isNone() || !gvaf.exists())
        return {};
    // Unsaved: what a save would write differs from what the last load or
    // save left in the book file.
    const QString text = bookText();
    const QString content = bookfile::bookFileContent(text, geol);
    if (text == m_recoveredText || content == bookfile::bookFileContent(gsavedtext, geol))
        return {};
    const QDateTime now = QDateTime::currentDateTime();
    const QString version = versionnumber->caption();
    const bookfile::NewCopy copy = bookfile::writeNewCopy(
        [&](int n) {
            return gvaf.child(bookfile::datedFileName(gmyfilename, version, now, QStringLiteral("recovered"), n))
                .nativePath();
        },
        [&](const QString &path) { return textfile::write(path, content, {bookPermissions(), nullptr, true}); });
    if (!copy.ok) {
        qWarning().noquote() << "the edits not saved could not be kept in" << copy.path << ":" << copy.error;
        return {};
    }
    m_recoveredText = text;
    qInfo().noquote() << "the edits not saved are kept in" << copy.path;
    const textfile::Result noted = textfile::appendLine(gvaf.child(bookfile::recoveryNoteName()).nativePath(),
                                                        QFileInfo(copy.path).fileName(), geol);
    if (!noted.ok)
        qWarning().noquote() << "the recovery note could not be written:" << noted.error;
    return copy.path;
}

void Window1::tellRecoveredCopies()
{
    if (gvaf.isNone() || !gvaf.exists())
        return;
    const QString note = gvaf.child(bookfile::recoveryNoteName()).nativePath();
    if (textfile::kindOf(note) != textfile::Kind::Regular)
        return;
    QString names;
    const textfile::Result read = textfile::read(note, &names);
    if (!read.ok) {
        qWarning().noquote() << "the recovery note could not be read:" << read.error;
        return;
    }
    // The note names copies in the working folder; one that is gone (or a
    // name that leads elsewhere) is not told of.
    QStringList copies;
    for (const QString &line : names.split(u'\n')) {
        const QString name = line.trimmed();
        if (name.isEmpty() || name.contains(u'/') || name == u".." || name == u".")
            continue;
        const QString path = gvaf.child(name).nativePath();
        if (textfile::kindOf(path) == textfile::Kind::Regular && !copies.contains(path))
            copies << path;
    }
    if (!copies.isEmpty())
        Prompts::message(bookfile::recoveredMessage(copies));
    QFile::remove(note);
}
