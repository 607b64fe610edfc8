/*
 * Answers questions about a path, which the constructor cleans with QDir::cleanPath; an empty path
 * stands for none. Each query asks the file system afresh, and child and parent build new items.
 */
#include "kits/folderitem.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

FolderItem::FolderItem(const QString &path)
    : m_path(path.isEmpty() ? QString() : QDir::cleanPath(path))
{
}

bool FolderItem::exists() const
{
    return !isNone() && QFileInfo::exists(m_path);
}

bool FolderItem::isFolder() const
{
    return !isNone() && QFileInfo(m_path).isDir();
}

FolderItem FolderItem::child(const QString &name) const
{
    if (isNone())
        return {};
    return FolderItem(m_path + u'/' + name);
}

FolderItem FolderItem::parent() const
{
    if (isNone())
        return {};
    return FolderItem(QFileInfo(m_path).absolutePath());
}

QString FolderItem::name() const
{
    return QFileInfo(m_path).fileName();
}

QString FolderItem::urlPath() const
{
    if (isNone())
        return QString();
    QString path = m_path;
    // Relative references then resolve inside the folder.
    if (isFolder() && !path.endsWith(u'/'))
        path += u'/';
    QUrl url;
    // A Qt resource path: ":/help/x" becomes "qrc:/help/x".
    if (path.startsWith(u':')) {
        url.setScheme(QStringLiteral("qrc"));
        url.setPath(path.mid(1));
    } else {
        url = QUrl::fromLocalFile(path);
    }
    return url.toString(QUrl::FullyEncoded);
}
