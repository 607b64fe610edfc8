#pragma once
// Helpers of the e-book tests: the fixture books, whole-file comparison
// with a readable first difference, xmllint, and reading a written XML
// file back.

#include "chapters/chaptermodel.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace ebooksupport {

inline QString fixture(const QString &name)
{
    return testenv::sourceDir() + QStringLiteral("/tests/export/fixtures/") + name;
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A converted book as the run sees it.
struct Book {
    qxm::ConvertResult converted;
    QString text;
    QString ghall;
    QStringList chapterRows;
    FolderItem images;

    ebookset::Input input() const
    {
        return {.rows = converted.rows,
                .chapterRows = chapterRows,
                .ghall = ghall,
                .booktitle = converted.booktitle,
                .imagesUrl = qxm::imagesFolderUrl(images),
                .name = QStringLiteral("howto"),
                .eol = QStringLiteral("\n"),
                .pictures = picturelookup::in(images),
                .previous = {}};
    }
};

// The images folder lies where its URL needs encoding, so the removal of
// its URL is tested with the form the converter writes.
inline QString imagesFolder()
{
    const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/B\u00fccher #1 50%/vaxo-folder/images");
    QDir().mkpath(path);
    return path;
}

// The book converted with the images folder (none: no images folder and
// no Desktop, so web pictures keep their addresses).
inline Book convertBook(const QString &text, const QString &pageTemplate = QString(),
                        const FolderItem &images = FolderItem(imagesFolder()))
{
    Book b;
    b.text = text;
    b.images = images;
    qxm::ConvertInput in;
    in.text = text;
    in.workingFolder = images.isNone() ? FolderItem() : images.parent();
    in.imagesFolder = images;
    b.converted = qxm::convert(in);
    b.ghall = bookpage::assemble(pageTemplate, b.converted.rows, b.converted.info, b.converted.titleId,
                                 QStringLiteral("\n"), true);
    b.chapterRows = chapters::menuRows(chapters::buildIndex(text, QStringLiteral("\n")).titles);
    return b;
}

// Title, author and chapters full of XML's special characters.
inline QString hostileBook()
{
    const QString six(6, u'\n');
    return QStringLiteral("Tom & Jerry <2>\n\nBy \"Q\" Hobby") + six
           + QStringLiteral("A & B -- C\n\nCats & dogs <play> \"<\" here, AT&T; &mdash; &#169; &amp;.") + six
           + QStringLiteral("Fish &mdash; Chips\n\nhttp://example.com/a/a.jpg?size=1&x=<2>\n");
}

// Empty when equal; else where the texts first differ, line by line.
inline QString firstDifference(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return {};
    const QStringList a = actual.split(u'\n'), e = expected.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QString al = i < a.size() ? a[i] : QStringLiteral("<end of text>");
        const QString el = i < e.size() ? e[i] : QStringLiteral("<end of text>");
        if (al != el)
            return QStringLiteral("line %1:\n  got      %2\n  expected %3").arg(i + 1).arg(al.left(300), el.left(300));
    }
    return QStringLiteral("same lines, different bytes");
}

// xmllint --noout over the files: empty when all are well-formed, else
// what it said.
inline QString xmllintErrors(const QStringList &files)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--nonet")} + files);
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run (package libxml2-utils)");
    const QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    return p.exitCode() == 0 && said.isEmpty() ? QString() : said + QStringLiteral(" exit ") + QString::number(p.exitCode());
}

// The text of every element named `name` (with any prefix) in the XML text,
// in document order; and, with `attribute`, that attribute's value instead.
inline QStringList xmlValues(const QString &xml, const QString &name, const QString &attribute = {})
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != name)
            continue;
        if (attribute.isEmpty()) {
            out.append(r.readElementText());
        } else {
            for (const QXmlStreamAttribute &a : r.attributes())
                if (a.qualifiedName() == attribute)
                    out.append(a.value().toString());
        }
    }
    if (r.hasError())
        out.append(QStringLiteral("<xml error: ") + r.errorString() + u'>');
    return out;
}

