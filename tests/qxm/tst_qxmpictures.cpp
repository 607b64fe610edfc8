// Pictures in qxm books: the image columns, web pictures, links to
// pictures and the images-folder fallback.

#include "qxm/picturerules.h"
#include "qxm/qxmsteps.h"
#include "specialfiles.h"
#include "testenv.h"
#include "window/window1state.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <unicode/uchar.h>

#include <algorithm>
#include <thread>
#include <vector>

using S = Window1State;

namespace {

const QString imgStyle = "width:100%;max-width:100%;padding:0;margin:0;margin-left:auto;margin-right:0;"
                         "margin-bottom:-1em;";

}  // namespace

class TstQxmPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;

    QString working() const { return m_root + "/vaxo-folder"; }
    QString desktop() const { return m_root + "/Desktop"; }

    // A picture of w x h pixels at path, written in format (PNG unless told).
    static void picture(const QString &path, int w, int h, const char *format = "PNG")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(path, format));
    }

    qxm::ImageColumns columns(const QString &block, QStringList &notices) const
    {
        return qxm::imageColumns(block, u' ' + block + u' ', "\n", FolderItem(working()), notices);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + "/t";
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(working() + "/images"));
        QVERIFY(QDir().mkpath(desktop()));
    }

    void imageColumns_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("file");  // written under images/, empty for none
        QTest::addColumn<QString>("iw");
        QTest::addColumn<QString>("ih");
        QTest::addColumn<QString>("iname");
        QTest::addColumn<QString>("iurl");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("named on a line") << "cat.png" << "cat.png" << "40" << "30" << "cat.png" << "cat.png"
                                         << QStringList();
        QTest::newRow("caption, folders, upper-case JPG")
            << "A caption\npics/sub/Cat.JPG" << "Cat.JPG" << "64" << "48" << "Cat.JPG" << "pics/sub/Cat.JPG"
            << QStringList();
        QTest::newRow("the last line naming a picture")
            << "first.png\nsecond.gif" << "second.gif" << "40" << "30" << "second.gif" << "second.gif"
            << QStringList();
        QTest::newRow("more than six slashes keep the rest")
            << "a/b/c/d/e/f/g/h.jpg" << "g/h.jpg" << "40" << "30" << "g/h.jpg" << "a/b/c/d/e/f/g/h.jpg"
            << QStringList();
        QTest::newRow("underscores are kept") << "my_cat.png" << "my_cat.png" << "40" << "30" << "my_cat.png"
                                              << "my_cat.png" << QStringList();
        QTest::newRow("blanks around the line")
            << "   cat.png  " << "cat.png" << "40" << "30" << "cat.png" << "cat.png" << QStringList();
        QTest::newRow("words and all") << "The cat.png here" << "" << "" << "" << "The cat.png here"
                                       << "The cat.png here" << QStringList{"image file not exists"};
        QTest::newRow("missing picture") << "gone.png" << "" << "" << "" << "gone.png" << "gone.png"
                                         << QStringList{"image file not exists"};
        QTest::newRow("no picture named") << "nothing here" << "" << "" << "" << "" << "" << QStringList();
    }
    void imageColumns()
    {
        QFETCH(QString, block);
        QFETCH(QString, file);
        QFETCH(QString, iw);
        QFETCH(QString, ih);
        QFETCH(QString, iname);
        QFETCH(QString, iurl);
        QFETCH(QStringList, notices);
        if (!file.isEmpty()) {
            if (file.endsWith(".JPG"))
                picture(working() + "/images/" + file, 64, 48, "JPG");
            else
                picture(working() + "/images/" + file, 40, 30);
        }
        QStringList spoken;
        const qxm::ImageColumns c = columns(block, spoken);
        QCOMPARE(c.width, iw);
        QCOMPARE(c.height, ih);
        QCOMPARE(c.name, iname);
        QCOMPARE(c.url, iurl);
        QCOMPARE(spoken, notices);
    }

    void notAPicture()
    {
        testenv::writeFile(working() + "/images/bad.png", "not a picture");
        QStringList spoken;
        const qxm::ImageColumns c = columns("bad.png", spoken);
        QCOMPARE(c.name, QString("bad.png"));
        QVERIFY(c.width.isEmpty() && c.height.isEmpty());
        QVERIFY(spoken.isEmpty());
    }

    // A picture name that leaves the images folder (with "..", or through a
    // link) names a missing picture, though a picture stands there; a file
    // that is no regular file is never opened (a FIFO would hold the
    // conversion, /dev/zero would be read without end) and gives no size.
    void outsideAndSpecialFiles_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("iname");
        QTest::addColumn<QStringList>("notices");
        const QStringList missing{"image file not exists"};
        QTest::newRow("'..' past six slashes") << "x.png a/b/c/d/e/f/../../x/secret.jpg" << "../../x/secret.jpg"
                                               << missing;
        QTest::newRow("'..' to the working folder") << "a/b/c/d/e/f/../beside.png" << "../beside.png" << missing;
        QTest::newRow("a link leaving the folder") << "out.jpg" << "out.jpg" << missing;
        QTest::newRow("a folder link leaving the folder") << "a/b/c/d/e/f/outdir/secret.jpg" << "outdir/secret.jpg"
                                                          << missing;
        QTest::newRow("a FIFO") << "pipe.png" << "pipe.png" << QStringList();
        QTest::newRow("a link to /dev/zero leaves the folder") << "zero.jpg" << "zero.jpg" << missing;
        QTest::newRow("a folder") << "album.png" << "album.png" << QStringList();
        QTest::newRow("a link inside the folder is followed") << "in.png" << "in.png" << QStringList();
    }
    void outsideAndSpecialFiles()
    {
        QFETCH(QString, block);
        QFETCH(QString, iname);
        QFETCH(QStringList, notices);
        const QString images = working() + "/images";
        picture(m_root + "/x/secret.jpg", 40, 30, "JPG");
        picture(working() + "/beside.png", 40, 30);
        picture(images + "/cat.png", 40, 30);
        QVERIFY(QFile::link(m_root + "/x/secret.jpg", images + "/out.jpg"));
        QVERIFY(QFile::link(m_root + "/x", images + "/outdir"));
        QVERIFY(QFile::link("/dev/zero", images + "/zero.jpg"));
        QVERIFY(QFile::link(images + "/cat.png", images + "/in.png"));
        QVERIFY(QDir().mkpath(images + "/album.png"));
        specialfiles::makeFifo(images + "/pipe.png");
        specialfiles::FifoWatchdog watchdog({images + "/pipe.png"}, 10000);  // it takes milliseconds

        QStringList spoken;
        const qxm::ImageColumns c = columns(block, spoken);
        QVERIFY2(!watchdog.fired(), "the pass did not wait in the FIFO's open");
        QCOMPARE(c.name, iname);
        QCOMPARE(c.url, block);
        const bool sized = iname == "in.png";
        QCOMPARE(c.width, sized ? QString("40") : QString());
        QCOMPARE(c.height, sized ? QString("30") : QString());
        QCOMPARE(spoken, notices);
    }

    void noWorkingFolder()
    {
        QStringList spoken;
        const qxm::ImageColumns c = qxm::imageColumns("cat.png", " cat.png ", "\n", FolderItem(), spoken);
        QCOMPARE(c.name, QString("cat.png"));
        QCOMPARE(spoken, QStringList{"image file nil"});
    }

    // Through the whole conversion: the right rows, code blocks included,
    // and a notice per missing picture.
    void columnsInTheTable()
    {
        picture(working() + "/images/cat.png", 40, 30);
        qxm::ConvertInput in;
        in.text = "Title\n\ncat.png\n\n ` code names dog.gif\n\nplain";
        in.workingFolder = FolderItem(working());
        const auto r = qxm::convert(in);
        QCOMPARE(r.rows[2][S::glbcimagewidth], QString("40"));
        QCOMPARE(r.rows[2][S::glbcimageheight], QString("30"));
        QCOMPARE(r.rows[2][S::glbcimagename], QString("cat.png"));
        QCOMPARE(r.rows[2][S::glbcimageurl], QString("cat.png"));
        QCOMPARE(r.rows[3][S::glbctag], QString("bct"));
        QCOMPARE(r.rows[3][S::glbcimagename], QString("` code names dog.gif"));
        QCOMPARE(r.rows[4][S::glbcimagename], QString());
        QCOMPARE(r.notices, QStringList{"image file not exists"});
        // A local picture gets no image element; a picture line has no
        // large first letter.
        QCOMPARE(r.rows[2][S::glbchtml], QString("<p class=\"pfp\" style=\"text-indent:0;color:black;\">cat.png</p>"));
    }

    void webPictureWithoutImagesFolder()
    {
        qxm::WebContext web{FolderItem(), FolderItem(desktop()), false};
        QStringList spoken;
        const QString w = " Look http://pics.com/a/cat.jpg?size=2 ";
        QCOMPARE(qxm::webPass(w, "\n", web, spoken),
                 w + " <img style=\"" + imgStyle + "\"  src=\"http://pics.com/a/cat.jpg\" alt=\"cat\" /> \n ");
        QCOMPARE(spoken, QStringList{"non"});
        QVERIFY(!web.imagesFolderChanged);
    }

    void webPictureInImagesFolder()
    {
        const QString images = working() + "/images";
        qxm::WebContext web{FolderItem(images), FolderItem(desktop()), false};
        QStringList spoken;
        const QString out = qxm::webPass(" http://x.com/DOG.JPG ", "\n", web, spoken);
        const QString src = QUrl::fromLocalFile(images + "/DOG.jpg").toString(QUrl::FullyEncoded);
        QVERIFY2(out.contains("src=\"" + src + "\" alt=\"DOG\""), qPrintable(out));
        QVERIFY(spoken.isEmpty());
        QVERIFY(!web.imagesFolderChanged);
    }

    // A web picture's address shows without its user info, the password
    // with it, with an images folder (the picture by its name there) and
    // without one (no picture: the address as text); marks around the
    // address and a "@" in its path stay.
    void webPictureWithoutPassword_data()
    {
        QTest::addColumn<bool>("imagesFolder");
        QTest::newRow("images folder") << true;
        QTest::newRow("no images folder") << false;
    }
    void webPictureWithoutPassword()
    {
        QFETCH(bool, imagesFolder);
        qxm::ConvertInput in;
        in.text = "T\n\nby A\n\nSee _http://user:secret@x.example/a@b/nolocal.jpg_ here";
        in.workingFolder = FolderItem(working());
        in.imagesFolder = imagesFolder ? FolderItem(working() + "/images") : FolderItem();
        const qxm::ConvertResult r = qxm::convert(in);
        const QString &html = r.rows[3][S::glbchtml];
        QVERIFY2(!html.contains("secret") && !html.contains("user"), qPrintable(html));
        QVERIFY2(html.contains("ee <i><span style=\"color:green\">http://x.example/a@b/nolocal.jpg</span></i> here"),
                 qPrintable(html));
        QCOMPARE(html.contains("<img"), imagesFolder);
        // The block's text is the author's.
        QCOMPARE(r.rows[3][S::glbccell2], QString("See _http://user:secret@x.example/a@b/nolocal.jpg_ here"));
    }

    // A web picture's user info as the most any reader takes it to be:
    // up to the last "@" of any form before the first "/", "?" or "#",
    // over a backslash and character references. The heading id is made
    // of the text without it.
    void pictureUserInfo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "See http://x.example/a@b/q.jpg" << "See http://x.example/a@b/q.jpg";
        QTest::newRow("plain") << "See http://u:p@x.example/q.jpg" << "See http://x.example/q.jpg";
        QTest::newRow("after a backslash") << "http://u:p\\@x.example/q.jpg" << "http://x.example/q.jpg";
        QTest::newRow("a reference") << "http://bank.example&#64;evil.example/q.jpg" << "http://evil.example/q.jpg";
        QTest::newRow("a named reference") << "http://u:p&commat;x.example/q.jpg" << "http://x.example/q.jpg";
        QTest::newRow("another reference stays") << "http://a&amp;b.example/q.jpg" << "http://a&amp;b.example/q.jpg";
        QTest::newRow("full-width") << "http://u:p\uff20x.example/q.jpg" << "http://x.example/q.jpg";
        QTest::newRow("small") << "http://u:p\ufe6bx.example/q.jpg" << "http://x.example/q.jpg";
        QTest::newRow("the last @") << "http://a@b@x.example/q.jpg" << "http://x.example/q.jpg";
        QTest::newRow("no .jpg: no picture") << "http://u:p@x.example/q.png" << "http://u:p@x.example/q.png";
    }
    void pictureUserInfo()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(picturerules::withoutPictureUserInfo(text), shown);
        QCOMPARE(qxm::headingId("Head " + text), qxm::headingId("Head " + shown));
    }

    void webPictureAddress_data()
    {
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("alt");
        QTest::newRow("ends at the first .jpg") << " http://a.com/x.jpg/y.jpg " << "http://a.com/x.jpg" << "x";
        QTest::newRow(".jpg only before http") << " old.jpg then http://x.com " << "jpg" << "jpg";
        QTest::newRow("words before .jpg")
            << " http://a.com/p and q.jpg " << "http://a.com/p%20and%20q.jpg" << "p and q";
        QTest::newRow("quotes escaped") << " http://x.com/a\"b.jpg " << "http://x.com/a%22b.jpg"
                                        << "a&quot;b";

    }
    void webPictureAddress()
    {
        QFETCH(QString, working);
        QFETCH(QString, src);
        QFETCH(QString, alt);
        qxm::WebContext web{FolderItem(), FolderItem(), false};
        QStringList spoken;
        const QString out = qxm::webPass(working, "\n", web, spoken);
        QVERIFY2(out.endsWith("src=\"" + src + "\" alt=\"" + alt + "\" /> \n "), qPrintable(out));
    }

    // The one rule of links: a real web address without user info, its
    // host in punycode, without the punctuation of the sentence after it.
    void linkTargets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");  // empty: no link
        QTest::newRow("plain") << "http://example.com/a?b=1#c" << "http://example.com/a?b=1#c";
        QTest::newRow("as typed, any case") << "HTTPS://Example.COM" << "HTTPS://Example.COM";
        QTest::newRow("encoded where a URL must") << "http://x.com/a b\"<\u00fc" << "http://x.com/a%20b%22%3C%C3%BC";
        QTest::newRow("host in other letters") << "http://\u4f8b\u3048.jp/" << "http://xn--r8jz45g.jp/";
        QTest::newRow("port, IPv6") << "http://[::1]:8080/" << "http://[::1]:8080/";
        QTest::newRow("given again") << "http://xn--r8jz45g.jp/a%20b" << "http://xn--r8jz45g.jp/a%20b";
        // The punctuation that ends a sentence ends the target before it.
        QTest::newRow("a closing bracket") << "http://example.com/paren)" << "http://example.com/paren";
        QTest::newRow("a full stop") << "http://example.com/dot." << "http://example.com/dot";
        QTest::newRow("a host's full stop") << "http://x.com." << "http://x.com";
        QTest::newRow("a run of them") << "http://x.com/a).,;:!?" << "http://x.com/a";
        QTest::newRow("a bracket that closes one of its own")
            << "http://en.example.org/wiki/Foo_(bar)" << "http://en.example.org/wiki/Foo_(bar)";
        QTest::newRow("one more closing bracket") << "http://x.com/(a))." << "http://x.com/(a)";
        QTest::newRow("a bracket closed before") << "http://x.com/a)b(c)" << "http://x.com/a)b(c)";
        QTest::newRow("punctuation inside") << "http://x.com/a.b?c=d!e" << "http://x.com/a.b?c=d!e";
        QTest::newRow("an underscore ends it") << "http://example.com/a_b_" << "http://example.com/a_b_";
        // In any script: sentence punctuation, and the closing quotation
        // marks and brackets that close nothing opened in the address.
        QTest::newRow("an ellipsis") << "http://x.com/ell\u2026" << "http://x.com/ell";
        QTest::newRow("ideographic full stop and comma") << "http://x.com/a\u3002\uff0c\u3001" << "http://x.com/a";
        QTest::newRow("full-width marks") << "http://x.com/a\uff01\uff1f" << "http://x.com/a";
        QTest::newRow("Arabic question mark and comma") << "http://x.com/a\u060c\u061f" << "http://x.com/a";
        QTest::newRow("closing quotes") << "http://x.com/q\u201d\u2019\u00bb\u203a\"." << "http://x.com/q";
        QTest::newRow("closing brackets") << "http://x.com/b]}\u300d\uff09" << "http://x.com/b";
        QTest::newRow("quotes opened inside")
            << "http://x.com/\u201ca\u201d\u2018b\u2019\u00abc\u00bb\"d\"" << "http://x.com/%E2%80%9Ca%E2%80%9D%E2%80%98b%E2%80%99%C2%ABc%C2%BB%22d%22";
        QTest::newRow("brackets opened inside") << "http://x.com/[a]{b}" << "http://x.com/%5Ba%5D%7Bb%7D";
        QTest::newRow("a quote, then a stop") << "http://x.com/qd\"." << "http://x.com/qd";
        // An address ends at its first invisible character (a bidirectional
        // control, any other format character) and its first blank of any
        // kind: the text after it shows as typed. One in the host, where
        // the host shown runs on over it, is no link; IDNA judges joiners
        // there by their script.
        QTest::newRow("right-to-left override") << "http://x.com/\u202egnp.exe" << "http://x.com/";
        QTest::newRow("marks and isolates")
            << "http://x.com/a\u200eb" << "http://x.com/a";
        QTest::newRow("an isolate") << "http://x.com/\u2066a\u2069" << "http://x.com/";
        QTest::newRow("a bidi control in the host") << "http://exa\u202emple.com/" << "";
        QTest::newRow("a joiner in the path") << "http://x.com/a\u200db" << "http://x.com/a";
        QTest::newRow("a zero-width space in the path") << "http://x.com/a\u200bb" << "http://x.com/a";
        QTest::newRow("a soft hyphen in the host") << "http://exam\u00adple.com/a" << "";
        QTest::newRow("a soft hyphen in the path") << "http://x.com/so\u00adft" << "http://x.com/so";
        QTest::newRow("interlinear annotation marks") << "http://x.com/a\ufff9b\ufffac\ufffb" << "http://x.com/a";
        QTest::newRow("an annotation mark in the host") << "http://x\ufffb.com/" << "";
        QTest::newRow("a line separator") << "http://x.com/a\u2028b" << "http://x.com/a";
        QTest::newRow("a paragraph separator") << "http://x.com/a\u2029b" << "http://x.com/a";
        QTest::newRow("a braille blank") << "http://x.com/a\u2800b" << "http://x.com/a";
        QTest::newRow("a Hangul filler") << "http://x.com/a\u3164b" << "http://x.com/a";
        QTest::newRow("a no-break space") << "http://x.com/a\u00a0b" << "http://x.com/a";
        QTest::newRow("an ideographic space after the host") << "http://x.com\u3000and" << "http://x.com";
        QTest::newRow("a blank in the host ends it") << "http://exa\u00a0mple.com/" << "http://exa";
        QTest::newRow("a control character") << "http://x.com/a\u0007b" << "http://x.com/a";
        QTest::newRow("a joiner after a virama") << "http://\u0915\u094d\u200d\u0937.com/" << "http://xn--11b2ezcw70k.com/";
        // Hyphens wherever a label has them, as browsers take them.
        QTest::newRow("hyphens of a label") << "http://r3---sn-abc.example.com/" << "http://r3---sn-abc.example.com/";
        QTest::newRow("a leading hyphen") << "http://-lead.example/" << "http://-lead.example/";
        QTest::newRow("hyphens at both ends") << "http://-x-.com" << "http://-x-.com";
        QTest::newRow("a hyphen before a host in other letters") << "http://-\u00fc.example/" << "http://xn----eha.example/";
        QTest::newRow("sharp s as browsers write it") << "http://fa\u00df.de/" << "http://xn--fa-hia.de/";
        // Hosts IDNA refuses: a joiner where its script takes none, a
        // label against the bidirectional rule, a label no punycode makes.
        for (const char *none : {"http://exa\u200dmple.com/", "http://exa\u200cmple.com", "http://a\u05d0.com/",
                                 "http://xn--a-0hc.com/", "http://xn--abc\u00e9.com/"})
            QTest::newRow(none) << QString::fromUtf8(none) << QString();
        // A host whose form under IDNA holds what no host may (a full-width
        // or small "@", ":", "/", "#", "?", "%", backslash or bracket maps
        // to the ASCII one) is no link: its text shows one host, a browser
        // would read another, or user info.
        for (const char *none : {"http://bank.example\uff20evil.example/", "http://bank.example\ufe6bevil.example/",
                                 "http://bank.example\uff1a443\uff20evil.example/", "http://bank.example\ufe55443/",
                                 "http://evil.example\uff0fbank.example/", "http://evil.example\uff03bank.example",
                                 "http://evil.example\uff1fbank.example", "http://evil.example\uff05bank.example",
                                 "http://evil.example\uff3cbank.example", "http://\uff3b::1\uff3d/",
                                 "http://a\uff1cb\uff1e.example/", "http://a\u2100b.example/",
                                 "http://bank.example%40evil.example/", "http://a%2eexample/", "http://a.example\\@b.example/",
                                 "http://x.com\\a"})
            QTest::newRow(qPrintable(QString::fromUtf8(none))) << QString::fromUtf8(none) << QString();
        // A host is judged in its own letters, before punycode, where a
        // look-alike slash, colon, dot, backslash or question mark is still
        // what it looks like (in punycode it has become letters): a symbol,
        // a mark of punctuation, or a letter ICU's confusable data takes for
        // one of those marks, wherever it stands (hosts() judges more).
        const struct {
            const char *name;
            const char16_t *host;
        } lookAlikes[] = {
            {"division slash", u"bank.example\u2215evil.example"},
            {"fraction slash", u"bank.example\u2044evil.example"},
            {"big solidus", u"bank.example\u29f8evil.example"},
            {"box drawing diagonal", u"bank.example\u2571evil.example"},
            {"rising diagonal", u"bank.example\u27cbevil.example"},
            {"kana repeat mark", u"bank.example\u3033evil.example"},
            {"katakana no beside Latin", u"bank.example\u30ceevil.example"},
            {"modifier letter colon", u"bank.example\ua789443"},
            {"triangular colon", u"bank.example\u02d0443"},
            {"ratio", u"bank.example\u2236443"},
            {"Armenian full stop", u"bank.example\u0589443"},
            {"reverse solidus operator", u"bank.example\u29f5evil.example"},
            {"set minus", u"bank.example\u2216evil.example"},
            {"Lisu tone mya ti", u"bank\ua4f8example"},
            {"glottal stop", u"bank.example\u0294q.evil.example"},
            {"a dot above a label of its own", u"bank.example.\u30ce"},
            {"punycode of a look-alike", u"bank.xn--exampleevil-0h8f.example"},
            {"a middle dot not between two l", u"ban\u00b7k.example"},
        };
        for (const auto &l : lookAlikes) {
            const QString address = "http://" + QString::fromUtf16(l.host) + "/p";
            QTest::newRow(qPrintable(QStringLiteral("look-alike: ") + l.name)) << address << QString();
        }
        // Hosts in other letters still link, and the few look-alikes that
        // are letters where they stand as letters of their own script.
        QTest::newRow("a host with an umlaut") << "http://b\u00fccher.example/p" << "http://xn--bcher-kva.example/p";
        QTest::newRow("katakana no in a Japanese word") << "http://\u30ce\u30fc\u30c8.jp/" << "http://xn--fdkl2l.jp/";
        QTest::newRow("a visarga in a Hindi word")
            << "http://\u0926\u0941\u0903\u0916.example/" << "http://xn--j1b2b5b7f.example/";
        QTest::newRow("Arabic-Indic zeros among digits")
            << "http://\u0645\u062b\u0627\u0644\u0661\u0660\u0660.example/" << "http://xn--mgbh0fb2laf.example/";
        QTest::newRow("full-width letters and stop: the same host")
            << "http://\uff45\uff58\uff41\uff4d\uff50\uff4c\uff45\uff0ecom/" << "http://example.com/";
        // A number a browser reads as another IPv4 address than it shows,
        // and an IPv6 address with a zone, are no link.
        for (const char *none : {"http://1.2.3/", "http://0x7f.1/", "http://2130706433/", "http://010.0.0.1/",
                                 "http://999.1.1.1/", "http://1.2.3.4.5/", "http://127.0.0.1./", "http://127.0.0.1./x",
                                 "http://[fe80::1%25eth0]/z",
                                 "http://[fe80::1%eth0]/", "http://[::1]x/"})
            QTest::newRow(none) << QString(none) << QString();
        QTest::newRow("four numbers") << "http://192.0.2.1:8080/x" << "http://192.0.2.1:8080/x";
        QTest::newRow("a number in a name") << "http://a1.2b.example/" << "http://a1.2b.example/";
        // The "<address>" form and marks that close nothing in the address,
        // and Unicode's other punctuation at its end.
        QTest::newRow("an angle bracket") << "http://x.com/angle>" << "http://x.com/angle";
        QTest::newRow("angle brackets inside") << "http://x.com/a<b>" << "http://x.com/a%3Cb%3E";
        QTest::newRow("a lone apostrophe") << "http://x.com/a'" << "http://x.com/a";
        QTest::newRow("an asterisk and a tilde") << "http://x.com/a*~." << "http://x.com/a";
        QTest::newRow("quotes and marks of its own") << "http://x.com/'q'*b*~c~" << "http://x.com/'q'*b*~c~";
        QTest::newRow("low and reversed quotation marks") << "http://x.com/a\u201e\u201f" << "http://x.com/a";
        QTest::newRow("a double prime") << "http://x.com/a\u2033" << "http://x.com/a";
        QTest::newRow("Thai's abbreviation mark") << "http://x.com/a\u0e2f" << "http://x.com/a";
        QTest::newRow("other punctuation") << "http://x.com/a\u00a7\u00b7\u00bf\u2020" << "http://x.com/a";
        QTest::newRow("a URL's own marks at the end") << "http://x.com/a/b@c&d%e#" << "http://x.com/a/b@c&d%25e#";
        // An "@" after the host is the path's.
        QTest::newRow("@ in the path") << "http://x.com/a@b?c@d#e@f" << "http://x.com/a@b?c@d#e@f";
        for (const char *none : {"HTTP", "httpd", "http:x", "http:/x.com", "http://", "http://[::1", "http://[::1/x",
                                 "http://x.com:99999/a", "http://x.com:0/", "http://x.com:abc", "http://x.com:/a",
                                 "http://bankfile:///home/u/images/@evil.example/",
                                 "http://x..com", "ftp://x.com", "http://a b.com", "http://.", "http://)"})
            QTest::newRow(none) << QString(none) << QString();
        // User info names a host the link does not go to.
        for (const char *none : {"http://bank.example.com@evil.example/login", "http://user:pass@example.com/",
                                 "https://u@[::1]:8080/", "http://@x.com", "http://a@b@x.com?q", "HTTP://u@x.com#f",
                                 "http://u@x.com."})
            QTest::newRow(none) << QString(none) << QString();
    }
    void linkTargets()
    {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QCOMPARE(picturerules::linkTarget(address), target);
        // A target given again comes back as it is.
        if (!target.isEmpty())
            QCOMPARE(picturerules::linkTarget(target), target);
    }

    // Hosts as browsers judge them, label by label, in their own letters
    // (after IDNA's mapping, punycode read): letters of one script or of
    // the scripts a label may mix, no look-alike of a mark of an address
    // whatever stands beside it (but a letter standing as one of its own
    // script), no digits of another script alone, the marks IDNA allows
    // in their context. A host refused is no link; its punycode form is
    // none either.
    void hosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("ascii");  // empty: no link
        const struct {
            const char *name;
            const char16_t *host;
            const char *ascii;
        } rows[] = {
            // Look-alikes of ".", ":", "/", "\\" and "?" among the letters of
            // their own script are refused all the same.
            {"Lisu with a tone mark as a dot", u"\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4f8\ua4da\ua4f3\ua4df.example", ""},
            {"Lisu with a tone mark as two dots", u"\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4fa\ua4da\ua4f3\ua4df.example", ""},
            {"Lisu with a tone mark as a dot and comma", u"\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4fb\ua4da\ua4f3\ua4df.example", ""},
            {"Lisu with a tone mark as a colon", u"\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4fd\ua4da\ua4f3\ua4df.example", ""},
            {"a kana repeat mark between kana", u"\u304b\u306a\u3033\u304b\u306a.jp", ""},
            {"Han slash stroke between kana", u"\u9280\u884c.\u30b3\u30e0\u4e3f\u30ed\u30b0\u30a4\u30f3.jp", ""},
            {"Han dot stroke between kana", u"\u9280\u884c.\u30b3\u30e0\u4e36\u30ed\u30b0\u30a4\u30f3.jp", ""},
            {"katakana no between kana in a Latin label", u"bank.example\u30a2\u30ce\u30a2evil.example", ""},
            {"katakana no alone in a label", u"bank.example.\u30ce", ""},
            {"Devanagari glottal stop between Devanagari", u"\u0928\u092e\u0938\u094d\u0924\u0947\u097d\u0926\u0941\u0928\u093f\u092f\u093e.example", ""},
            {"a Devanagari visarga after a digit", u"\u0928\u092e\u0938\u094d\u0924\u0947\u0967\u0903\u0926\u0941\u0928\u093f\u092f\u093e.example", ""},
            {"a Gujarati visarga after a digit", u"\u0aa8\u0aae\u0ab8\u0acd\u0aa4\u0ac7\u0ae7\u0a83\u0aa6\u0ac1\u0aa8\u0abf\u0aaf\u0abe.example", ""},
            {"Cherokee he among Cherokee", u"\u13e3\u13b3\u13a9\u13ae\u13e3\u13b3\u13a9.example", ""},
            {"Coptic capital esh among Coptic", u"\u2c81\u2c83\u2cc6\u2c85\u2c87.example", ""},
            {"Latin capital glottal stop", u"bank\u0241evil.example", ""},
            // The small partners of capitals that read as marks of an
            // address, its compatibility form, a look-alike ICU does not
            // give; a mark drawn across a letter (all of them below).
            {"Latin small glottal stop", u"bank\u0242evil.example", ""},
            {"Coptic small esh among Coptic", u"\u2c83\u2c81\u2c9b\u2c95\u2cc7\u2c89\u2c83\u2c93\u2c97.example", ""},
            {"Cherokee small he among Cherokee", u"\uab7c\uab7e\uab83.example", ""},
            {"a modifier glottal stop", u"bank\u02c0evil.example", ""},
            {"a glottal stop with a stroke", u"bank\u02a1evil.example", ""},
            {"a sinological dot", u"bank\ua78fevil.example", ""},
            {"half-width katakana no in a Latin label", u"bank.example\uff71\uff89\uff71evil.example", ""},
            {"Latin glottal stop", u"bank\u0294evil.example", ""},
            {"a triangular colon", u"bank\u02d0evil.example", ""},
            {"a musical augmentation dot", u"bank\U0001d16devil.example", ""},
            {"an Arabic-Indic zero among Thaana", u"\u078b\u07a8\u0788\u07ac\u0780\u07a8\u0660.mv", ""},
            {"Persian digits as a dotted address", u"\u06f1\u06f9\u06f2\u06f0\u06f1\u06f6\u06f8\u06f0\u06f1\u06f0\u06f1", ""},
            {"Arabic-Indic digits alone", u"\u0661\u0662\u0663.example", ""},
            {"a Bengali four beside an ASCII four", u"\u09ac\u09be\u0982\u09b2\u09be\u09ea4.com", ""},
            {"Devanagari digits beside ASCII ones", u"\u0928\u092e\u0938\u094d\u0924\u0947\u096712.example", ""},
            {"Devanagari digits alone", u"\u0967\u0968\u0969.example", ""},
            // The look-alikes that are letters, standing as letters of
            // their own script.
            {"katakana no in a Japanese word", u"\u30ce\u30fc\u30c8.jp", "xn--fdkl2l.jp"},
            {"half-width katakana no in a Japanese word", u"\uff89\uff70\uff84.jp", "xn--fdkl2l.jp"},
            {"a Devanagari visarga after a letter", u"\u0926\u0941\u0903\u0916.\u092d\u093e\u0930\u0924", "xn--j1b2b5b7f.xn--h2brj9c"},
            {"a Gujarati visarga after a letter", u"\u0aa6\u0ac1\u0a83\u0a96.\u0aad\u0abe\u0ab0\u0aa4", "xn--idc2b5b7f.xn--gecrj9c"},
            {"Arabic-Indic zero among Arabic letters", u"\u0645\u062b\u0627\u0644\u0661\u0660\u0660.example", "xn--mgbh0fb2laf.example"},
            {"Persian zero among Persian letters", u"\u0627\u06cc\u0631\u0627\u0646\u06f2\u06f0\u06f2\u06f4.ir", "xn--mgba3a4f16a1gnabs.ir"},
            // Scripts a label may not mix, and those it may.
            {"Latin with a Cyrillic a", u"p\u0430ypal.com", ""},
            {"Latin with Greek omicrons", u"g\u03bf\u03bfgle.com", ""},
            {"Greek with Latin", u"\u03b1\u03b2\u03b3abc.example", ""},
            {"Cyrillic with Han", u"\u043f\u0440\u0438\u4f8b.example", ""},
            {"all Cyrillic, like a Latin word", u"\u0430\u0440\u0440\u04cf\u0435.com", "xn--80ak6aa92e.com"},
            {"Latin with katakana", u"abc\u30c6\u30b9\u30c8.jp", "xn--abc-7k4bocn.jp"},
            {"Latin with Hangul", u"abc\ud55c\uad6d.kr", "xn--abc-ot8lk11n.kr"},
            {"Bopomofo with Han", u"\u3105\u3106\u4e2d\u6587.tw", "xn--5ekc305thxu.tw"},
            // Marks IDNA allows in their context alone.
            {"a middle dot between two l", u"col\u00b7legi.cat", "xn--collegi-xma.cat"},
            {"a katakana middle dot among katakana", u"\u30b8\u30e7\u30f3\u30fb\u30b9\u30df\u30b9.jp", "xn--yckca5mnb7duc.jp"},
            {"a Hebrew geresh", u"\u05d2\u05f3\u05d5\u05e0\u05d9.\u05d9\u05e9\u05e8\u05d0\u05dc", "xn--6dbgm1a7g.xn--4dbrk0ce"},
            {"a Hebrew gershayim", u"\u05d2\u05dc\u05f4\u05e6.\u05d9\u05e9\u05e8\u05d0\u05dc", "xn--6dbu4a5c.xn--4dbrk0ce"},
            {"a Greek lower numeral sign before Greek", u"\u0375\u03b1\u03b2\u03b3.gr", "xn--wva4jde.gr"},
            {"a middle dot elsewhere", u"ba\u00b7nk.example", ""},
            {"a Greek lower numeral sign before Latin", u"\u0375abc.gr", ""},
            {"Arabic-Indic digits of both kinds", u"\u0645\u062b\u0627\u0644\u0661\u0662\u06f3.example", ""},
            {"a katakana middle dot among Latin", u"abc\u30fbdef.example", ""},
            {"a geresh after Latin", u"abc\u05f3.example", ""},
            // Ordinary international hosts.
            {"German", u"m\u00fcnchen.de", "xn--mnchen-3ya.de"},
            {"Spanish", u"espa\u00f1a.es", "xn--espaa-rta.es"},
            {"French", u"cr\u00e8me-br\u00fbl\u00e9e.fr", "xn--crme-brle-13ar8s.fr"},
            {"Polish", u"\u0142\u00f3d\u017a.pl", "xn--d-uga0v4h.pl"},
            {"Czech", u"\u010de\u0161tina.cz", "xn--etina-gya30d.cz"},
            {"Norwegian", u"sm\u00f8rbr\u00f8d.no", "xn--smrbrd-cyad.no"},
            {"Turkish dotless i", u"\u0131rmak.com.tr", "xn--rmak-kza.com.tr"},
            {"sharp s", u"stra\u00dfe.de", "xn--strae-oqa.de"},
            {"Greek", u"\u03c0\u03b1\u03c1\u03ac\u03b4\u03b5\u03b9\u03b3\u03bc\u03b1.\u03b4\u03bf\u03ba\u03b9\u03bc\u03ae", "xn--hxajbheg2az3al.xn--jxalpdlp"},
            {"Greek final sigma", u"\u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2.gr", "xn--kxa6ajbbmh.gr"},
            {"Russian", u"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444", "xn--e1afmkfd.xn--p1ai"},
            {"Ukrainian", u"\u0443\u043a\u0440\u0430\u0457\u043d\u0430.\u0443\u043a\u0440", "xn--80aa2annq7l.xn--j1amh"},
            {"Arabic", u"\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631", "xn--mgbh0fb.xn--kgbechtv"},
            {"Arabic with a digit", u"\u0645\u062b\u0627\u0644\u0662.example", "xn--mgbh0fb2m.example"},
            {"Persian with a joiner", u"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.\u0627\u06cc\u0631\u0627\u0646", "xn--mgbn2ecje63gr19l.xn--mgba3a4f16a"},
            {"Hebrew", u"\u05d3\u05d5\u05d2\u05de\u05d4.\u05d9\u05e9\u05e8\u05d0\u05dc", "xn--6dbbec0c.xn--4dbrk0ce"},
            {"Hindi", u"\u0909\u0926\u093e\u0939\u0930\u0923.\u092a\u0930\u0940\u0915\u094d\u0937\u093e", "xn--p1b6ci4b4b3a.xn--11b5bs3a9aj6g"},
            {"Thai with marks", u"\u0e15\u0e31\u0e27\u0e2d\u0e22\u0e48\u0e32\u0e07.\u0e44\u0e17\u0e22", "xn--72c1a1bt4awk9o.xn--o3cw4h"},
            {"Han with hiragana", u"\u4f8b\u3048.jp", "xn--r8jz45g.jp"},
            {"Chinese", u"\u4f8b\u5b50.\u6d4b\u8bd5", "xn--fsqu00a.xn--0zwm56d"},
            {"hiragana", u"\u3072\u3089\u304c\u306a.jp", "xn--v8j0cwa6g.jp"},
            {"Korean", u"\uc2e4\ub840.\ud14c\uc2a4\ud2b8", "xn--9n2bp8q.xn--9t4b11yi5a"},
            {"Georgian", u"\u10e1\u10d0\u10e5\u10d0\u10e0\u10d7\u10d5\u10d4\u10da\u10dd.\u10d2\u10d4", "xn--lodamdjuvtg5b.xn--node"},
            {"Armenian", u"\u0570\u0561\u0575\u0561\u057d\u057f\u0561\u0576.am", "xn--y9aaa1d0ai1cq.am"},
            {"Tamil", u"\u0b87\u0ba8\u0bcd\u0ba4\u0bbf\u0baf\u0bbe.\u0b87\u0ba8\u0bcd\u0ba4\u0bbf\u0baf\u0bbe", "xn--xkc2dl3a5ee0h.xn--xkc2dl3a5ee0h"},
            {"Bengali", u"\u09ac\u09be\u0982\u09b2\u09be.bd", "xn--54b7fta0cc.bd"},
            {"Bengali with its own digits", u"\u09ac\u09be\u0982\u09b2\u09be\u09ea\u09ea.com", "xn--54b7fta0cc8xa.com"},
            {"Latin with ASCII digits", u"b\u00fccher44.example", "xn--bcher44-n2a.example"},
            // A middle dot in a letter's compatibility form is no dot.
            {"a Catalan l with a middle dot", u"co\u0140legi.cat", "xn--collegi-xma.cat"},
            {"Canadian syllabics with dots", u"\u1403\u14c4\u1483\u144e\u1450\u1466.\u1404\u14c5.ca", "xn--zce4mg2gqg3p.xn--0ce00b.ca"},
            {"Ethiopic", u"\u12a2\u1275\u12ee\u1335\u12eb.et", "xn--m0d3gwjla96a.et"},
            // Punycode forms are judged in their own letters.
            {"punycode: German", u"xn--mnchen-3ya.de", "xn--mnchen-3ya.de"},
            {"punycode: Russian", u"xn--e1afmkfd.xn--p1ai", "xn--e1afmkfd.xn--p1ai"},
            {"punycode: Arabic", u"xn--mgbh0fb.xn--kgbechtv", "xn--mgbh0fb.xn--kgbechtv"},
            {"punycode: Japanese", u"xn--r8jz45g.jp", "xn--r8jz45g.jp"},
            {"punycode: sharp s", u"xn--strae-oqa.de", "xn--strae-oqa.de"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromUtf16(r.host) << QString(r.ascii);
        // Every host refused for a capital is refused in small letters too
        // (each capital beyond ASCII as its small partner in ICU's case
        // data): ICU's confusable data gives most look-alikes in one case.
        for (const auto &r : rows) {
            if (*r.ascii)
                continue;
            const QList<uint> typed = QString::fromUtf16(r.host).toUcs4();
            QList<uint> small;
            for (const uint c : typed)
                small.append(c < 0x80 ? c : uint(u_tolower(UChar32(c))));
            if (small != typed)
                QTest::newRow(qPrintable(QString(r.name) + ", in small letters"))
                    << QString::fromUcs4(reinterpret_cast<const char32_t *>(small.constData()), small.size())
                    << QString();
        }
        // A mark drawn across a letter: a stroke, a slash, a backslash, a
        // ring or an arrow through it.
        for (const char32_t mark : {0x0334, 0x0335, 0x0336, 0x0337, 0x0338, 0x20D2, 0x20D3, 0x20D8, 0x20D9, 0x20DA,
                                    0x20E5, 0x20E6, 0x20EA, 0x20EB})
            QTest::newRow(qPrintable(QString::asprintf("a U+%04X drawn across a letter", unsigned(mark))))
                << "bank" + QString::fromUcs4(&mark, 1) + "evil.example" << QString();
    }
    void hosts()
    {
        QFETCH(QString, host);
        QFETCH(QString, ascii);
        const QString target = ascii.isEmpty() ? QString() : "http://" + ascii + "/p";
        QCOMPARE(picturerules::linkTarget("http://" + host + "/p"), target);
        if (!target.isEmpty()) {
            QCOMPARE(picturerules::linkTarget(target), target);
            return;
        }
        // The same host written in punycode, as IDNA writes it, is no link
        // either: its labels are judged in the letters they stand for (a
        // capital "\u0241" is written as the small "\u0242").
        const QString ace = QString::fromLatin1(QUrl::toAce(host));
        QVERIFY2(ace.contains("xn--"), qPrintable(ace));
        QCOMPARE(picturerules::linkTarget("http://" + ace + "/p"), QString());
    }

    // The threads that convert (the conversion and the render) share what
    // is known of each character of a host: four threads judging the same
    // hosts at once, each from another place in the list, judge each alike.
    void hostsJudgedAlikeOnThreads()
    {
        QStringList hosts;
        for (char32_t c = 0x0100; c < 0x10000; ++c)
            if (u_isalpha(UChar32(c)) || (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK))
                hosts.append("http://ab" + QString::fromUcs4(&c, 1) + "cd.example/");
        constexpr int kThreads = 4;
        std::vector<std::vector<bool>> linked(kThreads, std::vector<bool>(size_t(hosts.size())));
        std::vector<std::thread> threads;
        for (int k = 0; k < kThreads; ++k)
            threads.emplace_back([&, k] {
                for (qsizetype i = 0; i < hosts.size(); ++i) {
                    const qsizetype at = (i + k * hosts.size() / kThreads) % hosts.size();
                    linked[size_t(k)][size_t(at)] = !picturerules::linkTarget(hosts[at]).isEmpty();
                }
            });
        for (std::thread &t : threads)
            t.join();
        for (int k = 1; k < kThreads; ++k)
            QVERIFY(linked[size_t(k)] == linked[0]);
        // Some link, some do not.
        QVERIFY(std::count(linked[0].cbegin(), linked[0].cend(), true) > 1000);
        QVERIFY(std::count(linked[0].cbegin(), linked[0].cend(), false) > 1000);
    }

    // The picture rules the converter and the e-books share.
    void pictureNames()
    {
        QVERIFY(picturerules::namesPicture("see Cat.PNG here"));
        QVERIFY(!picturerules::namesPicture("a .jpeg file"));
        QVERIFY(picturerules::pictureFileName("Cat.JPEG"));
        for (const char *no : {"", ".jpg", "..", "a/b.jpg", "a\\b.jpg", "cat.jpg.txt"})
            QVERIFY2(!picturerules::pictureFileName(no), no);
        QCOMPARE(picturerules::webPictureAddress("  Look http://a.com/x.JPG?s=2 and b.jpg"),
                 QString("http://a.com/x.jpg"));
        QCOMPARE(picturerules::webPictureAddress("old.jpg then http://x.com"), QString());
        QCOMPARE(picturerules::nameOfAddress("http://a.com/1/2/3/4/5/6/7/x.jpg"), QString("6/7/x.jpg"));
        QCOMPARE(picturerules::withoutExtensions("a.png.jpg.gif"), QString("a"));
    }

    // The fallback points only the images folder at the Desktop copy, and
    // only when that folder exists; pictures are still measured in the
    // working folder's own "images".
    void fallbackToDesktopImages()
    {
        const QString desktopImages = desktop() + "/vaxo-folder/images";
        QVERIFY(QDir().mkpath(desktopImages));
        picture(working() + "/images/cat.png", 40, 30);
        qxm::ConvertInput in;
        in.text = "T\n\nhttp://x.com/a.jpg\n\ncat.png";
        in.workingFolder = FolderItem(working());
        in.imagesFolder = FolderItem(m_root + "/missing/images");
        in.desktop = FolderItem(desktop());
        const auto r = qxm::convert(in);
        QVERIFY(r.imagesFolderChanged);
        QCOMPARE(r.imagesFolder, FolderItem(desktopImages));
        // The image pass looked for a.jpg in the working folder; no "non".
        QCOMPARE(r.notices, QStringList{"image file not exists"});
        const QString src = QUrl::fromLocalFile(desktopImages + "/a.jpg").toString(QUrl::FullyEncoded);
        QVERIFY(r.rows[2][S::glbchtml].contains("src=\"" + src + "\""));
        QCOMPARE(r.rows[3][S::glbcimagewidth], QString("40"));
    }

    void fallbackNeedsAnExistingFolder_data()
    {
        QTest::addColumn<bool>("desktopCopy");
        QTest::newRow("no Desktop copy") << false;
        QTest::newRow("Desktop copy without images") << true;
    }
    void fallbackNeedsAnExistingFolder()
    {
        QFETCH(bool, desktopCopy);
        if (desktopCopy)
            QVERIFY(QDir().mkpath(desktop() + "/vaxo-folder"));
        qxm::ConvertInput in;
        in.text = "T\n\nhttp://x.com/a.jpg\n\nhttp://y.com/b.jpg";
        in.imagesFolder = FolderItem(m_root + "/missing/images");
        in.desktop = FolderItem(desktop());
        const auto r = qxm::convert(in);
        QVERIFY(!r.imagesFolderChanged);
        QCOMPARE(r.imagesFolder, in.imagesFolder);
        QCOMPARE(r.notices, QStringList({"image file nil", "non", "image file nil", "non"}));
        QVERIFY(r.rows[2][S::glbchtml].contains("src=\"http://x.com/a.jpg\""));
    }

    void fallbackKeepsAnExistingImagesFolder()
    {
        QVERIFY(QDir().mkpath(desktop() + "/vaxo-folder/images"));
        qxm::WebContext web{FolderItem(working() + "/images"), FolderItem(desktop()), false};
        qxm::imagesFolderFallback(web);
        QVERIFY(!web.imagesFolderChanged);
        QCOMPARE(web.imagesFolder, FolderItem(working() + "/images"));
    }
};

VAXO_TEST_MAIN(TstQxmPictures)
#include "tst_qxmpictures.moc"
