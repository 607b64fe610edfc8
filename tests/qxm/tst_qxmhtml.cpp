// The HTML of every block kind: paragraphs, lists, quotations, code,
// rules, headings and their ids, tables, footnotes and note references,
// links, and the escaping of book text in attributes.

#include "qxm/balance.h"
#include "qxm/qxmconvert.h"
#include "convertsupport.h"
#include "testenv.h"
#include "window/window1state.h"

using S = Window1State;
using convertsupport::convertText;

namespace {

// The HTML of a block standing as row 3, after a title and an author row
// (so a margin paragraph there is a plain "pop"), with the blocks `after`
// after it.
QString htmlOf(const QString &block, const QString &after = "End.")
{
    // The rows here are 0 "mtb", 1 the title, 2 the author, 3 the block, then the rows of `after`.
    // A test whose block holds a note reference passes the note in `after`, as headings and
    // noteReferences do.
    const auto r = convertText("Title\n\nby me\n\n" + block + "\n\n" + after);
    return r.rows.at(3)[S::glbchtml];
}

// The opening of a one-pixel paragraph set just before a block that holds a linked note reference.
// Its id, "note-body-" plus the label, is the target of the footnote's own links. Tests append the
// label and "\">&nbsp;</p>", as in anchor1 + "1\">&nbsp;</p>".
const QString anchor1 = "<p style=\"font-size:1px;line-height:1px;margin:0;padding:0;margin-top:-20px;\" "
                        "id=\"note-body-";

}  // namespace

