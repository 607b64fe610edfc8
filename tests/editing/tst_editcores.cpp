// The editing tools' cores as tables: find, marking, the mind-meld's
// arithmetic, the css tints, the watch that tells a change of characters
// from a change of formats, the marks shown over a text, and the stand-ins
// of the characters Qt's document takes for its own breaks.

#include "editing/charwatch.h"
#include "editing/csstint.h"
#include "editing/findcore.h"
#include "editing/keptchars.h"
#include "editing/markcore.h"
#include "editing/mindmeldcore.h"
#include "editing/textmarks.h"
#include "testenv.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// The characters from `from` to `to`.
QString run(char32_t from, char32_t to)
{
    QString t;
    for (char32_t u = from; u <= to; ++u)
        t.append(QChar(char16_t(u)));
    return t;
}

// One find as "p+len" (found), "wrap" or "missing".
QString step(const findcore::Find &r)
{
    // A Found result becomes its position and length, so a match at 2 of three characters reads
    // "2+3"; Missing breaks out of the switch to the "missing" return below it.
    switch (r.outcome) {
    case findcore::Find::Found:
        return QStringLiteral("%1+%2").arg(r.position).arg(r.length);
    case findcore::Find::Wrapped:
        return QStringLiteral("wrap");
    case findcore::Find::Missing:
        break;
    }
    return QStringLiteral("missing");
}

// The characters the layouts of doc's blocks draw a format over, as
// document positions, in order.
QList<int> drawnOver(QTextDocument &doc)
{
    // FormatRange starts count from the start of their own block, so each is shifted by the
    // block's document position; a mark over 4..7 in a one-block text gives 4, 5 and 6, the end
    // being left out.
    QList<int> at;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            for (int i = r.start; i < r.start + r.length; ++i)
                at.append(b.position() + i);
        }
    }
    return at;
}
// A cursor over a document that selects by places, and the red, italic
// format the watch tests put on text.
struct Selecting {
    // select moves the cursor to `from` and then keeps the anchor while moving to `to`, and hands
    // back the same cursor, so its selection is what the next edit acts on.
    QTextCursor c;
    QTextCursor &select(int from, int to)
    {
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        return c;
    }
};

// A change of colour and italics only, so merging it changes formats and never characters.
QTextCharFormat redItalic()
{
    QTextCharFormat red;
    red.setForeground(Qt::red);
    red.setFontItalic(true);
    return red;
}
}  // namespace

class TstEditCores : public QObject {
    Q_OBJECT
private slots:
    // Finds one after the other, each starting from the caret the one
    // before left (the caret after a match, or 0 after a wrap).
    void findWalk_data()
    {
        // `count` is the number of matches in the whole text, the same on every step; `steps` is
        // what each find in turn gives.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("f");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("steps");
        // Matches sit at 2 and 12, case ignored; after the second the caret is 15, short of the
        // text's 20 characters, so the next find reports a wrap before starting again at 2.
        QTest::newRow("cat and Cat, room after the last")
            << "a cat and a Cat here" << "cat" << 2 << QStringList{"2+3", "12+3", "wrap", "2+3"};
        // Here the second match ends the text at 15, so the find after it goes straight back to 2
        // with no wrap step between.
        QTest::newRow("cat and Cat, the last at the end")
            << "a cat and a Cat" << "cat" << 2 << QStringList{"2+3", "12+3", "2+3"};
        QTest::newRow("a match at 0") << "cat sat" << "CAT" << 1 << QStringList{"0+3", "wrap", "0+3"};
        QTest::newRow("one character") << "abab" << "b" << 2 << QStringList{"1+1", "3+1", "1+1"};
        // Matches do not overlap: "aa" is found at 0 and 2 in "aaaa", so the count is 2, not 3.
        QTest::newRow("no overlap") << "aaaa" << "aa" << 2 << QStringList{"0+2", "2+2", "0+2"};
        QTest::newRow("absent") << "a cat" << "dog" << 0 << QStringList{"missing", "missing"};
        // An empty find text counts nothing and never matches.
        QTest::newRow("empty find text") << "a cat" << "" << 0 << QStringList{"missing"};
        QTest::newRow("empty text") << "" << "cat" << 0 << QStringList{"missing"};
    }
    void findWalk()
    {
        QFETCH(QString, text);
        QFETCH(QString, f);
        QFETCH(int, count);
        QFETCH(QStringList, steps);
        // Each find starts where the last one left the caret, beginning at 0.
        int caret = 0;
        QStringList got;
        for (int i = 0; i < steps.size(); ++i) {
            const findcore::Find r = findcore::find(text, f, caret);
            QCOMPARE(r.count, count);
            got << step(r);
            // A Missing result carries a caret of -1 (see findTitles), so the caret is kept as it
            // was instead.
            if (r.outcome != findcore::Find::Missing)
                caret = r.caret;
        }
        QCOMPARE(got, steps);
    }

