/*
 * Tests the chapter model's pure functions. It covers splitting book text into sections at runs of
 * line ends, the titles, word count and menu rows that follow, tab-bound chapters, slot texts,
 * escaped captions, link entries, jump scripts, title positions, row targets and steps, and PDF
 * page lookup. Each `_data` slot supplies rows that the matching slot fetches and checks against
 * one call, so a failing row names the rule it covers.
 */
#include "chapters/chaptermodel.h"
#include "kits/escape.h"
#include "kits/textops.h"
#include "testbooks.h"
#include "testenv.h"

using namespace chapters;

namespace {
// The one-character line end passed to every call below that takes a line-end argument.
const QString E = QStringLiteral("\n");
QString ends(int n)
{
    // A run of n line ends; for example, ends(6) is six "\n", the separator the tab and position
    // tests use between sections.
    return E.repeated(n);
}
const QString &kBook = testbooks::kTwoChapters;

// Fills only columns 2 and 5, the same two column numbers pdfPage receives below; every other
// column keeps its default.
qxm::BlockRow blockRow(const QString &text, const QString &link)
{
    qxm::BlockRow r;
    r[2] = text;
    r[5] = link;
    return r;
}
}  // namespace

class TstChapterModel : public QObject {
    Q_OBJECT
private slots:
    void index_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("count");
        // The book's own first line counts as a section, so its title leads the list ahead of the
        // two chapter titles.
        QTest::newRow("book") << kBook << QStringList{"My Book", "Chapter 1", "Chapter 2"}
                              << "12 words, in 3 sections";
        QTest::newRow("no break: one section") << "Two words" << QStringList{"Two words"} << "2 words, in 1 sections";
        QTest::newRow("runs of separators count once")
            << "  one   two\n\n\n three  " << QStringList{"one   two"} << "3 words, in 1 sections";
        QTest::newRow("tabs and no-break spaces join words")
            << QString("a\tb c\u00a0d") << QStringList{QString("a\tb c\u00a0d")} << "2 words, in 1 sections";
        QTest::newRow("five line ends make a section")
            << "A" + ends(5) + "B" << QStringList{"A", "B"} << "2 words, in 2 sections";
        // By these rows a break takes five line ends in a row; four leave the text one section.
        QTest::newRow("four do not") << "A" + ends(4) + "B" << QStringList{"A"} << "2 words, in 1 sections";
        QTest::newRow("nine line ends are one break")
            << "A" + ends(9) + "B" << QStringList{"A", "B"} << "2 words, in 2 sections";
        // Nine line ends still make one break, but ten make two, with an empty section between
        // them.
        QTest::newRow("ten line ends add an empty section")
            << "A" + ends(10) + "B" << QStringList{"A", "", "B"} << "2 words, in 3 sections";
        // A line of up to three blanks counts as empty, so "\n\n\n   \n\n" acts as five line ends;
        // four blanks make a real line.
        QTest::newRow("a line of three blanks is empty")
            << "A\n\n\n   \n\nB" << QStringList{"A", "B"} << "2 words, in 2 sections";
        QTest::newRow("a line of four blanks is not")
            << "A\n\n\n    \n\nB" << QStringList{"A"} << "2 words, in 1 sections";
        // The words are A, more, Title, here and body, five in all. The second title is its
        // section's first line, trimmed at both ends but keeping its inner double space.
        QTest::newRow("title is the first line, trimmed")
            << "A\nmore" + ends(6) + "   Title  here  \nbody" << QStringList{"A", "Title  here"}
            << "5 words, in 2 sections";
        QTest::newRow("a title keeps its tab and ampersand")
            << "Tom\t& Jerry" << QStringList{"Tom\t& Jerry"} << "2 words, in 1 sections";
    }
    void index()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QFETCH(QString, count);
        const ChapterIndex ix = buildIndex(text, E);
        QCOMPARE(ix.titles, titles);
        QCOMPARE(ix.count(), count);
        // Menu rows wrap the titles between the toggle row and a closing "--" row, so title k sits
        // at row k + 1.
        QCOMPARE(menuRows(ix.titles), QStringList{"----- show one chapter instead -----"} + titles + QStringList{"--"});
    }

    void rowsInOneChapterMode()
    {
        // With the second argument true, the toggle row offers the way back to all chapters.
        QCOMPARE(menuRows({"A"}, true), (QStringList{"----- show all chapters instead -----", "A", "--"}));
    }

    void tabChapters_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("texts");  // the sections whose texts fill gsaveit 1..
        // rows has five slots holding the menu row of each bound title: title index plus one,
        // since row 0 is the toggle. Unused slots are 0. Here "Notes-TAB" at index 1 gives row 2,
        // and "People-stab" gives 3.
        QTest::newRow("upper case and -stab both bind")
            << QStringList{"Book", "Notes-TAB", "People-stab"} << QList<int>{2, 3, 0, 0, 0} << QList<int>{1, 2};
        QTest::newRow("-tab inside a word fills a text, no binding")
            << QStringList{"Book", "my-table of contents", "x"} << QList<int>{0, 0, 0, 0, 0} << QList<int>{1};
        QTest::newRow("third and fifth of six")
            << QStringList{"a", "b", "c-tab", "d", "e-tab", "f"} << QList<int>{3, 5, 0, 0, 0} << QList<int>{2, 4};
        // Only five slots exist, so the sixth "-tab" title is neither bound nor given a text.
        QTest::newRow("only the first five of six")
            << QStringList{"1-tab", "2-tab", "3-tab", "4-tab", "5-tab", "6-tab"} << QList<int>{1, 2, 3, 4, 5}
            << QList<int>{0, 1, 2, 3, 4};
    }
    void tabChapters()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, texts);
        QString text;
        // Sections are joined by six line ends, each holding a title, a blank line and a body that
        // ends in two spaces.
        for (int j = 0; j < titles.size(); ++j)
            text += (j ? ends(6) : QString()) + titles[j] + "\n\nbody " + QString::number(j) + "  ";
        const ChapterIndex ix = buildIndex(text, E);
        QCOMPARE(QList<int>(ix.tabRows.begin(), ix.tabRows.end()), rows);
        QStringList want;
        // Expected texts lack the two trailing spaces, so buildIndex stores each section trimmed
        // at its end.
        for (int j : texts)
            want << titles[j] + "\n\nbody " + QString::number(j);
        QCOMPARE(ix.tabTexts, want);
    }

    // Whether a conversion has its pieces is told without the labels, and
    // agrees with the labels' count of pieces for texts of every kind of
    // line-end run.
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        // Samples cover texts with no line end, lone and paired line ends at each end, single
        // ones, a blank line, three in a row, and a full title, byline and tab chapter.
        for (const QString &t : {QString("no break at all"), QString("\n"), QString("\nx"), QString("\n\n"),
                                 QString("x\n\n"), QString("\n\nx"), QString("x\ny\nz"), QString("a\n \nb"),
                                 QString("a\n\n\nb"), QString("T\n\nBy" + ends(6) + "C-tab\n\nx")})
            QTest::newRow(qPrintable(QString(t).replace('\n', '|'))) << t;
    }
    void pieces()
    {
        QFETCH(QString, text);
        // hasPieces must give the same answer as tabLabels' count of pieces being at least three,
        // for every sample.
        QCOMPARE(hasPieces(text, E), tabLabels(text, E).pieces >= 3);
    }

    // Slot k shows title k up to forty; slots past the titles keep theirs.
    void slots_()
    {
        QStringList titles;
        // Forty-five titles, five more than the forty slots, so S41 to S45 are dropped.
        for (int k = 1; k <= 45; ++k)
            titles << QString("S%1").arg(k);
        const QStringList fresh = slotTexts({}, titles);
        QCOMPARE(fresh.size(), 40);
        QCOMPARE(fresh.first(), QString("S1"));
        QCOMPARE(fresh.last(), QString("S40"));
        // Starting from no slots, every slot past the given titles shows "-".
        QCOMPARE(slotTexts({}, {"A"}).mid(1), QStringList(39, "-"));

        const QStringList twelve = slotTexts(QStringList(40, "-"), titles.mid(0, 12));
        // Nine titles over the twelve already shown replace slots 0 to 8 only. Slots 9 to 11 keep
        // S10 to S12, and the rest stay "-".
        const QStringList nine = slotTexts(twelve, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
        QCOMPARE(nine.mid(0, 9), (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
        QCOMPARE(nine.mid(9, 3), (QStringList{"S10", "S11", "S12"}));
        QCOMPARE(nine.mid(12), QStringList(28, "-"));
    }

    void ampersandsInMenus()
    {
        // caption doubles every ampersand, so "&&" becomes "&&&&"; fromCaption undoes it exactly.
        QCOMPARE(escape::caption("Tom & Jerry && co"), QString("Tom && Jerry &&&& co"));
        QCOMPARE(escape::fromCaption(escape::caption("Tom & Jerry && co")), QString("Tom & Jerry && co"));
    }

    void linkEntries_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Chapter 2" << "Chapter 2";
        // "<" and "&" are turned into entities while ">" is left as is, so markup in a title shows
        // as text.
        QTest::newRow("markup stays text") << "a <b> & c" << "a &lt;b> &amp; c";
        QTest::newRow("beyond ASCII") << QString("Café \U0001F600") << QString("Café \U0001F600");
        QTest::newRow("empty") << "" << "";
    }
    void linkEntries()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        // The whole string must match: a fixed styled paragraph and link whose href carries the
        // first argument, followed directly by the shown title.
        QCOMPARE(linkEntry(7, title),
                 "<p style=\"margin:0;padding:0;margin-top:8px;margin-left:60px;text-indent:-45px;\"><a "
                 "style=\"font:16px Arial;text-decoration:none;background-color:#EEEEEE;color:#333333;padding:2px "
                 "6px 2px 6px;border-top:1px solid #CCCCCC;border-right:1px solid #333333;border-bottom:1px solid "
                 "#333333;border-left:1px solid #CCCCCC;\" href=#7>"
                     + shown);
    }

    void clickScript()
    {
        // The click script has a fixed length of 465 characters. A links page, even for empty
        // text, ends with that script set off by blank lines on both sides.
        QCOMPARE(linksClickScript().size(), 465);
        QVERIFY(linksPage(QString(), E).endsWith("\n\n" + linksClickScript() + "\n\n"));
    }

    void titlePositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("at");
        // head is twelve characters long, so a title after six line ends starts at 12 + 6 = 18.
        // After four line ends and one blank it starts at 17, and after five line ends and three
        // blanks at 20.
        const QString head = " Book\n\nBy me";
        QTest::newRow("four line ends and a blank") << head + ends(4) + " Part" << "Part" << 17;
        QTest::newRow("six line ends, no blank") << head + ends(6) + "Part\nx" << "Part" << 18;
        QTest::newRow("several blanks") << head + ends(5) + "   Part  \n" << "Part" << 20;
        // Three line ends are too few to start a section, so the title is not found.
        QTest::newRow("three line ends are not enough") << head + ends(3) + "Part" << "Part" << -1;
        QTest::newRow("letter case ignored") << head + ends(6) + "PART" << "part" << 18;
        QTest::newRow("the first place wins") << head + ends(6) + "Part" + ends(6) + "Part" << "Part" << 18;
        // "Part 10" starts at 18 and does not match, because the title must fill its line. Adding
        // 9 characters for "Part 10\nx" and 6 line ends puts "Part 1" at 33.
        QTest::newRow("the title fills its line")
            << head + ends(6) + "Part 10\nx" + ends(6) + "Part 1\ny" << "Part 1" << 33;
        QTest::newRow("inside a paragraph") << head + "\n\nsee Part" + ends(6) + "x" << "Part" << -1;
        QTest::newRow("the book's first line") << head << "Book" << -1;
        QTest::newRow("missing") << head << "Gone" << -1;
        // An empty title is never found, even after a run of ten line ends.
        QTest::newRow("empty title") << head + ends(10) + "x" << "" << -1;
    }
    void titlePositions()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, at);
        QCOMPARE(titlePosition(text, title, E), at);
        if (at >= 0)
            QVERIFY(textops::same(text.mid(at, title.size()), title));
        // With two-character line ends the same places are found.
        const QString crlf = QString(text).replace("\n", "\r\n");
        // Each "\n" before the place becomes two characters. At 18, the head's two line ends plus
        // the six before the title give 18 + 8 = 26.
        const int at2 = titlePosition(crlf, title, "\r\n");
        QCOMPARE(at2 < 0, at < 0);
        if (at >= 0)
            QCOMPARE(at2, at + text.left(at).count('\n'));
    }

    void jumpScripts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("script");
        // The anchor lowercases the title, turns spaces into underscores and drops the colon.
        QTest::newRow("colon") << "Chapter One: The Start" << "location.href=\"#chapter_one_the_start\"";
        QTest::newRow("hash marks as on the page") << "## Part Two" << "location.href=\"#part_two\"";
        QTest::newRow("inline marks left out") << "The *bold* way" << "location.href=\"#the_bold_way\"";
        // The quote and backslash are escaped for the JavaScript string literal, and the backslash
        // also survives into the anchor.
        QTest::newRow("quote and backslash") << "a\\b c\"d" << "location.href=\"#a\\\\b_c\\\"d\"";
        // For a title with "<", the script builds an element from escaped markup and reads its id
        // back, rather than writing the anchor literally.
        QTest::newRow("references read by the page")
            << "x <y" << "location.href=\"#\"+new DOMParser().parseFromString(\"\\u003Ca id=\\\"x_&amp;lt_y\\\">\","
                         "\"text/html\").body.firstChild.id";
    }
    void jumpScripts()
    {
        QFETCH(QString, title);
        QFETCH(QString, script);
        QCOMPARE(jumpScript(title, E), script);
    }

    void targets_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        // Rows: toggle, three titles, the end row.
        QTest::newRow("toggle row") << 0 << 5 << int(Target::Toggle) << 0;
        QTest::newRow("title row") << 3 << 5 << int(Target::Row) << 3;
        // The last row, the "--" end row at rowCount - 1, acts as the first title row.
        QTest::newRow("end row acts as row 1") << 4 << 5 << int(Target::Row) << 1;
        QTest::newRow("beyond the last row") << 5 << 5 << int(Target::Nothing) << -1;
        QTest::newRow("no row chosen") << -2 << 5 << int(Target::Nothing) << -1;
        // Any negative value, a value at or past rowCount, or an empty menu gives Nothing.
        QTest::newRow("-1") << -1 << 5 << int(Target::Nothing) << -1;
        QTest::newRow("no rows yet") << 0 << 0 << int(Target::Nothing) << -1;
        QTest::newRow("row 1 before any index") << 1 << 0 << int(Target::Nothing) << -1;
    }
    void targets()
    {
        QFETCH(int, value);
        QFETCH(int, rowCount);
        QFETCH(int, kind);
        QFETCH(int, row);
        const Target t = resolve(value, rowCount);
        QCOMPARE(int(t.kind), kind);
        // The row is compared only for Row targets; for other kinds it is not checked.
        if (kind == Target::Row)
            QCOMPARE(t.row, row);
    }

    void steps_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("prev");
        // With five rows, titles occupy rows 1 to 3: next from the last title wraps to 1 and
        // reports it, while prev from the first goes to 3.
        QTest::newRow("middle") << 2 << 5 << 3 << false << 1;
        QTest::newRow("first title") << 1 << 5 << 2 << false << 3;
        QTest::newRow("last title") << 3 << 5 << 1 << true << 2;
        QTest::newRow("end row") << 4 << 5 << 1 << true << 3;
        // From the toggle row or no choice, next starts at the first title without wrapping and
        // prev at the last title.
        QTest::newRow("toggle row") << 0 << 5 << 1 << false << 3;
        QTest::newRow("past the rows") << 9 << 5 << 1 << true << 3;
        QTest::newRow("no row chosen") << -2 << 5 << 1 << false << 3;
        // Three rows hold a single title, so both steps land on row 1.
        QTest::newRow("one section") << 1 << 3 << 1 << true << 1;
        // With no index, both steps return -1.
        QTest::newRow("no index") << -2 << 0 << -1 << false << -1;
    }
    void steps()
    {
        QFETCH(int, value);
        QFETCH(int, rowCount);
        QFETCH(int, next);
        QFETCH(bool, wrap);
        QFETCH(int, prev);
        QCOMPARE(nextRow(value, rowCount).row, next);
        QCOMPARE(nextRow(value, rowCount).wrap, wrap);
        QCOMPARE(prevRow(value, rowCount).row, prev);
        // prevRow never reports a wrap, in any of these rows.
        QVERIFY(!prevRow(value, rowCount).wrap);
    }

    void pdfPages()
    {
        // Titles match trimmed and ignoring case, and the page is read from the start of the link
        // text. " part " gives 4 and "PART" with "7 pages" gives 7, while the "Part" row with link
        // 99 is passed over.
        const std::vector<qxm::BlockRow> rows{blockRow("Part", "99"), blockRow("Intro", "1"), blockRow(" part ", "4"),
                                              blockRow("x", "5"), blockRow("PART", "7 pages"),
                                              blockRow("Empty", "")};
        QCOMPARE(pdfPage("Part", rows, 2, 5), 7);    // the last match wins; row 0 is no block
        QCOMPARE(pdfPage("  Intro ", rows, 2, 5), 1);
        // A matching row with an empty link, no match at all, and no rows each give 0.
        QCOMPARE(pdfPage("Empty", rows, 2, 5), 0);
        QCOMPARE(pdfPage("Nowhere", rows, 2, 5), 0);
        QCOMPARE(pdfPage("Part", {}, 2, 5), 0);
    }
};

VAXO_TEST_MAIN(TstChapterModel)
#include "tst_chaptermodel.moc"
