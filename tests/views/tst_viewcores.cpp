// The cores of the tab pages and views, as tables: the tab headers, the
// drop-to-tab planner, the tab page, the raw view's source, the view
// commands' visibility and the window-size toggle.

#include "chapters/chaptermodel.h"
#include "testenv.h"
#include "views/centreviews.h"
#include "views/droptotab.h"
#include "views/sizetoggle.h"
#include "views/tabpage.h"

#include <QMap>

namespace {
// Six line ends mark a chapter header: the rows below show five are too few and seven still count.
const QString six(6, '\n');
const QString nbsp(QChar(0x00A0));
// The title block that comes before the first header in most rows.
const QString head = " My Book\n\nJane Doe";

// The book of most drop rows: "Move me please." stands before the tab
// chapter.
const QString kBefore = head + six + "Chapter One\n\nMove me please.\n\nOther text." + six + "Notes-tab\n\nold note\n";
// The expected editor text once "Move me please." is moved under Notes-tab: it leaves Chapter One
// with one of its "\n\n" breaks and lands as the first paragraph after the header, followed by
// "\n\n" and the old note.
const QString kBeforeMoved =
    head + six + "Chapter One\n\nOther text." + six + "Notes-tab\n\nMove me please.\n\nold note\n";

// Start of the `nth` occurrence (1-based) of `needle`.
qsizetype at(const QString &text, const QString &needle, int nth = 1)
{
    // Each search starts one past the last hit, so overlapping matches count: at("aaa", "aa", 2)
    // gives 1.
    qsizetype i = -1;
    for (int k = 0; k < nth; ++k) {
        i = text.indexOf(needle, i + 1);
        // Fewer than nth occurrences gives -1, which the callers reject with QVERIFY.
        if (i < 0)
            return -1;
    }
    return i;
}
}  // namespace

// Lets the enum be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(views::DropPlan::Outcome)