    void findTitles()
    {
        const QString text = "a cat and a Cat here";
        // The caret after a match is its end, 2 + 3 = 5, and nothing is spoken.
        findcore::Find r = findcore::find(text, "cat", 0);
        QCOMPARE(r.title, QString("2 occurrences found total."));
        QCOMPARE(r.caret, 5);
        QVERIFY(r.spoken.isEmpty());
        // From 15 there is no match ahead: the find wraps, the caret goes back to 0 and "rewrap"
        // is spoken.
        r = findcore::find(text, "cat", 15);
        QCOMPARE(r.title, QString("cat was not found... 2 occurrences found total."));
        QCOMPARE(r.caret, 0);
        QCOMPARE(r.spoken, QString("rewrap"));
        // A null find text and one that is absent give the same title, spoken word and caret of
        // -1.
        for (const QString &f : {QString(), QString("dog")}) {
            r = findcore::find(text, f, 7);
            QCOMPARE(r.title, QString("that string does not exist in this text."));
            QCOMPARE(r.spoken, QString("nope"));
            QCOMPARE(r.caret, -1);
        }
    }

    void replaceTarget_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("f");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("replaces");
        // endsAt holds when the characters just before the caret are f, case ignored: in "a cat"
        // the caret at 5 has "cat" at 2..5 before it.
        QTest::newRow("right after the match") << "a cat" << "cat" << 5 << true;
        QTest::newRow("case ignored") << "a Cat b" << "cAT" << 5 << true;
        // At 4 the three characters before the caret are " ca", so there is no match.
        QTest::newRow("one short") << "a cat" << "cat" << 4 << false;
        QTest::newRow("fewer characters than f") << "ca" << "cat" << 2 << false;
        // With no characters before the caret nothing can end there.
        QTest::newRow("caret at 0") << "cat" << "cat" << 0 << false;
        // An empty f ends at any caret.
        QTest::newRow("empty f: at the caret") << "abc" << "" << 1 << true;
    }
    void replaceTarget()
    {
        QFETCH(QString, text);
        QFETCH(QString, f);
        QFETCH(int, caret);
        QFETCH(bool, replaces);
        QCOMPARE(findcore::endsAt(text, f, caret), replaces);
    }

    void breaks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("breaks");
        // From the rows, a run of n line ends counts n / 2 breaks, rounded down: one gives none,
        // two or three give one, four or five two, six three.
        QTest::newRow("first paragraph") << "Title and more" << 0;
        QTest::newRow("one line end") << "a\nb" << 0;
        QTest::newRow("2 line ends") << "a\n\nb" << 1;
        QTest::newRow("3 line ends") << "a\n\n\nb" << 1;
        QTest::newRow("4 line ends") << "a\n\n\n\nb" << 2;
        QTest::newRow("5 line ends") << "a\n\n\n\n\nb" << 2;
        QTest::newRow("6 line ends") << "a\n\n\n\n\n\nb" << 3;
        // A run at the very end, right before the caret, counts like any other.
        QTest::newRow("caret right after the break") << "a\n\n" << 1;
        // Runs of 2, 6 and 2 line ends give 1 + 3 + 1 = 5.
        QTest::newRow("two paragraphs, a chapter") << "T\n\nA\n\n\n\n\n\nC\n\nx" << 5;
    }
    void breaks()
    {
        QFETCH(QString, before);
        QFETCH(int, breaks);
        QCOMPARE(mindmeld::breaksBefore(before, "\n"), breaks);
    }

    void scrollScript()
    {
        QCOMPARE(mindmeld::scrollScript(7), QString("location.href=\"#button7\""));
    }

    void pdfPage_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("page");
        // An empty cell is a row with nothing typeset.
        const QStringList typeset{"", "1", "1", "3", "", "7", ""};
        // A filled cell gives its own number: row 3 holds "3".
        QTest::newRow("a typeset row") << typeset << 3 << 3;
        // An empty cell inside the table gives 0, not the page of a row near it.
        QTest::newRow("an empty cell") << typeset << 4 << 0;
        // Past the table the last filled cell is used: row 12 of seven gives the "7" at row 5.
        QTest::newRow("past the table: the last typeset row") << typeset << 12 << 7;
        QTest::newRow("nothing typeset") << QStringList{"", "", ""} << 1 << 0;
        // With no filled cell anywhere the page is 0, inside the table or past it.
        QTest::newRow("nothing typeset, past the table") << QStringList{"", ""} << 5 << 0;
        QTest::newRow("an empty table") << QStringList{} << 1 << 0;
    }
    void pdfPage()
    {
        QFETCH(QStringList, links);
        QFETCH(int, row);
        QFETCH(int, page);
        QCOMPARE(mindmeld::pdfPage(links, row), page);
    }

    // Mouse-downs at the given milliseconds; which of them are a triple
    // click.
    void tripleClick_data()
    {
        QTest::addColumn<QList<int>>("ms");
        QTest::addColumn<QList<bool>>("melds");
        // The third press melds here, over 900 ms; in the next row the same three presses spread
        // over 1100 ms do not.
        QTest::newRow("0 400 900") << QList<int>{0, 400, 900} << QList<bool>{false, false, true};
        QTest::newRow("0 600 1100") << QList<int>{0, 600, 1100} << QList<bool>{false, false, false};
        // After the meld at 900 the next press at 1200 does not meld, but the one after it at 1300
        // does.
        QTest::newRow("then 1200 no, 1300 yes")
            << QList<int>{0, 400, 900, 1200, 1300} << QList<bool>{false, false, true, false, true};
        // Only one meld comes from four quick presses: the press at 300 right after the meld at
        // 200 gives none.
        QTest::newRow("four quick presses: once")
            << QList<int>{0, 100, 200, 300} << QList<bool>{false, false, true, false};
    }
    void tripleClick()
    {
        QFETCH(QList<int>, ms);
        QFETCH(QList<bool>, melds);
        // The click history carries from one press to the next, so one Clicks serves the whole
        // row.
        mindmeld::Clicks clicks;
        const double since = 86400.0;  // a day after the system started, in tens of seconds
        QList<bool> got;
        for (int t : ms)
            got << mindmeld::press(clicks, since + t / 10000.0);
        QCOMPARE(got, melds);
    }

    // Marking with nothing or something selected; "styled" is whether the
    // editor shows the style on the widened words.
    void marking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("title");
        // The caret at 5 lies in "two" at 4..7; the markers go around it, and the new selection of
        // 4 + 5 covers the word and both markers.
        QTest::newRow("caret in a word") << "one two three" << 5 << 0 << "_" << false << "one _two_ three" << 4 << 5
                                         << "two <<<three";
        // Marked and styled, the word loses both markers and the selection shrinks to the bare
        // "two", 4 + 3.
        QTest::newRow("again: unmarked") << "one _two_ three" << 6 << 0 << "_" << true << "one two three" << 4 << 3
                                         << "two_ <<<three";
        // A comma inside the run is kept with the word, so both markers go around "hi,".
        QTest::newRow("comma inside") << "say hi, there" << 5 << 0 << "_" << false << "say _hi,_ there" << 4 << 5
                                      << "hi, <<<there";
        QTest::newRow("two words") << "a big red dog" << 2 << 7 << "*" << false << "a *big red* dog" << 2 << 9
                                   << "d <<<dog";
        // A trailing blank in the selection is left out: "big " is marked as "_big_".
        QTest::newRow("selection ending in a blank") << "a big red" << 2 << 4 << "_" << false << "a _big_ red" << 2
                                                     << 5 << " <<<red";
        // A leading blank is left out too, and a selection ending inside "red" is widened to the
        // whole word.
        QTest::newRow("selection opening with a blank")
            << "a big red" << 5 << 4 << "_" << false << "a _big red_" << 2 << 9 << "<<<d";
        // The line end bounds the word, so the caret at 2 takes "one" alone.
        QTest::newRow("end of a line") << "one\ntwo" << 2 << 0 << "_" << false << "_one_\ntwo" << 0 << 5
                                       << "ne\n<<<two";
        QTest::newRow("start of a line") << "one\ntwo three" << 6 << 0 << "*" << false << "one\n*two* three" << 4
                                         << 5 << "wo <<<three";
        QTest::newRow("last word, no line end") << "one two" << 6 << 0 << "_" << false << "one _two_" << 4 << 5
                                                << "<<<wo";
        // Markers inside the word go as well as those around it, leaving "xy".
        QTest::newRow("markers inside and around")
            << "a _x_y_ b" << 4 << 0 << "_" << true << "a xy b" << 2 << 3 << "x_y_ <<<b";
        // Styled and with no markers, the text stays and only the style is toggled over the word,
        // 2 + 4.
        QTest::newRow("styled, no marker: style only") << "a word b" << 4 << 0 << "_" << true << "a word b" << 2 << 4
                                                       << "ord <<<b";
        QTest::newRow("marked, not styled: style only") << "a _word_ b" << 4 << 0 << "_" << false << "a _word_ b"
                                                        << 2 << 6 << "word_ <<<b";
        // A word with no markers but styled is found by the caret as well, at 8 + 3.
        QTest::newRow("bold by style alone") << "Chapter One" << 9 << 0 << "*" << true << "Chapter One" << 8 << 3
                                             << "<<<One";
        // A lone marker at the start is completed by one at the end instead of being removed.
        QTest::newRow("only the trailing marker") << "a _word b" << 5 << 0 << "_" << false << "a _word_ b" << 2 << 6
                                                  << "ord <<<b";
        // The caret takes the word it touches at either edge.
        QTest::newRow("caret at 0") << "one two" << 0 << 0 << "_" << false << "_one_ two" << 0 << 5
                                    << "one <<<two";
        QTest::newRow("caret at a word's start") << "one two" << 4 << 0 << "_" << false << "one _two_" << 4 << 5
                                                 << " <<<two";
        QTest::newRow("caret at a word's start, styled")
            << "a _word_ b" << 2 << 0 << "_" << true << "a word b" << 2 << 4 << " <<<_word_ b";
        QTest::newRow("caret after a line end") << "one\ntwo three" << 4 << 0 << "*" << false << "one\n*two* three"
                                                << 4 << 5 << "\n<<<two three";
        QTest::newRow("caret at a word's end") << "one two three" << 7 << 0 << "_" << false << "one _two_ three" << 4
                                               << 5 << "o <<<three";
        // Between two blanks the caret touches no word: no edits, and only the title is given.
        QTest::newRow("caret between two blanks: nothing")
            << "one  two" << 4 << 0 << "_" << false << "one  two" << 4 << 0 << " <<< two";
        QTest::newRow("caret after the last blank: nothing") << "one " << 4 << 0 << "_" << false << "one " << 4 << 0
                                                             << " <<<";
        // The empty text too gives only a title.
        QTest::newRow("empty text: nothing") << "" << 0 << 0 << "_" << false << "" << 0 << 0 << "<<<";
    }
    void marking()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, marker);
        QFETCH(bool, styled);
        QFETCH(QString, after);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, title);
        // widen picks the characters to act on, toggle turns them into edits with the first
        // character of marker, and applied makes those edits on a copy of the text to compare.
        const markcore::Widening w = markcore::widen(text, start, length, "\n");
        QCOMPARE(w.title, title);
        const markcore::Toggle t = markcore::toggle(text, w, marker.at(0), styled);
        QCOMPARE(markcore::applied(text, t.edits), after);
        // Only rows whose widening does not act end here, with no edits to apply.
        if (!w.acts) {
            // Nothing but the title: the selection stays as it was.
            QVERIFY(t.edits.empty());
            return;
        }
        // The style is set exactly when the editor did not already show it on the words.
        QCOMPARE(t.setStyle, !styled);
        QCOMPARE(t.selStart, selStart);
        QCOMPARE(t.selLength, selLength);
    }

    void scanWindowIs2000Characters()
    {
        // 2502 characters with no blank between "ab" and " end", so the word around the caret runs
        // past the window.
        const QString text = "ab" + QString(2500, 'x') + " end";
        const markcore::Widening w = markcore::widen(text, 1, 0, "\n");
        QCOMPARE(w.title, "<<<" + text.mid(0, 2000));
        QVERIFY(w.acts);
        // The widening stops at the window: from 0 for 2000 characters, not to the end of the
        // word.
        QCOMPARE(w.start, 0);
        QCOMPARE(w.length, 2000);
    }

    // Marking then unmarking (from the selection the marking left) gives
    // back a marker-free text byte for byte.
    void markRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("marker");
        QTest::newRow("caret in a word") << "one two three" << 6 << 0 << "_";
        QTest::newRow("two words") << "a big red dog\n" << 3 << 5 << "*";
        QTest::newRow("comma") << "say hi, there" << 5 << 0 << "_";
        QTest::newRow("end of a line") << "one\ntwo" << 1 << 1 << "*";
        QTest::newRow("last word") << "one two" << 7 << 0 << "_";
        QTest::newRow("no-break space kept") << QString("a\u00a0b c") << 2 << 0 << "_";
        QTest::newRow("whole line") << "Chapter One\n\nText" << 0 << 11 << "*";
    }
    void markRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, marker);
        const QChar m = marker.at(0);
        const markcore::Widening w1 = markcore::widen(text, start, length, "\n");
        // Every row has a word to act on; a row that did not would make the round trip
        // meaningless.
        QVERIFY(w1.acts);
        const markcore::Toggle on = markcore::toggle(text, w1, m, false);
        const QString marked = markcore::applied(text, on.edits);
        // Marking adds exactly one marker at each end.
        QCOMPARE(marked.count(m), 2);
        const markcore::Widening w2 = markcore::widen(marked, on.selStart, on.selLength, "\n");
        // styled is passed as true so the second toggle removes markers and style instead of
        // adding them.
        const markcore::Toggle off = markcore::toggle(marked, w2, m, true);
        QCOMPARE(markcore::applied(marked, off.edits), text);
    }

    void tints()
    {
        // The page has a </body></html> pair before its script and another after it.
        const QString page = "<html><body style=width:98%;>\n<p>x</p>\n</body>\n</html>\n\n<script></script>\n\n"
                             "</body></html>";
        // The colour for each number goes on both p and #chunk10; 0 gives black.
        QCOMPARE(csstint::styleElement(1), QString("<style>p {color:red} #chunk10 {color:red}</style>"));
        QCOMPARE(csstint::styleElement(2), QString("<style>p {color:gray} #chunk10 {color:gray}</style>"));
        QCOMPARE(csstint::styleElement(3), QString("<style>p {color:blue} #chunk10 {color:blue}</style>"));
        QCOMPARE(csstint::styleElement(0), QString("<style>p {color:black} #chunk10 {color:black}</style>"));

        const QString one = csstint::tint(page, 1);
        // Tinting drops the </body> and </html> before the script, leaving their line ends, keeps
        // the pair after it, and appends the style element.
        QCOMPARE(one, "<html><body style=width:98%;>\n<p>x</p>\n\n\n\n<script></script>\n\n</body></html>"
                          + csstint::styleElement(1));
        const QString two = csstint::tint(one, 2);
        // Tinting again keeps the earlier style element and appends the new one after it, so the
        // later colour comes last.
        QCOMPARE(two, "<html><body style=width:98%;>\n<p>x</p>\n\n\n\n<script></script>\n\n"
                          + csstint::styleElement(1) + csstint::styleElement(2));
        const QString three = csstint::tint(two, 3);
        QCOMPARE(three, two + csstint::styleElement(3));
        // untint only appends the black style element, on a tinted page as on an untinted one.
        QCOMPARE(csstint::untint(three), three + csstint::styleElement(0));
        QCOMPARE(csstint::untint(page), page + csstint::styleElement(0));
        // An empty page gets just the style element.
        QCOMPARE(csstint::tint(QString(), 2), csstint::styleElement(2));

        // The active caption is the one for the number given; 0 marks none active.
        QCOMPARE(csstint::captions(2), (QStringList{"css1", "css2 active", "css3"}));
        QCOMPARE(csstint::captions(0), (QStringList{"css1", "css2", "css3"}));
    }

    // What the watch reports for each kind of change of a document.
    // A mark on "two" of "one two three", then one edit: the characters
    // the layouts draw the mark over after it (none once it has ended).
    void textMarks_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QList<int>>("drawn");
        // Typing before the mark or at its start pushes it along by one, from 4..7 to 5..8.
        QTest::newRow("typed before it") << 0 << 0 << "x" << QList<int>{5, 6, 7};
        QTest::newRow("typed at its start") << 4 << 0 << "x" << QList<int>{5, 6, 7};
        // Typing at its end does not stretch the mark, which stays over 4..7.
        QTest::newRow("typed at its end") << 7 << 0 << "x" << QList<int>{4, 5, 6};
        // Typing inside the mark stretches it to 4..8.
        QTest::newRow("typed inside it") << 5 << 0 << "x" << QList<int>{4, 5, 6, 7};
        // Removing 3..5 takes away " t"; what is left of the mark, "wo", moves back to 3 and 4.
        QTest::newRow("part of it removed") << 3 << 2 << "" << QList<int>{3, 4};
        QTest::newRow("a paragraph break before it") << 2 << 0 << "\n" << QList<int>{5, 6, 7};
        // A break at 5 splits the mark over two blocks; position 5 is the break itself, which no
        // layout draws, so it reads 4, 6, 7.
        QTest::newRow("a paragraph break inside it") << 5 << 0 << "\n" << QList<int>{4, 6, 7};
        // Once none of its characters are left the mark ends, also when other characters take
        // their place.
        QTest::newRow("its characters removed") << 4 << 3 << "" << QList<int>{};
        QTest::newRow("replaced by others") << 4 << 3 << "six" << QList<int>{};
        QTest::newRow("a whole new text") << 0 << 13 << "new text" << QList<int>{};
    }
    void textMarks()
    {
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QList<int>, drawn);
        QTextDocument doc;
        doc.setPlainText("one two three");
        QTextCursor c(&doc);
        c.insertText("");  // a step to undo
        // The undo step count is kept to show that adding a mark leaves it as it was.
        const int steps = doc.availableUndoSteps();
        // The format at the caret before any mark, compared later inside the mark's span.
        const QTextCharFormat own = c.charFormat();

        QTextCharFormat orange;
        orange.setForeground(QColor(255, 69, 0));
        // of gives the same marks object for the same document each time, checked just below.
        TextMarks &marks = TextMarks::of(&doc);
        marks.add(4, 7, orange);
        QCOMPARE(&TextMarks::of(&doc), &marks);
        // The mark is drawn over 4, 5 and 6: its end is left out.
        QCOMPARE(drawnOver(doc), (QList<int>{4, 5, 6}));
        // No change of the document: no step to undo, its formats as they were.
        QCOMPARE(doc.availableUndoSteps(), steps);
        c.setPosition(5);
        // The mark is only drawn; the character format inside it is still the one the text had.
        QCOMPARE(c.charFormat(), own);

        // Selects `removed` characters from `at` and types `inserted` over them in one step.
        c.setPosition(at);
        c.setPosition(at + removed, QTextCursor::KeepAnchor);
        c.insertText(inserted);
        QCOMPARE(drawnOver(doc), drawn);
        // One mark while anything is still drawn, none once it has ended.
        QCOMPARE(marks.count(), drawn.isEmpty() ? 0 : 1);
    }

    // Characters marked again: the later mark takes the place of the one
    // over exactly the same characters, and is drawn over one that covers
    // more.
    void textMarksOverMarks()
    {
        QTextDocument doc;
        doc.setPlainText("one two three");
        QTextCharFormat orange, magenta;
        orange.setForeground(QColor(255, 69, 0));
        magenta.setForeground(QColor(255, 0, 255));
        TextMarks &marks = TextMarks::of(&doc);
        // The second orange mark covers the same characters as the magenta one that follows it and
        // is replaced by it; the wider mark over 0..7 stays.
        marks.add(0, 7, orange);
        marks.add(4, 7, orange);
        marks.add(4, 7, magenta);
        QCOMPARE(marks.count(), 2);
        const QList<QTextLayout::FormatRange> ranges = doc.begin().layout()->formats();
        // Two marks give two ranges, and the one over 4..7 comes last, so it is drawn over the
        // wider one.
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.last().start, 4);
        QCOMPARE(ranges.last().format.foreground().color(), QColor(255, 0, 255));
    }

    // A text holding the four characters Qt's document takes for breaks of
    // its own goes in with four stand-ins it lacks, one character for one:
    // the document keeps them as characters (one block a line) and they
    // read back as the text, also beside the first stand-ins and beside
    // every noncharacter and private use character. A text without the
    // four goes in as it is, not copied.
    void keptCharsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("around");
        // One of each of the four characters, with letters between them.
        const QString four = QStringLiteral("a\u2028b\u2029c\ufdd0d\ufdd1e");
        QTest::newRow("none of them") << QString::fromUtf8("A line.\n\nAnother\u00a0one.") << QString();
        QTest::newRow("none, beside stand-ins") << "A line." + run(0xFDD2, 0xFDD9) << QString();
        QTest::newRow("each once") << four << QString();
        QTest::newRow("between line ends") << "\n\u2028\n\n\ufdd0\ufdd1\n" << QString();
        QTest::newRow("beside the first stand-ins") << four + run(0xFDD2, 0xFDD9) << QString();
        QTest::newRow("beside every noncharacter and private use character")
            << run(0xFDD2, 0xFDEF) + four + run(0xE000, 0xF8FF) << QString();
        QTest::newRow("the document holds the first stand-ins") << four << run(0xFDD2, 0xFDD7);
    }
    void keptCharsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, around);
        // Picks characters found in neither text nor around; empty when text needs none.
        const QString standIns = keptchars::standInsFor(text, around);
        const QString held = keptchars::toDocument(text, standIns);
        if (!keptchars::holdsKept(text)) {
            QVERIFY(standIns.isEmpty());
            // isSharedWith proves the text goes in and comes back without a copy, not just with
            // the same characters.
            QVERIFY(held.isSharedWith(text));
            QVERIFY(keptchars::fromDocument(held, standIns).isSharedWith(text));
            return;
        }
        QCOMPARE(standIns.size(), 4);
        for (qsizetype k = 0; k < 4; ++k) {
            const QChar s = standIns[k];
            QVERIFY2(!text.contains(s) && !around.contains(s), qPrintable(QString::number(s.unicode(), 16)));
            QVERIFY(!keptchars::holdsKept(QString(s)));
            QCOMPARE(standIns.count(s), 1);
        }
        // The held text has none of the four, so the document has nothing to take for a break.
        QVERIFY(!keptchars::holdsKept(held));
        QVERIFY(!keptchars::clashes(text, standIns));
        QVERIFY(keptchars::clashes(text + standIns[2], standIns));
        // One character stands for one, so positions in the document match positions in the text.
        QCOMPARE(held.size(), text.size());
        QCOMPARE(keptchars::fromDocument(held, standIns), text);

        QTextDocument doc;
        QTextCursor(&doc).insertText(held);
        QCOMPARE(doc.blockCount(), text.count(u'\n') + 1);
        // toRawText gives each block break as a paragraph separator, so they are turned back into
        // line ends before comparing with the held text.
        QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, u'\n'), held);
    }

    // A text that holds every character a stand-in could be has none: its
    // four go in as they are.
    void keptCharsWithoutRoom()
    {
        // Every character from U+0100 up except the surrogates and U+FFFE–U+FFFF; it holds all
        // four kept characters.
        QString all = run(0x100, 0xD7FF) + run(0xE000, 0xFFFD);
        QVERIFY(keptchars::holdsKept(all));
        QVERIFY(keptchars::standInsFor(all).isEmpty());
        QCOMPARE(keptchars::toDocument(all, {}), all);
        all.remove(QChar(0x4E00));
        QVERIFY(keptchars::standInsFor(all).isEmpty());
        for (char16_t u : {0x4E02, 0x4E05, 0x4E09})
            all.remove(QChar(u));
        QCOMPARE(keptchars::standInsFor(all), QString::fromUtf16(u"\u4E00\u4E02\u4E05\u4E09"));
    }

    void charWatch()
    {
        QTextDocument doc;
        doc.setPlainText("a cat and a dog\nsecond line");
        auto *watch = new CharWatch(&doc);
        // The spy counts every report of a change of characters.
        QSignalSpy changes(watch, &CharWatch::charactersChanged);
        // A change of characters may come in more than one report (a new
        // text: the old one goes, the new one comes); none may be missed.
        auto check = [&](bool changed, const char *what) {
            // Reports are only checked for being there or not; their number may vary, and
            // characters() must match the document after each step.
            QVERIFY2(changed ? !changes.isEmpty() : changes.isEmpty(), what);
            QCOMPARE(watch->characters(), doc.toRawText());
            changes.clear();
        };
        Selecting s{QTextCursor(&doc)};
        QTextCursor &c = s.c;
        const auto select = [&s](int from, int to) { s.select(from, to); };
        const QTextCharFormat red = redItalic();
        select(2, 5);
        c.mergeCharFormat(red);
        check(false, "a colour and a style");

        // characterCount() includes the document's final paragraph separator, so one less selects
        // the whole text.
        select(0, doc.characterCount() - 1);
        QTextCharFormat font;
        font.setFontFamilies({"DejaVu Serif"});
        c.mergeCharFormat(font);
        check(false, "a font on the whole text");

        doc.undo();
        check(false, "undo of a format");

        // "cat" becomes "dog": same length, other characters, which must be reported.
        select(2, 5);
        c.insertText("dog");
        check(true, "same length, other characters");

        select(2, 5);
        // The same characters typed over themselves with a format change only formats, so nothing
        // is reported.
        c.insertText("dog", red);
        check(false, "the same characters put in again");

        c.setPosition(0);
        c.insertText("x");
        check(true, "a character typed");

        // Removing one character and typing a line end in one edit block keeps the length; the
        // change is still reported.
        c.beginEditBlock();
        select(0, 1);
        c.removeSelectedText();
        c.insertText("\n");
        c.endEditBlock();
        check(true, "a line end for a character, in one edit block");

        doc.undo();
        check(true, "undo of characters");

        doc.setPlainText("new text");
        check(true, "a whole new text");

        doc.clear();
        check(true, "emptied");
    }

    // A huge text handed out is copied beside the window; the edits made
    // before the copy is there wait for it, and a report that keeps the
    // length is told apart (formats or characters) through them.
    void charWatchWhileItsCopyIsMade()
    {
        QTextDocument doc;
        QString big;
        // The text must be longer than kCopyBeside so that the watch copies it beside the window.
        while (big.size() < CharWatch::kCopyBeside + 1000)
            big += QStringLiteral("A line of the book, the cat and the dog.\n");
        doc.setPlainText(big);
        auto *watch = new CharWatch(&doc);
        QSignalSpy changes(watch, &CharWatch::charactersChanged);
        Selecting s{QTextCursor(&doc)};
        QTextCursor &c = s.c;
        const auto select = [&s](int from, int to) { s.select(from, to); };
        const QTextCharFormat red = redItalic();

        // The pool that makes the copy is kept busy until every edit is in.
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore hold;
        QSemaphore started;
        // One task per pool thread: each reports it has started, then blocks on hold, so no other
        // task, the watch's copy included, can run until they are let go.
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&] {
                started.release();
                hold.acquire();
            });
        // Waits until every blocking task has really started, not just been queued.
        started.acquire(pool->maxThreadCount());
        bool held = true;
        const auto letGo = [&] {
            // exchange makes letting go happen once, whether from the test's end or from the
            // guard.
            if (std::exchange(held, false))
                hold.release(pool->maxThreadCount());
        };
        // Let go however the test ends (a failed check returns at once).
        const auto atEnd = qScopeGuard([&] {
            letGo();
            pool->waitForDone();
        });
        const QString before = doc.toRawText();
        // Taken while the copy cannot yet run; it must still read as the text before the edits.
        const QString handedOut = watch->text();

        struct Step {
            const char *what;
            bool changed;
            std::function<void()> edit;
        };
        // Rows marked true change characters; the others change formats only or put the same
        // characters back, and must not be reported even before the copy is there.
        const Step steps[] = {
            {"a colour before any edit", false, [&] { select(2, 30); c.mergeCharFormat(red); }},
            {"a word typed near the start", true, [&] { c.setPosition(5); c.insertText("big "); }},
            {"same length, other characters, past it", true, [&] { select(100, 103); c.insertText("DOG"); }},
            {"a colour over both edits", false, [&] { select(0, 120); c.mergeCharFormat(red); }},
            {"the same characters put in again", false, [&] { select(100, 103); c.insertText("DOG", red); }},
            {"same length inside the typed word", true, [&] { select(5, 8); c.insertText("BIG"); }},
        };
        for (const Step &s : steps) {
            changes.clear();
            s.edit();
            QVERIFY2(s.changed ? !changes.isEmpty() : changes.isEmpty(), s.what);
        }
        // The copy can now be made and the edits that waited for it are applied.
        letGo();
        // Once all waiting edits are in, the watch's text matches the document.
        QCOMPARE(watch->text(), doc.toRawText());
        QCOMPARE(handedOut, before);  // what was handed out stays as it was
    }
};

VAXO_TEST_MAIN(TstEditCores)
#include "tst_editcores.moc"
