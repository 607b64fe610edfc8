// The inline marks and the heading id rule.

#include "qxm/qxmsteps.h"
#include "kits/textops.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QRegularExpression>


namespace {

const QString quoteOpen = "&ldquo;<span style=\"color:purple\">";
const QString quoteClose = "</span>&rdquo;";
const QString italicOpen = "<i><span style=\"color:green\">";
const QString italicClose = "</span></i>";
const QString boldOpen = "<b><span style=\"color:red\">";
const QString boldClose = "</span></b>";
const QString codeOpen = "<code><span style=\"color:orange\">";
const QString tildeOpen = "<code><span style=\"color:magenta;font-size:20px\">";
const QString codeClose = "</span></code>";
const QString trouble = "<span style=\"color:red;font-size:20px\">?" "?trouble here?" "?</span>";

QString marked(const QString &block)
{
    return qxm::markPass(u' ' + block + u' ', "\n");
}

// The marks as eight replace-all steps per mark, word for word: what the
// one-pass implementation must equal.
// (The tilde's closing can be told from the backquote's by `tildeClose`.)
QString marksByReplacing(QString t, const QString &eol, const QString &tildeClose = codeClose)
{
    struct Seq {
        QString seq, word;
    };
    struct Mark {
        QString m, open, close;
        QList<Seq> hide, back;
    };
    const Seq a9{" ********* ", " spaceasterisk9space "}, a6{" ****** ", " spaceasterisk6space "},
        a3{" *** ", " spaceasterisk3space "}, a1{" * ", " spaceasteriskspace "},
        k{" ` ", " spacekumquaterspace "}, t1{" ~ ", " spacetilldancerspace "},
        t2{" ~ ~ ", " spacetilldancerspacespacetilldancerspace "},
        t2back{" ~ ~ " + trouble, " spacetilldancerspacespacetilldancerspace "};
    const QList<Mark> marks = {
        {"\"", quoteOpen, quoteClose, {}, {}},
        {"_", italicOpen, italicClose, {}, {}},
        {"*", boldOpen, boldClose, {a9, a6, a3, a1}, {a1, a3, a6, a9}},
        {"`", codeOpen, codeClose, {k}, {k}},
        {"~", tildeOpen, tildeClose, {t2, t1}, {t1, t2back}},
    };
    for (const Mark &m : marks) {
        for (const Seq &s : m.hide)
            t = textops::replaceAll(t, s.seq, s.word);
        t = textops::replaceAll(t, " " + m.m, " " + m.open);
        t = textops::replaceAll(t, m.m + " ", m.close + " ");
        t = textops::replaceAll(t, eol + m.m, eol + m.open);
        t = textops::replaceAll(t, m.m + eol, m.close + eol);
        for (const QString stop : {";", ",", ":", "."})
            t = textops::replaceAll(t, m.m + stop, m.close + stop);
        for (const Seq &s : m.back)
            t = textops::replaceAll(t, s.word, s.seq);
    }
    return t;
}

// True when the marks' elements in html nest: every closing closes the
// innermost open mark of its kind (some may stay open).
const QString tildeCloseSeen = codeClose + "<!--~-->";

bool marksNest(const QString &html, QString *why, const QString &tildeClose = codeClose)
{
    struct Kind {
        QString open, close;
    };
    const QList<Kind> kinds = {{quoteOpen, quoteClose}, {italicOpen, italicClose}, {boldOpen, boldClose},
                               {tildeOpen, tildeClose}, {codeOpen, codeClose}};
    QList<int> open;
    for (qsizetype i = 0; i < html.size(); ++i) {
        bool matched = false;
        for (int k = 0; k < kinds.size() && !matched; ++k) {
            if (QStringView(html).mid(i).startsWith(kinds[k].open)) {
                open.append(k);
                i += kinds[k].open.size() - 1;
                matched = true;
            }
        }
        for (int k = 0; k < kinds.size() && !matched; ++k) {
            if (!QStringView(html).mid(i).startsWith(kinds[k].close))
                continue;
            if (open.isEmpty() || kinds[open.last()].close != kinds[k].close) {
                *why = "a close at " + QString::number(i) + " with " + QString::number(open.size()) + " open";
                return false;
            }
            open.removeLast();
            i += kinds[k].close.size() - 1;
            matched = true;
        }
    }
    return true;
}

// True when every close tag of html closes the innermost open element
// (some may stay open): where marks cross, their elements close and open
// again, while the quotation marks stay text.
bool tagsNest(const QString &html, QString *why)
{
    static const QRegularExpression tag("<(/?)([a-z]+)[^>]*>");
    QStringList open;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty()) {
            open.append(m.captured(2));
        } else if (open.isEmpty() || open.takeLast() != m.captured(2)) {
            *why = "</" + m.captured(2) + "> at " + QString::number(m.capturedStart());
            return false;
        }
    }
    return true;
}