class TstViewCores : public QObject {
    Q_OBJECT
private slots:
    void tabHeaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        // Both "-tab" and "-stab" end a tab header, and neither shows in the label.
        QTest::newRow("marker taken out") << head + six + "Research-tab\n\nx" + six + "Ideas-stab\n\nx"
                                          << QStringList{"Research", "Ideas"};
        // The marker is found in any letter case and anywhere in the header: "Data-Table notes"
        // loses "-Tab" and becomes "Datale notes".
        QTest::newRow("any case, anywhere") << head + six + "Data-Table notes\n\nx" << QStringList{"Datale notes"};
        QTest::newRow("four blank lines are too few") << head + QString(5, '\n') + "Notes-tab\n\nx"
                                                      << QStringList{};
        QTest::newRow("seven line ends, trimmed") << head + QString(7, '\n') + "Notes-tab\n\nx"
                                                  << QStringList{"Notes"};
        // A blank on one of the empty lines breaks the run of line ends, so the header is not
        // found.
        QTest::newRow("a blank on a blank line") << head + "\n\n\n \n\n\nNotes-tab\n\nx" << QStringList{};
        // At the very start of the text four line ends are enough for a header.
        QTest::newRow("four line ends first") << "\n\n\n\nNotes-tab\n\nx" << QStringList{"Notes"};
        // A header line followed by a single line end keeps that second line in its label.
        QTest::newRow("header and a second line") << head + six + "Notes-tab\nmore\n\nx"
                                                  << QStringList{"Notes\nmore"};
        const QString longHeader = QString(116, 'a') + "-tab";
        // The header is 120 characters; the label is its first 99, so the marker at the end never
        // reaches it.
        QTest::newRow("cut to 99 first") << head + six + longHeader + "\n\nx" << QStringList{QString(99, 'a')};
        QString sixTabs = head;
        for (int k = 1; k <= 6; ++k)
            sixTabs += six + QString("T%1-tab\n\nx").arg(k);
        // Six marked headers give only five labels, one for each of the five tab buttons.
        QTest::newRow("five at most") << sixTabs << QStringList{"T1", "T2", "T3", "T4", "T5"};
        QTest::newRow("a heading without marker") << head + six + "Notes and queries\n\nx" << QStringList{};
    }
    // tabLabels and tabHeaders must agree; tab numbers run 1, 2, 3 with no gaps, and each header
    // span must take in its marker.
    void tabHeaders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QStringList got;
        int n = 0;
        QCOMPARE(chapters::tabLabels(text, "\n").labels, labels);
        for (const chapters::TabHeader &h : chapters::tabHeaders(text, "\n")) {
            QCOMPARE(h.tab, ++n);
            QVERIFY(text.mid(h.start, h.end - h.start).contains("tab", Qt::CaseInsensitive));
            got << h.label;
        }
        QCOMPARE(got, labels);
    }

    void tabHeaderPlace()
    {
        const QList<chapters::TabHeader> h = chapters::tabHeaders(kBefore, "\n");
        QCOMPARE(h.size(), 1);
        // The span starts at the header text and ends nine characters later, right after
        // "Notes-tab" and before its line end.
        QCOMPARE(h[0].start, at(kBefore, "Notes-tab"));
        QCOMPARE(h[0].end, at(kBefore, "Notes-tab") + 9);
        const QString atEnd = head + six + "Notes-tab\n";
        // When the header closes the text, its span runs to the text's length, taking in the final
        // line end.
        QCOMPARE(chapters::tabHeaders(atEnd, "\n").value(0).end, atEnd.size());
    }

    // Each row holds a book text, a selection found in it, which tab and label to drop to, the
    // expected outcome, and for Moved the editor's new text.
    void planDrop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");  // the text selected, found in `text`
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("label");
        QTest::addColumn<views::DropPlan::Outcome>("outcome");
        QTest::addColumn<QString>("result");  // Moved: the editor's new text

        using P = views::DropPlan;
        QTest::newRow("selection before the tab") << kBefore << "Move me please." << 1 << 1 << "Notes" << P::Moved
                                                  << kBeforeMoved;
        QTest::newRow("a whole paragraph with its breaks")
            << kBefore << "\n\nMove me please.\n\n" << 1 << 1 << "Notes" << P::Moved << kBeforeMoved;
        QTest::newRow("a paragraph and the break after it")
            << kBefore << "Move me please.\n\n" << 1 << 1 << "Notes" << P::Moved << kBeforeMoved;
        QTest::newRow("label in other letter case") << kBefore << "Move me please." << 1 << 1 << "NOTES" << P::Moved
                                                    << kBeforeMoved;
        const QString after = head + six + "Notes-tab\n\nold note" + six + "Chapter One\n\nMove me please.\n\nOther text.\n";
        QTest::newRow("selection after the tab")
            << after << "Move me please." << 1 << 1 << "Notes" << P::Moved
            << head + six + "Notes-tab\n\nMove me please.\n\nold note" + six + "Chapter One\n\nOther text.\n";
        // A selection that takes in the tab header or the text right under it cannot move to a
        // place inside itself, so it is refused.
        QTest::newRow("selection holding the drop point")
            << kBefore << "Other text." + six + "Notes-tab\n\nold" << 1 << 1 << "Notes" << P::Refused << "";
        QTest::newRow("selection inside the header") << kBefore << "tab" << 1 << 1 << "Notes" << P::Refused << "";
        QTest::newRow("selection ending in the break under the header")
            << kBefore << "Other text." + six + "Notes-tab\n" << 1 << 1 << "Notes" << P::Refused << "";
        // Dropping the tab's own first paragraph on itself counts as Moved but leaves the text as
        // it was.
        QTest::newRow("the tab's own first paragraph")
            << kBefore << "old note" << 1 << 1 << "Notes" << P::Moved << kBefore;
        // The label names no header in the text, so nothing is found.
        QTest::newRow("no such header") << kBefore << "Move me please." << 1 << 1 << "Ideas" << P::NotFound << "";
        // An empty label means the tab has no name yet; this is reported apart from a label that
        // matches no header.
        QTest::newRow("no label yet") << kBefore << "Move me please." << 1 << 1 << "" << P::NoLabel << "";
        // Only one header carries a marker, so tab 2 has nothing to find even though the label
        // matches.
        QTest::newRow("no second tab") << kBefore << "Move me please." << 1 << 2 << "Notes" << P::NotFound << "";
        const QString atEnd = head + six + "Chapter One\n\nMove me please.\n\nOther text." + six + "Notes-tab";
        const QString atEndMoved =
            head + six + "Chapter One\n\nOther text." + six + "Notes-tab\n\nMove me please.\n";
        QTest::newRow("header at the text's end") << atEnd << "Move me please." << 1 << 1 << "Notes" << P::Moved
                                                  << atEndMoved;
        // With or without a final line end after the header, the moved text ends the same way,
        // with one line end after the moved paragraph.
        QTest::newRow("header and a line end at the text's end")
            << atEnd + "\n" << "Move me please." << 1 << 1 << "Notes" << P::Moved << atEndMoved;
        const QString earlier = head + six + " Notes and queries\n\nquery one" + six
                                + " Chapter One\n\nMove me please.\n\nOther text." + six + " Notes-tab\n\nold note\n";
        // " Notes and queries" begins like the label but has no marker, so the drop skips it and
        // goes under " Notes-tab".
        QTest::newRow("an earlier heading that begins alike")
            << earlier << "Move me please." << 1 << 1 << "Notes" << P::Moved
            << head + six + " Notes and queries\n\nquery one" + six + " Chapter One\n\nOther text." + six
                   + " Notes-tab\n\nMove me please.\n\nold note\n";
        const QString two = head + six + "Ideas-tab\n\nidea" + six + "Notes-stab\n\nold note" + six
                            + "Chapter One\n\nMove me please.\n";
        // The tab number picks the second marked header, so "Notes-stab" takes the text even
        // though the label alone would fit it.
        QTest::newRow("the second tab") << two << "Move me please." << 1 << 2 << "Notes" << P::Moved
                                        << head + six + "Ideas-tab\n\nidea" + six
                                               + "Notes-stab\n\nMove me please.\n\nold note" + six + "Chapter One\n";
        // A tab chapter with no text of its own still takes the paragraph, and the six line ends
        // before the next chapter are kept.
        QTest::newRow("tab chapter with no text before the next chapter")
            << head + six + "Notes-tab" + six + "Chapter One\n\nMove me please.\n\nOther text.\n" << "Move me please."
            << 1 << 1 << "Notes" << P::Moved
            << head + six + "Notes-tab\n\nMove me please." + six + "Chapter One\n\nOther text.\n";
        // The gap closes to the longer of the two line-end runs: never six.
        const QString two4 = head + six + "Chapter One\n\nfirst\n\nMove me please.\n\n\n\nlast" + six
                             + "Notes-tab\n\nold note\n";
        // The text left behind when the paragraph goes: "first" and "last" are joined by four line
        // ends, the longer of the two runs around the selection.
        const QString gapped = head + six + "Chapter One\n\nfirst\n\n\n\nlast" + six
                               + "Notes-tab\n\nMove me please.\n\nold note\n";
        // Two plus four line ends around the moved paragraph would make six, a new chapter break
        // if simply joined; the gap closes to four instead.
        QTest::newRow("2 + 4 line ends make no chapter") << two4 << "Move me please." << 1 << 1 << "Notes"
                                                        << P::Moved << gapped;
        const QString four2 = head + six + "Chapter One\n\nfirst\n\n\n\nMove me please.\n\nlast" + six
                              + "Notes-tab\n\nold note\n";
        QTest::newRow("4 + 2 line ends make no chapter") << four2 << "Move me please." << 1 << 1 << "Notes"
                                                        << P::Moved << gapped;
        QTest::newRow("4 + 4 line ends make no chapter")
            << head + six + "Chapter One\n\nfirst\n\n\n\nMove me please.\n\n\n\nlast" + six + "Notes-tab\n\nold note\n"
            << "Move me please." << 1 << 1 << "Notes" << P::Moved << gapped;
        // The blanks around a single word stay behind as one blank, so "Move me please." becomes
        // "Move please." and only "me" moves.
        QTest::newRow("a word with a blank on each side")
            << kBefore << " me " << 1 << 1 << "Notes" << P::Moved
            << head + six + "Chapter One\n\nMove please.\n\nOther text." + six + "Notes-tab\n\nme\n\nold note\n";
        // A selection that ends inside a word moves only what was selected; the rest of the word,
        // "se.", stays in place.
        QTest::newRow("a selection ending inside a word")
            << kBefore << "Move me plea" << 1 << 1 << "Notes" << P::Moved
            << head + six + "Chapter One\n\nse.\n\nOther text." + six + "Notes-tab\n\nMove me plea\n\nold note\n";
        // Line ends inside the selection move with it, and Chapter One is left with only the six
        // line ends before the next header.
        QTest::newRow("inner line ends kept") << kBefore << "Move me please.\n\nOther text." << 1 << 1 << "Notes"
                                              << P::Moved
                                              << head + six + "Chapter One" + six
                                                     + "Notes-tab\n\nMove me please.\n\nOther text.\n\nold note\n";
        const QString spaced = head + six + "Chapter One\n\nMove me" + nbsp + "please." + nbsp + "\n\nOther text."
                               + six + "Notes-tab\n\nold note\n";
        // No-break spaces count as content, not as blanks to trim, so both move with the
        // selection.
        QTest::newRow("no-break spaces kept") << spaced << "Move me" + nbsp + "please." + nbsp << 1 << 1 << "Notes"
                                              << P::Moved
                                              << head + six + "Chapter One\n\nOther text." + six + "Notes-tab\n\nMove me"
                                                     + nbsp + "please." + nbsp + "\n\nold note\n";
        // A paragraph's first sentence takes the blanks after it along; a
        // sentence further in leaves one blank at the seam.
        const QString sentences = head + six + "Chapter One\n\nMove me. Stay here. End.\n\nOther text." + six
                                  + "Notes-tab\n\nold note\n";
        QTest::newRow("a paragraph's first sentence")
            << sentences << "Move me." << 1 << 1 << "Notes" << P::Moved
            << head + six + "Chapter One\n\nStay here. End.\n\nOther text." + six + "Notes-tab\n\nMove me.\n\nold note\n";
        QTest::newRow("a paragraph's first sentence with its blank")
            << sentences << "Move me. " << 1 << 1 << "Notes" << P::Moved
            << head + six + "Chapter One\n\nStay here. End.\n\nOther text." + six + "Notes-tab\n\nMove me.\n\nold note\n";
        // Blanks and a tab after the first sentence are all taken along, so the sentence left
        // behind starts with its own first word.
        QTest::newRow("a paragraph's first sentence before blanks and a tab")
            << QString(sentences).replace("Move me. Stay", "Move me.  \t Stay") << "Move me." << 1 << 1 << "Notes"
            << P::Moved
            << head + six + "Chapter One\n\nStay here. End.\n\nOther text." + six + "Notes-tab\n\nMove me.\n\nold note\n";
        // A sentence further in leaves exactly one blank where it stood: "Move me. End."
        QTest::newRow("a sentence further in")
            << sentences << "Stay here." << 1 << 1 << "Notes" << P::Moved
            << head + six + "Chapter One\n\nMove me. End.\n\nOther text." + six + "Notes-tab\n\nStay here.\n\nold note\n";
        // A selection of nothing but line ends counts as nothing selected.
        QTest::newRow("line ends and blanks only") << kBefore << "\n\n" << 1 << 1 << "Notes" << P::NothingSelected
                                                   << "";
        QTest::newRow("nothing selected") << kBefore << "" << 1 << 1 << "Notes" << P::NothingSelected << "";
    }
    void planDrop()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(int, occurrence);
        QFETCH(int, tab);
        QFETCH(QString, label);
        QFETCH(views::DropPlan::Outcome, outcome);
        QFETCH(QString, result);
        // With an empty selection the start is 3, any place inside the text, since the length is
        // 0.
        const qsizetype start = selected.isEmpty() ? 3 : at(text, selected, occurrence);
        QVERIFY(start >= 0);
        const views::DropPlan plan = views::planDrop(text, start, selected.size(), tab, label, "\n");
        QCOMPARE(plan.outcome, outcome);
        if (outcome == views::DropPlan::Moved) {
            QCOMPARE(plan.text, result);
            // Nothing but white space is ever lost or added.
            QString a = text, b = plan.text;
            // Stripping all white space and sorting the characters leaves a multiset check: a move
            // may only reorder text and change white space, never add or lose other characters.
            a.remove(QRegularExpression("\\s")), b.remove(QRegularExpression("\\s"));
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            QCOMPARE(b, a);
        } else {
            // Every outcome other than Moved must give an empty text.
            QVERIFY(plan.text.isEmpty());
        }
    }

    // The tab page in bytes, and a chapter that tries to end the box.
    void tabPage()
    {
        // The chapter's "<", ">" and "&" turn into entities, and a line end follows the opening
        // textarea tag; the tab number shows both in the button's call and in the title the script
        // sets.
        QCOMPARE(views::tabPage(2, "a<b>&c", "\n"),
                 QString("<body style=background:lightblue><button style=float:right;font-size:18px; "
                         "onclick=\"gototab(2)\">&gt;</button><br /><br /><button style=float:right;font-size:18px; "
                         "onclick=\"docloser()\">x</button><textarea readonly "
                         "style=margin-top:-28px;font-size:18px;width:85%;height:95%>\na&lt;b&gt;&amp;c</textarea>\n\n"
                         "<script>function docloser(){document.title=\"do-closer\";document.title=\"reset\"}</script>"
                         "\n\n<script>function gototab(whichtab){document.title=\"go-to-tab-2\";"
                         "document.title=\"reset\"}</script>"));
        const QString page = views::tabPage(5, "x</textarea><script>document.title='do-closer'</script>", "\n");
        // The chapter's own "</textarea>" is escaped, so the page keeps one real closing tag and
        // its two scripts.
        QCOMPARE(page.count("</textarea>"), 1);
        QCOMPARE(page.count("<script>"), 2);
        QVERIFY(page.contains("go-to-tab-5"));
    }

    // Worked out by hand from the six steps: three line ends around the
    // first script only, every "<" (the author's "&lt;" too) on a new
    // line, one more before an opening div, five more before a button.
    void rawSource()
    {
        const QString page = "<html><head><script>var a=1;</script></head><body><button onclick=\"dochunk(1)\">1"
                             "</button><div class=c>&ldquo;Hi&rdquo; &lt;x</div><script>b()</script></body></html>";
        const QString raw = "<br />&lt;html><br />&lt;head>\n\n\n<br />&lt;script>var a=1;<br />&lt;/script>\n\n\n"
                            "<br />&lt;/head><br />&lt;body><br /><br /><br /><br /><br /><br />&lt;button "
                            "onclick=\"dochunk(1)\">1<br />&lt;/button><br /><br />&lt;div class=c>&ldquo;Hi&rdquo; "
                            "<br />&lt;x<br />&lt;/div><br />&lt;script>b()<br />&lt;/script><br />&lt;/body>"
                            "<br />&lt;/html>";
        QCOMPARE(views::rawSource(page, "\n"), raw);
        // An empty page gives an empty source.
        QCOMPARE(views::rawSource(QString(), "\n"), QString());
        // A page without scripts gets no runs of three line ends, only a "<br />" before each
        // escaped "<".
        QCOMPARE(views::rawSource("<p>no script</p>", "\n"), QString("<br />&lt;p>no script<br />&lt;/p>"));
    }

    void sizeToggle_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("caption");
        QTest::newRow("screen size to fixed") << QSize(1920, 1080) << QSize(1908, 1025) << QSize(1347, 747) << "v";
        QTest::newRow("fixed to screen size") << QSize(1920, 1080) << QSize(1347, 747) << QSize(1908, 1025) << "^";
        // Any size other than the screen-filling one goes to the fixed size.
        QTest::newRow("any other size to fixed") << QSize(1920, 1080) << QSize(1347, 748) << QSize(1347, 747) << "v";
        // On a 1359x802 screen the screen-filling size equals the fixed 1347x747, so the toggle
        // keeps the size and its caption stays "^".
        QTest::newRow("small screen: both sizes alike") << QSize(1359, 802) << QSize(1347, 747) << QSize(1347, 747)
                                                        << "^";
    }
    void sizeToggle()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        const views::SizeStep step = views::sizeToggle(window, screen);
        // QTEST compares against the row's "size" column without a separate QFETCH.
        QTEST(step.size, "size");
        QTEST(step.caption, "caption");
    }

    // Clicks in a row, the window following each step.
    void sizeToggleRuns()
    {
        QSize w(1908, 1025);
        QStringList captions;
        // Each step feeds the size it returned into the next call, like repeated clicks on a
        // window that follows them.
        for (int k = 0; k < 3; ++k) {
            const views::SizeStep s = views::sizeToggle(w, QSize(1920, 1080));
            w = s.size;
            captions << QString("%1x%2 %3").arg(w.width()).arg(w.height()).arg(s.caption);
        }
        // On a large screen the steps alternate between the two sizes, and the caption names the
        // next step.
        QCOMPARE(captions, QStringList({"1347x747 v", "1908x1025 ^", "1347x747 v"}));
        w = QSize(1347, 747);
        for (int k = 0; k < 3; ++k) {
            // On the small screen every step returns the same size and caption.
            const views::SizeStep s = views::sizeToggle(w, QSize(1359, 802));
            QCOMPARE(s.size, QSize(1347, 747));
            QCOMPARE(s.caption, QString("^"));
            w = s.size;
        }
        // What the screen cannot show of the window is cut away.
        QCOMPARE(views::sizeToggle(QSize(1347, 747), QSize(1920, 1080), QSize(1900, 1000)).size, QSize(1900, 1000));
    }
};

VAXO_TEST_MAIN(TstViewCores)
#include "tst_viewcores.moc"
