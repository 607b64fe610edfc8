/*
 * Data-driven Qt tests for the textops helpers and the typography replacement. Each *_data slot
 * fills a table of named rows, and its partner slot fetches one row at a time and compares the
 * helper's result with the expected columns. The rows cover case-insensitive counting and 1-based
 * searching, first and all replacement, splitting that keeps empty pieces, trimming, line-end
 * normalising and field access. They also cover word-only replacement that leaves tags, character
 * references and web addresses as they stand. One test checks the start-taking textops::inStr
 * against QString::indexOf with Qt::CaseInsensitive over many combinations of text, needle and
 * start.
 */
#include "kits/textops.h"
#include "kits/typography.h"
#include "testenv.h"

class TstTextops : public QObject {
    Q_OBJECT
private slots:
    // count is the number of matches that do not overlap, and pos is the 1-based position of the
    // first match, or 0 when there is none. For example, "aaaa" holds "aa" twice, not three times,
    // and "ab" in "xxABxx" starts at 3. An empty needle counts 0 and is found nowhere.
    void searchAndCount_data()
    {
        QTest::addColumn<QString>("hay");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pos");
        QTest::newRow("non-overlapping") << "aaaa" << "aa" << 2 << 1;
        QTest::newRow("case ignored") << "Chapter CHAPTER chapter" << "chapter" << 3 << 1;
        QTest::newRow("absent") << "abc" << "x" << 0 << 0;
        QTest::newRow("empty needle") << "abc" << "" << 0 << 0;
        QTest::newRow("later") << "xxABxx" << "ab" << 1 << 3;
        // Letter case by folding, also for characters outside ASCII that
        // fold onto ASCII letters or onto other characters that are no
        // letters; needles without letters are found as they are.
        QTest::newRow("kelvin sign") << QString(QChar(0x212A)) + "elvin" << "kelvin" << 1 << 1;
        QTest::newRow("long s") << QString("ca") + QChar(0x17F) + "e" << "case" << 1 << 1;
        QTest::newRow("circled letters") << QString("x") + QChar(0x24B6) << QString(QChar(0x24D0)) << 1 << 2;
        QTest::newRow("roman numerals") << QString(QChar(0x2160)) << QString(QChar(0x2170)) << 1 << 1;
        // The needle "  \n" matches from index 1 (pos 2) and again after "b", so the count is 2.
        QTest::newRow("blanks and line ends") << "a  \n b  \n" << "  \n" << 2 << 2;
        // The needle holds no letters, so it is matched as it stands; its two copies sit back to
        // back, giving count 2 at pos 1.
        QTest::newRow("digits and marks") << "(9999)\")(9999)\")" << "(9999)\")" << 2 << 1;
    }
    void searchAndCount()
    {
        QFETCH(QString, hay);
        QFETCH(QString, needle);
        QFETCH(int, count);
        QFETCH(int, pos);
        // Both helpers are called without a start, so the search covers the whole text from its
        // first character.
        QCOMPARE(textops::count(hay, needle), count);
        QCOMPARE(textops::inStr(hay, needle), pos);
    }

    // Over long texts an ASCII needle takes a skipping search of its own:
    // it finds exactly what Qt's search in any letter case finds.
    void inStrOverLongTextsFindsWhatQtFinds()
    {
        // filler is 28 characters repeated 20 times, 560 in all, so every text below is long.
        // longNeedle is 303 characters, and its upper-case copy is found only by ignoring case.
        const QString filler = QString("Lorem ipsum dolor sit amet, ").repeated(20);
        const QString longNeedle = QString("abcdefghij").repeated(30) + "XYZ";
        const QString kelvin(QChar(0x212A)), longS(QChar(0x17F));
        // The texts put matches at the start, in the middle and at the end, and fold the Kelvin
        // sign and the long s onto ASCII letters. They plant ".jp" near-misses of ".jpg", put
        // non-ASCII letters next to the long needle, and put 200 surrogate pairs before "http" so
        // that positions count UTF-16 units.
        const QList<QString> hays = {
            filler + "Picture.JPG" + filler,
            "cat.jpg" + filler,
            filler + "cat.jPg",
            filler + kelvin + "elvin " + "ca" + longS + "e",
            filler + "jp" + filler + ".jp" + filler,
            filler + QString::fromUtf16(u"\u00E9t\u00E9 ") + longNeedle.toUpper() + filler,
            QString::fromUtf16(u"\U0001F600").repeated(200) + "http://x",
        };
        // The needles mix short and long ASCII needles, the 303-character one, a non-ASCII one,
        // one that occurs nowhere ("zzz") and a single blank.
        const QStringList needles = {".jpg", "cat.jpg", "kelvin", "case", "sit", "amet, l", ".jp", "http",
                                     "xyz", longNeedle, QString::fromUtf16(u"\u00E9t\u00E9"), "ipsum dolor", "zzz", " "};
        for (const QString &hay : hays) {
            for (const QString &needle : needles) {
                // The starts are 1-based. Qt's 0-based index takes start - 1, and its result
                // converts back by adding 1, with -1 (not found) mapping to 0. The last start
                // lands 5 characters before the end, where long needles cannot fit.
                for (int start : {1, 2, 300, int(hay.size()) - 5}) {
                    const qsizetype at = hay.indexOf(needle, start - 1, Qt::CaseInsensitive);
                    QCOMPARE(textops::inStr(start, hay, needle), at < 0 ? 0 : int(at) + 1);
                }
            }
        }
    }

