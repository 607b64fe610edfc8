/*
 * Checks how bookpage::assemble lays out a book page from converted block rows. Each chunk becomes
 * a numbered button and division. Gourd divisions are opened by "mtb" html and closed by "mte"
 * html. A contents box goes where "autotoc" stands, and the body tag is made yellow on request.
 * One test compares a small book with a page written out by hand; others count gourds through
 * bookpage::chunk and bookpage::closing, or check marks in any case. The last compares assemble,
 * seed by seed, with simplePage, which builds the same page from whole strings and takes
 * everything after the chunks from the page of an empty book.
 */
#include "qxm/balance.h"
#include "qxm/bookpage.h"
#include "kits/pagetemplate.h"
#include "kits/textops.h"
#include "testenv.h"

#include <QRandomGenerator>

using qxm::BlockRow;

namespace {
// Fills only columns 2, 3 and 4 (text, tag, html), the ones these tests read; simplePage takes a
// chunk's html from index 4, and the other columns stay as BlockRow() leaves them.
BlockRow row(const QString &text, const QString &tag, const QString &html)
{
    BlockRow r;
    r[2] = text;
    r[3] = tag;
    r[4] = html;
    return r;
}

// Expected wrapping of chunk j with "\n" line ends: four line ends, button j calling dochunk(j),
// two line ends, the division with the bare id chunkj calling dodbl(j) around html, then two line
// ends; for j = 3 the ids are button3 and chunk3.
QString chunkText(int j, const QString &html)
{
    const QString n = QString::number(j);
    return "\n\n\n\n<button id=\"button" + n + "\" onclick=\"dochunk(" + n
           + ")\" style=\"clear:both;float:right;font-size:18px;font-size:7px;line-height:1px;margin-top:0;"
             "padding-top:0;margin-bottom:0;padding-bottom:0\">"
           + n + "</button>\n\n<div id=chunk" + n + " onclick=\"dodbl(" + n
           + ")\" style=\"border-width:0px;border-color:lightgray;border-style:solid\">" + html + "</div>\n\n";
}
// The page as its definition reads, step by step over whole strings: each
// chunk made alone ("autotoc" replaced in its block's text, the box
// after the paragraph, heading or link that held it, the block balanced), the chunks joined, the page put together and its body tag
// made yellow.
QString simplePage(const QString &pageTemplate, const std::vector<BlockRow> &rows,
                   const std::vector<qxm::RowInfo> &info, const QString &titleId, const QString &eol, bool yellow)
{
    using namespace textops;
    // e2 joins the chunks and frames a gourd's opening and closing.
    const QString e2 = eol + eol, e4 = e2 + e2;
    // The list starts with the outer gourd, open before chunk 1, so open starts at 1; gourd counts
    // every gourd made, so the first one a chunk opens gets the id roomtospare2.
    QStringList chunks{"<div class=\"gourdborder\">"};
    int gourd = 1, open = 1;
    // Chunks run from row 1 to lastChunk, so the lead row 0 gets none; in the small book the
    // trailing row 7 gets none either, since lastChunk is 6 there.
    for (int j = 1; j <= bookpage::lastChunk(rows); ++j) {
        const QString jn = QString::number(j);
        QString html = rows[size_t(j)][4];
        // The box lists the whole book, and the html is balanced again after the mark is replaced.
        // So the paragraph that held the mark closes before the box, as the small book's "<p
        // class=\"bat\"></p>" followed by the box shows.
        if (inStr(html, "autotoc"))
            html = qxm::balancedHtml(qxm::replacedAsBlock(html, "autotoc", bookpage::contentsBox(rows, info, titleId, eol)));
        QString c = eol.repeated(4) + "<button id=\"button" + jn + "\" onclick=\"dochunk(" + jn
                    + ")\" style=\"clear:both;float:right;font-size:18px;font-size:7px;line-height:1px;"
                      "margin-top:0;padding-top:0;margin-bottom:0;padding-bottom:0\">"
                    + jn + "</button>" + e2 + "<div id=chunk" + jn + " onclick=\"dodbl(" + jn
                    + ")\" style=\"border-width:0px;border-color:lightgray;border-style:solid\">" + html
                    + "</div>" + e2;
        // A gourd opens in front of an "mtb" chunk; an "mte" chunk closes
        // the innermost one open, if one is.
        if (inStr(rows[size_t(j)][4], "class=\"mtb\"")) {
            // The gourd checks read the row's own html, not the html with the box in it. ++gourd
            // runs first, so ids go roomtospare2, roomtospare3 and on, and the opening goes in
            // front of the chunk's button.
            c.prepend(e2 + "<div class=\"gourdborder\" id=\"roomtospare" + QString::number(++gourd) + "\">" + eol);
            ++open;
        }
        // The check open > 0 makes an "mte" with no gourd open close nothing, as the "two lone
        // empty blocks" row of gourds expects; the closing follows the chunk's own division.
        if (inStr(rows[size_t(j)][4], "class=\"mte\"") && open > 0) {
            c += "</div>" + e2;
            --open;
        }
        chunks << c;
    }
    // Those still open close after the last chunk.
    chunks.last() += QString("</div>").repeated(open);
    // The top fade button, with text-indent 0em; the one the tail carries after the body has
    // -1.4em.
    const QString fadeTop = "<p style=\"text-align:center;text-indent:0em;\"><button style=\"text-indent:0;\" "
                            "onclick=\"dochunk(9999)\">fade to black</button></p>";
    // Two default rows and an empty template give a page with no chunk, whose outer gourd opens
    // and at once closes. The tail starts after those 25 characters of the opening tag and the 6
    // of "</div>".
    const QString page0 = bookpage::assemble("", {BlockRow(), BlockRow()}, {}, "", eol, false);
    // Everything after the chunks is the same for every page: take it from
    // the smallest page, which has none.
    // (The smallest page's one gourd closes after its no chunks.)
    const QString tail = page0.mid(page0.indexOf("<div class=\"gourdborder\">") + 25 + 6);
    // Joining with e2 puts two more line ends between chunks, on top of the two each chunk already
    // ends with.
    QString body = e2 + fadeTop + chunks.join(e2) + tail;
    // Cuts off the body the tail's last part, from the magicmark division to the end.
    body.chop(tail.size() - tail.indexOf("<div  id=\"magicmark\""));
    // That part is added back after the body, so the page ends with the magicmark division and the
    // closing tags, as the small book's expected page does.
    QString page = pageTemplate + body + tail.mid(tail.indexOf("<div  id=\"magicmark\""));
    if (yellow)
        page = replaceFirst(page, "<body style=width:98%;", "<body style=background:yellow;width:98%;");
    return page;
}
}  // namespace