// Lines an author may well write that trip pages up: stray and crossing
// marks, marks around links, "]]>" in a paragraph, a heading, a table and
// a note, links in tables, ids that collide, words that hold "http" and
// addresses that are none, addresses with user info and with the
// sentence's punctuation after them, white space (the no-break space too)
// and "autotoc" in headings and notes, control characters, noncharacters,
// character references, pictures whose names differ only in letter case,
// a damaged one and a PNG named ".jpg". Each is a chapter (its heading first) of a book of its own
// (hostileLineBook), or all of them of one book (hostileLinesBook).
// - hrefs: links every page must have; packagedHrefs: links the pages of
//   the output folders must have (the HTML5 folder's page, the XHTML and
//   the mobi page), where a picture without its copy becomes a link;
// - shown: texts the page must show as they stand (blanks collapsed);
// - pictures: fixture files (tests/export/fixtures/pictures) and the
//   names they have in the images folder;
// - notPackaged: pictures no output folder may hold, which the run names;
// - linkTexts: texts each of which must be a link's whole text;
// - withoutImages: the book is converted without an images folder (web
//   pictures by their addresses);
// - hidden: texts no page may hold anywhere (a password, a link's target),
//   nor the book's words the pages must show;
// - noWebLinks: the line makes no link to a web address on any page;
// - htmlHrefs: links the HTML pages must have and the e-books must write
//   as text (hosts browsers open and e-book readers refuse);
// - noNotes: the line makes no note reference on any page;
// - titleAndAuthor: the book's first two blocks in place of the usual
//   title and author;
// - sources: how the picture sources of the pages that are no output
//   folder's end (its whole address, or its name in the images folder).
struct HostilePicture {
    QString fixture;
    QString name;
};
struct HostileLine {
    const char *name;
    QString chapter;
    QStringList hrefs;
    QStringList shown = {};
    QStringList packagedHrefs = {};
    std::vector<HostilePicture> pictures = {};
    QStringList notPackaged = {};
    QStringList linkTexts = {};
    bool withoutImages = false;
    QStringList hidden = {};
    bool noWebLinks = false;
    QStringList htmlHrefs = {};
    bool noNotes = false;
    QString titleAndAuthor = {};
    QStringList sources = {};
};
inline std::vector<HostileLine> hostileLines()
{
    const QString six(6, u'\n');
    const QString otherHosts =
        "Other Hosts\n\nhttp://bank.example\\@evil.example/img/bsl.jpg\n\nhttp://user:secret8\\@example.com/img/bsx.jpg\n\n"
        "http://bank.example&#64;evil.example/img/ent.jpg\n\nhttp://user:secret7\uff20example.com/img/fw.jpg\n\n"
        "http://user:secret9\ufe6bexample.com/img/sm.jpg\n\nhttp://0x7f.1/img/hex.jpg\n\n"
        "http://2130706433/img/dec.jpg\n\nhttp://127.0.0.1./img/dot.jpg";
    const QStringList otherHostsShown = {
        "http://evil.example/img/bsl.jpg", "http://example.com/img/bsx.jpg", "http://evil.example/img/ent.jpg",
        "http://example.com/img/fw.jpg",   "http://example.com/img/sm.jpg",  "http://0x7f.1/img/hex.jpg",
        "http://2130706433/img/dec.jpg",   "http://127.0.0.1./img/dot.jpg"};
    const QStringList otherHostsHidden = {"bank.example\\@", "user:secret8\\@", "bank.example&#64;",
                                          "user:secret7\uff20", "user:secret9\ufe6b", "secret7", "secret8", "secret9"};
    const QString brackets = "Zoned\n\nhttp://[fe80::1%25eth0]/z\n\nhttp://[::1]:/a\n\nSee http://[::1]/v6.jpg here";
    const QStringList bracketsShown = {"http://[fe80::1%25eth0]/z", "http://[::1]:/a", "See http://[::1]/v6.jpg here"};
    // Slashes, colons, dots, backslashes and a question mark that are
    // other characters: symbols, punctuation, and letters by category
    // (U+3033, U+30CE, U+02D0, U+A4F8, U+0294).
    const QStringList lookAlikesShown = {
        "Pay at http://bank.example\u2215evil.example/p now.", "http://bank.example\u2044evil.example/p",
        "http://bank.example\u29f8evil.example/p",             "http://bank.example\u2571evil.example/p",
        "http://bank.example\u27cbevil.example/p",             "http://bank.example\u3033evil.example/p",
        "http://bank.example\u30ceevil.example/p",             "http://bank.example\ua789443/p",
        "http://bank.example\u02d0443/p",                      "http://bank.example\u2236443/p",
        "http://bank.example\u0589443/p",                      "http://bank.example\u29f5evil.example/p",
        "http://bank.example\u2216evil.example/p",             "http://bank\ua4f8example/p",
        "http://bank.example\u0294q.evil.example/p",           "http://bank.xn--exampleevil-0h8f.example/p",
        // Look-alikes among the letters of their own script, a label of
        // Persian digits that reads as a dotted address, and labels of
        // scripts one label may not mix.
        "http://\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4f8\ua4da\ua4f3\ua4df.example/p",
        "http://\u9280\u884c.\u30b3\u30e0\u4e3f\u30ed\u30b0\u30a4\u30f3.jp/",
        "http://\u304b\u306a\u3033\u304b\u306a.jp/",
        "http://\u0928\u092e\u0938\u094d\u0924\u0947\u097d\u0926\u0941\u0928\u093f\u092f\u093e.example/",
        "http://bank.example\u30a2\u30ce\u30a2evil.example/",
        "http://\u06f1\u06f9\u06f2\u06f0\u06f1\u06f6\u06f8\u06f0\u06f1\u06f0\u06f1/",
        "http://p\u0430ypal.com/",
        "http://g\u03bf\u03bfgle.com/",
        // Small letters whose capitals read as "?" or "/", their punycode
        // form, a mark drawn across a letter, digits of two systems.
        "http://bank\u0242evil.example/p", "http://xn--bankevil-3kd.example/p",
        "http://\u2c83\u2c81\u2c9b\u2c95\u2cc7\u2c89\u2c83\u2c93\u2c97.example/p", "http://bank\u0338evil.example/p",
        "http://\u09ac\u09be\u0982\u09b2\u09be\u09ea4.com/"};
    const QString lookAlikes = "Look Alikes\n\n" + lookAlikesShown.join("\n\n");
    const QStringList lookAlikePicturesShown = {
        "http://bank.example\u2215evil.example/p1.jpg", "http://bank.example\u3033evil.example/p2.jpg",
        "http://bank.example\u30ceevil.example/p3.jpg", "http://bank.example\u02d0443/p4.jpg",
        "http://bank.example\ua789443/p5.jpg",          "http://bank\ua4f8example/p6.jpg",
        "http://bank.example\u2216evil.example/p7.jpg",
        "http://\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4f8\ua4da\ua4f3\ua4df.example/p8.jpg",
        "http://\u9280\u884c.\u30b3\u30e0\u4e3f\u30ed\u30b0\u30a4\u30f3.jp/p9.jpg",
        "http://p\u0430ypal.com/p10.jpg",              "http://bank\u0242evil.example/p11.jpg"};
    const QString titleWithSecrets =
        "Title http://u:secret31@example.com/img/t.jpg\n\nby Ann http://me:secret32@example.com/img/a.jpg";
    const QStringList titleSecrets = {"u:secret31@", "me:secret32@", "secret31", "secret32"};
    const QString lookAlikePictures = "Look Alike Pictures\n\n" + lookAlikePicturesShown.join("\n\n");
    // Headings holding a picture's address and links with "--" in their
    // hosts (punycode, typed or made), paths and queries: the addresses
    // keep it, shown, linked and as sources; the headings' other "--" are
    // dashes.
    const QString dashes =
        "Dashes -- http://xn--r8jz45g.jp/img--a/dd.jpg\n\nBody -- see http://a--b.example/x--y now." + six
        + "Links -- http://a--b.xn--mgbh0fb.xn--kgbechtv/p--q?x--y\n\nMore." + six
        + "Intl -- http://\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631/a--b -- now\n\nEnd.";
    const QStringList dashesHrefs = {"http://a--b.example/x--y", "http://a--b.xn--mgbh0fb.xn--kgbechtv/p--q?x--y",
                                     "http://xn--mgbh0fb.xn--kgbechtv/a--b"};
    const QStringList dashesShown = {
        "Dashes \u2014 http://xn--r8jz45g.jp/img--a/dd.jpg",
        "Links \u2014 http://a--b.xn--mgbh0fb.xn--kgbechtv/p--q?x--y",
        "Intl \u2014 http://\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631/a--b \u2014 now"};
    const QStringList dashesLinkTexts = {"http://a--b.xn--mgbh0fb.xn--kgbechtv/p--q?x--y"};
    QStringList dashesHidden;
    for (const QString dash : {"&mdash;", "&#8212;", "\u2014"})
        for (const char *around : {"xn%1", "a%1b", "img%1a", "p%1q", "x%1y"})
            dashesHidden.append(QString::fromLatin1(around).arg(dash));
    // Two addresses on one line, in a paragraph and a quoted heading: the
    // link's text ends before the second, which shows as typed.
    const QString twoHosts = "Two Hosts\n\nHosts http://r3---sn-abc.example/v--1 and http://xn--mnchen-3ya.de/a--b" + six
                             + "\"Hosts http://r3---sn-abc.example/v--2 and http://xn--mnchen-3ya.de/a--c\"\n\nBody.";
    // A web picture whose address holds blanks and " -- ", in a paragraph
    // and a heading: shown, linked and loaded whole, as typed.
    const QString blankPictures = "Blank Pictures\n\nSee http://example.com/my -- pic.jpg now" + six
                                  + "Pic -- http://example.com/our -- pic.jpg\n\nBody.";
    const QStringList blankPicturesShown = {"See http://example.com/my -- pic.jpg now",
                                            "Pic \u2014 http://example.com/our -- pic.jpg"};
    QStringList blankPicturesHidden;
    for (const QString dash : {" &mdash; ", " &#8212; ", " \u2014 ", "%20%E2%80%94%20"})
        for (const char *name : {"my", "our"})
            blankPicturesHidden.append(QString::fromLatin1(name) + dash + "pic");
    return {
        {"stray closing marks", "Strays\n\nStray a_ b* c\" d` e~ and ab_. closings.", {}},
        {"crossing marks", "Crossings\n\nCrossing _a *b_ c* and \"q _r\" s_ end.", {}},
        {"crossing marks with a double quote", "Said\n\nShe said _a \"bold_ claim\" today.", {},
         {"She said a \u201cbold claim\u201d today."}},
        {"marks left open", "Open Marks\n\nOpen _italic and *bold and \"quote and `code and ~tilde", {}},
        {"marks left open in a list", "Lists\n\n * _one\n * two\n * *three", {}},
        {"marks around a link", "Links\n\n_see http://example.com/x_ more words.", {"http://example.com/x"}},
        {"quotes around a link", "Quoted Links\n\n\"http://example.com/q\"", {"http://example.com/q"}},
        {"a link with markup in it", "Odd Links\n\ngo http://example.com/a<b\"c?x=1&y=2 now",
         {"http://example.com/a%3Cb%22c?x=1&amp;y=2"}},
        {"words that hold http", "Protocols\n\nThe HTTP protocol and httpd serve pages.", {},
         {"The HTTP protocol and httpd serve pages."}},
        {"addresses that are none", "Not Addresses\n\nSee http:x and more.\n\nAt http://[::1 now.\n\n"
                                    "Port http://example.com:99999/a here.", {},
         {"See http:x and more.", "At http://[::1 now.", "Port http://example.com:99999/a here."}},
        {"a host in other letters", "Letters\n\nSee http://\u4f8b\u3048.jp/ now.", {"http://xn--r8jz45g.jp/"}},
        {"]]> in a paragraph", "Data\n\nXML uses <![CDATA[ x ]]> sections.", {}},
        {"]]> in a heading", "Head2 [z]]> y\n\nA heading with brackets.", {}},
        {"]]> in a table", "Tables\n\n | a ]]> | b |\n | c | d ]]> |", {}},
        {"]]> in a note", "Notes\n\nA note [1] here.\n\n[1] The note ]]> of it.", {}},
        {"a link in a table", "Cells\n\n | cell _open http://example.com/t | *b* |\n | two | http://example.com/u v |",
         {"http://example.com/t"}},
        {"a heading that is a note's id", "note-end-1\n\nText [1].\n\n[1] Its note.", {}},
        {"equal headings", "Storms\n\nOne." + six + "Storms\n\nTwo.", {}},
        {"headings named as the page's own ids", "Button1\n\nOne." + six + "Chunk2\n\nTwo." + six + "Magicmark\n\nThree.", {}},
        {"notes that start again", "First\n\nA [1].\n\n[1] First one." + six + "Second\n\nB [1] and [a b].\n\n[1] Second one.\n\n[a b] Spaced.", {}},
        {"a heading with a web link", "See http://example.com/h here\n\nBody.", {"http://example.com/h"}},
        {"white space in headings", "Tab\there\n\nOne." + six + "Form\ffeed\n\nTwo.", {}},
        {"ampersands and controls", "Odd Text\n\nAT&T and R&D; with\x0b controls\x07 and &bogus; here.", {}},
        {"controls between words", "Controls\n\nform\x0c" "feed, vertical\x0btab and bell\x07ring.", {},
         {"form feed, vertical tab and bell ring."}},
        {"the contents box", "Contents\n\nautotoc", {}},
        {"the contents box in a heading", "Contents autotoc\n\nBody.", {}},
        {"the contents box in a paragraph", "Boxes\n\nSee the autotoc above.", {}},
        {"pictures named alike but for letter case",
         "Twins\n\nhttp://example.com/a/Twin.jpg\n\nhttp://example.com/b/twin.jpg", {}, {}, {},
         {{"twin-upper.jpg", "Twin.jpg"}, {"twin-lower.jpg", "twin.jpg"}}},
        {"a damaged picture", "Damaged\n\nhttp://example.com/pictures/broken.jpg", {}, {},
         {"http://example.com/pictures/broken.jpg"}, {{"broken.jpg", "broken.jpg"}}, {"broken.jpg"}},
        {"a PNG named .jpg", "Png\n\nhttp://example.com/pictures/pngbytes.jpg", {}, {}, {},
         {{"png-bytes.png", "pngbytes.jpg"}}},
        // An address with user info is no link: its text names a host it
        // does not lead to.
        {"addresses with user info",
         "User Info\n\nPay at http://bank.example.com@evil.example/login now.\n\nhttp://user:pass@example.com/\n\n"
         "Log in at https://me@example.com or http://example.com/login today.",
         {"http://example.com/login"},
         {"Pay at http://bank.example.com@evil.example/login now.", "http://user:pass@example.com/",
          "Log in at https://me@example.com or http://example.com/login today."}},
        // The target ends before the sentence's punctuation, the text as
        // typed; an underscore that closes nothing is the address's own.
        {"punctuation after addresses",
         "Punctuation\n\n(see http://example.com/paren)\n\nhttp://example.com/dot.\n\n"
         "http://example.com/a_b_ under.\n\nhttp://en.example.org/wiki/Foo_(bar), then!\n\n"
         "_in italics http://example.com/it._ ends.",
         {"http://example.com/paren", "http://example.com/dot", "http://example.com/a_b_",
          "http://en.example.org/wiki/Foo_(bar)", "http://example.com/it"},
         {"(see http://example.com/paren)", "http://example.com/dot.", "http://example.com/a_b_ under.",
          "http://en.example.org/wiki/Foo_(bar), then!", "in italics http://example.com/it. ends."}},
        {"white space of every kind in ids",
         "Evil\u00a0Book\n\nA note [a\u00a0b] here." + six + "Thin\u2009and\u3000wide\n\nOne.\n\n[a\u00a0b] Its note.",
         {}},
        // A reference HTML knows shows its character; one to a control
        // character is a blank, as the character is.
        {"character references",
         "References\n\nText &AMP; and &#12;here, &NotEqualTilde; &#X41; &copy; but AT&T &bogus; &copy stay.", {},
         {"Text & and here, \u2242\u0338 A \u00a9 but AT&T &bogus; &copy stay."}},
        // Noncharacters are blanks, as control characters are: no line
        // break comes of them.
        {"noncharacters", "Non\uffffcharacters\n\nA\ufffeB\uffffC\n\ufffe line\ufdd0end\U0010FFFF.", {},
         {"Non characters", "A B C line end ."}},
        // Headings of a mark alone (scene breaks) have ids of their own,
        // and the contents box an entry of its own for each.
        {"headings of a mark alone",
         "#\n\nautotoc" + six + "\"\n\nTwo." + six + "_\n\nThree." + six + "* * *\n\nFour." + six + "~\n\nFive." + six
             + "\u2014\n\nSix." + six + "\u2026\n\nSeven." + six + "1.\n\nEight." + six + "***\n\nNine.",
         {}},
        // A heading's references show their characters, as in the contents.
        {"references in a heading", "Letter &#65; and &#146;s\n\nBody.", {}, {"Letter A and \u2019s"}},
        // "&#128;" to "&#159;" show the Windows-1252 characters (the five
        // that table leaves out a blank), "&#13;" a blank.
        {"references to Windows-1252 characters",
         "Windows\n\nDon&#146;t pay &#128;5 &#150; &#129;x&#13;y &#x9C;uvre &#X8D;end.", {},
         {"Don\u2019t pay \u20ac5 \u2013 x y \u0153uvre end."}},
        // The target ends where the address does in any script: sentence
        // punctuation and the closing quotation marks and brackets that
        // close nothing opened in it stay out, the text as typed.
        {"punctuation of other scripts after addresses",
         "Scripts\n\nhttp://example.com/ell\u2026\n\n\u00abhttp://example.com/guil\u00bb\n\n"
         "\u201chttp://example.com/cq\u201d\n\n\u2018http://example.com/sq\u2019\n\n"
         "\u89c1 http://example.com/zh\u3002\n\nhttp://example.com/comma\uff0c then\n\n"
         "http://example.com/ideo\u3001 and\n\nhttp://example.com/bang\uff01\n\nhttp://example.com/ask\uff1f\n\n"
         "\u0627\u0646\u0638\u0631 http://example.com/ar\u061f\n\nhttp://example.com/arc\u060c \u062b\u0645\n\n"
         "See [http://example.com/sqb] now.\n\n{http://example.com/brace}\n\n\"http://example.com/qd\".\n\n"
         "http://example.com/w_(b)\u201d.\n\nhttp://example.com/\u201cin\u201d",
         {"http://example.com/ell", "http://example.com/guil", "http://example.com/cq", "http://example.com/sq",
          "http://example.com/zh", "http://example.com/comma", "http://example.com/ideo", "http://example.com/bang",
          "http://example.com/ask", "http://example.com/ar", "http://example.com/arc", "http://example.com/sqb",
          "http://example.com/brace", "http://example.com/qd", "http://example.com/w_(b)",
          "http://example.com/%E2%80%9Cin%E2%80%9D"},
         {"http://example.com/ell\u2026", "\u00abhttp://example.com/guil\u00bb", "\u201chttp://example.com/cq\u201d",
          "\u2018http://example.com/sq\u2019", "http://example.com/zh\u3002", "http://example.com/comma\uff0c then",
          "\u0627\u0646\u0638\u0631 http://example.com/ar\u061f", "See [http://example.com/sqb] now.",
          "{http://example.com/brace}", "\u201chttp://example.com/qd\u201d.", "http://example.com/w_(b)\u201d."}},
        // No invisible character in a link: an address ends at a
        // bidirectional control or another invisible character; one in its
        // host is no link (a soft hyphen too: the host shown runs on over
        // it), and a host IDNA refuses (a joiner where its script takes
        // none). The text shows as typed.
        {"invisible characters in addresses",
         "Invisible\n\nhttp://example.com/\u202egnp.exe here\n\nhttp://example.com/a\u200eb\n\n"
         "http://example.com/\u2066iso\u2069 x\n\nhttp://example.com/zw\u200bsp\n\nhttp://example.com/j\u200dn\n\n"
         "http://exa\u200dmple.com/ joined\n\nhttp://exam\u00adple.com/soft",
         {"http://example.com/", "http://example.com/a", "http://example.com/zw", "http://example.com/j"},
         {"http://exa\u200dmple.com/ joined", "http://exam\u00adple.com/soft"}, {}, {}, {}, {}, false,
         {"example.com/soft\""}},
        // A host whose form under IDNA holds what no host may is no link: a
        // full-width or small "@", ":", "/", "#", "?", "%", backslash or
        // bracket is the ASCII one there, so the text would show one host
        // and the link open another, or hold user info.
        {"full-width and small forms in hosts",
         "Forms\n\nPay at http://bank.example\uff20evil.example/ now.\n\nhttp://bank.example\ufe6bevil.example/login\n\n"
         "http://bank.example\uff1a443\uff20evil.example/\n\nhttp://bank.example\ufe55443/x\n\n"
         "http://evil.example\uff0fbank.example/\n\nhttp://evil.example\uff03bank.example\n\n"
         "http://evil.example\uff1fbank.example\n\nhttp://evil.example\uff05bank.example\n\n"
         "http://evil.example\uff3cbank.example\n\nhttp://\uff3b::1\uff3d/",
         {},
         {"Pay at http://bank.example\uff20evil.example/ now.", "http://bank.example\ufe6bevil.example/login",
          "http://bank.example\uff1a443\uff20evil.example/", "http://bank.example\ufe55443/x",
          "http://evil.example\uff0fbank.example/", "http://evil.example\uff03bank.example",
          "http://evil.example\uff1fbank.example", "http://evil.example\uff05bank.example",
          "http://evil.example\uff3cbank.example", "http://\uff3b::1\uff3d/"},
         {}, {}, {}, {}, false, {}, true},
        // The "<address>" form links to what its brackets hold; marks that
        // close nothing in the address and Unicode's other punctuation at
        // its end are the sentence's. The text as typed.
        {"angle brackets and other marks after addresses",
         "Angles\n\nSee <http://example.com/angle> now.\n\n<http://example.com/a>b\n\n'http://example.com/sq'\n\n"
         "http://example.com/star* here\n\nhttp://example.com/tilde~ here\n\n\u201ehttp://example.com/low\u201e\n\n"
         "http://example.com/rev\u201f\n\nhttp://example.com/prime\u2033\n\nhttp://example.com/thai\u0e2f\n\n"
         "http://example.com/'q'*b*~c~",
         {"http://example.com/angle", "http://example.com/a", "http://example.com/sq", "http://example.com/star",
          "http://example.com/tilde", "http://example.com/low", "http://example.com/rev", "http://example.com/prime",
          "http://example.com/thai", "http://example.com/'q'*b*~c~"},
         {"See <http://example.com/angle> now.", "<http://example.com/a>b", "'http://example.com/sq'",
          "http://example.com/star* here", "http://example.com/tilde~ here", "\u201ehttp://example.com/low\u201e",
          "http://example.com/rev\u201f", "http://example.com/prime\u2033", "http://example.com/thai\u0e2f"}},
        // Format characters and blanks of every kind end an address as a
        // bidirectional control does; the text after shows as typed (a
        // line separator stays one, within the link's text).
        {"format characters and blanks in addresses",
         "Blanks\n\nhttp://example.com/ann\ufff9b\ufffac\ufffb here\n\nhttp://example.com/braille\u2800x\n\n"
         "http://example.com/line\u2028next\n\nhttp://example.com/para\u2029next\n\nhttp://example.com/nb\u00a0sp\n\n"
         "http://example.com/so\u00adft\n\nhttp://example.com/fill\u3164er",
         {"http://example.com/ann", "http://example.com/braille", "http://example.com/line", "http://example.com/para",
          "http://example.com/nb", "http://example.com/so", "http://example.com/fill"},
         {}, {}, {}, {}, {"http://example.com/line\u2028next", "http://example.com/para\u2029next"}},
        // An IPv6 address with a zone, and a number a browser reads as
        // another IPv4 address, are no link; hyphens anywhere in a label
        // are, as browsers take them, and so is "_" (the e-books' readers
        // take neither: there they are text).
        {"zones, numbers and hyphens in hosts",
         "Zones\n\nhttp://[fe80::1%25eth0]/z\n\nhttp://1.2.3/\n\nhttp://-lead.example/\n\nhttp://trail-.example/x\n\n"
         "http://a--b.example/\n\nhttp://a_b.example/",
         {"http://a--b.example/"},
         {"http://[fe80::1%25eth0]/z", "http://1.2.3/", "http://-lead.example/", "http://trail-.example/x",
          "http://a_b.example/"},
         {}, {}, {}, {}, false, {"href=\"http://[fe80", "href=\"http://1.2.3"}, false,
         {"http://-lead.example/", "http://trail-.example/x", "http://a_b.example/"}},
        // A note reference that a mark crosses links to its note.
        {"a note reference crossed by a mark", "Crossed\n\n_a [3_ b] here.\n\n[3_ b] The note.",
         {"#note-end-3__b"}},
        // A web picture whose address holds user info is no source that
        // names the password, and its address shows without it; the run
        // names the picture without it.
        {"pictures with user info",
         "Secret\n\nhttp://u:p@x.example/q.jpg\n\nhttp://me:pw@pics.example.jpg\n\n"
         "See http://user:secret@x.example/nolocal.jpg here", {},
         {"http://x.example/q.jpg", "http://pics.example.jpg", "See http://x.example/nolocal.jpg here"}, {}, {},
         {"q.jpg", "pics.example.jpg", "nolocal.jpg"}, {}, false, {"u:p@", "me:pw@", "user:secret@"}},
        {"pictures with user info, no images folder",
         "Secret\n\nhttp://u:p@x.example/q.jpg\n\nhttp://me:pw@pics.example.jpg\n\n"
         "See http://user:secret@x.example/nolocal.jpg here", {},
         {"http://x.example/q.jpg", "http://pics.example.jpg", "See http://x.example/nolocal.jpg here"}, {}, {}, {}, {},
         true, {"u:p@", "me:pw@", "user:secret@"}},
        // A web picture's source is judged as a link's target is, after
        // every reading of its address (a backslash as a browser reads it,
        // a reference read, a full-width or small "@" as "@"): one that
        // would carry user info or open another host than the line shows
        // is no source, nor is one a link could not lead to (number hosts,
        // a final "." after an IPv4 address); the line shows as text
        // without its user info.
        {"picture sources that open another host", otherHosts, {}, otherHostsShown, {}, {},
         {"bsl.jpg", "bsx.jpg", "ent.jpg", "fw.jpg", "sm.jpg", "hex.jpg", "dec.jpg", "dot.jpg"}, {}, false,
         otherHostsHidden},
        {"picture sources that open another host, no images folder", otherHosts, {}, otherHostsShown, {}, {}, {},
         {}, true, otherHostsHidden},
        // A heading's id, its entries in the contents and the e-books'
        // navigation show no picture's password either.
        {"a heading with a picture's password", "Heading http://u:secret27@example.com/img/hx.jpg\n\nBody.", {},
         {"Heading http://example.com/img/hx.jpg"}, {}, {}, {"hx.jpg"}, {}, false, {"u:secret27@", "secret27"}},
        {"a heading with a picture's password, no images folder",
         "Heading http://u:secret27@example.com/img/hx.jpg\n\nBody.", {}, {"Heading http://example.com/img/hx.jpg"},
         {}, {}, {}, {}, true, {"u:secret27@", "secret27"}},
        // A heading holding a picture's address: where the picture becomes
        // a link (no copy of it, or no images folder), that link stands in
        // no other (the title's and the chapters' links to the contents).
        {"a heading holding a picture's address",
         "Heading http://example.com/img/hh.jpg\n\nBody." + six + "Contents\n\nautotoc", {}, {}, {}, {}, {"hh.jpg"}},
        {"a heading holding a picture's address, no images folder",
         "Heading http://example.com/img/hh.jpg\n\nBody." + six + "Contents\n\nautotoc", {}, {}, {}, {}, {"hh.jpg"},
         {}, true},
        {"a heading holding a picture's address, its copy at hand",
         "Heading http://example.com/img/hc.jpg\n\nBody." + six + "Contents\n\nautotoc", {}, {}, {},
         {{"twin-lower.jpg", "hc.jpg"}}},
        {"addresses with -- in headings", dashes, dashesHrefs, dashesShown, {"http://xn--r8jz45g.jp/img--a/dd.jpg"}, {},
         {"dd.jpg"}, dashesLinkTexts, false, dashesHidden},
        {"addresses with -- in headings, no images folder", dashes, dashesHrefs, dashesShown,
         {"http://xn--r8jz45g.jp/img--a/dd.jpg"}, {}, {"dd.jpg"}, dashesLinkTexts, true, dashesHidden},
        {"two addresses on one line", twoHosts, {"http://r3---sn-abc.example/v--1", "http://r3---sn-abc.example/v--2"},
         {"Hosts http://r3---sn-abc.example/v--1 and http://xn--mnchen-3ya.de/a--b",
          "Hosts http://r3---sn-abc.example/v--2 and http://xn--mnchen-3ya.de/a--c"},
         {}, {}, {}, {"http://r3---sn-abc.example/v--1 and", "http://r3---sn-abc.example/v--2 and"}, false,
         {"href=\"http://xn--mnchen"}},
        {"a picture whose address holds blanks", blankPictures, {}, blankPicturesShown,
         {"http://example.com/my%20--%20pic.jpg", "http://example.com/our%20--%20pic.jpg"}, {},
         {"my -- pic.jpg", "our -- pic.jpg"}, {}, false, blankPicturesHidden, false, {}, false, {},
         {"my%20--%20pic.jpg", "our%20--%20pic.jpg"}},
        {"a picture whose address holds blanks, no images folder", blankPictures, {}, blankPicturesShown,
         {"http://example.com/my%20--%20pic.jpg", "http://example.com/our%20--%20pic.jpg"}, {},
         {"my -- pic.jpg", "our -- pic.jpg"}, {}, true, blankPicturesHidden, false, {}, false, {},
         {"http://example.com/my%20--%20pic.jpg", "http://example.com/our%20--%20pic.jpg"}},
        // A host is judged in its own letters: a look-alike slash, colon,
        // dot, backslash or question mark (in punycode they are letters)
        // makes no link and no picture's source; the text shows as typed.
        {"look-alike marks in hosts", lookAlikes, {}, lookAlikesShown, {}, {}, {}, {}, false, {}, true},
        {"look-alike marks in pictures' hosts", lookAlikePictures, {}, lookAlikePicturesShown, {}, {},
         {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p9.jpg", "p10.jpg", "p11.jpg"}, {},
         false, {}, true},
        {"look-alike marks in pictures' hosts, no images folder", lookAlikePictures, {}, lookAlikePicturesShown, {},
         {}, {}, {}, true, {"src=\"http"}, true},
        // Hosts in other letters link, a look-alike that is a letter of
        // its own script standing as one too, the marks IDNA allows in
        // their context, and a label of one script like a Latin word.
        {"hosts in other letters",
         "Other Letters\n\nSee http://b\u00fccher.example/p now.\n\nhttp://\u30ce\u30fc\u30c8.jp/\n\n"
         "http://\u0926\u0941\u0903\u0916.example/\n\nhttp://col\u00b7legi.cat/\n\n"
         "http://\u30b8\u30e7\u30f3\u30fb\u30b9\u30df\u30b9.jp/\n\nhttp://\u05d2\u05f3\u05d5\u05e0\u05d9.\u05d9\u05e9\u05e8\u05d0\u05dc/\n\n"
         "http://\u0430\u0440\u0440\u04cf\u0435.com/",
         {"http://xn--bcher-kva.example/p", "http://xn--fdkl2l.jp/", "http://xn--j1b2b5b7f.example/",
          "http://xn--collegi-xma.cat/", "http://xn--yckca5mnb7duc.jp/", "http://xn--6dbgm1a7g.xn--4dbrk0ce/",
          "http://xn--80ak6aa92e.com/"}},
        // The title and the author holding a picture's password: no page,
        // no "<title>", no package's title, author or file-as names it.
        {"a title and author holding a picture's password", "Body\n\nText.", {},
         {"Title http://example.com/img/t.jpg", "by Ann http://example.com/img/a.jpg"}, {}, {}, {"t.jpg", "a.jpg"}, {},
         false, titleSecrets, false, {}, false, titleWithSecrets},
        {"a title and author holding a picture's password, no images folder", "Body\n\nText.", {},
         {"Title http://example.com/img/t.jpg", "by Ann http://example.com/img/a.jpg"}, {}, {}, {}, {}, true, titleSecrets, false, {}, false, titleWithSecrets},
        // An IPv4 address with a final "." is no host of a valid URL.
        {"an IPv4 host with a final dot", "Dotted\n\nSee http://127.0.0.1./ now.\n\nhttp://127.0.0.1./x", {},
         {"See http://127.0.0.1./ now.", "http://127.0.0.1./x"}, {}, {}, {}, {}, false, {}, true},
        // Brackets inside an address are no note reference, whether the
        // address makes a link, a picture or neither.
        {"brackets in addresses", brackets, {}, bracketsShown, {}, {}, {"v6.jpg"}, {}, false, {}, false, {}, true},
        {"brackets in addresses, no images folder", brackets, {}, bracketsShown, {}, {}, {"v6.jpg"}, {}, true, {},
         false, {}, true},
        // An IPv6 host: the link's text is the whole address.
        {"IPv6 hosts", "Loopback\n\nhttp://[::1]/\n\nhttp://[2001:db8::1]:8080/x",
         {"http://[::1]/", "http://[2001:db8::1]:8080/x"}, {}, {}, {}, {},
         {"http://[::1]/", "http://[2001:db8::1]:8080/x"}},
        {"every kind of block",
         "Blocks\n\n1 numbered\n\n one blank\n\n  two\n\n   three\n\n    four\n\n     five\n\n      six\n\n"
         " > quote\n > more\n\n : colon quote\n\n ; term:\n\n ; definition\n\n # one\n # two\n\n"
         " * a\n * b\n more\n o c\n = d\n + e\n - f\n x g\n\n ` code\n ` line\n\n ~ tilde code\n\n"
         " | a | b |\n | c | d |\n\n***\n\n******\n\n*********\n\n### Three\n\n#### Four\n\n##### Five\n\n###### Six",
         {}},
    };
}

// The images folder holding exactly the pictures of the lines.
inline void placePictures(const QString &images, const std::vector<HostileLine> &lines)
{
    QDir folder(images);
    for (const QString &file : folder.entryList(QDir::Files))
        folder.remove(file);
    for (const HostileLine &line : lines)
        for (const HostilePicture &p : line.pictures)
            QFile::copy(fixture(QStringLiteral("pictures/") + p.fixture), images + u'/' + p.name);
}
inline QString hostileLineBook(const HostileLine &line)
{
    const QString head = line.titleAndAuthor.isEmpty() ? QStringLiteral("Hostile Lines\n\nby Ann Other") : line.titleAndAuthor;
    return head + QString(6, u'\n') + line.chapter + u'\n';
}
inline QString hostileLinesBook()
{
    QString book = QStringLiteral("Hostile Lines\n\nby Ann Other");
    for (const HostileLine &line : hostileLines())
        book += QString(6, u'\n') + line.chapter;
    return book + u'\n';
}

// What tests/support/pagecheck.py finds in a page (see there): kind "html"
// or "xml"; blocks, the HTML of every chunk (empty: not compared); the
// book's text, whose words the page must hold in order; texts the page
// must show as they stand. Several pages are judged in one run.
struct PageJob {
    QString kind;
    QString page;
    QStringList blocks;
    QString book;
    QStringList shown = {};
};
inline std::vector<QJsonObject> pageChecks(const std::vector<PageJob> &jobs)
{
    QTemporaryDir dir;
    QJsonArray list;
    for (size_t k = 0; k < jobs.size(); ++k) {
        const PageJob &job = jobs[k];
        const QString at = dir.filePath(QString::number(k));
        testenv::writeFile(at + ".page", job.page);
        QJsonArray blocks;
        for (const QString &b : job.blocks)
            blocks.append(b.isNull() ? QJsonValue() : QJsonValue(b));
        testenv::writeFile(at + ".blocks", QString::fromUtf8(QJsonDocument(blocks).toJson()));
        testenv::writeFile(at + ".book", job.book);
        testenv::writeFile(at + ".shown", QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(job.shown)).toJson()));
        list.append(QJsonArray::fromStringList({job.kind, at + ".page", job.blocks.isEmpty() ? QString() : at + ".blocks",
                                                at + ".book", at + ".shown"}));
    }
    testenv::writeFile(dir.filePath("jobs"), QString::fromUtf8(QJsonDocument(list).toJson()));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {testenv::sourceDir() + QStringLiteral("/tests/support/pagecheck.py"),
                                                 QStringLiteral("--jobs"), dir.filePath("jobs")});
    const bool ran = p.waitForFinished(600000) && p.exitCode() == 0;
    const QJsonArray results = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    std::vector<QJsonObject> out;
    for (size_t k = 0; k < jobs.size(); ++k) {
        if (!ran || qsizetype(k) >= results.size())
            out.push_back({{"failed", QStringLiteral("pagecheck.py (packages python3, python3-html5lib): ")
                                          + QString::fromUtf8(p.readAllStandardError())}});
        else
            out.push_back(results[qsizetype(k)].toObject());
    }
    return out;
}

// Every "&" of the text that starts no entity or character reference.
inline int strayAmpersands(const QString &text)
{
    static const QRegularExpression stray(
        QStringLiteral("&(?![A-Za-z][A-Za-z0-9]*;|#[0-9]+;|#x[0-9A-Fa-f]+;)"));
    return int(text.count(stray));
}

}  // namespace ebooksupport