// Each test holds text blocks up against the exact HTML the converter makes for them, through
// htmlOf or convertText. nesting and blockForAWord test qxm::balancedHtml and qxm::replacedAsBlock
// directly on HTML.
class TstQxmHtml : public QObject {
    Q_OBJECT
private slots:
    // Each row is a block and the exact HTML of row 3. The count of leading blanks picks the kind:
    // one gives "bac", two "bal", three "bak", four "bar", five "bp5" and six "bpo". The blanks
    // stay in the text.
    void blocks_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("html");
        // A plain line at the margin, standing after the author row, is a "pop".
        QTest::newRow("pop") << "Plain text." << "<p class=\"pop\" style=\"font-family:default\">Plain text.</p>";
        // A line that opens with a number is a "pnp" with a 50px hanging indent.
        QTest::newRow("pnp") << "1 first"
                             << "<p class=\"pnp\" style=\"text-align:left;margin-left:50px;text-indent:-50px\">"
                                "1 first</p>";
        QTest::newRow("bac") << " centred"
                             << "<p class=\"bac\" style=\"text-align:center;text-indent:0;\"> centred</p>";
        QTest::newRow("bal") << "  left"
                             << "<p class=\"bal\" style=\"text-align:left;text-indent:0;color:magenta\">  left</p>";
        QTest::newRow("bak") << "   c"
                             << "<p class=\"bak\" style=\"text-align:center;text-indent:0;color:gray\">   c</p>";
        QTest::newRow("bar") << "    r"
                             << "<p class=\"bar\" style=\"text-align:right;text-indent:0;color:lightblue\">"
                                "    r</p>";
        QTest::newRow("bpo") << "      code"
                             << "<pre><code class=\"bpo\" style=\"color:purple;font-size:150%;font-family:fantasy\">"
                                "      code</code></pre>";
        // Five blanks give a class of their own, "bp5", with the same look as "bpo".
        QTest::newRow("bp5 shown like bpo") << "     five"
                                            << "<pre><code class=\"bp5\" style=\"color:purple;font-size:150%;"
                                               "font-family:fantasy\">     five</code></pre>";
        // The word "autotoc" alone is a right-aligned "bat" block.
        QTest::newRow("bat") << "autotoc" << "<p class=\"bat\" style=\"text-align:right;color:green\">autotoc</p>";
        // The " > " of each line goes and the line end between the lines stays; " : " does the
        // same for a "bbr" block.
        QTest::newRow("bbq") << " > To be\n > or not"
                             << "<blockquote class=\"bbq\" style=\"font-family:default\"><p style=\"text-indent:0;"
                                "text-align:left\">To be\nor not</p></blockquote>";
        QTest::newRow("bbr") << " : Said\n : twice"
                             << "<blockquote class=\"bbr\" style=\"font-family:default\"><p style=\"text-indent:0;"
                                "text-align:left\">Said\ntwice</p></blockquote>";
        // Of these two rows, the text ending in a colon is the term, set in a "dt" with an empty
        // "dd". The other text is a "dd" behind an empty "dt".
        QTest::newRow("bdt") << " ; Term:"
                             << "<dl><dt class=\"bdt\" style=\"color:red;margin-left:2.4em;padding-bottom:1px;"
                                "margin-bottom:1px\">Term:</dt><dd></dd></dl>";
        QTest::newRow("bdd") << " ; meaning"
                             << "<dl><dt></dt><dd class=\"bdd\" style=\"color:green;margin-left:3em;\">meaning</dd></dl>";
        // The " # " marks go and each line becomes an item of an ordered list.
        QTest::newRow("bol") << " # first\n # second"
                             << "<ol class=\"bol\" style=\"font-family:default\"><li>first</li><li>second</li></ol>";
        // The first marker gives the list its class and style, and its first item gets no style.
        // Each later item carries the style of its own marker, so "o" turns "three" into a circle.
        QTest::newRow("bla mixing markers")
            << " * one\n * two\n o three"
            << "<ul class=\"bla\" style=\"list-style-type:disc\"><li>one</li>"
               "<li style=\"list-style-type:disc\">two</li><li style=\"list-style-type:circle\">three</li></ul>";
        // Four of the markers: "=" square, "+" circle at 2em, "-" disc at 4em, "X" none. The list
        // takes its class and style from the first marker, "=".
        QTest::newRow("all six item markers")
            << " = a\n + b\n - c\n X d"
            << "<ul class=\"ble\" style=\"list-style-type:square\"><li>a</li>"
               "<li style=\"list-style-type:circle;margin-left:2em\">b</li>"
               "<li style=\"list-style-type:disc;margin-left:4em\">c</li>"
               "<li style=\"list-style-type:none\">d</li></ul>";
        // A single item: its marker gives the list its class and list style, and the item carries
        // no style.
        QTest::newRow("blo") << " o a" << "<ul class=\"blo\" style=\"list-style-type:circle\"><li>a</li></ul>";
        QTest::newRow("blp") << " + a" << "<ul class=\"blp\" style=\"list-style-type:circle\"><li>a</li></ul>";
        QTest::newRow("blm") << " - a" << "<ul class=\"blm\" style=\"list-style-type:disc\"><li>a</li></ul>";
        // Lower-case "x" gives the same style as "X", with its own class "blx".
        QTest::newRow("blx") << " x a" << "<ul class=\"blx\" style=\"list-style-type:none\"><li>a</li></ul>";
        // A line that starts no item is an item without a marker.
        QTest::newRow("bol: only # starts an item")
            << " # a\n * b"
            << "<ol class=\"bol\" style=\"font-family:default\"><li>a</li>\n<li style=\"list-style-type:none\"> * b</li></ol>";
        QTest::newRow("line without marker: an item without a marker")
            << " * one\n more\n * two"
            << "<ul class=\"bla\" style=\"list-style-type:disc\"><li>one</li>\n<li style=\"list-style-type:none\"> more</li>"
               "<li style=\"list-style-type:disc\">two</li></ul>";
        // A line at the margin runs on within the item before it.
        QTest::newRow("line at the margin runs on")
            << " * one\nmore" << "<ul class=\"bla\" style=\"list-style-type:disc\"><li>one\nmore</li></ul>";
        // The " ` " marks go and the underscores stay as typed. Each line but the last ends in a
        // hard break.
        QTest::newRow("bct keeps hard break and marks")
            << " ` code_x_\n ` more"
            << "<pre class=\"bct\" style=\"font-family:default\"><code>code_x_<br />\nmore</code></pre>";
        // In a "bcd" block the underscores stay as typed too, so "a_b_" makes no italic.
        QTest::newRow("bcd") << " ~ a_b_ c"
                             << "<pre class=\"bcd\" style=\"font-family:default\"><code>a_b_ c</code></pre>";
        // Three stars give "hr3" at 50% width, six (blanks between them allowed) give "hr6" at
        // 75%, and nine give "hr9" at 100% with a page break after.
        QTest::newRow("hr3") << "***" << "<hr class=\"hr3\" style=\"width:50%;text-align:center\" />";
        QTest::newRow("hr6") << "* * * * * *" << "<hr class=\"hr6\" style=\"width:75%;text-align:center\" />";
        QTest::newRow("hr9") << "*********"
                             << "<hr class=\"hr9\" style=\"width:100%;text-align:center;page-break-after:always\" />";
        // An empty block leaves four line ends after the author, and row 3 is then the "mte" row.
        QTest::newRow("mte") << "" << "<hr class=\"mte\" style=\"font-family:default\" />";
        // A line that opens with a blank gets a hard break before it and keeps the blank; a line
        // at the margin runs on after its line end.
        QTest::newRow("hard break before an indented line")
            << "one\n two\nthree" << "<p class=\"pop\" style=\"font-family:default\">one<br />\n two\nthree</p>";
        // Straight quotes become curly entities around a purple span, underscores become green
        // italic and stars red bold.
        QTest::newRow("marks in a paragraph")
            << "A \"b\" _c_ *d*"
            << "<p class=\"pop\" style=\"font-family:default\">A &ldquo;<span style=\"color:purple\">b</span>"
               "&rdquo; <i><span style=\"color:green\">c</span></i> <b><span style=\"color:red\">d</span></b></p>";
    }
    // Each block takes the direction of its text, as the PDF sets its
    // paragraphs: the first letter of a strong direction (outside an
    // isolate) decides; a left-to-right block keeps the page's direction.
    void blocksTakeTheirDirection_data()
    {
        // "dir=\"rtl\"" stands right after the class only where the deciding letter reads right to
        // left; a left-to-right block gets no dir attribute at all.
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("html");
        QTest::newRow("Hebrew paragraph")
            << "\u05E9\u05DC\u05D5\u05DD." << "<p class=\"pop\" dir=\"rtl\" style=\"font-family:default\">\u05E9\u05DC\u05D5\u05DD.</p>";
        // The digits set no direction, so the Persian word after them decides.
        QTest::newRow("Persian after a number")
            << "\u06F1\u06F4\u06F0\u06F2 \u0633\u0627\u0644" << "<p class=\"pop\" dir=\"rtl\" style=\"font-family:default\">\u06F1\u06F4\u06F0\u06F2 \u0633\u0627\u0644</p>";
        QTest::newRow("Latin paragraph quoting Hebrew")
            << "He said \u05E9\u05DC\u05D5\u05DD." << "<p class=\"pop\" style=\"font-family:default\">He said \u05E9\u05DC\u05D5\u05DD.</p>";
        // The Hebrew word stands between isolate marks and is passed over, so "is hello" decides.
        QTest::newRow("Latin after an isolated Hebrew word")
            << "\u2067\u05E9\u05DC\u05D5\u05DD\u2069 is hello" << "<p class=\"pop\" style=\"font-family:default\">\u2067\u05E9\u05DC\u05D5\u05DD\u2069 is hello</p>";
        // A numeric reference counts as the letter it names, so the block reads right to left.
        QTest::newRow("a reference to a Hebrew letter") << "&#1488; &amp; b" << "<p class=\"pop\" dir=\"rtl\" style=\"font-family:default\">&#1488; &amp; b</p>";
        // The address's Latin letters come first, so the block stays left to right, and the rest
        // of the line is the link's text.
        QTest::newRow("Arabic link text after an address")
            << "http://x.example/ \u0643\u062A\u0627\u0628" << "<p class=\"pop\" style=\"font-family:default\"><a href=\"http://x.example/\">http://x.example/ \u0643\u062A\u0627\u0628</a></p>";
        // Footnotes, headings, definitions, quotations and tables take "dir" the same way. The
        // Arabic heading's id keeps its letters as typed.
        QTest::newRow("Hebrew footnote")
            << "[1] \u05D0\u05D1"
            << "<p class=\"pfn\" dir=\"rtl\" style=\"margin-left:3.0em;text-indent:-1.6em;\"><a id=\"note-end-1\"><span "
               "style=\"color:red;text-decoration:underline;\">[1]</span></a>  \u05D0\u05D1 <a id=\"back-end-1\"><span "
               "style=\"color:blue;text-decoration:underline;\">^^^^</span></a></p>";
        QTest::newRow("Arabic heading")
            << " ### \u0643\u062A\u0627\u0628" << "<h3 class=\"bh3\" dir=\"rtl\" id=\"\u0643\u062A\u0627\u0628\">\u0643\u062A\u0627\u0628</h3>";
        QTest::newRow("Hebrew definition")
            << " ; \u05D0\u05D1" << "<dl><dt></dt><dd class=\"bdd\" dir=\"rtl\" style=\"color:green;margin-left:3em;\">\u05D0\u05D1</dd></dl>";
        QTest::newRow("Hebrew quotation")
            << " > \u05D0\u05D1" << "<blockquote class=\"bbq\" dir=\"rtl\" style=\"font-family:default\"><p style=\"text-indent:0;text-align:left\">\u05D0\u05D1</p></blockquote>";
        // The cell "1" holds no strong letter, so the Hebrew cell decides for the whole table.
        QTest::newRow("Hebrew table")
            << " | \u05D0 | 1 |" << "<table class=\"btb\" dir=\"rtl\" style=\"color:black\">\n<tr><td>  \u05D0  </td><td>  1  </td></tr>\n</table>";
    }
    void blocksTakeTheirDirection()
    {
        QFETCH(QString, block);
        QFETCH(QString, html);
        QCOMPARE(htmlOf(block), html);
    }

    void blocks()
    {
        QFETCH(QString, block);
        QFETCH(QString, html);
        QCOMPARE(htmlOf(block), html);
    }

    // Each cell is padded with two blanks on each side. In the second row, three blanks part "Ann"
    // from "30" as a bar would.
    void table()
    {
        QCOMPARE(htmlOf(" | Name | Age |\n | Ann   30"),
                 QString("<table class=\"btb\" style=\"color:black\">\n"
                         "<tr><td>  Name  </td><td>  Age  </td></tr>\n"
                         "<tr><td>  Ann  </td><td>  30  </td></tr>\n"
                         "</table>"));
    }

    // The block holds a reference, so the anchor paragraph stands before the table and the cell
    // links to the note given in `after`.
    void tableWithReference()
    {
        QCOMPARE(htmlOf(" | a [1] |", "[1] The note."),
                 anchor1 + "1\">&nbsp;</p><table class=\"btb\" style=\"color:black\">\n"
                           "<tr><td>  a <a href=\"#note-end-1\">[1]</a>  </td></tr>\n</table>");
    }

    // Row 2 here is the first paragraph after the title, a "pfp", whose opening letter stands in a
    // large slate-gray span. The rows show what goes into that span, and where no span is set.
    void firstParagraphAfterHeading_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QString>("html");
        const QString open = "<p class=\"pfp\" style=\"text-indent:0;color:black;\">";
        const QString big = "<span style=\"font-size:5em;color:slategray;text-transform:uppercase;\">";
        // "T" alone goes into the span; the rest of the word follows it.
        QTest::newRow("plain") << "The start" << open + big + "T</span>he start</p>";
        // The quotation mark and the letter after it stand large, each in a
        // span of its own where an element stands between them.
        QTest::newRow("quotation: the entity and the letter stand large")
            << "\"Hi,\" she said"
            << open + big + "&ldquo;</span><span style=\"color:purple\">" + big + "H</span>i,</span>&rdquo; she said</p>";
        // A letter and the combining marks after it stand large together.
        QTest::newRow("decomposed accent: the letter with its mark")
            << "E\u0301crit" << open + big + "E\u0301</span>crit</p>";
        QTest::newRow("Greek with two marks") << "\u0395\u0313\u0301\u03BD" << open + big + "\u0395\u0313\u0301</span>\u03BD</p>";
        // Typed curly marks go into one span together with the letter after them.
        QTest::newRow("typed quotation mark and apostrophe") << "\u201C\u2019Twas" << open + big + "\u201C\u2019T</span>was</p>";
        // An entity the author typed stays an entity inside the span.
        QTest::newRow("an entity the author typed") << "&Eacute;cole" << open + big + "&Eacute;</span>cole</p>";
        // Only a letter or an emoji stands large: a sign, a dash or a
        // number form would read as a letter that is not there.
        QTest::newRow("ampersand") << "&amp;c." << open + "&amp;c.</p>";
        // A number is never torn apart, in any script.
        QTest::newRow("Latin number in quotation marks")
            << "\"1948\" was" << open + "&ldquo;<span style=\"color:purple\">1948</span>&rdquo; was</p>";
        // Digits of any script make a number, so no span is set.
        QTest::newRow("Arabic-Indic digits in a Latin paragraph") << "\u0661\u0662 items" << open + "\u0661\u0662 items</p>";
        // The span stands inside the italic's own elements, not around them.
        QTest::newRow("italic: the elements stay in front")
            << "_You_ want"
            << open + "<i><span style=\"color:green\">" + big + "Y</span>ou</span></i> want</p>";
        // "<" is written as "&lt;" and is no letter, so nothing stands large.
        QTest::newRow("less-than") << "<b> first" << open + "&lt;b> first</p>";
        QTest::newRow("dialogue dash") << "\u2014 Привет" << open + "\u2014 Привет</p>";
        // A Hangul syllable is a letter of its own, so it stands large alone.
        QTest::newRow("Hangul syllable") << "한국어" << open + big + "한</span>국어</p>";
        // Conjoining jamo stand large as the syllable they make, as typed.
        QTest::newRow("conjoining jamo") << "\u1100\u1161\u11A8\u1100\u1173" << open + big + "\u1100\u1161\u11A8</span>\u1100\u1173</p>";
        // A letter drawn as an apostrophe goes with the letter after it; a
        // quotation inside a quotation, with the no-break spaces typed
        // after the marks, stands large with the letter.
        QTest::newRow("okina") << "\u02BBOkina" << open + big + "\u02BBO</span>kina</p>";
        // An okina with a blank after it joins no letter, so nothing stands large.
        QTest::newRow("okina alone") << "\u02BB and" << open + "\u02BB and</p>";
        QTest::newRow("quotation inside guillemets")
            << "\u00AB\u00A0\u2039\u00A0Oui\u00A0\u203A\u00A0\u00BB" << open + big + "\u00AB\u00A0\u2039\u00A0O</span>ui\u00A0\u203A\u00A0\u00BB</p>";
        // With thin spaces instead of no-break spaces after the guillemets, nothing stands large.
        QTest::newRow("thin space after a guillemet") << "\u00AB\u2009Oui\u2009\u00BB" << open + "\u00AB\u2009Oui\u2009\u00BB</p>";
        // An emoji stands large together with the variation selector after it.
        QTest::newRow("emoji") << "\u2764\uFE0F us" << open + big + "\u2764\uFE0F</span> us</p>";
        // The ">" in the address is percent-encoded in href only. The span stands inside the link.
        QTest::newRow("link with > in its address")
            << "http://x.com/a>b rest"
            << open + "<a href=\"http://x.com/a%3Eb\">" + big + "h</span>ttp://x.com/a>b rest</a></p>";
        // No large letter torn from the letters it joins or reads with: a
        // right-to-left script, a joined one, one set in syllables.
        // (A right-to-left block reads right to left.)
        const QString openRtl = "<p class=\"pfp\" dir=\"rtl\" style=\"text-indent:0;color:black;\">";
        QTest::newRow("Arabic") << "مرحبا بالعالم" << openRtl + "مرحبا بالعالم</p>";
        QTest::newRow("Hebrew") << "שלום עולם" << openRtl + "שלום עולם</p>";
        // Devanagari reads left to right, so there is no dir, and it still gets no large letter.
        QTest::newRow("Devanagari") << "नमस्ते दुनिया" << open + "नमस्ते दुनिया</p>";
        QTest::newRow("Arabic in quotation marks")
            << "\"مرحبا\" قال" << openRtl + "&ldquo;<span style=\"color:purple\">مرحبا</span>&rdquo; قال</p>";
        // The quoted number stays whole, and the Hebrew word after it makes the block right to
        // left.
        QTest::newRow("Hebrew opening with a number")
            << "\"1948\" הייתה" << openRtl + "&ldquo;<span style=\"color:purple\">1948</span>&rdquo; הייתה</p>";
        // The Arabic-Indic digit in brackets decides nothing, so the word after it makes the block
        // right to left, and no span is set.
        QTest::newRow("Arabic in brackets") << "(\u0661) \u0643\u0627\u0646" << openRtl + "(\u0661) \u0643\u0627\u0646</p>";
    }
    void firstParagraphAfterHeading()
    {
        QFETCH(QString, paragraph);
        QFETCH(QString, html);
        // There is no author line here, so row 2 is the first paragraph after the title.
        const auto r = convertText("Title\n\n" + paragraph);
        QCOMPARE(r.rows[2][S::glbctag], QString("pfp"));
        QCOMPARE(r.rows[2][S::glbchtml], html);
    }

    void titleAndContents()
    {
        // The title links to the contents heading, and the contents heading links back to the
        // title's id.
        const auto r = convertText("My Book\n\nby me\n\n ## Table of Contents\n\nautotoc");
        QCOMPARE(r.rows[1][S::glbchtml],
                 QString("<h1 class=\"bh1\" id=\"my_book\"><a href=\"#table_of_contents\">My Book</a></h1>"));
        QCOMPARE(r.rows[3][S::glbchtml],
                 QString("<h2 class=\"bh2\" id=\"table_of_contents\"><a href=\"#my_book\">Table of Contents</a></h2>"));
        QCOMPARE(r.titleId, QString("my_book"));
        QCOMPARE(r.info[1].headingId, QString("my_book"));
        QCOMPARE(r.info[3].headingId, QString("table_of_contents"));
        // Only heading rows get an id in info; the author row has none.
        QVERIFY(r.info[2].headingId.isEmpty());
    }

    void contentsAsChapterHeader()
    {
        // Standing as the chapter line after five line ends, "Table of Contents" gets the same h2
        // and link back.
        const auto r = convertText("My Book\n\nby me\n\n\n\n\nTable of Contents");
        QCOMPARE(r.rows[5][S::glbchtml],
                 QString("<h2 class=\"bh2\" id=\"table_of_contents\"><a href=\"#my_book\">Table of Contents</a></h2>"));
    }

    void contentsWithoutTitle()
    {
        // With no title, the contents heading links to "#" alone.
        const auto r = convertText(" ## Start\n\n ## Table of Contents");
        QCOMPARE(r.rows[2][S::glbchtml],
                 QString("<h2 class=\"bh2\" id=\"table_of_contents\"><a href=\"#\">Table of Contents</a></h2>"));
    }

    void headings_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("html");
        // Only an "h2" links to the contents; h3 to h6 carry no link. In each id blanks become
        // underscores and "--" stays, while the text shows "--" as &mdash;.
        QTest::newRow("h2 with stops")
            << " ## Chapter 1: The Start!"
            << "<h2 class=\"bh2\" id=\"chapter_1_the_start_\"><a href=\"#table_of_contents\">Chapter 1: The Start!</a></h2>";
        QTest::newRow("h3 dash") << " ### A -- B" << "<h3 class=\"bh3\" id=\"a_--_b\">A &mdash; B</h3>";
        QTest::newRow("h4") << " #### Four" << "<h4 class=\"bh4\" id=\"four\">Four</h4>";
        QTest::newRow("h5") << " ##### Five" << "<h5 class=\"bh5\" id=\"five\">Five</h5>";
        QTest::newRow("h6") << " ###### Six" << "<h6 class=\"bh6\" id=\"six\">Six</h6>";
        // The id comes from the words without their marks: "the_big_day".
        QTest::newRow("marks: id from the text without them")
            << " ## The _Big_ Day"
            << "<h2 class=\"bh2\" id=\"the_big_day\"><a href=\"#table_of_contents\">The "
               "<i><span style=\"color:green\">Big</span></i> Day</a></h2>";
        // The quote is escaped in the id only; the heading's text keeps it as typed.
        QTest::newRow("quote in an id is escaped")
            << " ## Say\"cheese"
            << "<h2 class=\"bh2\" id=\"say&quot;cheese\"><a href=\"#table_of_contents\">Say\"cheese</a></h2>";
        // The id keeps "[3]". The text links the reference to the note in `after`, and the anchor
        // paragraph stands before the heading.
        QTest::newRow("reference in a heading")
            << " ### Notes [3]"
            << anchor1 + "3\">&nbsp;</p><h3 class=\"bh3\" id=\"notes_[3]\">Notes <a href=\"#note-end-3\">[3]</a></h3>";
        // A heading of marks alone has its id made of them.
        QTest::newRow("a heading of a hash mark")
            << " ### #" << "<h3 class=\"bh3\" id=\"#\"></h3>";
        QTest::newRow("a heading of an underscore")
            << " ### _" << "<h3 class=\"bh3\" id=\"_\"><i><span style=\"color:green\"></span></i></h3>";
        QTest::newRow("a heading of a double quote")
            << " ### \"" << "<h3 class=\"bh3\" id=\"&quot;\">&ldquo;<span style=\"color:purple\"></span></h3>";
        // The "#" of a numeric reference is no heading mark: it shows its
        // character, as the contents box does.
        QTest::newRow("references in a heading")
            << " ### #Letter &#65; &#x42; &#146;"
            << "<h3 class=\"bh3\" id=\"letter_&amp;65_&amp;x42_&amp;146_\">Letter &#65; &#x42; &#8217;</h3>";
    }
    void headings()
    {
        QFETCH(QString, block);
        QFETCH(QString, html);
        // `after` holds the note "[3]", so a heading with a reference has a note to link to.
        QCOMPARE(htmlOf(block, "End.\n\n[3] The note."), html);
    }

    // A heading's "--" becomes a dash in its words, never in a picture's
    // source or a link's address, shown or linked (punycode); its "#"
    // marks go, an address's "#" stays.
    void headingsKeepTheirAddresses_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("holds");
        // Each row lists pieces the HTML must hold somewhere. img is the start of each picture
        // tag, up to its src.
        const QString img = "<img style=\"width:100%;max-width:100%;padding:0;margin:0;margin-left:auto;"
                            "margin-right:0;margin-bottom:-1em;\"  src=\"";
        // A punycode host and a path with "--" stay whole, both in the text and in src.
        QTest::newRow("a picture with -- in its host and path")
            << " ### Pic -- http://xn--r8jz45g.jp/img--a/z.jpg"
            << QStringList{"Pic &mdash; http://xn--r8jz45g.jp/img--a/z.jpg ",
                           img + "http://xn--r8jz45g.jp/img--a/z.jpg\" alt=\"z\" />"};
        // The text shows the host as typed, and src carries it in punycode.
        QTest::newRow("a picture whose host is in other letters")
            << " ### Intl -- http://\u4f8b\u3048.jp/img--b/z.jpg"
            << QStringList{"Intl &mdash; http://\u4f8b\u3048.jp/img--b/z.jpg ",
                           img + "http://xn--r8jz45g.jp/img--b/z.jpg\" alt=\"z\" />"};
        QTest::newRow("a link with -- in its host, path and query")
            << " ### Link -- http://a--b.example/p--q?x--y#f--g"
            << QStringList{"Link &mdash; <a href=\"http://a--b.example/p--q?x--y#f--g\">"
                           "http://a--b.example/p--q?x--y#f--g</a></h3>"};
        // The link's text runs on to the end of the line. The "--" after the address, standing
        // among words, becomes &mdash; inside the link, while the address keeps its own "--".
        QTest::newRow("a chapter's link whose host is in other letters, words after it")
            << " ## Go -- http://\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631/a--b -- now"
            << QStringList{"Go &mdash; <a href=\"http://xn--mgbh0fb.xn--kgbechtv/a--b\">"
                           "http://\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631/a--b &mdash; now</a></h2>"};
        // Port 99999 is out of range, so there is no link, and the address shows as typed.
        QTest::newRow("an address no link leads to, shown as typed")
            << " ### Odd -- http://a--b.example:99999/p--q"
            << QStringList{">Odd &mdash; http://a--b.example:99999/p--q</h3>"};
        QTest::newRow("two addresses: the link's text ends before the second")
            << " ### Hosts -- http://r3---sn-abc.example/v--1 and http://xn--mnchen-3ya.de/a--b -- end"
            << QStringList{"Hosts &mdash; <a href=\"http://r3---sn-abc.example/v--1\">http://r3---sn-abc.example/v--1 "
                           "and</a> http://xn--mnchen-3ya.de/a--b &mdash; end</h3>"};
        // The picture's address runs across blanks up to ".jpg". src encodes each blank as %20,
        // and alt is the file name without its extension.
        QTest::newRow("a picture whose address holds blanks and --")
            << " ### Pic -- http://example.com/my -- pic.jpg -- now"
            << QStringList{"Pic &mdash; http://example.com/my -- pic.jpg &mdash; now ",
                           img + "http://example.com/my%20--%20pic.jpg\" alt=\"my -- pic\" />"};
        // The heading's extra "##" goes; the "#" of the address's fragment stays.
        QTest::newRow("a link's fragment keeps its #")
            << " ### ## Frag http://example.com/a#b"
            << QStringList{">Frag <a href=\"http://example.com/a#b\">http://example.com/a#b</a></h3>"};
    }
    void headingsKeepTheirAddresses()
    {
        QFETCH(QString, block);
        QFETCH(QStringList, holds);
        const QString html = htmlOf(block);
        for (const QString &part : holds)
            QVERIFY2(html.contains(part), qPrintable(html + "\nholds no\n" + part));
        // A dash entity glued to "xn" or to a hyphen would mean a "--" inside an address had
        // turned into a dash. No row may show one.
        QVERIFY2(!html.contains("xn&mdash;") && !html.contains("-&mdash;") && !html.contains("&mdash;-"), qPrintable(html));
    }

    void titleKeepsDashes()
    {
        // The title's text keeps "--" as typed, and so does its id.
        const auto r = convertText("Me -- You");
        QCOMPARE(r.rows[1][S::glbchtml],
                 QString("<h1 class=\"bh1\" id=\"me_--_you\"><a href=\"#table_of_contents\">Me -- You</a></h1>"));
    }

    void headingsGetTheirOwnIds()
    {
        // Each "###" heading carries its own id in info.
        const auto r = convertText("T\n\n ### One\n\n ### Two");
        QCOMPARE(r.info[2].headingId, QString("one"));
        QCOMPARE(r.info[3].headingId, QString("two"));
    }

    // Each footnote body with a reference after it, which it leads back to.
    void footnotes_data()
    {
        // `reference` is put into "End … ." after the block, so the note has something to lead
        // back to.
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("reference");  // empty: none
        QTest::addColumn<QString>("html");
        const QString open = "<p class=\"pfn\" style=\"margin-left:3.0em;text-indent:-1.6em;\">";
        QTest::newRow("body")
            << "[1] See page 4." << "[1]"
            << open + "<a id=\"note-end-1\" href=\"#note-body-1\"><span style=\"color:red;"
                      "text-decoration:underline;\">[1]</span></a>  See page 4. <a id=\"back-end-1\" "
                      "href=\"#note-body-1\"><span style=\"color:blue;text-decoration:underline;\">^^^^</span></a></p>";
        // "[oops" has no "]". The label is empty, the whole text stays as the body after one
        // blank, and each id ends right after its dash.
        QTest::newRow("body without ]")
            << "[oops" << "[]"
            << open + "<a id=\"note-end-\" href=\"#note-body-\"><span style=\"color:red;"
                      "text-decoration:underline;\">[]</span></a> [oops <a id=\"back-end-\" "
                      "href=\"#note-body-\"><span style=\"color:blue;text-decoration:underline;\">^^^^</span></a></p>";
        // In ids the quote is escaped as &quot;; in hrefs it is percent-encoded as %22.
        QTest::newRow("quote in a label is escaped")
            << "[a\"b] x" << "[a\"b]"
            << open + "<a id=\"note-end-a&quot;b\" href=\"#note-body-a%22b\"><span style=\"color:red;"
                      "text-decoration:underline;\">[a\"b]</span></a>  x <a id=\"back-end-a&quot;b\" "
                      "href=\"#note-body-a%22b\"><span style=\"color:blue;text-decoration:underline;\">^^^^"
                      "</span></a></p>";
        // No reference: no anchor to lead back to, so no link (the ids stay).
        QTest::newRow("body without a reference")
            << "[1] See page 4." << ""
            << open + "<a id=\"note-end-1\"><span style=\"color:red;text-decoration:underline;\">[1]</span></a>  "
                      "See page 4. <a id=\"back-end-1\"><span style=\"color:blue;text-decoration:underline;\">"
                      "^^^^</span></a></p>";
    }
    void footnotes()
    {
        QFETCH(QString, block);
        QFETCH(QString, reference);
        QFETCH(QString, html);
        // For example, "[1]" gives an `after` of "End [1].", with the note at row 3 and the
        // reference in row 4.
        QCOMPARE(htmlOf(block, reference.isEmpty() ? "End." : "End " + reference + "."), html);
    }

    void footnoteLabel()
    {
        // The label is "12"; the body's own "[3]" is not recorded as a noteReference.
        const auto r = convertText("T\n\n[12] body [3]");
        QCOMPARE(r.info[2].noteLabel, QString("12"));
        QVERIFY(r.info[2].noteReference.isEmpty());  // a body links nothing
    }

    void noteReferences_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("html");
        // The anchor paragraph stands before the paragraph, and the reference links to the note
        // "1" in `after`.
        QTest::newRow("reference")
            << "As shown [1] here."
            << anchor1 + "1\">&nbsp;</p><p class=\"pop\" style=\"font-family:default\">As shown "
                         "<a href=\"#note-end-1\">[1]</a> here.</p>";
        // The first reference of the block is linked, and "[2]" stays text.
        QTest::newRow("only the first")
            << "See [a] and [2]."
            << anchor1 + "a\">&nbsp;</p><p class=\"pop\" style=\"font-family:default\">See "
                         "<a href=\"#note-end-a\">[a]</a> and [2].</p>";
        // With no "]" no anchor paragraph is set either.
        QTest::newRow("no closing bracket: nothing linked")
            << "a [b c" << "<p class=\"pop\" style=\"font-family:default\">a [b c</p>";
        QTest::newRow("quote in a reference is escaped")
            << "x [a\"b] y"
            << anchor1 + "a&quot;b\">&nbsp;</p><p class=\"pop\" style=\"font-family:default\">x "
                         "<a href=\"#note-end-a%22b\">[a\"b]</a> y</p>";
        // A mark that closes within the reference (and stands as typed in
        // the note) crosses it: each piece leads to the note.
        QTest::newRow("crossed by a mark")
            << "_a [3_ b] here."
            << anchor1 + "3__b\">&nbsp;</p><p class=\"pop\" style=\"font-family:default\"><i><span "
                         "style=\"color:green\">a <a href=\"#note-end-3__b\">[3</a></span></i><a "
                         "href=\"#note-end-3__b\"> b]</a> here.</p>";
        // The brackets of an address's IPv6 host are its own; a reference
        // after it on its line ends the link's text (links do not nest).
        QTest::newRow("an IPv6 host")
            << "See http://[::1]/ [1]."
            << anchor1 + "1\">&nbsp;</p><p class=\"pop\" style=\"font-family:default\">See <a "
                         "href=\"http://[::1]/\">http://[::1]/ </a><a href=\"#note-end-1\">[1]</a>.</p>";
        // A link must lead somewhere.
        QTest::newRow("no note of its label: no link")
            << "See [9] here."
            << anchor1 + "9\">&nbsp;</p><p class=\"pop\" style=\"font-family:default\">See [9] here.</p>";
    }
    void noteReferences()
    {
        QFETCH(QString, block);
        QFETCH(QString, html);
        // `after` holds notes labelled "1", "a", "a\"b" and "3_ b", and none labelled "9".
        QCOMPARE(htmlOf(block, "End.\n\n[1] One.\n\n[a] A.\n\n[a\"b] Quoted.\n\n[3_ b] Crossed."), html);
    }

    void footnoteContinuationReference()
    {
        // Row 2 is "A", row 3 the body "[1] body", and row 4 "more [2]". Row 4 follows the body
        // and is a "pfc"; unlike a body, it links its reference and records it.
        const auto r = convertText("T\n\nA\n\n[1] body\n\nmore [2]\n\n[2] two");
        QCOMPARE(r.rows[4][S::glbctag], QString("pfc"));
        QCOMPARE(r.rows[4][S::glbchtml],
                 anchor1 + "2\">&nbsp;</p><p class=\"pfc\" style=\"text-indent:0;color:magenta\">more "
                           "<a href=\"#note-end-2\">[2]</a></p>");
        QCOMPARE(r.info[4].noteReference, QString("2"));
    }

    // The pages' nesting rule on HTML as it stands: what nests already is
    // kept byte for byte.
    void nesting_data()
    {
        // `nested` is the exact string balancedHtml must return for `html`.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("nested");
        // Kept as is: upper-case tags, an unquoted attribute, a ">" inside a quoted value, the
        // void "br" and "img", and a self-closed "hr".
        const QString kept = "<P  class=x>a <I>b</I> &lt;c> <img src=\"a>b.jpg\"><br>d</P>\n<hr /><a href='x'>e</a>";
        QTest::newRow("nested already: as it was") << kept << kept;
        QTest::newRow("a close with nothing open goes") << "a</i> <b>b</b></span>" << "a <b>b</b>";
        // Elements still open at the end are closed there, the last opened first.
        QTest::newRow("open at the end: closed there") << "<p>a <i>b <b>c" << "<p>a <i>b <b>c</b></i></p>";
        // The crossed "b" closes together with "i" and opens again after it.
        QTest::newRow("crossing inline: opened again")
            << "<i>a <b>b</i> c</b>" << "<i>a <b>b</b></i><b> c</b>";
        // The link that opens again drops its id, so the id stands only once.
        QTest::newRow("opened again without its id")
            << "<i><a id=\"n\" href=\"#x\">a</i> b</a>" << "<i><a id=\"n\" href=\"#x\">a</a></i><a href=\"#x\"> b</a>";
        // An item's end, like a cell's end below, closes the marks opened inside it; the stray
        // closes later on are dropped.
        QTest::newRow("an item's end ends its marks")
            << "<ul><li><i>a</li><li>b</i></li></ul>" << "<ul><li><i>a</i></li><li>b</li></ul>";
        QTest::newRow("a cell's end ends its marks")
            << "<tr><td><i>a <a href=\"u\">b</td><td>c</a></i></td></tr>"
            << "<tr><td><i>a <a href=\"u\">b</a></i></td><td>c</td></tr>";
        // The outer link ends where the inner one starts and does not open again.
        QTest::newRow("links do not nest")
            << "<h2><a href=\"#t\">A <a href=\"#n\">[1]</a> b</a></h2>"
            << "<h2><a href=\"#t\">A </a><a href=\"#n\">[1]</a> b</h2>";
        // A block element closes the paragraph it stands in.
        QTest::newRow("a block closes a paragraph") << "<p class=\"bat\"><div>box</div></p>"
                                                  << "<p class=\"bat\"></p><div>box</div>";
        QTest::newRow("so does a paragraph") << "<p>a<p>b</p>" << "<p>a</p><p>b</p>";
        // The script's "</b" and "<i>" are left alone; only the "i" opened before the script is
        // closed, at the end.
        QTest::newRow("a script's text is no markup")
            << "<i>a<script>if (a</b) x='<i>'</script>" << "<i>a<script>if (a</b) x='<i>'</script></i>";
        // A "<" that opens no tag name is text.
        QTest::newRow("no tag, no change") << "a < b </ c <3" << "a < b </ c <3";
    }
    void nesting()
    {
        QFETCH(QString, html);
        QFETCH(QString, nested);
        const QString out = qxm::balancedHtml(html);
        QCOMPARE(out, nested);
        // When nothing needed nesting, the function hands back the very string, sharing its data.
        if (html == nested)
            QVERIFY(out.constData() == html.constData());  // not even copied
    }

    // A block (the contents box) for a word: in its place where a block
    // may stand, else right after the paragraph, heading, pre or link
    // around it; once for each time the word stands.
    void blockForAWord_data()
    {
        // `placed` is the exact string replacedAsBlock must return for `html`, the word "autotoc"
        // and the box.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("placed");
        const QString box = "<div>B</div>";
        QTest::newRow("a paragraph of the word alone")
            << "<p class=\"bat\">autotoc</p>" << "<p class=\"bat\"></p>" + box;
        // The word is found whatever its case ("AutoToc"), and the blanks around it stay.
        QTest::newRow("words after it stay in the paragraph")
            << "<p>See the AutoToc above.</p><p>x</p>" << "<p>See the  above.</p>" + box + "<p>x</p>";
        // The box goes after the heading, past the link the word stood in.
        QTest::newRow("a heading's link")
            << "<h2 id=\"contents_autotoc\"><a href=\"#table_of_contents\">Contents autotoc</a></h2>"
            << "<h2 id=\"contents_autotoc\"><a href=\"#table_of_contents\">Contents </a></h2>" + box;
        // The box goes after the paragraph, past the marks around the word.
        QTest::newRow("inside marks") << "<p><i><span>a autotoc</span></i> b</p>"
                                      << "<p><i><span>a </span></i> b</p>" + box;
        QTest::newRow("pre") << "<pre><code>autotoc</code></pre>" << "<pre><code></code></pre>" + box;
        // A list item may hold a block, so the box takes the word's place.
        QTest::newRow("a list item holds a block") << "<ul><li>autotoc</li></ul>" << "<ul><li>" + box + "</li></ul>";
        // The paragraph in the quotation closes before the box, and the box stays inside the
        // quotation.
        QTest::newRow("a paragraph in a quotation") << "<blockquote><p>autotoc</p></blockquote>"
                                                    << "<blockquote><p></p>" + box + "</blockquote>";
        // Each time the word stands gives one box, and the blank between the two words stays.
        QTest::newRow("twice") << "<p>autotoc autotoc</p>" << "<p> </p>" + box + box;
        // A word inside an attribute is left alone.
        QTest::newRow("not in a tag") << "<p id=\"autotoc\">x</p>" << "<p id=\"autotoc\">x</p>";
        // With no close after the word, the box takes the word's place.
        QTest::newRow("not closed") << "<p>autotoc" << "<p>" + box;
    }
    void blockForAWord()
    {
        QFETCH(QString, html);
        QFETCH(QString, placed);
        QCOMPARE(qxm::replacedAsBlock(html, "autotoc", "<div>B</div>"), placed);
    }

    void links_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("html");
        // p opens every expected row; each block here is a plain "pop".
        const QString p = "<p class=\"pop\" style=\"font-family:default\">";
        // href ends at the first blank, while the link's text runs to the end of the line.
        QTest::newRow("text to the end of its line, target to the first blank")
            << "See http://example.com/page now\nnext"
            << p + "See <a href=\"http://example.com/page\">http://example.com/page now</a>\nnext</p>";
        // Upper-case "HTTP" counts as an address; the second address, on the next line, stays
        // text.
        QTest::newRow("only the first address")
            << "HTTP://a.com\nhttp://b.com" << p + "<a href=\"HTTP://a.com\">HTTP://a.com</a>\nhttp://b.com</p>";
        // A link's text shows no other address than its own: it ends
        // before the next "http" after its address; the rest shows as
        // typed.
        QTest::newRow("two addresses on a line")
            << "Hosts http://r3---sn-abc.example/v--1 and http://xn--mnchen-3ya.de/a--b"
            << p + "Hosts <a href=\"http://r3---sn-abc.example/v--1\">http://r3---sn-abc.example/v--1 and</a> "
                   "http://xn--mnchen-3ya.de/a--b</p>";
        // "HTTPS" right after the blank ends the link's text, and the rest shows as typed.
        QTest::newRow("the next address right after a blank, in any case")
            << "http://a.com HTTPS://b.com more\nnext"
            << p + "<a href=\"http://a.com\">http://a.com</a> HTTPS://b.com more\nnext</p>";
        // The link closes inside the italic, and the italic opens again after it for the rest of
        // its text.
        QTest::newRow("a mark open across the next address")
            << "see http://a.com/x _or http://b.com_ now"
            << p + "see <a href=\"http://a.com/x\">http://a.com/x <i><span style=\"color:green\">or</span></i></a>"
                   "<i><span style=\"color:green\"> http://b.com</span></i> now</p>";
        // An address within the query belongs to the first address and ends nothing.
        QTest::newRow("an address within the address is its own")
            << "go http://a.com/?u=http://b.com now"
            << p + "go <a href=\"http://a.com/?u=http://b.com\">http://a.com/?u=http://b.com now</a></p>";
        // "httpd" holds "http", so the link's text ends before it.
        QTest::newRow("a word that holds http ends the text too")
            << "see http://a.com/x or httpd"
            << p + "see <a href=\"http://a.com/x\">http://a.com/x or</a> httpd</p>";
        QTest::newRow("quotes around the link stay around it")
            << "\"http://x.com\""
            << p + "&ldquo;<span style=\"color:purple\"><a href=\"http://x.com\">http://x.com</a></span>&rdquo;</p>";
        // The italic closes inside the link's text, and the link opens again after it for the
        // rest.
        QTest::newRow("marks around the link stay around its address")
            << "_see http://example.com/x_ more words."
            << p + "<i><span style=\"color:green\">see <a href=\"http://example.com/x\">http://example.com/x</a>"
                   "</span></i><a href=\"http://example.com/x\"> more words.</a></p>";
        QTest::newRow("a mark inside the address is its character")
            << "see http://x.com/a_.b_c now" << p + "see <a href=\"http://x.com/a_.b_c\">http://x.com/a_.b_c now</a></p>";
        // The quotes are %22 in href, so they cannot end the attribute.
        QTest::newRow("quotes cannot add attributes")
            << "go http://x.com/a\"onmouseover=\"alert(1)"
            << p + "go <a href=\"http://x.com/a%22onmouseover=%22alert(1)\">"
                   "http://x.com/a\"onmouseover=\"alert(1)</a></p>";
        // The address is read with its entities resolved: "&lt;" becomes %3C, "&amp;" is written
        // back as &amp; in the attribute, and "%41" stays as typed.
        QTest::newRow("the address as the text writes it, encoded")
            << "at http://x.com/a&lt;b?q=1&amp;r=%41 \u00fc"
            << p + "at <a href=\"http://x.com/a%3Cb?q=1&amp;r=%41\">http://x.com/a&lt;b?q=1&amp;r=%41 \u00fc</a></p>";
        // The italic opened in the cell closes with the cell, and the link ends inside it.
        QTest::newRow("in a table the link ends with its cell")
            << " | cell _open http://example.com/t | *b* |"
            << "<table class=\"btb\" style=\"color:black\">\n<tr><td>  cell <i><span style=\"color:green\">open "
               "<a href=\"http://example.com/t\">http://example.com/t</a>  </span></i></td><td>  <b><span "
               "style=\"color:red\">b</span></b>  </td></tr>\n</table>";
        // A web ".jpg" address gives a picture after the text instead of a link. src is the
        // address as typed, alt is the file name without its extension, and the underscores before
        // it still make italic in the text.
        QTest::newRow("a web picture's address is the author's text")
            << "_Look at http://x.com/my_cat_.jpg"
            << p + "<i><span style=\"color:green\">Look at http://x.com/my_cat</span></i>.jpg  <img style=\"width:100%;"
                   "max-width:100%;padding:0;margin:0;margin-left:auto;margin-right:0;margin-bottom:-1em;\"  "
                   "src=\"http://x.com/my_cat_.jpg\" alt=\"my_cat_\" /> \n</p>";
        // A web ".png" address is a link, not a picture.
        QTest::newRow("png address is a link")
            << "http://x.com/p/cat.png" << p + "<a href=\"http://x.com/p/cat.png\">http://x.com/p/cat.png</a></p>";
        // Only a real address is a link: an absolute http or https one whose
        // host a browser takes as it reads, with a port of 1 to 65535.
        for (const char *text : {"The HTTP protocol and httpd.", "See http:x here", "at http://[::1 now",
                                 "port http://x.com:99999/a", "port http://x.com:0/a", "empty http:// host",
                                 "bad http://x..com host"})
            QTest::newRow(qPrintable(QString("no link: ") + text)) << QString(text) << p + text + "</p>";
        // Hyphens wherever a label has them, as browsers take them.
        QTest::newRow("hyphens at a label's ends")
            << "odd http://-x-.com host" << p + "odd <a href=\"http://-x-.com\">http://-x-.com host</a></p>";
        // "HTTP" with no "://" after it is passed over, and the real address after it is the link.
        QTest::newRow("the first real address is the link")
            << "HTTP then http://x.com/a end"
            << p + "HTTP then <a href=\"http://x.com/a\">http://x.com/a end</a></p>";
        // The host goes into href in punycode, and the path's "ü" as the percent-encoded bytes
        // "%C3%BC".
        QTest::newRow("a host in other letters in punycode")
            << "IDN http://\u4f8b\u3048.jp/\u00fc"
            << p + "IDN <a href=\"http://xn--r8jz45g.jp/%C3%BC\">http://\u4f8b\u3048.jp/\u00fc</a></p>";
        QTest::newRow("https and a port")
            << "https://x.com:8080/x" << p + "<a href=\"https://x.com:8080/x\">https://x.com:8080/x</a></p>";
        // An address with user info is no link: its text names a host the
        // link would not go to.
        QTest::newRow("no link: a user")
            << "https://u@x.com:8080/x" << p + "https://u@x.com:8080/x</p>";
        // The first address holds user info and stays text; the second is the link, and its text
        // takes the full stop.
        QTest::newRow("no link: another host after the @, a later address is the link")
            << "Pay at http://bank.example.com@evil.example/login or http://example.com/pay."
            << p + "Pay at http://bank.example.com@evil.example/login or "
                   "<a href=\"http://example.com/pay\">http://example.com/pay.</a></p>";
        // The target ends before the sentence's punctuation; the text is as
        // before.
        QTest::newRow("a closing bracket after the address")
            << "(see http://example.com/paren)"
            << p + "(see <a href=\"http://example.com/paren\">http://example.com/paren)</a></p>";
        QTest::newRow("a full stop after the address")
            << "http://example.com/dot." << p + "<a href=\"http://example.com/dot\">http://example.com/dot.</a></p>";
        // Brackets that open and close within the address stay in href, and the comma after it
        // stays out.
        QTest::newRow("brackets of the address stay")
            << "http://en.example.org/wiki/Foo_(bar), more"
            << p + "<a href=\"http://en.example.org/wiki/Foo_(bar)\">http://en.example.org/wiki/Foo_(bar), more</a></p>";
        // An underscore that closes no mark is the address's own.
        QTest::newRow("an underscore that ends the address")
            << "http://example.com/a_b_ under."
            << p + "<a href=\"http://example.com/a_b_\">http://example.com/a_b_ under.</a></p>";
        // Here "_" closes the italic opened before "see", so href ends before "._" with the full
        // stop left out.
        QTest::newRow("an underscore that closes a mark after the address")
            << "_see http://example.com/x._ more"
            << p + "<i><span style=\"color:green\">see <a href=\"http://example.com/x\">http://example.com/x.</a>"
                   "</span></i><a href=\"http://example.com/x\"> more</a></p>";
        // A host that does not read as the host it is (a look-alike of a
        // mark of an address, scripts a label may not mix) is no link and
        // no picture's source: the page shows the address as typed. Hosts
        // in other letters link and load in punycode.
        for (const char16_t *host : {u"\ua4ee\ua4d1\ua4d1\ua4e1\ua4f0\ua4f8\ua4da\ua4f3\ua4df.example",
                                     u"\u9280\u884c.\u30b3\u30e0\u4e3f\u30ed\u30b0\u30a4\u30f3.jp",
                                     u"bank.example\u30a2\u30ce\u30a2evil.example", u"p\u0430ypal.com",
                                     u"\u06f1\u06f9\u06f2\u06f0\u06f1\u06f6\u06f8\u06f0\u06f1\u06f0\u06f1"}) {
            const QString link = "Go to http://" + QString::fromUtf16(host) + "/login now";
            QTest::newRow(qPrintable("no link: " + link)) << link << p + link + "</p>";
            const QString picture = "See http://" + QString::fromUtf16(host) + "/p/cat.jpg";
            QTest::newRow(qPrintable("no picture: " + picture)) << picture << p + picture + "</p>";
        }
        // A katakana middle dot among katakana is taken, and href carries the host in punycode.
        QTest::newRow("a katakana middle dot among katakana")
            << "Go to http://\u30b8\u30e7\u30f3\u30fb\u30b9\u30df\u30b9.jp/ now"
            << p + "Go to <a href=\"http://xn--yckca5mnb7duc.jp/\">http://\u30b8\u30e7\u30f3\u30fb\u30b9\u30df\u30b9.jp/ now</a></p>";
        // A joiner in a Persian host is taken. The picture loads with the host in punycode, and
        // the text stays plain, with no link.
        QTest::newRow("a picture from a Persian host with a joiner")
            << "See http://\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.\u0627\u06cc\u0631\u0627\u0646/cat.jpg"
            << p + "See http://\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.\u0627\u06cc\u0631\u0627\u0646/cat.jpg"
                   "  <img style=\"width:100%;max-width:100%;padding:0;margin:0;margin-left:auto;margin-right:0;"
                   "margin-bottom:-1em;\"  src=\"http://xn--mgbn2ecje63gr19l.xn--mgba3a4f16a/cat.jpg\" alt=\"cat\" /> \n</p>";
    }
    void links()
    {
        QFETCH(QString, block);
        QFETCH(QString, html);
        QCOMPARE(htmlOf(block), html);
    }
};

VAXO_TEST_MAIN(TstQxmHtml)
#include "tst_qxmhtml.moc"