class TstBookPage : public QObject {
    Q_OBJECT
private slots:
    // Rows 0 to 3 form the title chapter, closed by row 3's "mte" html; rows 4 to 7 are the second
    // chapter. Row 5's heading id holds & and quotes so that their escaping in the contents box is
    // checked.
    void wholePageOfASmallBook()
    {
        const std::vector<BlockRow> rows{
            row("", "mtb", "<hr class=\"mtb\" />"),
            row(" Title", "bh1", "<h1 id=\"title\" class=\"bh1\">Title</h1>"),
            row("autotoc", "bat", "<p class=\"bat\">autotoc</p>"),
            row("", "mte", "<hr class=\"mte\" style=\"font-family:default\" />"),
            row("", "mtb", "<hr class=\"mtb\" />"),
            row("## Two & \"three\"", "bh2", "<h2 id=\"two_&amp;_&quot;three&quot;\" class=\"bh2\">Two</h2>"),
            row("Text.", "ppp", "<p class=\"ppp\">Text.</p>"),
            row("", "mte", "<hr class=\"mte\" />"),
        };
        std::vector<qxm::RowInfo> info(rows.size());
        // Only row 5 gets a heading id; the title's entry links to the titleId argument, "title",
        // instead.
        info[5].headingId = "two_&_\"three\"";
        const QString page = bookpage::assemble(pageTemplateText(), rows, info, "title", "\n", true);

        // Each entry is a paragraph holding a link. The heading id's & becomes &amp; and each
        // quote %22 in the href, while the link text escapes & but keeps the quotes.
        const QString box =
            "<div style=\"text-align:center;width:80%;margin:auto;background-color:transparent;border-width:1px;"
            "border-color:brown;border-style:solid;\">\n<div style=\"display:inline-block;background-color:cornsilk\">\n"
            "<p style=\"margin-bottom:0;padding-bottom:0;margin-top:20px;padding-top:0;text-indent:-40px;"
            "margin-left:60px;width:90%;text-align:left;\">\n<a style=\"color:black\" href=\"#title\"> Title</a></p>"
            "<p style=\"margin-bottom:0;padding-bottom:0;margin-top:0;padding-top:0;text-indent:-40px;"
            "margin-left:60px;width:90%;text-align:left;\">\n<a style=\"color:black\" href=\"#two_&amp;_%22three%22\">"
            "## Two &amp; \"three\"</a></p></div></div>";
        QString templ = pageTemplateText();
        templ.replace("<body style=width:98%;", "<body style=background:yellow;width:98%;");
        // Chunks 1 to 3 sit in the outer gourd, which chunk 3's "mte" html closes; chunk 4's "mtb"
        // html opens roomtospare2 in front of its button, and row 7 makes no chunk.
        const QString expected =
            templ + "\n\n"
            + "<p style=\"text-align:center;text-indent:0em;\"><button style=\"text-indent:0;\" "
              "onclick=\"dochunk(9999)\">fade to black</button></p>"
            + "<div class=\"gourdborder\">" + "\n\n" + chunkText(1, rows[1][4]) + "\n\n"
            // The paragraph that held "autotoc" closes before the box.
            + chunkText(2, "<p class=\"bat\"></p>" + box) + "\n\n" + chunkText(3, rows[3][4]) + "</div>\n\n"
            + "\n\n" + "\n\n<div class=\"gourdborder\" id=\"roomtospare2\">\n" + chunkText(4, rows[4][4]) + "\n\n"
            + chunkText(5, rows[5][4]) + "\n\n" + chunkText(6, rows[6][4])
            // The gourd still open closes before the end of document.
            + "</div>"
            + "\n</body>\n</html>\n\n\n\n"
            + "<p style=\"text-align:center;text-indent:-1.4em;\"><button style=\"text-indent:0;\" "
              "onclick=\"dochunk(9999)\">fade to black</button></p>"
            + "\n\n"
            + "<script>function dodbl(whatchunk){var savetitle=document.title;document.title=whatchunk;"
              "document.title=\"reset reset\";document.title=savetitle}</script>"
            + "\n\n\n\n"
            + "<script>function dochunk(whatone){var savetitle=document.title;document.title=whatone;"
              "document.title=savetitle}</script>"
            + QString(8, '\n')
            + "<script>document.onclick = function (e){document.title='.';document.title='reset';e = e || "
              "window.event;var element=e.target || e.srcElement;if (element.tagName == 'A') {var "
              "wherego=element.href;var wherefound=wherego.indexOf('#');if (wherefound > 1){document.title="
              "'internal link';document.title='reset';return true}document.title=wherego+' external link "
              "cancelled -- get back to writing';document.title='reset';return false;}else {return true;}}</script>"
            + "\n\n\n\n"
            + "<div  id=\"magicmark\" style=\"width:10px;height:10px;position:absolute;left:0px;top:1111px;"
              "background-color:purple;\">*</div>"
            + "\n\n</body></html>";
        QCOMPARE(page, expected);
        // The book text has no "background:yellow;", so one match means only the body tag was
        // changed.
        QCOMPARE(page.count("background:yellow;"), 1);
        QCOMPARE(bookpage::lastChunk(rows), 6);

        // The render's page has no yellow body.
        const QString plain = bookpage::assemble(pageTemplateText(), rows, info, "title", "\n", false);
        QVERIFY(!plain.contains("background:yellow"));
        // The two pages differ by the inserted style alone, so their sizes differ by its 18
        // characters.
        QCOMPARE(plain.size(), page.size() - QString("background:yellow;").size());
    }

