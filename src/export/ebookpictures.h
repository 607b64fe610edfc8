#pragma once
// The web pictures of the output folders: a ".jpg" picture of the book
// whose local copy the images folder holds (and decodes whole) is copied
// beside the page that shows it, under a file name of ASCII characters
// that no other copy shares in any letter case; any other becomes a link
// to its web address (picturerules::linkTarget), or its name as text
// when that is no address. A copy's name ends with the extension of the
// type its bytes are (a PNG named ".jpg" is copied as ".png"); the pages
// of the Desktop and the book page name the author's own file. One set serves every folder of a run (EPUB,
// mobi, HTML5), so each picture is looked up once and gets one file name.
//
//     ebookpictures::Pictures pictures(picturelookup::in(gimagesfolder));
//     const ebookpictures::Choice c = pictures.choose(src, blockText);
//     c.copied() ? <img src=c.file> : <a href=c.address>c.text</a>   // no address: the text alone
//     pictures.copied()      the files to write beside the page
//     pictures.notCopied()   the others, each with the reason
//
// src is an image element's source with the images folder's URL path
// removed: a file name (percent-encoded) in the images folder, or a web
// address when the book was converted without an images folder.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace ebookpictures {

// What a lookup of a picture's local copy found.
struct Found {
    bool ok = false;
    QByteArray bytes;
    QString error;  // why there is none, when not ok
};
// Looks a picture's file name up in the images folder.
using Lookup = std::function<Found(const QString &name)>;

struct Picture {
    QString name;       // its name in the images folder
    QString file;       // its file name beside the page (ASCII)
    QByteArray bytes;
    QString mediaType;  // "image/jpeg", "image/png" or "image/gif"
};

struct NotCopied {
    QString name;
    QString why;
};

struct Choice {
    QString file;     // the copy's file name beside the page; empty: a link
    QString address;  // else: the link's web address (empty: no link)
    QString text;     // and its text, the picture's name
    bool copied() const { return !file.isEmpty(); }
};

class Pictures {
public:
    explicit Pictures(Lookup lookup = {}) : m_lookup(std::move(lookup)) {}
    // What the image element with this source becomes in a block of this
    // text (the block's text gives the web address of a picture without a
    // copy).
    Choice choose(const QString &src, const QString &blockText);
    // The pictures copied so far, in the order they were first chosen.
    const std::vector<Picture> &copied() const { return m_copied; }
    const std::vector<NotCopied> &notCopied() const { return m_notCopied; }

private:
    QString copy(const QString &name);  // the file name, empty when not copied

    Lookup m_lookup;
    QHash<QString, QString> m_files;  // name -> file name (empty: not copied)
    QSet<QString> m_taken;            // file names given, case folded
    std::vector<Picture> m_copied;
    std::vector<NotCopied> m_notCopied;
};

// The file name a picture gets beside the pages: the name itself when it
// holds nothing but ASCII letters, digits, "-", "_" and "."; else those
// kept, any other character "_", and "-" with eight hex digits of the
// name's hash before its extension. It ends with an extension of the type
// its bytes are (mediaType): a name whose extension says another type
// gets the type's own in its place. The same name and type always give
// the same file name, and readers that take no other (blanks, letters
// beyond ASCII, an extension that belies the bytes) take it.
//     "cat.jpg" -> "cat.jpg"     "my cat.jpg" -> "my_cat-<hash>.jpg"
//     "cat.jpg", "image/png" -> "cat.png"
QString packageName(const QString &name, const QString &mediaType);

// The media type the picture's bytes begin with; empty for none of JPEG,
// PNG and GIF.
QString mediaType(const QByteArray &bytes);

}  // namespace ebookpictures
