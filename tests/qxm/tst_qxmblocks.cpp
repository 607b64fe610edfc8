// The block level of qxm: normalisation, settings words, block rows and
// the block classifier.

#include "qxm/qxmsteps.h"
#include "convertsupport.h"
#include "testenv.h"
#include "window/window1state.h"

using S = Window1State;
using convertsupport::column;
using convertsupport::convertText;

namespace {

// The tag of block d standing as row 3, after a title and an author row.
QString tagAsRow3(const QString &d, bool bumper = false)
{
    // Blocks 0 to 2 stand for the lead, title and author rows, so d is classified as a block after
    // the author, with no heading just before it; the bumper flag goes with d alone.
    const std::vector<qxm::Block> blocks = {
        {QString(), false}, {QStringLiteral(" Title"), false}, {QStringLiteral("by me"), false}, {d, bumper}};
    return qxm::classify(blocks).at(3);
}

}  // namespace

class TstQxmBlocks : public QObject {
    Q_OBJECT
private slots:
    void normalise_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        // normalise frames the text with two line ends and one blank before it and three line ends
        // after it; leading blanks and tabs go, so the title line starts with exactly one blank.
        QTest::newRow("frame") << "Title" << "\n\n Title\n\n\n";
        QTest::newRow("leading indentation and tabs trimmed") << "\t   Title \t\n" << "\n\n Title\n\n\n";
        // With trailing blanks on a line, three go entirely while five leave two.
        QTest::newRow("three trailing blanks go") << "a   \nb" << "\n\n a\nb\n\n\n";
        QTest::newRow("five trailing blanks keep two") << "a     \nb" << "\n\n a  \nb\n\n\n";
        // For a line of blanks, four leave one blank, while three leave an empty line, so the
        // blocks around it get four line ends between them.
        QTest::newRow("line of four blanks keeps one") << "a\n    \nb" << "\n\n a\n \nb\n\n\n";
        QTest::newRow("line of three blanks melts") << "a\n\n   \n\nb" << "\n\n a\n\n\n\nb\n\n\n";
        // Both CR LF and a lone CR turn into "\n".
        QTest::newRow("CR LF and CR") << "a\r\n\r\nb\rc" << "\n\n a\n\nb\nc\n\n\n";
        // Only < is escaped, as &lt;; & and > pass unchanged.
        QTest::newRow("less-than escaped, & and > kept") << "x <b> & >" << "\n\n x &lt;b> & >\n\n\n";
        // Runs of line ends change length: five become six, and sixteen end as twelve.
        QTest::newRow("five line ends become six") << "a\n\n\n\n\nb" << "\n\n a\n\n\n\n\n\nb\n\n\n";
        QTest::newRow("sixteen: eight-to-seven twice per pass")
            << "a" + QString(16, u'\n') + "b" << "\n\n a" + QString(12, u'\n') + "b\n\n\n";
        QTest::newRow("no-break space kept") << QString("a\u00a0b") << QString("\n\n a\u00a0b\n\n\n");
        // The line and paragraph separators are characters of the book, as
        // the editor and the book file keep them, not line ends.
        QTest::newRow("separators kept") << QString("a\u2028b\u2029\u2029c\r\nd")
                                         << QString("\n\n a\u2028b\u2029\u2029c\nd\n\n\n");
    }
    void normalise()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(qxm::normalise(text, "\n"), normalised);
    }

    // Which rows a run of m line ends between two texts A and B gives.
    void runsOfLineEnds_data()
    {
        // m is the count of line ends between A and B. empties counts the empty rows between them,
        // bumper says whether B gets "!", and header whether B is tagged bh2 instead of pop. For
        // example, m = 4 gives one empty row, and m = 7 gives two empty rows plus a bumper and a
        // heading.
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("empties");
        QTest::addColumn<bool>("bumper");
        QTest::addColumn<bool>("header");
        QTest::newRow("2") << 2 << 0 << false << false;
        QTest::newRow("3") << 3 << 0 << true << false;
        QTest::newRow("4") << 4 << 1 << false << false;
        for (int m : {5, 6})
            QTest::newRow(qPrintable(QString::number(m))) << m << 2 << false << true;
        for (int m : {7, 8, 9, 10})
            QTest::newRow(qPrintable(QString::number(m))) << m << 2 << true << true;
        QTest::newRow("11") << 11 << 3 << false << true;
        QTest::newRow("12") << 12 << 3 << true << true;
        QTest::newRow("13") << 13 << 4 << true << true;
        for (int m : {14, 15, 16})
            QTest::newRow(qPrintable(QString::number(m))) << m << 5 << false << true;
        for (int m : {17, 18})
            QTest::newRow(qPrintable(QString::number(m))) << m << 5 << true << true;
        for (int m : {19, 20})
            QTest::newRow(qPrintable(QString::number(m))) << m << 6 << false << true;
    }
    void runsOfLineEnds()
    {
        QFETCH(int, m);
        QFETCH(int, empties);
        QFETCH(bool, bumper);
        QFETCH(bool, header);
        const auto r = convertText("Title\n\nby me\n\nA" + QString(m, u'\n') + "B");
        const QStringList texts = column(r, S::glbccell2);
        const QStringList tags = column(r, S::glbctag);
        QCOMPARE(texts.at(3), QString("A"));
        // The rows are lead, title, author, A, the empties, B and the trailing row.
        QCOMPARE(int(r.rows.size()), 4 + empties + 2);  // lead, title, author, A, empties, B, trailing
        for (int k = 0; k < empties; ++k) {
            QCOMPARE(texts.at(4 + k), QString());
            // The first empty row after text is mte and the rest are mtb, as in
            // emptyAfterEmptyIsMtb.
            QCOMPARE(tags.at(4 + k), k == 0 ? QString("mte") : QString("mtb"));
        }
        const int b = 4 + empties;
        QCOMPARE(texts.at(b), QString("B"));
        QCOMPARE(r.rows[b][S::glbcbumper], bumper ? QString("!") : QString());
        // B is a heading only when two or more empty rows stand before it, which takes m of 5 or
        // more.
        QCOMPARE(tags.at(b), header ? QString("bh2") : QString("pop"));
    }

    // A single line end stays inside one block: there are five rows, with A and B in one cell
    // joined by "\n".
    void oneLineEndKeepsOneBlock()
    {
        const auto r = convertText("Title\n\nby me\n\nA\nB");
        QCOMPARE(int(r.rows.size()), 5);
        QCOMPARE(r.rows[3][S::glbccell2], QString("A\nB"));
    }

    void exampleBook()
    {
        // Five line ends between "by Ann" and "Chapter One" give the empty rows mte and mtb, and
        // Chapter One gets bh2; each paragraph right after a heading is pfp.
        const auto r = convertText("My Book\n\nby Ann\n\n\n\n\nChapter One\n\nIt began.");
        // Row numbers are five digits, zero-padded, counting from 0 at the lead row.
        QCOMPARE(column(r, S::glbcn),
                 QStringList({"00000", "00001", "00002", "00003", "00004", "00005", "00006", "00007"}));
        // Only the trailing row carries the bumper "!".
        QCOMPARE(column(r, S::glbcbumper), QStringList({"", "", "", "", "", "", "", "!"}));
        QCOMPARE(column(r, S::glbccell2),
                 QStringList({"", " My Book", "by Ann", "", "", "Chapter One", "It began.", ""}));
        QCOMPARE(column(r, S::glbctag),
                 QStringList({"mtb", "bh1", "pfp", "mte", "mtb", "bh2", "pfp", "mte"}));
        QCOMPARE(r.booktitle, QString(" My Book"));
        // The glbclink5, glbcpdfp and glbcpdfh columns stay empty in every row of this book.
        for (const qxm::BlockRow &row : r.rows)
            for (int c : {S::glbclink5, S::glbcpdfp, S::glbcpdfh})
                QVERIFY(row[c].isEmpty());
    }

    void titleAlone()
    {
        // With only a title the book has three rows: lead, title and an empty trailing row.
        const auto r = convertText("Title");
        QCOMPARE(column(r, S::glbctag), QStringList({"mtb", "bh1", "mte"}));
        QCOMPARE(column(r, S::glbcbumper), QStringList({"", "", "!"}));
        QCOMPARE(r.rows[2][S::glbccell2], QString());
    }

    void titleRowKinds_data()
    {
        // The title row takes one leading blank whatever the first line's indent, and its tag
        // comes from its marks: a heading mark, autotoc or a rule, else bh1. booktitle equals that
        // row's text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tag");
        QTest::newRow("indented first line") << "     Indented" << " Indented" << "bh1";
        QTest::newRow("heading mark") << "## Intro" << " ## Intro" << "bh2";
        QTest::newRow("autotoc") << "AutoToc" << " AutoToc" << "bat";
        QTest::newRow("rule") << "***" << " ***" << "hr3";
    }
    void titleRowKinds()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, tag);
        const auto r = convertText(text + "\n\nmore");
        QCOMPARE(r.rows[1][S::glbccell2], title);
        QCOMPARE(r.rows[1][S::glbctag], tag);
        QCOMPARE(r.booktitle, title);
    }

    void rowNumbers()
    {
        // Numbers are zero-padded to five digits; a six-digit number keeps all six.
        QCOMPARE(qxm::rowNumber(0), QString("00000"));
        QCOMPARE(qxm::rowNumber(7), QString("00007"));
        QCOMPARE(qxm::rowNumber(99999), QString("99999"));
        QCOMPARE(qxm::rowNumber(123456), QString("123456"));
    }

    void lessThanInTextColumn()
    {
        // The text column keeps the normalised escaping: < as &lt;, with & and > as typed.
        const auto r = convertText("T\n\na <b> & c");
        QCOMPARE(r.rows[2][S::glbccell2], QString("a &lt;b> & c"));
    }

    void classify_data()
    {
        // Each block is classified as row 3. At the margin, a digit 1 to 9 gives pnp but 0 gives
        // pop. The count of leading blanks picks bac, bal, bak, bar or bp5, then bpo for six or
        // more. After one blank, a mark picks a quote, bullet, table, code, list, term or heading
        // tag; seven number signs, or no blank after the marks, fall back to bac.
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("tag");
        QTest::newRow("margin paragraph") << "Plain." << "pop";
        QTest::newRow("digit zero") << "0 a" << "pop";
        QTest::newRow("digit one") << "1 a" << "pnp";
        QTest::newRow("digit nine") << "9 lives" << "pnp";
        QTest::newRow("footnote body") << "[1] note" << "pfn";
        QTest::newRow("one blank") << " a" << "bac";
        QTest::newRow("a lone blank") << " " << "bac";
        QTest::newRow("two blanks") << "  a" << "bal";
        QTest::newRow("three blanks") << "   a" << "bak";
        QTest::newRow("four blanks") << "    a" << "bar";
        QTest::newRow("five blanks") << "     a" << "bp5";
        QTest::newRow("six blanks") << "      a" << "bpo";
        QTest::newRow("ten blanks") << "          a" << "bpo";
        QTest::newRow("quote >") << " > q" << "bbq";
        QTest::newRow("quote :") << " : q" << "bbr";
        QTest::newRow("bullet *") << " * a" << "bla";
        QTest::newRow("bullet o") << " o a" << "blo";
        QTest::newRow("bullet O") << " O a" << "blo";
        QTest::newRow("bullet =") << " = a" << "ble";
        QTest::newRow("bullet +") << " + a" << "blp";
        QTest::newRow("bullet -") << " - a" << "blm";
        QTest::newRow("bullet x") << " x a" << "blx";
        QTest::newRow("bullet X") << " X a" << "blx";
        QTest::newRow("table") << " | a | b |" << "btb";
        QTest::newRow("code ~") << " ~ code" << "bcd";
        QTest::newRow("code `") << " ` code" << "bct";
        QTest::newRow("numbered") << " # one" << "bol";
        // A ; line ending in a colon is a term (bdt); otherwise it is a definition (bdd).
        QTest::newRow("term") << " ; Term:" << "bdt";
        QTest::newRow("definition") << " ; meaning" << "bdd";
        QTest::newRow("h2") << " ## H" << "bh2";
        QTest::newRow("h3") << " ### H" << "bh3";
        QTest::newRow("h4") << " #### H" << "bh4";
        QTest::newRow("h5") << " ##### H" << "bh5";
        QTest::newRow("h6") << " ###### H" << "bh6";
        QTest::newRow("seven number signs") << " ####### H" << "bac";
        QTest::newRow("no blank after marks") << " ##H" << "bac";
        // autotoc is bat only as the whole block, in any case, with or without a blank before it.
        QTest::newRow("autotoc") << "autotoc" << "bat";
        QTest::newRow("AUTOTOC after a blank") << " AUTOTOC" << "bat";
        QTest::newRow("autotoc in a sentence") << "see autotoc" << "pop";
        // Three, six or nine stars, spaced or not, make a rule named for the count, while four
        // make a plain paragraph; " * * * " is a rule although it starts like a bullet.
        QTest::newRow("rule ***") << "***" << "hr3";
        QTest::newRow("rule spaced, wins over bullet") << " * * * " << "hr3";
        QTest::newRow("rule spread at margin") << "*   *   *" << "hr3";
        QTest::newRow("rule 6") << "******" << "hr6";
        QTest::newRow("rule 9") << "*********" << "hr9";
        QTest::newRow("four stars") << "****" << "pop";
        // An empty block after a text block is mte.
        QTest::newRow("empty after text") << "" << "mte";
    }
    void classify()
    {
        QFETCH(QString, block);
        QFETCH(QString, tag);
        QCOMPARE(tagAsRow3(block), tag);
    }

    void emptyAfterEmptyIsMtb()
    {
        // The empty block right after the title is mte and the next empty one is mtb; the text
        // after the two empties is a chapter heading, bh2, though it has no heading mark.
        const std::vector<qxm::Block> blocks = {
            {"", false}, {" T", false}, {"", false}, {"", false}, {"x", false}};
        QCOMPARE(qxm::classify(blocks), QStringList({"mtb", "bh1", "mte", "mtb", "bh2"}));
    }

    void contextRules_data()
    {
        QTest::addColumn<QString>("text");
        // The tags are taken from row 3 on, leaving out the lead, title, author and trailing rows.
        QTest::addColumn<QStringList>("tags");  // rows 3 on, without the trailing row
        // After a footnote body (pfn) the next plain blocks continue it as pfc, until a bumper
        // (three line ends) or a block with another tag ends the chain.
        QTest::newRow("footnote chain ends at a bumper")
            << "T\n\nA\n\n[1] note\n\nmore\n\n\nlast" << QStringList{"pfn", "pfc", "pop"};
        QTest::newRow("footnote chain goes on")
            << "T\n\nA\n\n[1] note\n\nmore\n\nlast" << QStringList{"pfn", "pfc", "pfc"};
        QTest::newRow("another tag ends the chain")
            << "T\n\nA\n\n[1] note\n\n centred\n\nlast" << QStringList{"pfn", "bac", "pop"};
        // Only the first plain paragraph after a heading becomes pfp; an indented block keeps its
        // own tag.
        QTest::newRow("paragraph after a heading")
            << "T\n\nA\n\n ## Part\n\nFirst\n\nSecond" << QStringList{"bh2", "pfp", "pop"};
        QTest::newRow("indented paragraph after a heading stays")
            << "T\n\nA\n\n ## Part\n\n centred" << QStringList{"bh2", "bac"};
        // Five line ends before " * item" make it a chapter heading, bh2, where it would otherwise
        // be a bullet (bla).
        QTest::newRow("chapter header overrides any tag")
            << "T\n\nA\n\nx\n\n\n\n\n * item" << QStringList{"pop", "mte", "mtb", "bh2"};
    }
    void contextRules()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        const QStringList got = column(convertText(text), S::glbctag);
        // mid(3, size - 4) drops the first three rows and the trailing one.
        QCOMPARE(got.mid(3, got.size() - 4), tags);
    }

    void trailingRow()
    {
        // Text ending in no line ends, in five or in four gets the same trailing row.
        for (const QString &text : {QString("a"), QString("a\n\nb\n\n\n\n\n"), QString("x\n\n\n\n")}) {
            const auto r = convertText(text);
            const qxm::BlockRow &last = r.rows.back();
            QCOMPARE(last[S::glbccell2], QString());
            QCOMPARE(last[S::glbcbumper], QString("!"));
            QCOMPARE(last[S::glbctag], QString("mte"));
            QCOMPARE(r.rows.front()[S::glbctag], QString("mtb"));
        }
    }

    void settingsWords()
    {
        // Settings words are blank-separated words with a colon inside: "note:" and the lone ":"
        // are left out, while "a:b:" and "::" stay. The status line puts one blank before each
        // word.
        const auto s = qxm::settingsWords(qxm::normalise("font-size:14 note: a:b: :: :", "\n"), "\n");
        QCOMPARE(s.embeddedColon, QStringList({"font-size:14", "a:b:", "::"}));
        QCOMPARE(s.statusLine, QString(" font-size:14 a:b: ::"));
    }

    void settingsWordsAcrossLinesAndEscaped()
    {
        // Words are found across line ends, and after normalisation, so the < in "x:<y" is already
        // &lt;.
        const auto r = convertText("Title\n\npage-size:a5\nx:<y");
        QCOMPARE(r.gembeddedcolon, QStringList({"page-size:a5", "x:&lt;y"}));
    }

    // Words are cut at single blanks and line ends: a colon at a word's
    // end, a lone colon and colons at the text's ends make no settings word.
    void settingsWordsAreCutAtBlanks()
    {
        const struct {
            const char *text;
            QStringList words;
        } cases[] = {
            {"Title\n\nx:y", {"x:y"}},
            {"Title\n\nsee: this : a:b:c  d:e\nf:", {"a:b:c", "d:e"}},
            {":a\n\nb:", {":a"}},
            {"Title\n\nno settings", {}},
        };
        // Each case normalises its text before reading the words; a case with no words expects an
        // empty status line.
        for (const auto &c : cases) {
            const auto s = qxm::settingsWords(qxm::normalise(QString::fromUtf8(c.text), "\n"), "\n");
            QCOMPARE(s.embeddedColon, c.words);
            QCOMPARE(s.statusLine, c.words.isEmpty() ? QString() : u' ' + c.words.join(u' '));
        }
    }
};

VAXO_TEST_MAIN(TstQxmBlocks)
#include "tst_qxmblocks.moc"