    // Each row lists the tags of rows 1 onward; opens and closes count the gourds the chunks open
    // and close, and lastId is the last gourd opened. In "chapter break" the "mte" of row 3 closes
    // the outer gourd, row 4 opens roomtospare2, row 6 closes it and row 7 opens roomtospare3: 2
    // and 2, with one left open.
    void gourds_data()
    {
        QTest::addColumn<QStringList>("tags");  // rows 1 .. L-1
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("closes");
        QTest::addColumn<QString>("lastId");
        QTest::newRow("chapter break") << QStringList{"bh1", "ppp", "mte", "mtb", "ppp", "mte", "mtb", "ppp"} << 2
                                       << 2 << "roomtospare3";
        QTest::newRow("lone empty block") << QStringList{"bh1", "mte", "ppp"} << 0 << 1 << "";
        QTest::newRow("run of three") << QStringList{"bh1", "mte", "mtb", "mtb", "ppp", "mte"} << 2 << 2
                                      << "roomtospare3";
        // An empty block with no gourd open closes none.
        QTest::newRow("two lone empty blocks") << QStringList{"bh1", "mte", "ppp", "mte", "ppp"} << 0 << 1 << "";
        QTest::newRow("lone empty block, then a break")
            << QStringList{"bh1", "mte", "ppp", "mte", "mtb", "ppp", "mte", "ppp"} << 1 << 2 << "roomtospare2";
    }
    void gourds()
    {
        QFETCH(QStringList, tags);
        QFETCH(int, opens);
        QFETCH(int, closes);
        QFETCH(QString, lastId);
        // One Gourds value is shared by all the chunks, so what one chunk opens a later "mte" can
        // close.
        bookpage::Gourds gourds;
        QString all;
        for (int j = 0; j < tags.size(); ++j) {
            const QString html = "<p class=\"" + tags[j] + "\">x</p>";
            all += bookpage::chunk(j + 1, html, &gourds, "\n");
        }
        QCOMPARE(all.count("<div class=\"gourdborder\""), opens);
        // Each chunk ends its own division with "</div>\n\n", and a closing gourd adds one more;
        // gourd openings hold no "</div>".
        QCOMPARE(all.count("</div>\n\n") - tags.size(), closes);  // each chunk ends its own division
        if (!lastId.isEmpty())
            QVERIFY(all.contains("id=\"" + lastId + "\""));
        // The first gourd and those opened, less those closed, close at the end.
        QCOMPARE(gourds.open, 1 + opens - closes);
        // closing gives one "</div>" per gourd still open, with nothing between them.
        QCOMPARE(bookpage::closing(gourds), QString("</div>").repeated(1 + opens - closes));
    }

