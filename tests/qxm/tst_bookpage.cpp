#include "qxm/bookpage.h"
#include "kits/pagetemplate.h"
#include "testenv.h"

using qxm::BlockRow;

namespace {
BlockRow row(const QString &text, const QString &tag, const QString &html)
{
    BlockRow r;
    r[2] = text;
    r[3] = tag;
    r[4] = html;
    return r;
}

QString chunkText(int j, const QString &html)
{
    const QString n = QString::number(j);
    return "\n\n\n\n<button id=\"button" + n + "\" onclick=\"dochunk(" + n
           + ")\" style=\"clear:both;float:right;font-size:18px;font-size:7px;line-height:1px;margin-top:0;"
             "padding-top:0;margin-bottom:0;padding-bottom:0\">"
           + n + "</button>\n\n<div id=chunk" + n + " onclick=\"dodbl(" + n
           + ")\" style=\"border-width:0px;border-color:lightgray;border-style:solid\">" + html + "</div>\n\n";
}
}  // namespace

class TstBookPage : public QObject {
    Q_OBJECT
private slots:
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
        info[5].headingId = "two_&_\"three\"";
        const QString page = bookpage::assemble(pageTemplateText(), rows, info, "title", "\n", true);

        const QString box =
            "<div style=\"text-align:center;width:80%;margin:auto;background-color:transparent;border-width:1px;"
            "border-color:brown;border-style:solid;\">\n<div style=\"display:inline-block;background-color:cornsilk\">\n"
            "<p style=\"margin-bottom:0;padding-bottom:0;margin-top:20px;padding-top:0;text-indent:-40px;"
            "margin-left:60px;width:90%;text-align:left;\">\n<a style=\"color:black\" href=\"#title\"> Title</a></p>"
            "<p style=\"margin-bottom:0;padding-bottom:0;margin-top:0;padding-top:0;text-indent:-40px;"
            "margin-left:60px;width:90%;text-align:left;\">\n<a style=\"color:black\" href=\"#two_&_&quot;three&quot;\">"
            "## Two & \"three\"</a></p></div></div>";
        QString templ = pageTemplateText();
        templ.replace("<body style=width:98%;", "<body style=background:yellow;width:98%;");
        const QString expected =
            templ + "\n\n"
            + "<p style=\"text-align:center;text-indent:0em;\"><button style=\"text-indent:0;\" "
              "onclick=\"dochunk(9999)\">fade to black</button></p>"
            + "<div class=\"gourdborder\">" + "\n\n" + chunkText(1, rows[1][4]) + "\n\n"
            + chunkText(2, "<p class=\"bat\">" + box + "</p>") + "\n\n" + chunkText(3, rows[3][4]) + "</div>\n\n"
            + "\n\n" + "\n\n<div class=\"gourdborder\" id=\"roomtospare2\">\n" + chunkText(4, rows[4][4]) + "\n\n"
            + chunkText(5, rows[5][4]) + "\n\n" + chunkText(6, rows[6][4])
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
        QCOMPARE(page.count("background:yellow;"), 1);
        QCOMPARE(bookpage::lastChunk(rows), 6);

        // The render's page has no yellow body.
        const QString plain = bookpage::assemble(pageTemplateText(), rows, info, "title", "\n", false);
        QVERIFY(!plain.contains("background:yellow"));
        QCOMPARE(plain.size(), page.size() - QString("background:yellow;").size());
    }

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
    }
    void gourds()
    {
        QFETCH(QStringList, tags);
        QFETCH(int, opens);
        QFETCH(int, closes);
        QFETCH(QString, lastId);
        int gourd = 1;
        QString all;
        for (int j = 0; j < tags.size(); ++j) {
            const QString html = "<p class=\"" + tags[j] + "\">x</p>";
            all += bookpage::chunk(j + 1, html, &gourd, "\n");
        }
        QCOMPARE(all.count("<div class=\"gourdborder\""), opens);
        QCOMPARE(all.count("</div>\n\n") - tags.size(), closes);  // each chunk ends its own division
        if (!lastId.isEmpty())
            QVERIFY(all.contains("id=\"" + lastId + "\""));
    }

    void autotocInAnyCase()
    {
        std::vector<BlockRow> rows{row("", "mtb", ""), row(" T", "bh1", "<h1>T</h1>"),
                                   row("x", "ppp", "<p>AutoToc and AUTOTOC</p>"), row("", "mte", "")};
        const QString page = bookpage::assemble(pageTemplateText(), rows, std::vector<qxm::RowInfo>(4), "t", "\n", true);
        QCOMPARE(page.count("background-color:cornsilk"), 2);
        QVERIFY(!page.contains("autotoc", Qt::CaseInsensitive));
    }
};

VAXO_TEST_MAIN(TstBookPage)
#include "tst_bookpage.moc"
