#include "kits/textfile.h"

#include <QFile>
#include <QSaveFile>

namespace textfile {

Result read(const QString &path, QString *text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {false, f.errorString()};
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {false, f.errorString()};
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    *text = QString::fromUtf8(data);
    return {true, {}};
}

Result write(const QString &path, const QString &text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {false, f.errorString()};
    const QByteArray data = text.toUtf8();
    if (f.write(data) != data.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return {false, why};
    }
    if (!f.commit())
        return {false, f.errorString()};
    return {true, {}};
}

Result appendLine(const QString &path, const QString &line, const QString &eol)
{
    QString old;
    if (QFile::exists(path)) {
        const Result r = read(path, &old);
        if (!r.ok)
            return r;
    }
    return write(path, old + line + eol);
}

}  // namespace textfile