    // One block with the mark in two cases gets two contents boxes, each with a cornsilk division,
    // and no mark in any case stays on the page.
    void autotocInAnyCase()
    {
        std::vector<BlockRow> rows{row("", "mtb", ""), row(" T", "bh1", "<h1>T</h1>"),
                                   row("x", "ppp", "<p>AutoToc and AUTOTOC</p>"), row("", "mte", "")};
        const QString page = bookpage::assemble(pageTemplateText(), rows, std::vector<qxm::RowInfo>(4), "t", "\n", true);
        QCOMPARE(page.count("background-color:cornsilk"), 2);
        QVERIFY(!page.contains("autotoc", Qt::CaseInsensitive));
    }

    // The page is written in one pass, and it is the page its definition
    // makes, byte for byte: marks in any letter case (a long s too), "autotoc" in several
    // blocks and inside a heading the contents box lists, gourds, a body
    // tag in capitals or missing, other line ends.
    void onePassIsTheDefinedPage_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 60; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void onePassIsTheDefinedPage()
    {
        QFETCH(int, seed);
        // The seed makes each data row's book repeatable. A block's html is up to four random
        // pieces: marks in several cases and near misses, class marks in capitals or with a long
        // s, a body tag, escapes, line ends and blanks.
        QRandomGenerator random{quint32(seed)};
        const QStringList pieces{"text", "AutoToc", "autotoc", "AUTOTOC", "autoto", "class=\"mte\"",
                                 "CLASS=\"MTB\"", "class=\"mtb\"", u"cla\u017Fs=\"mte\""_qs, "<body style=width:98%;", "&amp;", "\n", " "};
        const QStringList tags{"ppp", "bh2", "bh3", "mte", "mtb", "bat"};
        std::vector<BlockRow> rows{row("", "mtb", "<hr class=\"mtb\" />"), row(" Title", "bh1", "<h1>Title</h1>")};
        // Between 2 and 13 blocks follow the lead and title rows, each with a random tag; about a
        // third have a cell text holding "autoTOC", so the contents box may list a heading with
        // the mark in it.
        const int count = 2 + random.bounded(12);
        for (int i = 0; i < count; ++i) {
            QString html;
            for (int k = random.bounded(5); k > 0; --k)
                html += pieces[random.bounded(pieces.size())];
            rows.push_back(row(random.bounded(3) == 0 ? "Heading autoTOC" : "x", tags[random.bounded(tags.size())], html));
        }
        rows.push_back(row("", "mte", ""));
        std::vector<qxm::RowInfo> info(rows.size());
        // Every row gets a distinct heading id: id0, id1 and so on.
        for (size_t i = 0; i < info.size(); ++i)
            info[i].headingId = QString("id%1").arg(i);
        const QStringList eols{"\n", "\r\n"};
        const QString eol = eols[random.bounded(2)];
        QString templ = pageTemplateText();
        // Form 0 keeps the template's body tag, 1 writes it in capitals, and 2 leaves a bare
        // <body> with no width style.
        const int form = random.bounded(3);
        if (form == 1)
            templ.replace("<body style=width:98%;", "<BODY STYLE=WIDTH:98%;");
        else if (form == 2)
            templ.replace("<body style=width:98%;", "<body>");
        // Both the yellow and the plain page must match the reference.
        for (bool yellow : {true, false})
            QCOMPARE(bookpage::assemble(templ, rows, info, "title", eol, yellow),
                     simplePage(templ, rows, info, "title", eol, yellow));
    }
};

VAXO_TEST_MAIN(TstBookPage)
#include "tst_bookpage.moc"
