// The e-book writers without a window: whole-file goldens of a clean book,
// a hostile book whose XML files must stay well-formed, and the rules of
// each piece as tables.

#include "chapters/chaptermodel.h"
#include "ebooksupport.h"
#include "export/ebookbody.h"
#include "export/ebookmarkup.h"
#include "export/ebookpictures.h"
#include "export/ebookset.h"
#include "export/epubwriter.h"
#include "export/html5writer.h"
#include "export/mobiwriter.h"
#include "export/picturelookup.h"
#include "export/xhtmlwriter.h"
#include "kits/escape.h"
#include "qxm/balance.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ebooksupport;

namespace {

QString readText(const QString &path)
{
    return QString::fromUtf8(readBytes(path));
}

// Rows with only the html column filled (row 0 the lead block).
std::vector<qxm::BlockRow> htmlRows(const QStringList &html)
{
    std::vector<qxm::BlockRow> rows(html.size());
    for (qsizetype i = 0; i < html.size(); ++i)
        rows[size_t(i)][qxm::glbchtml] = html[i];
    return rows;
}

}  // namespace

class TstEbookFiles : public QObject {
    Q_OBJECT

private slots:
    // Every folder and file of the run, in the run's order, and every
    // file's text exactly as the golden copy holds it.
    void cleanBookGoldens()
    {
        // The book's web picture has its local copy in the images folder.
        const QByteArray storm = readBytes(fixture("clean/images/storm.jpg"));
        QVERIFY(QFile::copy(fixture("clean/images/storm.jpg"), imagesFolder() + "/storm.jpg"));
        const Book book = convertBook(readText(fixture("clean/book.qxm")), readText(fixture("clean/template.html")));
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
        QVERIFY(QFile::remove(imagesFolder() + "/storm.jpg"));

        QStringList order;
        for (const ebookset::Entry &e : entries)
            order.append((e.folder ? QStringLiteral("folder ") : !e.skipped.isEmpty() ? QStringLiteral("not copied ")
                                                                                      : QStringLiteral("file "))
                         + e.path);
        const QStringList expected = {
            "folder howto-mobi",
            "folder howto-epub",
            "folder howto-epub/META-INF",
            "file howto-epub/META-INF/container.xml",
            "file howto-epub/mimetype",
            "file howto-epub/howto.opf",
            "file howto-epub/howto.ncx",
            "file howto-epub/howto.html",
            "file howto-epub/storm.jpg",
            "file howto5.html",
            "folder howto-html5",
            "file howto-html5/howto.html",
            "file howto-html5/storm.jpg",
            "file howto-mobi/howto-mobi.html",
            "file howto-mobi/storm.jpg",
            "file howto-mobi/howto-mobi.opf",
            "file howto-mobi/howto-mobi.ncx",
        };
        QCOMPARE(order, expected);

        const QString golden = fixture("clean/golden/");
        int files = 0;
        for (const ebookset::Entry &e : entries) {
            if (e.folder || !e.skipped.isEmpty())
                continue;
            if (e.isBytes()) {  // the pictures, as the images folder holds them
                QCOMPARE(e.bytes, storm);
                continue;
            }
            ++files;
            const QByteArray want = readBytes(golden + e.path);
            QVERIFY2(!want.isEmpty(), qPrintable("no golden copy of " + e.path));
            const QString diff = firstDifference(e.text, QString::fromUtf8(want));
            QVERIFY2(diff.isEmpty(), qPrintable(e.path + ": " + diff));
            QCOMPARE(e.text.toUtf8(), want);
        }
        QCOMPARE(files, 10);
        // No golden copy goes unchecked.
        QDirIterator it(golden, QDir::Files, QDirIterator::Subdirectories);
        int goldens = 0;
        while (it.hasNext()) {
            it.next();
            ++goldens;
        }
        QCOMPARE(goldens, files);
    }

    // Title, author and a chapter full of XML's special characters: the
    // package, navigation and container files of the EPUB and the mobi set
    // are well-formed and read back as the author wrote them.
    void hostileBookStaysWellFormed()
    {
        const Book book = convertBook(hostileBook());
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());

        QTemporaryDir dir;
        QStringList xmlFiles;
        QMap<QString, QString> texts;
        for (const ebookset::Entry &e : entries) {
            if (e.folder || !e.skipped.isEmpty())
                continue;
            texts[e.path] = e.text;
            if (!e.path.endsWith("5.html") && !e.path.contains("html5/") && !e.path.endsWith("mimetype")) {
                const QString path = dir.filePath(QString(e.path).replace(u'/', u'_'));
                testenv::writeFile(path, e.text);
                xmlFiles.append(path);
            }
        }
        QCOMPARE(xmlFiles.size(), 7);
        const QString lint = xmllintErrors(xmlFiles);
        QVERIFY2(lint.isEmpty(), qPrintable(lint));

        const QString &xhtml = texts["howto-epub/howto.html"];
        const QStringList pageIds = xmlValues(xhtml, "h1", "id") + xmlValues(xhtml, "h2", "id");
        QCOMPARE(pageIds, (QStringList{"tom___jerry__lt_2_", "a___b_--_c", "fish__mdash_chips"}));
        for (const QString opf : {"howto-epub/howto.opf", "howto-mobi/howto-mobi.opf"}) {
            const QString &package = texts[opf];
            const QString page = opf.contains("mobi") ? "howto-mobi.html" : "howto.html";
            QCOMPARE(xmlValues(package, "title"), QStringList{"Tom & Jerry <2>"});
            QCOMPARE(xmlValues(package, "creator"), QStringList{"\"Q\" Hobby"});
            QCOMPARE(xmlValues(package, "creator", "opf:file-as"), QStringList{"Hobby, \"Q\""});
            // The picture has no local copy: no item, no file.
            QCOMPARE(xmlValues(package, "item", "href"), (QStringList{"howto.ncx", page}).replaceInStrings("howto.ncx", opf.contains("mobi") ? "howto-mobi.ncx" : "howto.ncx"));
            // The guide leads to the title's heading; the book has no contents.
            QCOMPARE(xmlValues(package, "reference", "href"), QStringList{page + "#tom___jerry__lt_2_"});
        }
        for (const QString ncx : {"howto-epub/howto.ncx", "howto-mobi/howto-mobi.ncx"}) {
            const QString &navigation = texts[ncx];
            const QString page = ncx.contains("mobi") ? "howto-mobi.html#" : "howto.html#";
            QCOMPARE(xmlValues(navigation, "text"),
                     (QStringList{"howto", "Tom & Jerry <2>", "A & B -- C", QString::fromUtf8("Fish \u2014 Chips")}));
            QCOMPARE(xmlValues(navigation, "navPoint", "id"), (QStringList{"navPoint-1", "navPoint-2", "navPoint-3"}));
            QCOMPARE(xmlValues(navigation, "content", "src"),
                     (QStringList{page + pageIds[0], page + pageIds[1], page + pageIds[2]}));
        }