    // The start is 1-based. From 2 in "abab" the second "ab" is found at 3. From 4 only "b" is
    // left, so the result is 0, and a start past the end also gives 0.
    void inStrFromStart()
    {
        QCOMPARE(textops::inStr(2, "abab", "ab"), 3);
        QCOMPARE(textops::inStr(4, "abab", "ab"), 0);
        QCOMPARE(textops::inStr(9, "abab", "ab"), 0);
    }

    // first is the result of replaceFirst and all is the result of replaceAll. After each
    // replacement the scan resumes behind the inserted text: in "a a", replacing "a" with "aa"
    // gives "aa aa" instead of reading its own output again. Matches are taken left to right
    // without overlap, so "aaa" with "aa" gives "ba". An empty find returns the source unchanged.
    void replace_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("all");
        QTest::newRow("self-containing replacement is not re-read")
            << "a a" << "a" << "aa" << "aa a" << "aa aa";
        QTest::newRow("growing") << "xx" << "x" << "xxx" << "xxxx" << "xxxxxx";
        QTest::newRow("non-overlapping left to right") << "aaa" << "aa" << "b" << "ba" << "ba";
        QTest::newRow("case ignored") << "Tab TAB tab" << "tab" << "x" << "x TAB tab" << "x x x";
        QTest::newRow("absent") << "abc" << "z" << "y" << "abc" << "abc";
        QTest::newRow("empty find") << "abc" << "" << "y" << "abc" << "abc";
        QTest::newRow("remove") << "a--b--c" << "--" << "" << "ab--c" << "abc";
    }
    void replace()
    {
        QFETCH(QString, src);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(QString, first);
        QFETCH(QString, all);
        QCOMPARE(textops::replaceFirst(src, find, with), first);
        QCOMPARE(textops::replaceAll(src, find, with), all);
    }

    // n separators give n + 1 pieces, empty ones included, and an empty text still gives one empty
    // piece. In "p1\n\np2\n\n\np3" the first two of the three line ends after p2 match, and the
    // third stays with "p3".
    void split_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("keeps empty piece") << "a,,b" << "," << QStringList{"a", "", "b"};
        QTest::newRow("empty text") << "" << "," << QStringList{""};
        QTest::newRow("edges") << ",a," << "," << QStringList{"", "a", ""};
        QTest::newRow("case ignored") << "1X2x3" << "x" << QStringList{"1", "2", "3"};
        QTest::newRow("multi-char") << "p1\n\np2\n\n\np3" << "\n\n" << QStringList{"p1", "p2", "\np3"};
    }
    void split()
    {
        QFETCH(QString, src);
        QFETCH(QString, sep);
        QFETCH(QStringList, parts);
        QCOMPARE(textops::split(src, sep), parts);
    }

    // Spaces, tabs, carriage returns and line feeds are removed from both ends, while the no-break
    // space and the em space stay. A text of blanks alone trims to empty.
    void trim_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks tabs line ends") << " \t\r\n a b \n\t " << "a b";
        QTest::newRow("no-break space stays") << QString(QChar(0xA0)) + "x" + QChar(0xA0)
                                               << QString(QChar(0xA0)) + "x" + QChar(0xA0);
        QTest::newRow("em space stays") << QString(QChar(0x2003)) + "x" << QString(QChar(0x2003)) + "x";
        QTest::newRow("all blank") << " \n\t " << "";
    }
    void trim()
    {
        QFETCH(QString, src);
        QFETCH(QString, trimmed);
        QCOMPARE(textops::trim(src), trimmed);
    }

    // normalizeLineEnds treats CR LF as one end and turns it, a lone CR, LF and the Unicode
    // paragraph and line separators into the given end. normalizeFileLineEnds handles only CR LF,
    // CR and LF.
    void lineEnds()
    {
        const QString in = QStringLiteral("a\r\nb\rc\nd") + QChar(0x2029) + "e" + QChar(0x2028) + "f";
        QCOMPARE(textops::normalizeLineEnds(in, "\n"), QStringLiteral("a\nb\nc\nd\ne\nf"));
        QCOMPARE(textops::normalizeLineEnds("x\ny", "\r\n"), QStringLiteral("x\r\ny"));
        // A file's line ends only: the two separators stay.
        QCOMPARE(textops::normalizeFileLineEnds(in, "\n"),
                 QStringLiteral("a\nb\nc\nd") + QChar(0x2029) + "e" + QChar(0x2028) + "f");
        QCOMPARE(textops::normalizeFileLineEnds(in, "\r\n"),
                 QStringLiteral("a\r\nb\r\nc\r\nd") + QChar(0x2029) + "e" + QChar(0x2028) + "f");
        const QString plain = QString(QChar(0x2028)) + "x\ny";
        // plain needs no change for "\n", and the result shares plain's data, so no new string is
        // built.
        QVERIFY(textops::normalizeFileLineEnds(plain, "\n").isSharedWith(plain));
    }

    // A replacement over words (a heading's dash, its "#" marks, the
    // e-book's " -- ") leaves tags, references and addresses as they are.
    void typography_data()
    {
        // html chooses typography::inHtml over typography::inText.
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("expected");
        const QString em(QChar(0x2014));
        // Matches are taken left to right: "---" becomes a dash and a "-", and "----" becomes two
        // dashes.
        QTest::newRow("words") << false << "a--b---c----d" << "--" << em << "a" + em + "b" + em + "-c" + em + em + "d";
        // The address runs from its scheme to the next blank, trailing "." included, so every "--"
        // inside it stays; the " -- " pairs outside it are replaced.
        QTest::newRow("an address in the text") << false << "A -- B http://xn--r8jz45g.jp/p--q?x--y#z--w. -- C"
                                                << "--" << em
                                                << "A " + em + " B http://xn--r8jz45g.jp/p--q?x--y#z--w. " + em + " C";
        QTest::newRow("from its scheme on, any letter case")
            << false << "see--HTTPS://a--b.example/ x--y" << "--" << em << "see" + em + "HTTPS://a--b.example/ x" + em + "y";
        QTest::newRow("another scheme") << false << "ftp://a--b.example/ x--y" << "--" << em
                                        << "ftp://a--b.example/ x" + em + "y";
        // The address stops at the line end, so the "--" that opens the next line is replaced.
        QTest::newRow("a line end ends an address") << false << "http://a--b.example/\n--x" << "--" << em
                                                    << "http://a--b.example/\n" + em + "x";
        // The tag's attribute values are left alone even where they hold the find text; only the
        // text after the tag changes.
        QTest::newRow("attributes") << true << "<img src=\"http://xn--r8jz45g.jp/z.jpg\" alt=\"a -- b\" /> x -- y"
                                    << " -- " << " &#8212; "
                                    << "<img src=\"http://xn--r8jz45g.jp/z.jpg\" alt=\"a -- b\" /> x &#8212; y";
        // The href and the address shown as the link's text both stay; the link text's " -- more"
        // after the address's blank is replaced.
        QTest::newRow("a link's address and text")
            << true << "Go -- <a href=\"http://a--b.example/p--q\">http://a--b.example/p--q -- more</a>" << "--"
            << "&mdash;"
            << "Go &mdash; <a href=\"http://a--b.example/p--q\">http://a--b.example/p--q &mdash; more</a>";
        // The address runs on through the closing tag until a blank, so "x--y" stays and only
        // "z--w" changes.
        QTest::newRow("an address across marks") << true << "<i>http://a--b.example/</i>x--y z--w" << "--" << "&mdash;"
                                                 << "<i>http://a--b.example/</i>x--y z&mdash;w";
        // A numeric reference inside the scheme still makes the text an address.
        QTest::newRow("a reference in an address") << true << "http&#58;//a--b.example/ a--b" << "--" << "&mdash;"
                                                   << "http&#58;//a--b.example/ a&mdash;b";
        // &nbsp; ends the address just as a blank would, so the "--" right after it is replaced.
        QTest::newRow("a reference is a blank between words")
            << true << "http://a.example/&nbsp;--x" << "--" << "&mdash;" << "http://a.example/&nbsp;&mdash;x";
        // "#" is removed from words only; the numeric and hexadecimal references, the href value
        // and the address fragment keep theirs.
        QTest::newRow("hash marks") << true << "## A #1 &#35; &#x41; <a href=\"#top\">x</a> http://a.example/#f"
                                    << "#" << ""
                                    << " A 1 &#35; &#x41; <a href=\"#top\">x</a> http://a.example/#f";
        // A web picture's address runs from its "http" to its ".jpg",
        // blanks and words included; the text of a link to a web address
        // that ends with it (a picture's name) is the address's too.
        QTest::newRow("a picture's address, blanks and all")
            << false << "Pic -- http://a.example/my -- pic.JPG -- now" << " -- " << " " + em + " "
            << "Pic " + em + " http://a.example/my -- pic.JPG " + em + " now";
        // The picture's address runs across the closing tag and through the reference inside its
        // name, up to ".jpg"; only the " -- " after it is replaced.
        QTest::newRow("a picture's address across marks and references")
            << true << "<i>http://a.example/my</i> -- p&#105;c.jpg -- now <img src=\"http://a.example/my%20--%20pic.jpg\" />"
            << " -- " << " &#8212; "
            << "<i>http://a.example/my</i> -- p&#105;c.jpg &#8212; now <img src=\"http://a.example/my%20--%20pic.jpg\" />";
        // The first address ending in ".jpg" is kept whole. In the second, the address ends at its
        // first blank and its " -- " is replaced.
        QTest::newRow("the first picture's address alone")
            << false << "http://a.example/x.jpg a -- b http://c.example/d -- e.jpg" << " -- " << " " + em + " "
            << "http://a.example/x.jpg a " + em + " b http://c.example/d " + em + " e.jpg";
        // A ".jpg" that comes before any address does not join a later address into a picture's.
        QTest::newRow("a .jpg before the address names no picture")
            << false << "a -- b.jpg http://c.example/d -- e" << " -- " << " " + em + " "
            << "a " + em + " b.jpg http://c.example/d " + em + " e";
        // The link points to a picture address, so its text "my -- pic.jpg" is kept as part of
        // that address.
        QTest::newRow("a picture's link shows its name")
            << true << "<a href=\"http://a.example/my%20--%20pic.jpg\">my -- pic.jpg</a> x -- y" << " -- " << " &#8212; "
            << "<a href=\"http://a.example/my%20--%20pic.jpg\">my -- pic.jpg</a> x &#8212; y";
        // A link to an id is not an address, so its text is replaced like any words.
        QTest::newRow("a link to an id shows words")
            << true << "<a href=\"#my -- pic\">my -- pic</a>" << " -- " << " &#8212; "
            << "<a href=\"#my -- pic\">my &#8212; pic</a>";
        // A "<" that opens no tag is ordinary text.
        QTest::newRow("a \"<\" that starts no tag") << true << "a < b -- c" << "--" << "&mdash;" << "a < b &mdash; c";
        // With nothing found, the output equals the input.
        QTest::newRow("nothing to replace") << true << "<p>x</p>" << "--" << "&mdash;" << "<p>x</p>";
    }
    void typography()
    {
        QFETCH(bool, html);
        QFETCH(QString, src);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(QString, expected);
        // One slot serves both helpers; the html column of the row picks which one runs.
        QCOMPARE(html ? typography::inHtml(src, find, with) : typography::inText(src, find, with), expected);
    }

    // Fields are 1-based: field 2 of "a b c" is "b", and asking for field 4 past the last one
    // gives an empty string. An empty text has 0 fields, unlike split, which gives one empty
    // piece.
    void fields()
    {
        QCOMPARE(textops::nthField("a b c", " ", 2), QStringLiteral("b"));
        QCOMPARE(textops::nthField("a b c", " ", 4), QString());
        QCOMPARE(textops::countFields("a b c", " "), 3);
        QCOMPARE(textops::countFields("", " "), 0);
    }
};

VAXO_TEST_MAIN(TstTextops)
#include "tst_textops.moc"
