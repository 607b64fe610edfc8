#pragma once
// A reference to a file or folder that may or may not exist, or none.

#include <QString>

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(const QString &path);

    bool isNone() const { return m_path.isEmpty(); }
    explicit operator bool() const { return !isNone(); }

    // True when something (file or folder) stands at the path.
    bool exists() const;
    bool isFolder() const;
    // The item named name inside this folder; none when this is none.
    FolderItem child(const QString &name) const;
    FolderItem parent() const;
    QString nativePath() const { return m_path; }
    QString name() const;
    // The item's URL, percent-encoded: a file URL, or a "qrc:" URL for the
    // program's own resources; a folder's URL ends with "/". Empty for none.
    QString urlPath() const;

    bool operator==(const FolderItem &o) const { return m_path == o.m_path; }

private:
    QString m_path;
};
