#pragma once
// A benchmark's process set-up: a temporary home (Desktop with an empty
// working folder, Documents, preferences, temporary folder), no voice,
// offscreen unless a display is asked for, scripted prompts.

#include "app/app.h"
#include "kits/prompts.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

class BenchHome {
public:
    // Call before the application object is made.
    BenchHome()
    {
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")));
        qputenv("TMPDIR", QFile::encodeName(m_dir.path() + QStringLiteral("/tmp")));
        qputenv("VAXO_VOICE", "0");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *d : {"Desktop/vaxo-folder/images", "Documents", ".config", "tmp"})
            QDir().mkpath(m_dir.path() + u'/' + QString::fromLatin1(d));
        vaxo::prepareEnvironment();
        Prompts::setScripted(true);
    }
    QString path() const { return m_dir.path(); }
    QString workingFolder() const { return path() + QStringLiteral("/Desktop/vaxo-folder"); }

    // Writes the book file that the window opens (UTF-8, as given).
    bool writeBook(const QString &text) const
    {
        const QByteArray bytes = text.toUtf8();
        QFile f(workingFolder() + QStringLiteral("/howto-40.qxm"));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }

    // Lets the start-up's own render and its page loads settle (ms).
    static void settle(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    QTemporaryDir m_dir;
};
