#pragma once
// The file kinds the program takes when files are dropped on it: six
// records built once, and the fixed list of their names that drop
// registration uses.
//
//     drops::AcceptFileDrop(window, FileTypes1::All());
//     FileTypes1::instance().takes(FileTypes1::All(), path, isFolder)  // true

#include <QString>

// One accepted file kind. Extensions are separated by ";", each with its
// dot. MacType and MacCreator are four-character type and creator codes;
// this platform has none, so they are carried and never looked at.
struct FileType {
    QString Name;
    QString Extensions;
    QString MacType;
    QString MacCreator;
};

class FileTypes1 {
public:
    // The one set, built on first use.
    static const FileTypes1 &instance();

    // The six kinds' names in member order, each followed by ";":
    // "text/plain;special/folder;special/any;image/jpeg;image/png;image/gif;".
    static QString All();

    // Whether a file (or folder) at path is of one of the kinds named in
    // kinds (names joined by ";", as All() gives them): "special/any"
    // takes every file, "special/folder" every folder, any other kind the
    // files whose name ends in one of its extensions (letter case ignored).
    bool takes(const QString &kinds, const QString &path, bool isFolder) const;

    FileType pText;
    FileType pSpecialFolder;
    FileType pAny;
    FileType pJpeg;
    FileType pPng;
    FileType pImageGif;

private:
    FileTypes1();
    const FileType *byName(const QString &name) const;
};