        QCOMPARE(strayAmpersands(xhtml), 0);
        QCOMPARE(xhtml.split(u'\n')[5], QStringLiteral(" Tom &amp; Jerry &lt;2&gt;"));
        QVERIFY(xhtml.contains(">A &amp; B &#8212; C</h2>"));
        QVERIFY(xhtml.contains("ats &amp; dogs &lt;play&gt;"));
        QVERIFY(xhtml.contains(" here, AT&amp;T; &#8212; &#169; &amp;.</p>"));
        // The web picture without a local copy links to its address.
        QVERIFY(xhtml.contains("<a href=\"http://example.com/a/a.jpg\">a.jpg</a>"));
        QVERIFY(!xhtml.contains("<img"));
        QCOMPARE(strayAmpersands(texts["howto-mobi/howto-mobi.html"]), 0);
    }

    // A title and an author holding a picture's address with a password:
    // both packages' title, author and file-as, and the content page's
    // title, show them as the pages do, the address without its user info.
    // A ".png" address is the author's own text: it shows as typed there
    // as on the pages.
    void packageNamesNoPassword_data()
    {
        QTest::addColumn<QString>("head");  // the book's first two blocks
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("fileAs");
        QTest::newRow("pictures with passwords")
            << "Title http://u:secret41@x.example/t.jpg\n\nby Ann http://me:secret42@x.example/a.jpg"
            << "Title http://x.example/t.jpg" << "Ann http://x.example/a.jpg" << "http://x.example/a.jpg, Ann";
        QTest::newRow("the @ as a reference, full width")
            << "Title http://u:secret41&#64;x.example/t.jpg\n\nby http://me:secret42\uff20x.example/a.jpg Ann"
            << "Title http://x.example/t.jpg" << "http://x.example/a.jpg Ann" << "Ann, http://x.example/a.jpg";
        QTest::newRow("a .png address as typed")
            << "Title http://u:p@x.example/t.png\n\nby Ann"
            << "Title http://u:p@x.example/t.png" << "Ann" << "Ann,";
    }
    void packageNamesNoPassword()
    {
        QFETCH(QString, head);
        QFETCH(QString, title);
        QFETCH(QString, author);
        QFETCH(QString, fileAs);
        const Book book = convertBook(head + "\n\n\n\n\n\nChapter\n\nText.\n");
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
        QMap<QString, QString> texts;
        for (const ebookset::Entry &e : entries)
            texts[e.path] = e.text;
        for (const QString opf : {"howto-epub/howto.opf", "howto-mobi/howto-mobi.opf"}) {
            const QString &package = texts[opf];
            QCOMPARE(xmlValues(package, "title"), QStringList{title});
            QCOMPARE(xmlValues(package, "creator"), QStringList{author});
            QCOMPARE(xmlValues(package, "creator", "opf:file-as"), QStringList{fileAs});
        }
        QCOMPARE(xmlValues(texts["howto-epub/howto.html"], "title"), QStringList{"\n " + title + "\n"});
        for (const auto &[path, text] : texts.asKeyValueRange())
            QVERIFY2(!text.contains("secret4"), qPrintable(path));
    }

    // One block's HTML made well-formed: stray closes dropped, inner
    // elements closed before an outer close, open ones closed at the end.
    void balancing_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("xml");
        // Row 13 of the corpus book, "_You_ want to tell me..." in quotes:
        // the underscore after the quote's span opens nothing.
        QTest::newRow("corpus row 13")
            << "<p class=\"pop\" style=\"font-family:default\">&ldquo;<span style=\"color:purple\">_You</span></i> want "
               "to tell me, and I have no objection to hearing it.</span>&rdquo;</p>"
            << "<p class=\"pop\" style=\"font-family:default\">&#8220;<span style=\"color:purple\">_You</span> want to "
               "tell me, and I have no objection to hearing it.&#8221;</p>";
        QTest::newRow("stray close") << "a</i> b</b>" << "a b";
        QTest::newRow("outer close opens the inner one again")
            << "<b>x <i>y</b> z</i>" << "<b>x <i>y</i></b><i> z</i>";
        QTest::newRow("opened again, closed at once: not written") << "<i>a <b>b</i></b> c" << "<i>a <b>b</b></i> c";
        QTest::newRow("opened again without its id")
            << "<b>x <a id=\"n\" href=\"#a\">y</b> z</a>" << "<b>x <a id=\"n\" href=\"#a\">y</a></b><a href=\"#a\"> z</a>";
        QTest::newRow("a cell's close ends what it holds")
            << "<tr><td><i>a</td><td>b</i></td></tr>" << "<tr><td><i>a</i></td><td>b</td></tr>";
        QTest::newRow("a block element closes a paragraph") << "<p>a <i>b<div>c</div></p>"
                                                            << "<p>a <i>b</i></p><div>c</div>";
        QTest::newRow("open at the end") << "<p><i><span style=\"c\">x" << "<p><i><span style=\"c\">x</span></i></p>";
        QTest::newRow("void elements") << "a<br>b<BR/><img src=\"x.jpg\" alt=\"x\"></img><hr style=\"w\" />"
                                       << "a<br />b<br /><img src=\"x.jpg\" alt=\"x\" /><hr style=\"w\" />";
        QTest::newRow("link in a link") << "<a href=\"#a\">x<a href=\"#b\">y</a>z</a>"
                                        << "<a href=\"#a\">x</a><a href=\"#b\">y</a>z";
        QTest::newRow("control characters: blanks") << QString("<p id=\"a\x0b" "b\">a\x0b" "b\x0c" "c\x1b" "d\x07" "e\tf</p>")
                                                    << "<p id=\"a b\">a b c d e\tf</p>";
        QTest::newRow("cdata end") << "<p>x ]]> y ]>]]</p>" << "<p>x ]]&gt; y ]&gt;]]</p>";
        // Two pieces of text whose "]]" and ">" meet.
        QTest::newRow("cdata end across pieces") << "[<a href=\"#n\">x ]</a>]> y" << "[<a href=\"#n\">x ]</a>]&gt; y";
        QTest::newRow("named entities") << "&mdash;&nbsp;&ldquo;&eacute; &amp;&lt;&gt;&quot;&apos; &#169;&#x2014;"
                                        << "&#8212;&#160;&#8220;&#233; &amp;&lt;&gt;&quot;&apos; &#169;&#x2014;";
        QTest::newRow("every reference HTML knows") << "&AMP; &NotEqualTilde; &#X41;" << "&#38; &#8770;&#824; &#x41;";
        // A reference to a control character is a blank, as the character is.
        QTest::newRow("stray ampersands") << "AT&T &bogus; &#0;&#12; &" << "AT&amp;T &amp;bogus;    &amp;";
        QTest::newRow("markup in a value") << "<a href=\"http://x.org</span>&rdquo;\">x</a>"
                                           << QString::fromUtf8("<a href=\"http://x.org&lt;/span&gt;\u201d\">x</a>");
        QTest::newRow("text lt") << "a < b <3 </ c" << "a &lt; b &lt;3 &lt;/ c";
        QTest::newRow("unended tag") << "x <span style=\"a" << "x &lt;span style=\"a";
        QTest::newRow("letter case") << "<B CLASS=\"c\">x</b>" << "<b class=\"c\">x</b>";
        QTest::newRow("repeated attribute") << "<p class=\"a\" class=\"b\" id='i' x=y>t</p>"
                                            << "<p class=\"a\" id=\"i\" x=\"y\">t</p>";
        QTest::newRow("empty") << "" << "";
    }
    void balancing()
    {
        QFETCH(QString, html);
        QFETCH(QString, xml);
        const QString out = ebookmarkup::balanced(html);
        QCOMPARE(out, xml);
        QXmlStreamReader r("<r>" + out + "</r>");
        while (!r.atEnd())
            r.readNext();
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    }

    // Converter ids in page order and the e-book ids they claim: XML names,
    // unique, "top" kept for the page's own paragraph.
    // The converter's pages and the e-book pages nest their elements by one
    // rule: the e-book page of a block is the same whether the converter's
    // balancing ran first or not, and balancing twice changes nothing.
    // Over many short soups of the converter's tags.
    void oneNestingRule()
    {
        const QStringList pieces = {"<i>", "</i>", "<b>", "</b>", "<span style=\"c\">", "</span>", "<p>", "</p>",
                                    "<a href=\"#x\">", "<a id=\"n\" href=\"#y\">", "</a>", "<li>", "</li>",
                                    "<ul>", "</ul>", "<td>", "</td>", "<div>", "</div>", "<br />", "<hr />",
                                    "<img src=\"a.jpg\" />", "x", " ", "y z", "<code>", "</code>"};
        QRandomGenerator rng(20240712);
        for (int n = 0; n < 3000; ++n) {
            QString html;
            for (int k = 1 + int(rng.bounded(12)); k > 0; --k)
                html += pieces[int(rng.bounded(pieces.size()))];
            const QString once = qxm::balancedHtml(html);
            if (qxm::balancedHtml(once) != once)
                QFAIL(qPrintable("not stable for " + html + ": " + once));
            if (ebookmarkup::balanced(once) != ebookmarkup::balanced(html))
                QFAIL(qPrintable("two rules for " + html + ": " + ebookmarkup::balanced(once) + " vs "
                                 + ebookmarkup::balanced(html)));
        }
    }

    // The pictures an earlier run's manifest names: plain picture file
    // names of its folder, nothing else.
    void manifestPictures_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("package") << "<?xml version='1.0'?><package><manifest>"
                                    "<item id=\"ncx\" media-type=\"application/x-dtbncx+xml\" href=\"howto.ncx\"/>"
                                    "<item id=\"a\" href=\"cat.jpg\" media-type=\"image/jpeg\" />"
                                    "<item id=\"b\" href=\"my%20dog.PNG\" media-type=\"image/png\" />"
                                    "<item id=\"c\" href=\"../book.jpg\" media-type=\"image/jpeg\" />"
                                    "<item id=\"d\" href=\"sub/x.jpg\" media-type=\"image/jpeg\" />"
                                    "<item id=\"e\" href=\"notes.txt\" media-type=\"image/jpeg\" />"
                                    "<item id=\"f\" href=\"http://h/y.jpg\" media-type=\"image/jpeg\" />"
                                    "<item id=\"g\" href=\"..\" media-type=\"image/gif\" />"
                                    "<item id=\"h\" href=\"cat.jpg\" media-type=\"image/jpeg\" />"
                                    "</manifest></package>"
                                 << QStringList{"cat.jpg", "my dog.PNG"};
        QTest::newRow("broken package: what came before") << "<?xml version='1.0'?><package><item href=\"a.jpg\" "
                                                            "media-type=\"image/jpeg\"/><item <<"
                                                         << QStringList{"a.jpg"};
        QTest::newRow("HTML5 page") << "<!doctype html><p><img style=\"w\"  src=\"cat.jpg\" alt=\"c\" /> "
                                       "<img src=\"http://h/d.jpg\"> <img src=\"a&amp;b.gif\"><IMG SRC=\"..%2Fx.jpg\">"
                                       "<img src=\"sub/e.jpg\"><a href=\"f.jpg\">f</a>"
                                    << QStringList{"cat.jpg", "a&b.gif"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void manifestPictures()
    {
        QFETCH(QString, manifest);
        QFETCH(QStringList, pictures);
        QCOMPARE(ebookset::manifestPictures(manifest), pictures);
    }

    void idMapping_data()
    {
        QTest::addColumn<QStringList>("converterIds");
        QTest::addColumn<QStringList>("ebookIds");
        QTest::newRow("plain") << QStringList{"storms", "a-b_c.d"} << QStringList{"storms", "a-b_c.d"};
        QTest::newRow("ampersand") << QStringList{"tom_&_jerry_&lt;2>"} << QStringList{"tom___jerry__lt_2_"};
        QTest::newRow("bracket") << QStringList{"[1]_intro"} << QStringList{"id-_1__intro"};
        QTest::newRow("backslash") << QStringList{"a\\b"} << QStringList{"a_b"};
        QTest::newRow("no-break space") << QStringList{QString::fromUtf8("one\u00a0two")} << QStringList{"one_two"};
        QTest::newRow("hash") << QStringList{"c#_major"} << QStringList{"c__major"};
        QTest::newRow("leading digit") << QStringList{"1984"} << QStringList{"id-1984"};
        QTest::newRow("two equal headings") << QStringList{"storms", "storms", "storms"}
                                            << QStringList{"storms", "storms-2", "storms-3"};
        QTest::newRow("repeat meets its own") << QStringList{"a", "a", "a-2"} << QStringList{"a", "a-2", "a-2-2"};
        QTest::newRow("two ids, one form") << QStringList{QString::fromUtf8("caf\u00e9"), "caf_"}
                                           << QStringList{"caf_", "caf_-2"};
        QTest::newRow("astral") << QStringList{QString::fromUtf8("x\U0001F600")} << QStringList{"x_"};
        QTest::newRow("control characters") << QStringList{QString("a\x0b" "b\x1b" "c\x07")} << QStringList{"abc"};
        QTest::newRow("top is the page's") << QStringList{"top"} << QStringList{"top-2"};
        QTest::newRow("empty") << QStringList{""} << QStringList{""};
    }
    void idMapping()
    {
        QFETCH(QStringList, converterIds);
        QFETCH(QStringList, ebookIds);
        ebookmarkup::IdMap ids;
        ids.reserve("top");
        QStringList got;
        for (const QString &id : converterIds)
            got.append(ids.claim(id));
        QCOMPARE(got, ebookIds);
        static const QRegularExpression xmlName("^[A-Za-z][A-Za-z0-9._-]*$");
        for (qsizetype i = 0; i < converterIds.size(); ++i) {
            QVERIFY(got[i].isEmpty() || xmlName.match(got[i]).hasMatch());
            // A link leads to the first element with that converter id.
            QCOMPARE(ids.target(converterIds[i]), got[converterIds.indexOf(converterIds[i])]);
        }
        QCOMPARE(ids.target("never claimed"), QString());
    }

    // Headings whose ids need the mapping, in a book: the page's ids, the
    // navigation points and the links all agree.
    void headingIdsInABook()
    {
        const QString six(6, u'\n');
        const QString text = QString::fromUtf8("1984 & After\n\nby Me") + six + "Storms" + six
                             + QString::fromUtf8("Caf\u00e9\u00a0[Night] \\ #2") + six + "Storms" + six
                             + "Storms [1]\n\n[1] A note." + six + "Table of Contents\n\nautotoc" + six
                             + "Links\n\nSee http://example.com/a page here\n\nand http://example.com/x.png too";
        const Book book = convertBook(text);
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
        QMap<QString, QString> texts;
        for (const ebookset::Entry &e : entries)
            texts[e.path] = e.text;
        const QString &xhtml = texts["howto-epub/howto.html"];
        const QStringList headings = xmlValues(xhtml, "h1", "id") + xmlValues(xhtml, "h2", "id");
        QCOMPARE(headings, (QStringList{"id-1984___after", "storms", "caf___night____2", "storms-2", "storms__1_",
                                        "table_of_contents", "links"}));
        QStringList targets;
        for (const QString &h : headings)
            targets.append("howto.html#" + h);
        QCOMPARE(xmlValues(texts["howto-epub/howto.ncx"], "content", "src"), targets);
        QCOMPARE(xmlValues(texts["howto-epub/howto.opf"], "reference", "href"),
                 (QStringList{"howto.html#id-1984___after", "howto.html#table_of_contents"}));
        // Every heading but the contents links to the contents; the
        // contents links to the title; the heading with a note reference
        // keeps only that link.
        QVERIFY(xhtml.contains("id=\"storms\"><a href=\"#table_of_contents\">Storms</a></h2>"));
        QVERIFY(xhtml.contains("id=\"table_of_contents\"><a href=\"#id-1984___after\">"));
        QVERIFY2(xhtml.contains("id=\"storms__1_\">Storms <a href=\"#note-end-1\">[1]</a></h2>"), qPrintable(xhtml));
        // A link's target ends at the first blank; a picture address that is no ".jpg" stays a link.
        QVERIFY(xhtml.contains("<a href=\"http://example.com/a\">http://example.com/a page here</a>"));
        QVERIFY(xhtml.contains("<a href=\"http://example.com/x.png\">http://example.com/x.png too</a>"));
        // The mobi files use the same ids.
        const QString &mobi = texts["howto-mobi/howto-mobi.html"];
        QCOMPARE(xmlValues(mobi, "h1", "id") + xmlValues(mobi, "h2", "id"), headings);
        QCOMPARE(xmlValues(texts["howto-mobi/howto-mobi.ncx"], "content", "src"),
                 targets.replaceInStrings("howto.html", "howto-mobi.html"));
    }

    // Web ".jpg" pictures: those with a regular file in the images folder
    // that decodes whole are copied beside both pages, once per file name
    // (no two names alike but for letter case), with the media type their
    // bytes have; the others become links to their addresses and are named
    // with the reason.
    void webPictures()
    {
        const QString images = imagesFolder();
        const QByteArray jpeg = readBytes(fixture("clean/images/storm.jpg"));
        QByteArray png;
        QBuffer buffer(&png);
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        const QByteArray cutPng = png.left(png.size() - 20);
        testenv::writeFile(images + "/fake.jpg", "not a picture");
        for (const auto &[name, bytes] :
             {std::pair{QString("cat.jpg"), jpeg}, std::pair{QString("my cat.jpg"), jpeg}, std::pair{QString("png.jpg"), png},
              std::pair{QString("CAT.jpg"), readBytes(fixture("pictures/twin-upper.jpg"))},
              std::pair{QString("broken.jpg"), readBytes(fixture("pictures/broken.jpg"))},
              std::pair{QString("cut.jpg"), jpeg.left(jpeg.size() / 2)}, std::pair{QString("cutpng.jpg"), cutPng}}) {
            QFile f(images + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QString outside = QFileInfo(images).dir().filePath("outside.jpg");
        QVERIFY(QFile::copy(fixture("clean/images/storm.jpg"), outside));
        QVERIFY(QFile::link(outside, images + "/out.jpg"));
        const QString six(6, u'\n');
        const Book book = convertBook("Pictures\n\nby Me" + six + "Cats\n\nhttp://a.org/p/cat.jpg\n\nhttp://b.org/q/cat.jpg"
                                      "\n\nhttp://a.org/my cat.jpg\n\nhttp://a.org/png.jpg\n\nhttp://a.org/dog.jpg"
                                      "\n\nhttp://a.org/fake.jpg\n\nhttp://a.org/out.jpg\n\nhttp://a.org/CAT.jpg"
                                      "\n\nhttp://a.org/broken.jpg\n\nhttp://a.org/cut.jpg\n\nhttp://a.org/cutpng.jpg\n");
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
        for (const QString name : {"cat.jpg", "my cat.jpg", "png.jpg", "fake.jpg", "out.jpg", "CAT.jpg", "broken.jpg",
                                   "cut.jpg", "cutpng.jpg"})
            QFile::remove(images + u'/' + name);
        QFile::remove(outside);

        QMap<QString, QString> texts;
        QMap<QString, QByteArray> copies;
        QStringList skipped;
        for (const ebookset::Entry &e : entries) {
            if (e.isBytes())
                copies[e.path] = e.bytes;
            else if (!e.skipped.isEmpty())
                skipped.append(e.path + " (" + e.skipped + ")");
            else
                texts[e.path] = e.text;
        }
        // A name a reader may not take gets a plain one of its own.
        const QString myCat = ebookpictures::packageName("my cat.jpg", "image/jpeg");
        QVERIFY(myCat.startsWith("my_cat-") && myCat.endsWith(".jpg") && myCat.size() == 19);
        QCOMPARE(ebookpictures::packageName("my cat.jpg", "image/jpeg"), myCat);
        QVERIFY(ebookpictures::packageName("my_cat.jpg", "image/jpeg") != myCat);
        // A copy's name ends with an extension of the type its bytes are.
        QCOMPARE(ebookpictures::packageName("png.jpg", "image/png"), QString("png.png"));
        QCOMPARE(ebookpictures::packageName("Cat.JPEG", "image/jpeg"), QString("Cat.JPEG"));
        QCOMPARE(ebookpictures::packageName("a.PNG", "image/gif"), QString("a.gif"));
        QVERIFY(ebookpictures::packageName("my cat.jpg", "image/png").startsWith(myCat.chopped(4) + ".png"));
        QStringList expected;
        for (const QString folder : {"howto-epub/", "howto-html5/", "howto-mobi/"})
            for (const QString &name : {QString("CAT-2.jpg"), QString("cat.jpg"), myCat, QString("png.png")})
                expected.append(folder + name);
        QCOMPARE(copies.keys(), expected);
        QCOMPARE(copies["howto-mobi/cat.jpg"], jpeg);
        QCOMPARE(copies["howto-epub/png.png"], png);
        QCOMPARE(copies["howto-html5/CAT-2.jpg"], readBytes(fixture("pictures/twin-upper.jpg")));
        QCOMPARE(skipped.size(), 6);
        const QStringList reasons = {"dog.jpg (no copy in the images folder)",
                                     "fake.jpg (not a JPEG, PNG or GIF picture)",
                                     "out.jpg (its name leads out of the images folder)",
                                     "broken.jpg (the picture does not decode whole: ",
                                     "cut.jpg (the picture does not decode whole: ",
                                     "cutpng.jpg (the picture does not decode whole: "};
        for (const QString &reason : reasons)
            QVERIFY2(std::any_of(skipped.cbegin(), skipped.cend(),
                                 [&](const QString &s) { return s.startsWith("howto-epub/" + reason); }),
                     qPrintable(reason + " in " + skipped.join(u'\n')));
        for (const QString opf : {"howto-epub/howto.opf", "howto-mobi/howto-mobi.opf"}) {
            const QString &package = texts[opf];
            QCOMPARE(xmlValues(package, "item", "id").mid(2), (QStringList{"cat.jpg", myCat, "png.png", "CAT-2.jpg"}));
            QCOMPARE(xmlValues(package, "item", "href").mid(2), (QStringList{"cat.jpg", myCat, "png.png", "CAT-2.jpg"}));
            QCOMPARE(xmlValues(package, "item", "media-type").mid(2),
                     (QStringList{"image/jpeg", "image/jpeg", "image/png", "image/jpeg"}));
        }
        for (const QString page : {"howto-epub/howto.html", "howto-mobi/howto-mobi.html"}) {
            const QString &xhtml = texts[page];
            QCOMPARE(xmlValues(xhtml, "img", "src"), (QStringList{"cat.jpg", "cat.jpg", myCat, "png.png", "CAT-2.jpg"}));
            for (const QString name : {"dog.jpg", "fake.jpg", "out.jpg", "broken.jpg", "cut.jpg", "cutpng.jpg"})
                QVERIFY2(xhtml.contains("<a href=\"http://a.org/" + name + "\">" + name + "</a>"), qPrintable(name));
        }
        // The HTML5 folder's page names the copy; the Desktop's page the
        // author's own file.
        QVERIFY(texts["howto-html5/howto.html"].contains("src=\"png.png\""));
        QVERIFY(!texts["howto-html5/howto.html"].contains("\"png.jpg\""));
        QVERIFY(texts["howto5.html"].contains("src=\"png.jpg\""));
        // Without an images folder the pictures keep their web addresses:
        // links, nothing copied, nothing in the manifest.
        const Book remote = convertBook("Pictures\n\nby Me" + six + "Cats\n\nhttp://a.org/p/cat.jpg\n", QString(),
                                        FolderItem());
        for (const ebookset::Entry &e : ebookset::entries(remote.input())) {
            QVERIFY(!e.isBytes());
            if (!e.skipped.isEmpty())
                QCOMPARE(e.path + " (" + e.skipped + ")", QStringLiteral("howto-epub/cat.jpg (no images folder)"));
            if (e.path == "howto-epub/howto.html")
                QVERIFY(e.text.contains("<a href=\"http://a.org/p/cat.jpg\">cat.jpg</a>"));
            if (e.path == "howto-epub/howto.opf")
                QCOMPARE(xmlValues(e.text, "item", "id"), (QStringList{"ncx", "howto.html"}));
        }
    }

    void escapeXmlText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("xml");
        QTest::newRow("plain") << "Tom and Jerry" << "Tom and Jerry";
        QTest::newRow("specials") << "a & b < c > d \"e\" 'f'" << "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'";
        QTest::newRow("converter's lt") << "x &lt;2>" << "x &lt;2&gt;";
        QTest::newRow("xml's own") << "&amp;&quot;&apos;&gt;" << "&amp;&quot;&apos;&gt;";
        QTest::newRow("mdash") << "A &mdash; B" << "A &#8212; B";
        QTest::newRow("html entity") << "caf&eacute; &nbsp;" << "caf&#233; &#160;";
        QTest::newRow("entity case") << "&MDASH; &Eacute;" << "&amp;MDASH; &#201;";
        QTest::newRow("numeric") << "&#169; &#x2014;" << "&#169; &#x2014;";
        // A reference to no character a page holds is a blank.
        QTest::newRow("numeric not xml") << "&#0; &#x1; &#xD800; &#xFFFF; &#x110000; &#99999999999;"
                                         << "           ";
        QTest::newRow("numeric, a capital X") << "&#X41;" << "&#x41;";
        // As HTML reads them: 128 to 159 the Windows-1252 characters (the
        // five it leaves out blanks), a carriage return a blank.
        QTest::newRow("Windows-1252") << "&#146; &#x80; &#X9f; &#129; &#13; &#xd;"
                                      << "&#8217; &#8364; &#376;      ";
        QTest::newRow("every name HTML knows") << "&AMP; &LT;" << "&#38; &#60;";
        QTest::newRow("no semicolon") << "AT&T &copy &#12" << "AT&amp;T &amp;copy &amp;#12";
        QTest::newRow("unknown name") << "&bogus;" << "&amp;bogus;";
        QTest::newRow("cdata end") << "]]>" << "]]&gt;";
        QTest::newRow("control chars: blanks") << QString("a\x01" "b\x0c" "c\x7f" "d\td\ne") << "a b c d\td\ne";
        QTest::newRow("astral") << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\U0001F600");
        QTest::newRow("lone surrogate") << (QString("a") + QChar(0xD800) + "b") << "ab";
        QTest::newRow("noncharacters: blanks") << (QString("a") + QChar(0xFFFE) + "b" + QChar(0xFDD0) + "c"
                                                  + QString::fromUcs4(U"\U0001FFFF") + "d")
                                               << "a b c d";
        QTest::newRow("empty") << "" << "";
    }
    void escapeXmlText()
    {
        QFETCH(QString, text);
        QFETCH(QString, xml);
        QCOMPARE(escape::xmlText(text), xml);
        // Whatever came in, an element and an attribute of it parse.
        const QString doc = "<a b=\"" + escape::xmlText(text) + "\">" + escape::xmlText(text) + "</a>";
        QXmlStreamReader r(doc);
        while (!r.atEnd())
            r.readNext();
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    }

    // Book text that a strict HTML parser reads without error.
    void escapeHtmlCleaned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "a <b>c</b> d" << "a <b>c</b> d";
        QTest::newRow("references kept") << "&mdash;&lt;&amp;&apos;&#169;&#x2014;" << "&mdash;&lt;&amp;&apos;&#169;&#x2014;";
        // A reference HTML knows shows its character; any other "&" shows as
        // typed, on every page alike.
        QTest::newRow("references HTML knows") << "&AMP; &NotEqualTilde; &#X41; &#x1F600;"
                                               << "&AMP; &NotEqualTilde; &#X41; &#x1F600;";
        QTest::newRow("stray ampersands") << "AT&T R&D; &bogus; &copy &MDASH; &"
                                          << "AT&amp;T R&amp;D; &amp;bogus; &amp;copy &amp;MDASH; &amp;";
        // A reference to a control character, a noncharacter or none is a
        // blank, as the character is.
        QTest::newRow("references to no character a page holds")
            << "a&#0;b&#x7f;c&#12;d&#xFFFE;e&#xD800;f&#x110000;g&#99999999999;h" << "a b c d e f g h";
        // A control character is a blank, so the words around it stay apart.
        QTest::newRow("characters a page cannot hold")
            << (QString("a\x0b" "b\x07" "c\x7f" "d") + QChar(0x85) + "e" + QChar(0xFDD0) + "f" + QChar(0xFFFE) + "g"
                + QChar(0xD800) + "h")
            << "a b c d e f gh";
        // As HTML reads them: "&#146;" the Windows-1252 character it shows,
        // written by its own number; the five that table leaves out and a
        // carriage return (a parse error as references) blanks.
        QTest::newRow("Windows-1252")
            << "don&#146;t &#128;5 &#x96; &#X9C; a&#129;b&#x8D;c&#143;d&#144;e&#157;f g&#13;h&#x0D;i"
            << "don&#8217;t &#8364;5 &#8211; &#339; a b c d e f g h i";
        QTest::newRow("white space and far characters stay, a form feed a blank")
            << QString::fromUtf8("a\tb\nc\fd\re \U0001F600") << QString::fromUtf8("a\tb\nc d\re \U0001F600");
    }
    void escapeHtmlCleaned()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(escape::htmlCleaned(text), html);
        QCOMPARE(escape::htmlCleaned(html), html);
    }

    // An id of every page: white space of any kind, control characters,
    // noncharacters and lone surrogate halves "_", the rest as it is.
    void escapeIdText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "note-end-a.1" << "note-end-a.1";
        QTest::newRow("blanks and tabs") << "a b\tc\nd\re\ff" << "a_b_c_d_e_f";
        QTest::newRow("no-break and other spaces") << "a\u00a0b\u2009c\u3000d\u1680e\u2029f" << "a_b_c_d_e_f";
        QTest::newRow("controls") << QString("a\x01" "b\x7f" "c\u0085" "d") << "a_b_c_d";
        QTest::newRow("noncharacters") << QString("a") + QChar(0xFDD0) + "b" + QChar(0xFFFE) + "c"
                                              + QString::fromUcs4(U"\U0001FFFF") + "d"
                                       << "a_b_c_d";
        QTest::newRow("lone surrogate") << QString("a") + QChar(0xD800) + "b" << "a_b";
        QTest::newRow("letters stay") << QString::fromUcs4(U"\u00fc\u4f8b\U0001F600") << QString::fromUcs4(U"\u00fc\u4f8b\U0001F600");
    }
    void escapeIdText()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(escape::idText(text), id);
    }

    // An attribute value as its characters: references read as the pages
    // read them.
    void escapeDecodedReferences()
    {
        QCOMPARE(escape::decodedReferences("a&amp;b &lt;2 &mdash; AT&T &AMP; &NotEqualTilde; &#X41; &bogus; &copy"),
                 QString::fromUcs4(U"a&b <2 \u2014 AT&T & \u2242\u0338 A &bogus; &copy"));
        QCOMPARE(escape::decodedReferences("a&#12;b&#0;c&#xFFFF;d&#x110000;e"), QString("a b c d e"));
        QCOMPARE(escape::decodedReferences("don&#146;t &#x80;5 &#129;&#13;."), QString::fromUtf8("don\u2019t \u20ac5   ."));
    }

    void authorAndFileAs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("fileAs");
        QTest::newRow("by") << "by Given Family" << "Given Family" << "Family, Given";
        QTest::newRow("BY, padded") << "  BY  Given Middle Family " << "Given Middle Family" << "Middle Family, Given";
        QTest::newRow("no by") << "Given Family" << "Given Family" << "Family, Given";
        QTest::newRow("by inside a word") << "Hobby Press" << "Hobby Press" << "Press, Hobby";
        QTest::newRow("by later") << "Written by Me" << "Written by Me" << "by Me, Written";
        QTest::newRow("one word") << "by Anonymous" << "Anonymous" << "Anonymous,";
        QTest::newRow("by alone") << "by" << "by" << "by,";
        QTest::newRow("empty") << "" << "" << "";
    }
    void authorAndFileAs()
    {
        QFETCH(QString, line);
        QFETCH(QString, author);
        QFETCH(QString, fileAs);
        QCOMPARE(epubwriter::author(line), author);
        QCOMPARE(epubwriter::fileAs(author), fileAs);
    }

    // A manifest of exactly the navigation file and the content page when
    // no picture is copied, no guide without a target; a chapter list of
    // its two fixed rows gives an empty map.
    void emptyBookPackage()
    {
        const std::vector<qxm::BlockRow> rows;
        const ebookbody::Body body = ebookbody::make(rows, QString(), {});
        const QString package = epubwriter::packageText(rows, body, "howto", "\n");
        QCOMPARE(xmlValues(package, "item", "id"), (QStringList{"ncx", "howto.html"}));
        QVERIFY(package.endsWith("</spine>\n</package>"));
        QCOMPARE(xmlValues(package, "title"), QStringList{""});
        const QString navigation = epubwriter::navigationText({"----- show one chapter instead -----", "--"}, {}, "howto", "\n");
        QVERIFY(navigation.endsWith("<navMap>\n\n</navMap>\n</ncx>\n"));
        // A section with no header block (an empty one) has nothing to lead
        // to: no point leads to the page's top, none two to one place, and
        // the points are numbered in order.
        const QString one = epubwriter::navigationText({"toggle", "A", "", "B", "", "--"}, {"a", "", "b", ""}, "howto", "\n");
        QVERIFY2(one.contains("<navMap>\n\n<navPoint id=\"navPoint-1\" playOrder=\"1\">\n<navLabel><text>A</text></navLabel>\n"
                              "<content src=\"howto.html#a\" /></navPoint>\n\n"
                              "<navPoint id=\"navPoint-2\" playOrder=\"2\">\n<navLabel><text>B</text></navLabel>\n"
                              "<content src=\"howto.html#b\" /></navPoint>\n\n</navMap>"),
                 qPrintable(one));
        QVERIFY(!one.contains("#top"));
        QVERIFY(mobiwriter::mobiNavigation(one, "howto").contains("<content src=\"howto-mobi.html#b\" />"));
    }

    void contentPageEdges()
    {
        const QString head = xhtmlwriter::headLines(" A -- B", "\n");
        QCOMPARE(head.count(u'\n'), 30);
        // No row after the lead block: the top paragraph and the closing lines.
        for (const std::vector<qxm::BlockRow> &rows : {std::vector<qxm::BlockRow>{}, htmlRows({""})}) {
            const QString page = xhtmlwriter::contentPage(ebookbody::make(rows, "file:///i/", {}), " A -- B", "\n");
            QVERIFY(page.endsWith("<body>\n\n<p id=\"top\">&#160;</p>\n\n\n</body>\n</html>\n"));
            QCOMPARE(page.split(u'\n')[5], QStringLiteral(" A &#8212; B"));
        }
        // Rows 1 to N, the trailing one included, each after two line ends;
        // " -- " and '"<"' changed, the folder URL gone; a picture that is
        // not copied and a link to nothing leave their text.
        const QString page = xhtmlwriter::contentPage(
            ebookbody::make(htmlRows({"lead", "<p>a -- b--c \"<\"</p>",
                                      "<img src=\"FILE:///i/x.jpg\" /><a href=\"file:///i/\">y</a>", ""}),
                            "file:///i/", {}),
            "t", "\n");
        QVERIFY(!page.contains("lead"));
        QVERIFY2(page.endsWith("<p id=\"top\">&#160;</p>\n\n\n<p>a &#8212; b--c \"&lt;\"</p>\n\n"
                               "x.jpgy\n\n\n\n</body>\n</html>\n"), qPrintable(page.right(200)));
    }

    void mobiPageEdges()
    {
        const QString page = mobiwriter::mobiPage(
            ebookbody::make(htmlRows({"lead", "<p>a -- b \"<\" & c</p>", "<img src=\"file:///i/x.jpg\" />", ""}),
                            "file:///i/", {}),
            "\n");
        QCOMPARE(page.split(u'\n')[5], QStringLiteral("ok"));
        QVERIFY2(page.endsWith("<body>\n\n<p>a -- b \"&lt;\" &amp; c</p>\n\n\n\nx.jpg\n\n\n\n\n\n\n\n"
                               "</body></html>"), qPrintable(page.right(200)));
        QVERIFY(!page.contains("lead"));
        // The package and navigation texts rename only their references to
        // the book's own files: attribute values that are a whole name,
        // with a fragment or without. A text between the tags, or a name
        // that only holds it, stays.
        QCOMPARE(mobiwriter::mobiPackage("<?xml version='1.0'?><p><i id=\"howto.html\" href='HOWTO.ncx' a=\"howto.html#c\"/>"
                                         "<t>howto.html b howto.ncx</t><i href=\"howto.html.jpg\" id=\"howto.opf\"/>"
                                         "<i href=\"a/howto.html\" b=\"howto.htmlx\" c=\"howto.html \"/></p>",
                                         "howto"),
                 QStringLiteral("<?xml version='1.0'?><p><i id=\"howto-mobi.html\" href='howto-mobi.ncx' "
                                "a=\"howto-mobi.html#c\"/><t>howto.html b howto.ncx</t><i href=\"howto.html.jpg\" "
                                "id=\"howto.opf\"/><i href=\"a/howto.html\" b=\"howto.htmlx\" c=\"howto.html \"/></p>"));
        QCOMPARE(mobiwriter::mobiNavigation("<c src=\"howto.html#x\"/><c src=\"howto.html#top\"/>"
                                            "<text>howto.html</text><n h=\"howto.ncx\"/>",
                                            "howto"),
                 QStringLiteral("<c src=\"howto-mobi.html#x\"/><c src=\"howto-mobi.html\"/>"
                                "<text>howto.html</text><n h=\"howto.ncx\"/>"));
    }

    void html5Page_data()
    {
        QTest::addColumn<QString>("ghall");
        QTest::addColumn<QString>("page");
        QTest::newRow("empty page") << "" << "/body></html>\n";
        // (The book page closes its gourds before its first "</body>".)
        QTest::newRow("cut after the chunks")
            << "<title>mytitle</title><style>p{}</style><div class=\"gourdborder\">x mytitle</div></body>\n</html>"
               "<button onclick=\"dochunk(9999)\">fade</button><script>s</script></body></html>"
            << "<title>howto</title><style>p{}button {display:none}</style><div class=\"gourdborder\">x mytitle"
               "</div></body></html>\n";
        QTest::newRow("contents box")
            << "<div><div><div><p>box<a>t</a></p></div></div></p></div></body>"
            << "<div><div><div><p>box<a>t</a></p></div></div></div></body></html>\n";
        QTest::newRow("9999 in the text") << "dochunk(9999)\">x (9999)\")</body>" << "dochunk(9999)\">x (9999)\"</body></html>\n";
        QTest::newRow("line ends") << "a\n\n\nb\n\n\n\nc\n\n\n\n\nd\n\n\n\n\n\n\n\ne\n\n\n\n\n\n\n\n\n\n\nf</body>"
                                   << "a\n\nb\n\nc\n\n\nd\n\n\n\ne\n\n\n\n\n\nf</body></html>\n";
        QTest::newRow("images folder") << "<img src=\"file:///i/a.jpg\"><img src=\"http://h/b.jpg\"></body>"
                                       << "<img src=\"a.jpg\"><img src=\"http://h/b.jpg\"></body></html>\n";
    }
    void html5Page()
    {
        QFETCH(QString, ghall);
        QFETCH(QString, page);
        QCOMPARE(html5writer::html5Page(ghall, "howto", "file:///i/", "\n"), page);
    }

    // The Desktop page: the book page without the images folder's URL path,
    // one end of document, the gourds closed before what followed the first.
    void desktopPageIsOneDocument()
    {
        const QString ghall = "<html><body style=a;><div class=\"gourdborder\"><img src=\"file:///i/a.jpg\"><div "
                              "class=\"gourdborder\" id=\"roomtospare2\">x</div></div><div>\n</body>\n</html>\n"
                              "<p>fade</p><script>x</script><div id=magicmark>*</div></body></html>";
        QCOMPARE(html5writer::desktopPage(ghall, "file:///i/"),
                 QStringLiteral("<html><body style=a;><div class=\"gourdborder\"><img src=\"a.jpg\"><div "
                                "class=\"gourdborder\" id=\"roomtospare2\">x</div></div><div>\n</div>\n\n"
                                "<p>fade</p><script>x</script><div id=magicmark>*</div></body></html>"));
        // Not a book page (a single end of document): only the URL goes.
        const QString other = "<script>x</script><img src=\"file:///i/a.jpg\"></body></html><div id=magicmark>";
        QCOMPARE(html5writer::desktopPage(other, "file:///i/"),
                 QStringLiteral("<script>x</script><img src=\"a.jpg\"></body></html><div id=magicmark>"));
        QCOMPARE(html5writer::desktopPage(QString(), "file:///i/"), QString());
    }

    // The converter names a picture of the images folder by the folder's
    // URL and the file name, so removing the folder's URL leaves the name.
    void pictureUrlBeginsWithTheFolderUrl_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/a/vaxo-folder/images" << "cat.jpg";
        QTest::newRow("blanks") << "/home/a b/vaxo-folder/images" << "my cat.jpg";
        QTest::newRow("hash and percent") << "/home/#1 50%/images" << "a#b%20c.jpg";
        QTest::newRow("non-ascii") << QString::fromUtf8("/home/Bücher/images") << QString::fromUtf8("Katze ü.jpg");
        QTest::newRow("dots") << "/home/a/images" << "../x.jpg";
    }
    void pictureUrlBeginsWithTheFolderUrl()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const QString url = qxm::pictureUrl(FolderItem(folder), name);
        const QString prefix = qxm::imagesFolderUrl(FolderItem(folder));
        QVERIFY2(url.startsWith(prefix), qPrintable(url + " / " + prefix));
        QVERIFY(prefix.endsWith(u'/'));
        QCOMPARE(QUrl(url).toLocalFile(), folder + u'/' + name);
        QCOMPARE(qxm::imagesFolderUrl(FolderItem()), QString());
    }
};

VAXO_TEST_MAIN(TstEbookFiles)
#include "tst_ebookfiles.moc"
