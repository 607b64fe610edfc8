// The e-book writers without a window: whole-file goldens of a clean book,
// a hostile book whose XML files must stay well-formed, and the rules of
// each piece as tables.

#include "chapters/chaptermodel.h"
#include "ebooksupport.h"
#include "export/ebookset.h"
#include "export/epubwriter.h"
#include "export/html5writer.h"
#include "export/mobiwriter.h"
#include "export/xhtmlwriter.h"
#include "kits/escape.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

using namespace ebooksupport;

namespace {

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
                .whole = text,
                .ghall = ghall,
                .booktitle = converted.booktitle,
                .imagesUrl = qxm::imagesFolderUrl(images),
                .name = QStringLiteral("howto"),
                .eol = QStringLiteral("\n")};
    }
};

// The images folder lies where its URL needs encoding, so the removal of
// its URL is tested with the form the converter writes.
QString imagesFolder()
{
    const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/Bücher #1 50%/vaxo-folder/images");
    QDir().mkpath(path);
    return path;
}

Book convertBook(const QString &text, const QString &pageTemplate = QString())
{
    Book b;
    b.text = text;
    b.images = FolderItem(imagesFolder());
    qxm::ConvertInput in;
    in.text = text;
    in.workingFolder = b.images.parent();
    in.imagesFolder = b.images;
    b.converted = qxm::convert(in);
    b.ghall = bookpage::assemble(pageTemplate, b.converted.rows, b.converted.info, b.converted.titleId,
                                 QStringLiteral("\n"), true);
    b.chapterRows = chapters::menuRows(chapters::buildIndex(text, QStringLiteral("\n")).titles);
    return b;
}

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
        const Book book = convertBook(readText(fixture("clean/book.qxm")), readText(fixture("clean/template.html")));
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());

        QStringList order;
        for (const ebookset::Entry &e : entries)
            order.append((e.folder ? QStringLiteral("folder ") : QStringLiteral("file ")) + e.path);
        const QStringList expected = {
            "folder howto-mobi",
            "folder howto-epub",
            "folder howto-epub/META-INF",
            "file howto-epub/META-INF/container.xml",
            "file howto-epub/mimetype",
            "file howto-epub/howto.opf",
            "file howto-epub/howto.ncx",
            "file howto-epub/howto.html",
            "file howto5.html",
            "folder howto-html5",
            "file howto-html5/howto.html",
            "file howto-mobi/howto-mobi.html",
            "file howto-mobi/howto-mobi.opf",
            "file howto-mobi/howto-mobi.ncx",
        };
        QCOMPARE(order, expected);

        const QString golden = fixture("clean/golden/");
        int files = 0;
        for (const ebookset::Entry &e : entries) {
            if (e.folder)
                continue;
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
        const QString six(6, u'\n');
        const QString text = QStringLiteral("Tom & Jerry <2>\n\nBy \"Q\" Hobby") + six
                             + QStringLiteral("A & B -- C\n\nCats & dogs <play> \"<\" here, AT&T; &mdash; &#169; &amp;.")
                             + six + QStringLiteral("Fish &mdash; Chips\n\nhttp://example.com/a/a.jpg?size=1&x=<2>\n");
        const Book book = convertBook(text);
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());

        QTemporaryDir dir;
        QStringList xmlFiles;
        QMap<QString, QString> texts;
        for (const ebookset::Entry &e : entries) {
            if (e.folder)
                continue;
            texts[e.path] = e.text;
            if (e.path.endsWith(".xml") || e.path.endsWith(".opf") || e.path.endsWith(".ncx")) {
                const QString path = dir.filePath(QString(e.path).replace(u'/', u'_'));
                testenv::writeFile(path, e.text);
                xmlFiles.append(path);
            }
        }
        QCOMPARE(xmlFiles.size(), 5);
        const QString lint = xmllintErrors(xmlFiles);
        QVERIFY2(lint.isEmpty(), qPrintable(lint));

        for (const QString opf : {"howto-epub/howto.opf", "howto-mobi/howto-mobi.opf"}) {
            const QString &package = texts[opf];
            QCOMPARE(xmlValues(package, "title"), QStringList{"Tom & Jerry <2>"});
            QCOMPARE(xmlValues(package, "creator"), QStringList{"\"Q\" Hobby"});
            QCOMPARE(xmlValues(package, "creator", "opf:file-as"), QStringList{"Hobby, \"Q\""});
            QCOMPARE(xmlValues(package, "item", "href").last(), QStringLiteral("a.jpg?size=1&x=<2>"));
            QCOMPARE(xmlValues(package, "reference", "href").first(),
                     QString(opf.contains("mobi") ? "howto-mobi" : "howto") + ".html#tom_&_jerry_<2>");
        }
        for (const QString ncx : {"howto-epub/howto.ncx", "howto-mobi/howto-mobi.ncx"}) {
            const QString &navigation = texts[ncx];
            QCOMPARE(xmlValues(navigation, "text"),
                     (QStringList{"howto", "Tom & Jerry <2>", "A & B -- C", QString::fromUtf8("Fish \u2014 Chips")}));
            QCOMPARE(xmlValues(navigation, "navPoint", "id"),
                     (QStringList{"tom_&_jerry_<2>", "a_&_b_--_c", "fish_--_chips"}));
        }

        const QString &xhtml = texts["howto-epub/howto.html"];
        QCOMPARE(strayAmpersands(xhtml), 0);
        QCOMPARE(xhtml.split(u'\n')[5], QStringLiteral(" Tom &amp; Jerry &lt;2>"));
        QVERIFY(xhtml.contains("A &amp; B &mdash; C"));
        QVERIFY(xhtml.contains("ats &amp; dogs &lt;play>"));
        QVERIFY(xhtml.contains(" here, AT&amp;T; &mdash; &#169; &amp;.</p>"));
        QVERIFY(xhtml.contains("a.jpg?size=1&amp;x=&lt;2>"));
        QCOMPARE(strayAmpersands(texts["howto-mobi/howto-mobi.html"]), 0);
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
        QTest::newRow("numeric not xml") << "&#0; &#x1; &#X41; &#xD800;" << "&amp;#0; &amp;#x1; &amp;#X41; &amp;#xD800;";
        QTest::newRow("no semicolon") << "AT&T &copy &#12" << "AT&amp;T &amp;copy &amp;#12";
        QTest::newRow("unknown name") << "&bogus;" << "&amp;bogus;";
        QTest::newRow("cdata end") << "]]>" << "]]&gt;";
        QTest::newRow("control chars") << QString("a\x01" "b\x0c" "c\td\ne") << "abc\td\ne";
        QTest::newRow("astral") << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\U0001F600");
        QTest::newRow("lone surrogate") << (QString("a") + QChar(0xD800) + "b") << "ab";
        QTest::newRow("noncharacter") << (QString("a") + QChar(0xFFFE) + "b") << "ab";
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

    void escapeStrayAmpersands_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("xhtml");
        QTest::newRow("none") << "<p>plain</p>" << "<p>plain</p>";
        QTest::newRow("raw") << "<p>A & B</p>" << "<p>A &amp; B</p>";
        QTest::newRow("entities stay") << "&lt; &mdash; &nbsp; &#169; &#x2014; &amp;" << "&lt; &mdash; &nbsp; &#169; &#x2014; &amp;";
        QTest::newRow("unknown name") << "AT&T; &bogus;" << "AT&amp;T; &amp;bogus;";
        QTest::newRow("in attribute") << "<a href=\"x?a=1&b=2\">" << "<a href=\"x?a=1&amp;b=2\">";
        QTest::newRow("at end") << "fish &" << "fish &amp;";
        QTest::newRow("tags untouched") << "<b>\"<\"</b>" << "<b>\"<\"</b>";
    }
    void escapeStrayAmpersands()
    {
        QFETCH(QString, html);
        QFETCH(QString, xhtml);
        QCOMPARE(escape::strayAmpersands(html), xhtml);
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

    // The start anchor keeps ' ; : , ! ? which the navigation ids make "_".
    void anchors_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << " The Quiet Harbour " << "the_quiet_harbour" << "the_quiet_harbour";
        QTest::newRow("punctuation") << "Who's there? Me; you: us, ok!" << "who's_there?_me;_you:_us,_ok!"
                                     << "who_s_there_me_you_us_ok_";
        QTest::newRow("dots") << "Mr. Smith . . . goes" << "mr_smith__goes" << "mr_smith__goes";
        QTest::newRow("mdash once") << "A &mdash; B &MDASH; C" << "a_--_b_&mdash;_c" << "a_--_b_&mdash_c";
        QTest::newRow("runs of blanks") << "a  b   c     d" << "a_b_c__d" << "a_b_c__d";
        QTest::newRow("five to eight") << "a      b" << "a__b" << "a__b";
        QTest::newRow("hash and lt stay") << "#1 &lt;x" << "#1_&lt;x" << "#1_&lt_x";
        QTest::newRow("empty") << "" << "" << "";
    }
    void anchors()
    {
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, id);
        QCOMPARE(epubwriter::startAnchor(title), start);
        QCOMPARE(epubwriter::anchorId(title), id);
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << "a book\n\nwith no pictures" << QStringList{};
        QTest::newRow("one") << "x\nhttp://h.org/p/cat.jpg\ny" << QStringList{"cat.jpg"};
        QTest::newRow("repeated") << "http://h.org/cat.jpg\nhttp://h.org/cat.jpg\nHTTP://H.ORG/CAT.JPG" << QStringList{"cat.jpg"};
        QTest::newRow("same name, two hosts") << "http://b.org/cat.jpg\nhttp://a.org/cat.jpg" << QStringList{"cat.jpg", "cat.jpg"};
        QTest::newRow("upper-case scheme") << "HTTPS://h.org/Dog.JPG" << QStringList{"Dog.JPG"};
        QTest::newRow("not jpg") << "http://h.org/a.png\nhttp://h.org/b.jpeg\nhttp://h.org/c.gif" << QStringList{};
        QTest::newRow("text after") << "http://h.org/a.jpg is here" << QStringList{"a.jpg is here"};
        QTest::newRow("two on a line") << "http://h.org/b.jpg and http://h.org/a.jpg"
                                       << QStringList{"a.jpg", "b.jpg and "};
        QTest::newRow("sorted by whole url") << "https://z.org/a.jpg\nhttp://y.org/b.jpg" << QStringList{"b.jpg", "a.jpg"};
        QTest::newRow("more than eight slashes") << "http://h/1/2/3/4/5/6/7/8/9.jpg" << QStringList{"6/7/8/9.jpg"};
        QTest::newRow("book start") << "Trip.jpg\n\nby me" << QStringList{"httpTrip.jpg"};
        QTest::newRow("link") << "see http://h.org/page" << QStringList{};
    }
    void pictureNames()
    {
        QFETCH(QString, whole);
        QFETCH(QStringList, names);
        QCOMPARE(epubwriter::pictureNames(whole, "\n"), names);
    }

    // A manifest of exactly the navigation file and the content page when
    // the book names no picture; a chapter list of its two fixed rows gives
    // an empty map.
    void emptyBookPackage()
    {
        const std::vector<qxm::BlockRow> rows;
        const QString package = epubwriter::packageText(rows, "no pictures here", "howto", "\n");
        QCOMPARE(xmlValues(package, "item", "id"), (QStringList{"ncx", "howto.html"}));
        QVERIFY(package.endsWith("</guide>\n</package>"));
        QCOMPARE(xmlValues(package, "title"), QStringList{""});
        const QString navigation = epubwriter::navigationText({"----- show one chapter instead -----", "--"}, "howto", "\n");
        QVERIFY(navigation.endsWith("<navMap>\n\n</navMap>\n</ncx>\n"));
        // A one-line section has an empty title: empty id and label.
        const QString one = epubwriter::navigationText({"toggle", "", "--"}, "howto", "\n");
        QVERIFY(one.contains("\n\n<navPoint id=\"\" playOrder=\"1\">\n<navLabel><text></text></navLabel>\n"
                             "<content src=\"howto.html#\" /></navPoint>\n\n</navMap>"));
    }

    void contentPageEdges()
    {
        const QString head = xhtmlwriter::headLines(" A -- B", "\n");
        QCOMPARE(head.count(u'\n'), 30);
        // No row after the lead block: the top paragraph and the closing lines.
        for (const std::vector<qxm::BlockRow> &rows : {std::vector<qxm::BlockRow>{}, htmlRows({""})}) {
            const QString page = xhtmlwriter::contentPage(rows, " A -- B", "file:///i/", "\n");
            QVERIFY(page.endsWith("<body>\n\n<p id=\"top\">&nbsp;</p>\n\n\n</body>\n</html>\n"));
            QCOMPARE(page.split(u'\n')[5], QStringLiteral(" A &mdash; B"));
        }
        // Rows 1 to N, the trailing one included, each after two line ends;
        // " -- " and '"<"' changed over the whole page, the folder URL gone.
        const QString page = xhtmlwriter::contentPage(
            htmlRows({"lead", "<p>a -- b--c \"<\"</p>", "<img src=\"FILE:///i/x.jpg\" /><a href=\"file:///i/\">", ""}),
            "t", "file:///i/", "\n");
        QVERIFY(!page.contains("lead"));
        QVERIFY(page.endsWith("<p id=\"top\">&nbsp;</p>\n\n\n<p>a &mdash; b--c \"&lt;\"</p>\n\n"
                              "<img src=\"x.jpg\" /><a href=\"\">\n\n\n\n</body>\n</html>\n"));
    }

    void mobiPageEdges()
    {
        const QString page = mobiwriter::mobiPage(
            htmlRows({"lead", "<p>a -- b \"<\" & c</p>", "<img src=\"file:///i/x.jpg\" />", ""}), "file:///i/", "\n");
        QCOMPARE(page.split(u'\n')[5], QStringLiteral("ok"));
        QVERIFY(page.endsWith("<body>\n\n<p>a -- b \"&lt;\" &amp; c</p>\n\n\n\n<img src=\"x.jpg\" />\n\n\n\n\n\n\n\n"
                              "</body></html>"));
        QVERIFY(!page.contains("lead"));
        // The package and navigation texts only change their names.
        QCOMPARE(mobiwriter::mobiPackage("a howto.html b HOWTO.ncx c howto.opf", "howto"),
                 QStringLiteral("a howto-mobi.html b howto-mobi.ncx c howto.opf"));
        QCOMPARE(mobiwriter::mobiNavigation("howto.html#x howto.ncx", "howto"),
                 QStringLiteral("howto-mobi.html#x howto.ncx"));
    }

    void html5Page_data()
    {
        QTest::addColumn<QString>("ghall");
        QTest::addColumn<QString>("page");
        QTest::newRow("empty page") << "" << "/body></html>\n";
        QTest::newRow("cut after the chunks")
            << "<title>mytitle</title><style>p{}</style><div class=\"gourdborder\">x mytitle</body>\n</html>"
               "<button onclick=\"dochunk(9999)\">fade</button><script>s</script></body></html>"
            << "<title>howto</title><style>p{}button {display:none}</style><div class=\"gourdborder\">x mytitle"
               "</div></body></html>\n";
        QTest::newRow("contents box")
            << "<p>box<a>t</a></p></div></div></p></div></body>"
            << "<p>box<a>t</a></p></div></div></div></div></body></html>\n";
        QTest::newRow("9999 in the text") << "dochunk(9999)\">x (9999)\")</body>" << "dochunk(9999)\">x (9999)\"</div></body></html>\n";
        QTest::newRow("line ends") << "a\n\n\nb\n\n\n\nc\n\n\n\n\nd\n\n\n\n\n\n\n\ne\n\n\n\n\n\n\n\n\n\n\nf</body>"
                                   << "a\n\nb\n\nc\n\n\nd\n\n\n\ne\n\n\n\n\n\nf</div></body></html>\n";
        QTest::newRow("images folder") << "<img src=\"file:///i/a.jpg\"><img src=\"http://h/b.jpg\"></body>"
                                       << "<img src=\"a.jpg\"><img src=\"http://h/b.jpg\"></div></body></html>\n";
    }
    void html5Page()
    {
        QFETCH(QString, ghall);
        QFETCH(QString, page);
        QCOMPARE(html5writer::html5Page(ghall, "howto", "file:///i/", "\n"), page);
    }

    void desktopPageOnlyLosesTheFolderUrl()
    {
        const QString ghall = "<script>x</script><img src=\"file:///i/a.jpg\"></body></html><div id=magicmark>";
        QCOMPARE(html5writer::desktopPage(ghall, "file:///i/"),
                 QStringLiteral("<script>x</script><img src=\"a.jpg\"></body></html><div id=magicmark>"));
        QCOMPARE(html5writer::desktopPage(ghall, QString()), ghall);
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