const QString quoteSpan = "<span style=\"color:purple\">";

// What a reader sees of marked HTML, the quotation marks as the author's
// double quotes, and what the author typed: the same but for the marks
// that became elements. So every underscore, asterisk, backquote and
// tilde is left out of both (as marks they are gone, as text they stay),
// and so are the placeholder words and the white space.
QString comparable(QString text)
{
    static const QRegularExpression marksAndSpace("[_*`~\\s]|space(asterisk[369]?|kumquater|tilldancer)space");
    return text.remove(marksAndSpace);
}
QString shownWithoutMarks(QString html)
{
    html.remove(trouble);
    QString out;
    for (qsizetype i = 0; i < html.size(); ++i) {
        if (html[i] == u'<') {
            i = html.indexOf(u'>', i);
            continue;
        }
        out += html[i];
    }
    return comparable(out.replace("&ldquo;", "\"").replace("&rdquo;", "\""));
}
QString typedWithoutMarks(const QString &typed)
{
    return comparable(typed);
}

}  // namespace

class TstQxmMarks : public QObject {
    Q_OBJECT
private slots:
    void marks_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("working");
        QTest::newRow("quotation before a full stop")
            << "said \"yes\"." << " said " + quoteOpen + "yes" + quoteClose + ". ";
        QTest::newRow("quoted block") << "\"Hi\"" << " " + quoteOpen + "Hi" + quoteClose + " ";
        QTest::newRow("quote before ? stays") << "\"Why\"?" << " " + quoteOpen + "Why\"? ";
        QTest::newRow("quote inside a word stays") << "don\"t" << " don\"t ";
        QTest::newRow("italic word") << "_word_" << " " + italicOpen + "word" + italicClose + " ";
        QTest::newRow("underscore inside a word stays") << "snake_case" << " snake_case ";
        QTest::newRow("underscore before a stop closes inside a word")
            << "_x ab_." << " " + italicOpen + "x ab" + italicClose + ". ";
        QTest::newRow("after a bracket nothing opens") << "(_a_)" << " (_a_) ";
        QTest::newRow("bold") << "*bold*, then" << " " + boldOpen + "bold" + boldClose + ", then ";
        QTest::newRow("lone asterisk stays") << "a * b" << " a * b ";
        QTest::newRow("rule stays") << "***" << " *** ";
        QTest::newRow("six and nine stay") << "****** and *********" << " ****** and ********* ";
        QTest::newRow("two asterisks: empty bold element")
            << "a ** b" << " a " + boldOpen + boldClose + " b ";
        QTest::newRow("code") << "`x`" << " " + codeOpen + "x" + codeClose + " ";
        QTest::newRow("lone backquote stays") << "a ` b" << " a ` b ";
        QTest::newRow("tilde") << "~big~" << " " + tildeOpen + "big" + codeClose + " ";
        QTest::newRow("lone tilde stays") << "a ~ b" << " a ~ b ";
        QTest::newRow("doubled tilde: trouble here") << "a ~ ~ b" << " a ~ ~ " + trouble + "b ";
        QTest::newRow("open after a line end") << "a\n_b_" << " a\n" + italicOpen + "b" + italicClose + " ";
        QTest::newRow("after a line end, before a blank: closes")
            << "_x a\n_ b" << " " + italicOpen + "x a\n" + italicClose + " b ";
        QTest::newRow("close before a line end") << "_a_\nb" << " " + italicOpen + "a" + italicClose + "\nb ";
        // A mark left open is closed by its block's HTML at the block's end.
        QTest::newRow("unclosed mark stays open") << "_open" << " " + italicOpen + "open ";
        QTest::newRow("a closing mark with nothing open is its character")
            << "a_ b* c\" d`, e~. ab_." << " a_ b* c\" d`, e~. ab_. ";
        QTest::newRow("a second closing mark is its character") << "_a_ b_ c" << " " + italicOpen + "a" + italicClose + " b_ c ";
        QTest::newRow("crossing marks nest") << "_a *b_ c*"
            << " " + italicOpen + "a " + boldOpen + "b" + boldClose + italicClose + " " + boldOpen + "c" + boldClose + " ";
        QTest::newRow("crossing quote and italic") << "\"a _b\" c_"
            << " " + quoteOpen + "a " + italicOpen + "b" + italicClose + quoteClose + " " + italicOpen + "c" + italicClose + " ";
        // Only the quote's element closes and opens again: each quotation
        // mark stands where it was typed.
        QTest::newRow("crossing italic and quote") << "She said _a \"bold_ claim\" today."
            << " She said " + italicOpen + "a " + quoteOpen + "bold</span>" + italicClose + " " + quoteSpan + "claim"
                   + quoteClose + " today. ";
        QTest::newRow("crossing bold and quote after a line end") << "*a \"b*\n\" c"
            << " " + boldOpen + "a " + quoteOpen + "b</span>" + boldClose + quoteSpan + "\n" + quoteClose + " c ";
        QTest::newRow("the same mark opened twice nests") << "_a _b_ c_"
            << " " + italicOpen + "a " + italicOpen + "b" + italicClose + " c" + italicClose + " ";
        QTest::newRow("a token character of the text stays")
            << QString("_a\uFDD1 b\uFDDF_") << " " + italicOpen + QString("a\uFDD1 b\uFDDF") + italicClose + " ";
        QTest::newRow("typed placeholder") << "x spaceasteriskspace y" << " x * y ";
        QTest::newRow("typed placeholder, any case") << "x SpaceKumquaterSpace y" << " x ` y ";
        QTest::newRow("nothing opens after an entity") << "a &lt;_b" << " a &lt;_b ";
        QTest::newRow("a mark right inside another's element stays")
            << "\"_a_\"" << " " + quoteOpen + "_a_" + quoteClose + " ";
    }
    void marks()
    {
        QFETCH(QString, block);
        QFETCH(QString, working);
        QCOMPARE(marked(block), working);
    }

    // Where the eight replace-all steps per mark give marks that nest (some
    // may stay open, for the block closes them), the pass gives the same
    // text; where they do not (a lone close, crossing marks), the pass's
    // marks nest all the same. Always the reader sees the text as typed,
    // each quotation mark where its double quote stands. Over many short
    // texts of marks, stops, blanks and line ends.
    void marksEqualReplacingStepByStep()
    {
        const QStringList pieces = {" ", " ", "\n", "a", "b", "\"", "_", "*", "`", "~", ";", ",", ":",
                                    ".", "?", "(", "=", ">", " * ", " *** ", " ~ ~ ", " ` ",
                                    " spaceasteriskspace ", " spacetilldancerspace "};
        QRandomGenerator rng(20240611);
        int equal = 0;
        for (int n = 0; n < 4000; ++n) {
            QString t = " ";
            const int len = 1 + int(rng.bounded(14));
            for (int k = 0; k < len; ++k)
                t += pieces[int(rng.bounded(pieces.size()))];
            t += " ";
            const QString seen = marksByReplacing(t, "\n", tildeCloseSeen);
            const QString expected = QString(seen).replace(tildeCloseSeen, codeClose);
            const QString got = qxm::markPass(t, "\n");
            QString why;
            if (!tagsNest(got, &why))
                QFAIL(qPrintable("marks do not nest for [" + t + "]: " + got + " (" + why + ")"));
            if (shownWithoutMarks(got) != typedWithoutMarks(t))
                QFAIL(qPrintable("not the text as typed for [" + t + "]: " + got));
            if (marksNest(seen, &why, tildeCloseSeen)) {
                ++equal;
                if (got != expected)
                    QFAIL(qPrintable("differs for [" + t + "]: " + got + " vs " + expected));
            }
        }
        QVERIFY2(equal > 2000, qPrintable(QString::number(equal)));
    }

    void marksWithTwoCharacterLineEnd()
    {
        const QString t = " a\r\n_b_\r\nc ";
        QCOMPARE(qxm::markPass(t, "\r\n"), marksByReplacing(t, "\r\n"));
        QCOMPARE(qxm::markPass(t, "\r\n"), " a\r\n" + italicOpen + "b" + italicClose + "\r\nc ");
    }

    void headingIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("title") << " My Book" << "my_book";
        QTest::newRow("marks and stops") << " ## Chapter 1: The Start!" << "chapter_1_the_start_";
        QTest::newRow("dashes stay") << " ### A -- B" << "a_--_b";
        QTest::newRow("contents") << "Table of Contents" << "table_of_contents";
        QTest::newRow("contents, any case") << " ## TABLE of contents" << "table_of_contents";
        QTest::newRow("italic mark left out") << " ## The _Big_ Day" << "the_big_day";
        QTest::newRow("quotation marks left out") << "\"Quoted\" title" << "quoted_title";
        QTest::newRow("bold mark left out") << "*Bold* move" << "bold_move";
        QTest::newRow("quote inside a word stays") << "Say\"cheese" << "say\"cheese";
        QTest::newRow("four stops shrink to one") << "a....b" << "a_b";
        QTest::newRow("five stops shrink to two") << "a.....b" << "a__b";
        QTest::newRow("apostrophe") << "Ann's way" << "ann_s_way";
        QTest::newRow("second line") << "One\n two" << "one_two";
        QTest::newRow("less-than as typed") << "A<B" << "a&lt_b";
        QTest::newRow("less-than as stored") << "A&lt;B" << "a&lt_b";
        QTest::newRow("web address kept as text") << "See http://x.com" << "see_http_//x_com";
        // An id holds no white space of any kind, no control character and
        // no noncharacter.
        QTest::newRow("tab") << "Tab\there" << "tab_here";
        QTest::newRow("form feed") << "Form\fFeed" << "form_feed";
        QTest::newRow("controls") << QString("a\x01" "b\x7f" " c\u0085" "d") << "a_b_c_d";
        QTest::newRow("no-break space") << "Evil\u00a0Book" << "evil_book";
        QTest::newRow("spaces of Unicode") << "a\u2009b\u3000c\u202fd\u2028e" << "a_b_c_d_e";
        QTest::newRow("noncharacters") << QString("Non") + QChar(0xFFFF) + "char" + QChar(0xFDD0) + "s" << "non_char_s";
    }
    void headingIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(qxm::headingId(text), id);
    }

    // An id in an attribute: its characters escaped, so the document
    // holds the id exactly; a link to it percent-encodes it.
    void attributeTextAndIdLink()
    {
        QCOMPARE(qxm::attributeText("a&lt_b <c> \"d\""), QString("a&amp;lt_b &lt;c&gt; &quot;d&quot;"));
        QCOMPARE(qxm::idLink("a&lt_b \"d\" 50% \u00fc#"), QString("#a&amp;lt_b%20%22d%22%2050%25%20%C3%BC%23"));
        QCOMPARE(qxm::idLink(""), QString("#"));
    }
};

VAXO_TEST_MAIN(TstQxmMarks)
#include "tst_qxmmarks.moc"
