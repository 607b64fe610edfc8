// The formatted-text engine on fixed metrics: every character is half its
// size wide (10-point text: 5 points a character), ascent 0.8 and descent
// 0.2 of the size, so a line with no leading is as high as its size.

#include "pdf/formattedtext.h"
#include "testenv.h"

#include <QHash>

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/utext.h>

#include <memory>
#include <set>

using namespace ftext;

namespace {

// A font source with no real fonts. font() hands out ids in order of first request and gives -1
// for "Missing", a font that cannot be had; style and embed are ignored. face() gives the symbol
// face for ZapfDingbats and one shared plain face for every other name.
class Fonts : public FontSource {
public:
    int font(const QString &name, int style, bool embed) override
    {
        Q_UNUSED(style);
        Q_UNUSED(embed);
        if (name == u"Missing")
            return -1;
        // A repeated name gets the id it got first. Ids equal positions in m_names, so name(id)
        // reverses font(), and QList::value gives an empty name for an unknown id.
        if (!m_ids.contains(name)) {
            m_ids.insert(name, int(m_names.size()));
            m_names << name;
        }
        return m_ids.value(name);
    }
    // Both faces are members, so the returned reference lives as long as this Fonts object.
    const FontFace &face(int id) const override { return name(id) == u"ZapfDingbats" ? m_symbol : m_face; }
    QString name(int id) const { return m_names.value(id); }

private:
    FontFace m_face;
    // Built once by an immediately called lambda: a default face with only symbol set.
    FontFace m_symbol = [] {
        FontFace f;
        f.symbol = true;
        return f;
    }();
    QHash<QString, int> m_ids;
    QStringList m_names;
};

// The result of laying a whole text: its lines in order, the text state after the last line, and
// the sum of the line heights.
struct Laid {
    QVector<Line> lines;
    TextState end;
    double height = 0;
};

// The body state is Georgia at 10 points; its font is asked for first, so it gets id 0. With
// leading 0 a line is as high as its tallest font.
TextState body(Fonts &fonts, double leading = 0)
{
    TextState s;
    s.fontName = QStringLiteral("Georgia");
    s.fontId = fonts.font(s.fontName, 0, true);
    s.size = 10;
    s.leading = leading;
    return s;
}

// Each next() call yields one line at the same width and alignment until done(). endState() is
// read only after the last line, so it reflects every tag in the text.
Laid lay(Fonts &fonts, const QString &text, double width, int align = AlignLeft, double leading = 0)
{
    Layout layout(text, body(fonts, leading), fonts);
    Laid out;
    while (!layout.done()) {
        out.lines << layout.next(width, align);
        out.height += out.lines.last().height;
    }
    out.end = layout.endState();
    return out;
}

// Joins the run texts as they are stored in the line, with no reordering.
QString lineText(const Line &l)
{
    QString s;
    for (const Run &r : l.runs)
        s += r.text;
    return s;
}

// The line's characters as they stand from left to right (a right-to-left
// run's turned around), as ICU's ubidi_writeReordered gives a line.
QString standing(const Line &l)
{
    // Each glyph names a cluster, an offset and length in its run's text, so a surrogate pair or a
    // multi-character cluster is added once, in glyph order.
    QString s;
    for (const Run &r : l.runs)
        for (const Glyph &g : r.glyphs)
            s += r.text.mid(g.cluster, g.clusterLength);
    return s;
}

// Characters in reverse: a right-to-left word as it stands.
QString turned(const QString &s)
{
    // Reverses UTF-16 units one by one, so it suits BMP text only.
    QString out;
    for (qsizetype i = s.size(); i-- > 0;)
        out += s.at(i);
    return out;
}

// One entry per line, in line order.
QStringList standingLines(const Laid &laid)
{
    QStringList out;
    for (const Line &l : laid.lines)
        out << standing(l);
    return out;
}

QStringList texts(const Laid &laid)
{
    QStringList out;
    for (const Line &l : laid.lines)
        out << lineText(l);
    return out;
}

// Where the line's ink ends: the last run's start, its advance and the
// stretch of its blanks.
double rightEnd(const Line &l)
{
    // Trailing blanks are no ink, so they are chopped before measuring. Each character is 0.5 of
    // the run's size wide, and in a stretched run each inner blank adds the line's wordSpacing.
    // For example, a stretched "aa bb" at x 0 and size 10 with spacing 2 ends at 25 + 2 = 27.
    const Run &r = l.runs.last();
    QString t = r.text;
    while (t.endsWith(u' '))
        t.chop(1);
    const double stretch = r.stretched ? t.count(u' ') * l.wordSpacing : 0;
    return r.x + t.size() * 0.5 * r.size + stretch;
}

// A line of a paragraph as ICU orders it: ubidi_writeReordered of the
// paragraph's characters [from, to) (the paragraph's level from its first
// strong letter).
QString icuLine(const QString &paragraph, int from, int to)
{
    // The whole paragraph is given to ICU, so each line's order depends on the paragraph's level.
    // ubidi_setLine cuts [from, to) out of it, and ubidi_writeReordered with no options writes
    // that line in visual order. On any failure the text "ICU failed" comes back, and the
    // comparison shows it.
    UErrorCode error = U_ZERO_ERROR;
    UBiDi *para = ubidi_open();
    UBiDi *line = ubidi_open();
    ubidi_setPara(para, reinterpret_cast<const UChar *>(paragraph.utf16()), int32_t(paragraph.size()), UBIDI_DEFAULT_LTR,
                  nullptr, &error);
    ubidi_setLine(para, from, to, line, &error);
    QString out(to - from, QChar());
    const int32_t n = ubidi_writeReordered(line, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), 0, &error);
    ubidi_close(line);
    ubidi_close(para);
    return U_SUCCESS(error) ? out.left(n) : QStringLiteral("ICU failed");
}

// Where ICU's line breaker lets a line begin in text.
std::set<int> lineBoundaries(const QString &text)
{
    // A root-locale line iterator over the QString's own UTF-16 buffer, so the text must outlive
    // the loop. The set holds every allowed start, 0 and the text's end included.
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), error));
    UText *ut = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &error);
    breaker->setText(ut, error);
    std::set<int> out;
    for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE; at = breaker->next())
        out.insert(at);
    utext_close(ut);
    return out;
}

// Where each line of a laid-out paragraph begins in it, and how long it is
// (the blanks where a line breaks belong to no line).
QList<QPair<int, int>> lineRanges(const QString &paragraph, const Laid &laid)
{
    // Blanks are skipped only between lines, never before the first, because the layout drops
    // blanks where a line wraps. Each length is the count of the line's standing characters. For
    // example, "ab cd" laid as "ab" and "cd" gives (0,2) and (3,2).
    QList<QPair<int, int>> out;
    int at = 0;
    for (const Line &l : laid.lines) {
        while (at < paragraph.size() && paragraph.at(at) == u' ' && !out.isEmpty())
            ++at;
        const int length = int(standing(l).size());
        out << qMakePair(at, length);
        at += length;
    }
    return out;
}

}  // namespace

class TstFormattedText : public QObject {
    Q_OBJECT
private slots:
    // The columns give the state after laying the text at width 1000. Tag names are upper case
    // only. A size must be a positive number, a colour a whole number from 0 and below 16777216,
    // leading at least 0, and a font name not empty. A font that cannot be had swallows its tag
    // and leaves the font as it was.
    void tags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("colour");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("leading");
        QTest::addColumn<QString>("font");
        // Every tag, each closed by "]", prints nothing and sets its state.
        QTest::newRow("colour") << "\\FC[255]red" << "red" << 255 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("size") << "\\FS[20]big" << "big" << 0 << 20.0 << 0.0 << "Georgia";
        QTest::newRow("decimal size") << "\\FS[10.5]x" << "x" << 0 << 10.5 << 0.0 << "Georgia";
        QTest::newRow("leading") << "\\LD[30]x" << "x" << 0 << 10.0 << 30.0 << "Georgia";
        QTest::newRow("font") << "\\FT[ZapfDingbats]l" << "l" << 0 << 10.0 << 0.0 << "ZapfDingbats";
        QTest::newRow("bookmark") << "a\\BM[Chapter 1]b" << "ab" << 0 << 10.0 << 0.0 << "Georgia";
        // Several tags in a row: the last of each kind sets the end state.
        QTest::newRow("drop capital") << "\\FC[200]\\FS[45]T\\FC[0]\\FS[10]\\LD[30]he end"
                                      << "The end" << 0 << 10.0 << 30.0 << "Georgia";
        // "\\" prints one backslash, and the "FS[20]" after it prints as text.
        QTest::newRow("escaped backslash") << "a\\\\FS[20]b" << "a\\FS[20]b" << 0 << 10.0 << 0.0
                                           << "Georgia";
        // Unknown and broken tags print as text and change nothing.
        QTest::newRow("unknown tag") << "\\XY[1]z" << "\\XY[1]z" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("lower case") << "\\fs[20]z" << "\\fs[20]z" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("no closing bracket") << "\\FS[20 z" << "\\FS[20 z" << 0 << 10.0 << 0.0
                                            << "Georgia";
        QTest::newRow("bad size") << "\\FS[big]z" << "\\FS[big]z" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("zero size") << "\\FS[0]z" << "\\FS[0]z" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("negative colour") << "\\FC[-5]z" << "\\FC[-5]z" << 0 << 10.0 << 0.0
                                         << "Georgia";
        QTest::newRow("colour too big") << "\\FC[16777216]z" << "\\FC[16777216]z" << 0 << 10.0
                                        << 0.0 << "Georgia";
        QTest::newRow("fractional colour") << "\\FC[1.5]z" << "\\FC[1.5]z" << 0 << 10.0 << 0.0
                                           << "Georgia";
        QTest::newRow("negative leading") << "\\LD[-1]z" << "\\LD[-1]z" << 0 << 10.0 << 0.0
                                          << "Georgia";
        QTest::newRow("empty font") << "\\FT[]z" << "\\FT[]z" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("font that cannot be had") << "\\FT[Missing]z" << "z" << 0 << 10.0 << 0.0
                                                 << "Georgia";
        QTest::newRow("lone backslash") << "a\\b" << "a\\b" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("backslash at the end") << "a\\" << "a\\" << 0 << 10.0 << 0.0 << "Georgia";
        QTest::newRow("tag cut short") << "\\FC" << "\\FC" << 0 << 10.0 << 0.0 << "Georgia";
        // A broken tag prints as text, and the well-formed tag after it still takes effect.
        QTest::newRow("broken then good") << "\\FS[x \\FC[255]y" << "\\FS[x y" << 255 << 10.0
                                          << 0.0 << "Georgia";
    }
    void tags()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        Fonts fonts;
        const Laid laid = lay(fonts, text, 1000);
        // Lines are joined with "|" so that an unexpected wrap shows in the text.
        QCOMPARE(texts(laid).join(QLatin1Char('|')), printed);
        QTEST(int(laid.end.colour), "colour");
        QTEST(laid.end.size, "size");
        QTEST(laid.end.leading, "leading");
        QTEST(laid.end.fontName, "font");
    }

    // Each tag starts a new run. With 5 points per character at size 10, "ab" ends at 10, so "cd"
    // starts there and ends at 20. "ef" at size 20 is 10 per character, so "gh" starts at 40.
    void tagsShapeTheRuns()
    {
        Fonts fonts;
        const Laid laid = lay(fonts, QStringLiteral("ab\\FC[255]cd\\FS[20]ef\\FT[Times]gh"), 1000);
        QCOMPARE(laid.lines.size(), 1);
        const Line &l = laid.lines.first();
        QCOMPARE(l.runs.size(), 4);
        QCOMPARE(l.runs[0].text, QStringLiteral("ab"));
        QCOMPARE(l.runs[1].colour, 255u);
        QCOMPARE(l.runs[1].x, 10.0);
        QCOMPARE(l.runs[2].size, 20.0);
        QCOMPARE(l.runs[2].x, 20.0);
        QCOMPARE(fonts.name(l.runs[3].fontId), QStringLiteral("Times"));
        QCOMPARE(l.runs[3].x, 40.0);
        // The tallest font sets the line: 20 high, baseline 4 above its foot.
        QCOMPARE(l.height, 20.0);
        QCOMPARE(l.descent, 4.0);
    }

    // A bookmark goes with the line it stands on; "\BM[]" is kept with its empty name, and the
    // line holding only that tag after the last line end still counts as a line.
    void bookmarksGoWithTheirLine()
    {
        Fonts fonts;
        const Laid laid = lay(fonts, QStringLiteral("one\n\\BM[Two]two\n\\BM[]"), 1000);
        QCOMPARE(texts(laid), QStringList({"one", "two", ""}));
        QCOMPARE(laid.lines[0].bookmarks, QStringList());
        QCOMPARE(laid.lines[1].bookmarks, QStringList({"Two"}));
        QCOMPARE(laid.lines[2].bookmarks, QStringList({""}));
    }

    // At width 50 a line holds 10 characters. A word longer than a line goes to a fresh line first
    // and is then cut into 10-character pieces. Blanks where a line wraps are dropped, and a width
    // below one character still takes one character a line. A no-break space binds its words, and
    // a style change inside a word makes no break: "bb\FC[255]bb" moves as the single word "bbbb".
    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        // At 10 points a character is 5 wide: 10 characters fill 50.
        QTest::newRow("wraps at blanks") << "aaaa bbbb cccc" << 50.0 << QStringList{"aaaa bbbb", "cccc"};
        QTest::newRow("exact fit") << "aaaaa bbbb" << 50.0 << QStringList{"aaaaa bbbb"};
        QTest::newRow("long word split") << QString(25, u'a') << 50.0
                                         << QStringList{QString(10, u'a'), QString(10, u'a'), "aaaaa"};
        QTest::newRow("long word after a short one")
            << "ab aaaaaaaaaaaaaaa" << 50.0 << QStringList{"ab", QString(10, u'a'), "aaaaa"};
        QTest::newRow("blanks inside a line stay") << "aa   bb" << 50.0 << QStringList{"aa   bb"};
        QTest::newRow("blanks at a wrap go") << "aaaa bbbb     cccc" << 50.0
                                             << QStringList{"aaaa bbbb", "cccc"};
        QTest::newRow("narrower than a character") << "abc" << 3.0 << QStringList{"a", "b", "c"};
        QTest::newRow("no-break space holds") << QString::fromUtf8("aaaa\u00A0bbbb cc") << 50.0
                                              << QStringList{QString::fromUtf8("aaaa\u00A0bbbb"), "cc"};
        QTest::newRow("style change inside a word")
            << "aaaaaaa bb\\FC[255]bb" << 50.0 << QStringList{"aaaaaaa", "bbbb"};
    }
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        Fonts fonts;
        QTEST(texts(lay(fonts, text, width)), "lines");
    }

    // Laid with leading 30, so each line, empty or not, is 30 high. A final line end adds no line,
    // but "a\n\n" ends on an empty line. An empty text, or a lone line end, gives one empty line,
    // and CR LF counts as a single end. Tags after the last text of a line stay with that line.
    void lineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("line end") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("final line end adds no line") << "a\n" << QStringList{"a"};
        QTest::newRow("empty line") << "a\n\nb" << QStringList{"a", "", "b"};
        QTest::newRow("empty line at the end") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("leading line end") << "\na" << QStringList{"", "a"};
        QTest::newRow("empty text") << "" << QStringList{""};
        QTest::newRow("only a line end") << "\n" << QStringList{""};
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
        QTest::newRow("margin tag") << "\\FC[200]pop\\FC[0]\n" << QStringList{"pop"};
    }
    void lineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        Fonts fonts;
        const Laid laid = lay(fonts, text, 1000, AlignLeft, 30);
        QCOMPARE(texts(laid), lines);
        // 30 times the line count holds only if empty lines take the full leading too.
        QCOMPARE(laid.height, 30.0 * lines.size());
    }

    void indentAfterLineEnd()
    {
        // Blanks that open a line after a line end indent it; blanks at a
        // wrap do not.
        Fonts fonts;
        const Laid laid = lay(fonts, QStringLiteral("aaaa bbbb  cc\n  dd"), 50);
        QCOMPARE(texts(laid), QStringList({"aaaa bbbb", "cc", "dd"}));
        // The two blanks before "cc" fall at the wrap, so "cc" starts at the margin; "  dd"
        // follows a line end, so its two blanks indent it by 10.
        QCOMPARE(laid.lines[1].runs[0].x, 0.0);
        QCOMPARE(laid.lines[2].runs[0].x, 10.0);
    }

    // The tab rows here and below imply that kTabStop is 24 (for example, 100 - 24 - 35 = 41 in
    // the right-to-left tab row). "ABCDEFGHIJ" is 50 wide, past the stop at 48, so its tab goes to
    // 72. With width 60 the stop at 72 lies beyond the line, so the tab wraps to the first stop of
    // the next line. In the list item the bullet is 5 wide, so the last run starts at 29.
    void tabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("line");
        QTest::addColumn<double>("x");  // of the line's last run
        QTest::newRow("first stop") << "\tA" << 200.0 << 0 << kTabStop;
        QTest::newRow("after text") << "AB\tC" << 200.0 << 0 << kTabStop;
        QTest::newRow("two tabs") << "\t\tA" << 200.0 << 0 << 2 * kTabStop;
        QTest::newRow("seven tabs") << "\t\t\t\t\t\t\tA" << 400.0 << 0 << 7 * kTabStop;
        QTest::newRow("past a stop") << "ABCDEFGHIJ\tK" << 200.0 << 0 << 3 * kTabStop;
        QTest::newRow("blank before a tab") << "A \tB" << 200.0 << 0 << kTabStop;
        QTest::newRow("stop beyond the line wraps") << "AAAAAAAAAA\tB" << 60.0 << 1 << kTabStop;
        QTest::newRow("list item") << "\t\\FT[ZapfDingbats]l\\FT[Georgia]  item" << 200.0 << 0
                                   << kTabStop + 5;
        QTest::newRow("tab after a line end") << "A\n\tB" << 200.0 << 1 << kTabStop;
    }
    void tabs()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, line);
        Fonts fonts;
        const Laid laid = lay(fonts, text, width);
        // Guards the index below when a row expects a wrap that did not happen.
        QVERIFY(line < laid.lines.size());
        QTEST(laid.lines[line].runs.last().x, "x");
    }

    // "aaaa bb" is 35 wide, so centring starts it at (100 - 35) / 2 = 32.5 and right alignment at
    // 65. The only line is the paragraph's last, so justifying leaves it at 0 with no spacing.
    void alignment_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("x");
        // "aaaa bb" is 35 wide in a 100 wide area.
        QTest::newRow("left") << int(AlignLeft) << 0.0;
        QTest::newRow("center") << int(AlignCenter) << 32.5;
        QTest::newRow("right") << int(AlignRight) << 65.0;
        QTest::newRow("justify, last line") << int(AlignJustify) << 0.0;
    }
    void alignment()
    {
        QFETCH(int, align);
        Fonts fonts;
        const Laid laid = lay(fonts, QStringLiteral("aaaa bb"), 100, align);
        QTEST(laid.lines[0].runs[0].x, "x");
        QCOMPARE(laid.lines[0].wordSpacing, 0.0);
    }

    void rightAndJustifiedLinesEndAtTheRightEdge_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("text");
        // Width 173 is no multiple of 5, so the blanks must stretch by fractions to reach the edge
        // exactly.
        const QString prose = QStringLiteral(
            "It is a truth universally acknowledged, that a single man in possession of a good "
            "fortune, must be in want of a wife.");
        QTest::newRow("right") << int(AlignRight) << prose;
        QTest::newRow("justify") << int(AlignJustify) << prose;
        QTest::newRow("justify with styles")
            << int(AlignJustify)
            << "\\FC[200]\\FS[45]I\\FC[0]\\FS[10]\\LD[30]t is a truth \\FS[12]universally "
               "acknowledged\\FS[10], that a single man in possession of a good fortune.";
        QTest::newRow("justify after a tab")
            << int(AlignJustify) << "\t" + prose;
    }
    void rightAndJustifiedLinesEndAtTheRightEdge()
    {
        QFETCH(int, align);
        QFETCH(QString, text);
        Fonts fonts;
        const double width = 173;
        const Laid laid = lay(fonts, text, width, align);
        QVERIFY(laid.lines.size() >= 3);
        for (int i = 0; i < laid.lines.size(); ++i) {
            const Line &l = laid.lines[i];
            if (align == AlignJustify && l.paragraphEnd) {
                QCOMPARE(l.wordSpacing, 0.0);  // a paragraph's last line stays left
                continue;
            }
            // rightEnd measures ink only, so trailing blanks do not count toward the edge.
            QVERIFY2(qAbs(rightEnd(l) - width) < 1e-6,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(i).arg(rightEnd(l))));
        }
    }

    void justifyStopsAtLineEnds()
    {
        // A line that a line end closes is a paragraph's last line.
        Fonts fonts;
        const Laid laid = lay(fonts, QStringLiteral("aa bb cc dd\nee ff gg hh ii"), 48, AlignJustify);
        // "dd" is closed by a line end and "hh ii" by the text's end; both are paragraph ends and
        // keep spacing 0.
        QCOMPARE(texts(laid), QStringList({"aa bb cc", "dd", "ee ff gg", "hh ii"}));
        QVERIFY(laid.lines[0].wordSpacing > 0);
        QCOMPARE(laid.lines[1].wordSpacing, 0.0);
        QVERIFY(laid.lines[2].wordSpacing > 0);
        QCOMPARE(laid.lines[3].wordSpacing, 0.0);
    }

    void blanksNarrowToTakeAWord_data()
    {
        // Characters and blanks are 5 wide; a blank may give up a third of
        // its width. A word that fits only when the blanks narrow goes on
        // the line when they narrow less than they would widen without it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("align");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("spacing");  // the first line's
        // "aaa bbb ccc ddd" is 75 wide at width 72: its three blanks narrow by 1 each, within the
        // 5/3 a blank may give up. Without "ddd" the line is 55 wide, and its two blanks would
        // widen by 8.5.
        QTest::newRow("narrows by 1 where it would widen by 8.5")
            << "aaa bbb ccc ddd e" << 72.0 << int(AlignJustify) << QStringList({"aaa bbb ccc ddd", "e"}) << -1.0;
        QTest::newRow("a paragraph's last line narrows too")
            << "aaa bbb ccc ddd" << 72.0 << int(AlignJustify) << QStringList({"aaa bbb ccc ddd"}) << -1.0;
        // 75 - 69 = 6 over three blanks is 2 each, more than 5/3, so "ddd" wraps, and "aaa bbb
        // ccc" widens 14 / 2 = 7.
        QTest::newRow("narrowing by 2 is more than a blank gives up")
            << "aaa bbb ccc ddd e" << 69.0 << int(AlignJustify) << QStringList({"aaa bbb ccc", "ddd e"}) << 7.0;
        // "a b c d e f g h i" is 85 wide: 6 over 8 blanks is 0.75, while leaving "i" off widens 4
        // over 7 blanks, about 0.57, so "i" wraps.
        QTest::newRow("narrowing by 0.75 against widening by 0.57")
            << "a b c d e f g h i j" << 79.0 << int(AlignJustify) << QStringList({"a b c d e f g h", "i j"})
            << 4.0 / 7;
        // At width 80 the narrowing is 5 / 8 = 0.625 against a widening of 5 / 7, about 0.71, so
        // "i" stays.
        QTest::newRow("narrowing by 0.625 against widening by 0.71")
            << "a b c d e f g h i j" << 80.0 << int(AlignJustify) << QStringList({"a b c d e f g h i", "j"})
            << -5.0 / 8;
        QTest::newRow("left-aligned lines never narrow")
            << "aaa bbb ccc ddd e" << 72.0 << int(AlignLeft) << QStringList({"aaa bbb ccc", "ddd e"}) << 0.0;
        // "a b c" is 25 wide, so the tab goes to 48 and "dd" ends at 58. Only the single blank
        // after the tab could narrow, by 3, which is too much, so "eee" wraps. The blanks before
        // the tab do not stretch, which leaves spacing 0.
        QTest::newRow("blanks before a tab stop keep their width")
            << "a b c\tdd eee" << 75.0 << int(AlignJustify) << QStringList({"a b cdd", "eee"}) << 0.0;
    }
    void blanksNarrowToTakeAWord()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, align);
        QFETCH(double, spacing);
        Fonts fonts;
        const Laid laid = lay(fonts, text, width, align);
        QTEST(texts(laid), "lines");
        // A tolerance rather than equality, since spacings such as 4/7 are not exact in binary.
        QVERIFY2(qAbs(laid.lines[0].wordSpacing - spacing) < 1e-9, qPrintable(QString::number(laid.lines[0].wordSpacing)));
        // Lines whose blanks changed width must end exactly at the edge.
        if (spacing != 0)
            QVERIFY(qAbs(rightEnd(laid.lines[0]) - width) < 1e-6);
    }

    // Each line is as high as the greater of its leading and its tallest font: 10 with no leading,
    // 45 for a 45-point line under leading 30. The drop-capital text gives 45 + 30 = 75. A leading
    // tag at the end of a line already sets that line, so both lines are 50.
    void lineHeights_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("leading");
        QTest::addColumn<double>("height");
        QTest::newRow("leading over the font") << "a\nb\nc" << 30.0 << 90.0;
        QTest::newRow("font over the leading") << "\\FS[45]a" << 30.0 << 45.0;
        QTest::newRow("no leading") << "a\nb" << 0.0 << 20.0;
        QTest::newRow("drop capital line") << "\\FS[45]T\\FS[10]he\nsecond" << 30.0 << 75.0;
        QTest::newRow("leading from a tag") << "a\\LD[50]\nb" << 30.0 << 100.0;
        QTest::newRow("huge leading") << "a b c" << 5000.0 << 5000.0;
    }
    void lineHeights()
    {
        QFETCH(QString, text);
        QFETCH(double, leading);
        Fonts fonts;
        const Laid laid = lay(fonts, text, 1000, AlignLeft, leading);
        QTEST(laid.height, "height");
    }

    void endsWithoutEndlessLoops()
    {
        Fonts fonts;
        // A 3,000-character word at width 50: 10 characters a line.
        const QString word(3000, u'w');
        // 3000 / 10 = 300 lines of 30 each.
        QCOMPARE(lay(fonts, word, 50, AlignJustify, 30).height, 300 * 30.0);
        // Width 0 still moves on, one character a line.
        QCOMPARE(texts(lay(fonts, QStringLiteral("ab c"), 0)), QStringList({"a", "b", "c"}));
        // A tab wider than the area.
        QCOMPARE(texts(lay(fonts, QStringLiteral("\t\tab"), 10)).size(), 3);
    }

    // mark() is taken after the first line and records where the next line starts. reset() returns
    // there even after done(), and the following lines may use another width: at 25 (five
    // characters) "cccc dddd" becomes two lines.
    void marksGoBack()
    {
        Fonts fonts;
        Layout layout(QStringLiteral("aaaa bbbb cccc dddd"), body(fonts), fonts);
        QCOMPARE(lineText(layout.next(50, AlignLeft)), QStringLiteral("aaaa bbbb"));
        const Layout::Mark mark = layout.mark();
        QCOMPARE(lineText(layout.next(50, AlignLeft)), QStringLiteral("cccc dddd"));
        QVERIFY(layout.done());
        layout.reset(mark);
        QVERIFY(!layout.done());
        QCOMPARE(lineText(layout.next(25, AlignLeft)), QStringLiteral("cccc"));
        QCOMPARE(lineText(layout.next(25, AlignLeft)), QStringLiteral("dddd"));
    }

    void unicodeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("glyphs");
        QTest::addColumn<QString>("line");
        // Every character is kept: one glyph each, a surrogate pair one.
        QTest::newRow("greek") << QString::fromUtf8("\u03B1\u03B2") << 2 << QString::fromUtf8("\u03B1\u03B2");
        QTest::newRow("em dash") << QString::fromUtf8("a\u2014b") << 3 << QString::fromUtf8("a\u2014b");
        // The emoji is two UTF-16 units but one glyph, so three glyphs stand for four units.
        QTest::newRow("outside the BMP") << QString::fromUtf8("a\U0001F600b") << 3 << QString::fromUtf8("a\U0001F600b");
        // Right-to-left words read right to left: the second word stands
        // left of the first, each word's glyphs reversed; a number between
        // them goes with them, a left-to-right word after them does not.
        QTest::newRow("hebrew") << QString::fromUtf8("\u05D0\u05D1 \u05D2\u05D3") << 5
                                << QString::fromUtf8("\u05D3\u05D2 \u05D1\u05D0");
        // A paragraph that begins right to left reads right to left whole:
        // the left-to-right word at its end stands at the left.
        QTest::newRow("hebrew, number, latin") << QString::fromUtf8("\u05D0 12 \u05D1 end") << 10
                                               << QString::fromUtf8("end \u05D1 12 \u05D0");
        QTest::newRow("latin, hebrew, number") << QString::fromUtf8("end \u05D0 12 \u05D1") << 10
                                               << QString::fromUtf8("end \u05D1 12 \u05D0");
    }
    void unicodeText()
    {
        QFETCH(QString, text);
        QFETCH(int, glyphs);
        Fonts fonts;
        const Laid laid = lay(fonts, text, 1000);
        QCOMPARE(laid.lines.size(), 1);
        QTEST(standing(laid.lines[0]), "line");
        // Glyphs are summed over all runs, since the text may split into several runs.
        int count = 0;
        for (const Run &r : laid.lines[0].runs)
            count += int(r.glyphs.size());
        QCOMPARE(count, glyphs);
    }

    void rightToLeftParagraphs_data()
    {
        // Lines as they stand from left to right and where each line's first
        // run begins; characters are 5 points wide.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<double>>("lefts");
        // a, b and c are three-letter right-to-left words; a line of "a b" is 35 wide.
        const QString a = QString::fromUtf8("\u05D0\u05D1\u05D2"), b = QString::fromUtf8("\u05D3\u05D4\u05D5"),
                      c = QString::fromUtf8("\u05D6\u05D7\u05D8");
        // Left alignment of a right-to-left paragraph starts from the right edge: 100 - 35 = 65.
        QTest::newRow("left aligned: from the right edge")
                << a + u' ' + b << int(AlignLeft) << 100.0 << QStringList{turned(a + u' ' + b)} << QList<double>{65};
        QTest::newRow("right aligned: from the right edge")
                << a + u' ' + b << int(AlignRight) << 100.0 << QStringList{turned(a + u' ' + b)} << QList<double>{65};
        QTest::newRow("centred") << a + u' ' + b << int(AlignCenter) << 100.0 << QStringList{turned(a + u' ' + b)}
                                 << QList<double>{32.5};
        // Width 40 holds 8 characters. The first line "a b" ends at the right edge (40 - 35 = 5),
        // and "c" alone starts at 40 - 15 = 25.
        QTest::newRow("lines break in reading order")
                << a + u' ' + b + u' ' + c << int(AlignLeft) << 40.0 << QStringList{turned(a + u' ' + b), turned(c)}
                << QList<double>{5, 25};
        // The tab's 24 points are taken from the right edge: 100 - 24 - 35 = 41.
        QTest::newRow("a tab indents from the right")
                << u'\t' + a + u' ' + b << int(AlignLeft) << 100.0 << QStringList{turned(a + u' ' + b)} << QList<double>{41};
        // 17 characters are 85 wide, so the line starts at 200 - 85 = 115.
        QTest::newRow("latin and a number keep their order")
                << a + QStringLiteral(" Hello 123 ") + b << int(AlignLeft) << 200.0
                << QStringList{turned(b) + QStringLiteral(" Hello 123 ") + turned(a)} << QList<double>{115};
        // 11 characters are 55 wide, so the line starts at 100 - 55 = 45.
        QTest::newRow("arabic-indic digits read left to right")
                << QString::fromUtf8("\u0639\u062F\u062F \u0661\u0662\u0663 \u0643\u062A\u0628") << int(AlignLeft) << 100.0
                << QStringList{turned(QString::fromUtf8("\u0643\u062A\u0628")) + QString::fromUtf8(" \u0661\u0662\u0663 ")
                               + turned(QString::fromUtf8("\u0639\u062F\u062F"))}
                << QList<double>{45};
        // Width 25 holds five characters. The nine-letter word is cut in reading order into five
        // and then four letters, starting at 0 and 5, and the last word starts at 25 - 15 = 10.
        QTest::newRow("a word longer than the line from its start")
                << a + b + c + u' ' + a << int(AlignLeft) << 25.0
                << QStringList{turned(a + QString::fromUtf8("\u05D3\u05D4")), turned(QString::fromUtf8("\u05D5") + c), turned(a)}
                << QList<double>{0, 5, 10};
    }
    void rightToLeftParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(double, width);
        QFETCH(QList<double>, lefts);
        Fonts fonts;
        const Laid laid = lay(fonts, text, width, align);
        QTEST(standingLines(laid), "lines");
        for (int i = 0; i < lefts.size(); ++i)
            QCOMPARE(laid.lines[i].runs.first().x, lefts[i]);
    }

    void rightToLeftJustifiedStaysJustified()
    {
        // Every line but the last fills the width; the last stands at the
        // right edge.
        Fonts fonts;
        // Twelve words of two, three or four copies of one letter, each word with a different
        // letter.
        QStringList words;
        for (int i = 0; i < 12; ++i)
            words << QString(2 + i % 3, QChar(0x05D0 + i));
        const double width = 60;
        const Laid laid = lay(fonts, words.join(u' '), width, AlignJustify);
        QVERIFY(laid.lines.size() >= 3);
        for (const Line &l : laid.lines) {
            const double right = rightEnd(l);
            if (l.paragraphEnd) {
                QCOMPARE(l.wordSpacing, 0.0);
                QVERIFY2(qAbs(right - width) < 1e-6, qPrintable(QString::number(right)));
            } else {
                QVERIFY(l.wordSpacing > 0);
                // A stretched line fills the whole width, so its first run starts at the left
                // edge.
                QCOMPARE(l.runs.first().x, 0.0);
                QVERIFY2(qAbs(right - width) < 1e-6, qPrintable(QString::number(right)));
            }
        }
    }

    void ideographsBreakWhereTheyMay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        const QString japanese = QString::fromUtf8(
                "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\u3067\u3059\u3002\u3068\u3066\u3082"
                "\u300C\u9577\u3044\u300D\u6587\u7AE0\u3002");
        const QString chinese = QString::fromUtf8("\u6211\u80FD\u541E\u4E0B\u73BB\u7483\uFF0C\u800C\u4E0D\u4F24\u8EAB\u4F53\u3002");
        // Widths run from 3 to 9 characters a line. The label rows add the width of three
        // characters, and the tab rows add one tab stop of 24.
        for (int chars = 3; chars <= 9; ++chars) {
            QTest::newRow(qPrintable(QStringLiteral("japanese, %1 a line").arg(chars))) << japanese << chars * 5.0;
            QTest::newRow(qPrintable(QStringLiteral("chinese, %1 a line").arg(chars))) << chinese << chars * 5.0;
            QTest::newRow(qPrintable(QStringLiteral("after a label, %1 a line").arg(chars)))
                    << QStringLiteral("Ja: ") + japanese << (chars + 3) * 5.0;
            QTest::newRow(qPrintable(QStringLiteral("after a tab, %1 a line").arg(chars)))
                    << QStringLiteral("\t") + chinese << chars * 5.0 + 24;
        }
    }
    void ideographsBreakWhereTheyMay()
    {
        // No line is empty, none begins with closing punctuation or ends
        // with opening punctuation, every character is kept in order.
        QFETCH(QString, text);
        QFETCH(double, width);
        Fonts fonts;
        const QStringList lines = texts(lay(fonts, text, width));
        QVERIFY(lines.size() > 1);
        const QString closing = QString::fromUtf8("\u3001\u3002\uFF0C\u300D"), opening = QString::fromUtf8("\u300C");
        for (const QString &line : lines) {
            QVERIFY2(!line.trimmed().isEmpty(), qPrintable(lines.join(u'|')));
            QVERIFY2(!closing.contains(line.at(0)), qPrintable(lines.join(u'|')));
            QVERIFY2(!opening.contains(line.trimmed().back()), qPrintable(lines.join(u'|')));
        }
        // Blanks dropped at wraps and the tab, which prints no character, are removed from both
        // sides before comparing.
        QCOMPARE(lines.join(QString()).remove(u' '), QString(text).remove(u'\t').remove(u' '));
    }

    void bidiTrapsAsIcuOrdersThem_data()
    {
        // The classic traps of mixed directions: numbers with their commas
        // and percent signs, a Latin phrase ending a right-to-left sentence,
        // quotation marks, parentheses, colons; each paragraph's level from
        // its first strong letter.
        QTest::addColumn<QString>("text");
        const char *traps[] = {
            "\u05D5\u05DE\u05E1\u05E4\u05E8 42, \u05D5\u05D0\u05D6",
            "\u05D4\u05DE\u05D7\u05D9\u05E8 \u05E2\u05DC\u05D4 \u05D1-15% \u05D4\u05E9\u05E0\u05D4.",
            "\u05D9\u05E9 1,000,000 \u05EA\u05D5\u05E9\u05D1\u05D9\u05DD.",
            "\u05D4\u05D5\u05D0 \u05DB\u05EA\u05D1: Hello World.",
            "\u05E9\u05DC\u05D5\u05DD Hello World.",
            "\u05D4\u05D5\u05D0 \u05D0\u05DE\u05E8 \"\u05E9\u05DC\u05D5\u05DD\" \u05D5\u05D4\u05DC\u05DA.",
            "(\u05D1\u05E1\u05D5\u05D2\u05E8\u05D9\u05D9\u05DD) \u05D5\u05DE\u05D7\u05D5\u05E5 \u05DC\u05D4\u05DD",
            "\u05D4\u05E2\u05E8\u05D4: \u05E8\u05D0\u05D4 \u05E2\u05DE\u05D5\u05D3 12.",
            "The title is \"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\" in Hebrew.",
            "Price: 42 \u05E9\"\u05D7 (approx.)",
            "\u0645\u0631\u062D\u0628\u0627 Vaxo 40 \u0646\u0633\u062E\u0629 \u062C\u062F\u064A\u062F\u0629.",
            "\u0627\u0644\u0639\u062F\u062F \u0661\u0662\u0663\u066C\u0664\u0665\u0666 \u0643\u0628\u064A\u0631.",
            "a (\u05D1) c",
            "1. \u05E9\u05DC\u05D5\u05DD",
            "- \u05E9\u05DC\u05D5\u05DD -",
            "\u05D0 12 \u05D1 end",
            "Version 2 \u05E9\u05DC \u05D4\u05EA\u05D5\u05DB\u05E0\u05D4",
            "3...\u0627\u0644\u0641\u0635\u0644 \u0627\u0644\u0623\u0648\u0644",
            "12...Chapter One",
        };
        // Each row is named by its own text.
        for (const char *t : traps)
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void bidiTrapsAsIcuOrdersThem()
    {
        // One line as wide as it needs, and the same text broken into narrow
        // lines: each line stands as ICU orders the paragraph's line.
        QFETCH(QString, text);
        Fonts fonts;
        const Laid wide = lay(fonts, text, 1000);
        QCOMPARE(wide.lines.size(), 1);
        // The whole text fits on one line, so ICU reorders it as a single line.
        QCOMPARE(standing(wide.lines[0]), icuLine(text, 0, int(text.size())));
        // Three copies joined by blanks, laid at width 60 (12 characters), are sure to wrap.
        const QString longer = text + u' ' + text + u' ' + text;
        const Laid narrow = lay(fonts, longer, 60);
        QVERIFY2(narrow.lines.size() > 1, qPrintable(texts(narrow).join(u'|')));
        // lineRanges recovers each line's place in the logical text, and ICU reorders that range
        // within the whole paragraph, so the paragraph's level applies to every line.
        const QList<QPair<int, int>> ranges = lineRanges(longer, narrow);
        for (int i = 0; i < narrow.lines.size(); ++i)
            QCOMPARE(standing(narrow.lines[i]), icuLine(longer, ranges[i].first, ranges[i].first + ranges[i].second));
    }

    void rightToLeftListItemsRunFromTheRight()
    {
        // A list item's bullet (a symbol font's letter) sets no direction:
        // a Hebrew item reads right to left with its bullet at the right
        // after the tab; a Latin item keeps its bullet at the left.
        Fonts fonts;
        // A tab, the symbol font for "l" as the bullet, then back to Georgia and a blank before
        // the item's words.
        const QString bullet = QStringLiteral("\t\\FT[ZapfDingbats]l\\FT[Georgia] ");
        const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
        const Laid rtl = lay(fonts, bullet + hebrew + u'\n' + bullet + QStringLiteral("hello world"), 200);
        QCOMPARE(rtl.lines.size(), 2);
        // Returns the first run in the symbol font, or a default Run when the line has none.
        auto bulletRun = [&](const Line &l) {
            for (const Run &r : l.runs)
                if (fonts.name(r.fontId) == u"ZapfDingbats")
                    return r;
            return Run();
        };
        const Line &item = rtl.lines[0];
        QVERIFY(item.rtl);
        const Run b = bulletRun(item);
        QCOMPARE(b.text, QStringLiteral("l"));
        // Every other run must end left of the bullet, allowing for rounding.
        for (const Run &r : item.runs)
            if (fonts.name(r.fontId) != u"ZapfDingbats")
                QVERIFY2(r.x + r.advance() <= b.x + 1e-6, qPrintable(r.text));
        // The bullet's right edge sits one tab stop in from the right: 200 - 24 = 176.
        QCOMPARE(b.x + b.advance(), 200 - kTabStop);  // the tab indents from the right
        QCOMPARE(standing(item), turned(QStringLiteral("l ") + hebrew));
        const Line &latin = rtl.lines[1];
        QVERIFY(!latin.rtl);
        // The Latin item keeps its tab from the left, so its bullet starts at the first stop.
        QCOMPARE(bulletRun(latin).x, kTabStop);
    }

    void southeastAsianLinesBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("thai") << QString::fromUtf8("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19"
                                                   "\u0E20\u0E32\u0E29\u0E32\u0E17\u0E35\u0E48\u0E2A\u0E27\u0E22\u0E07\u0E32\u0E21"
                                                   "\u0E02\u0E2D\u0E07\u0E04\u0E38\u0E13\u0E41\u0E25\u0E30\u0E21\u0E35"
                                                   "\u0E1B\u0E23\u0E30\u0E27\u0E31\u0E15\u0E34\u0E28\u0E32\u0E2A\u0E15\u0E23\u0E4C"
                                                   "\u0E22\u0E32\u0E27\u0E19\u0E32\u0E19\u0E27\u0E48\u0E32\u0E1E\u0E31\u0E19\u0E1B\u0E35");
        QTest::newRow("lao") << QString::fromUtf8("\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7\u0EC0\u0E9B\u0EB1\u0E99"
                                                  "\u0E9E\u0EB2\u0EAA\u0EB2\u0E97\u0EB5\u0EC8\u0EAA\u0EA7\u0E8D\u0E87\u0EB2\u0EA1"
                                                  "\u0EAB\u0EBC\u0EB2\u0E8D\u0EC1\u0EA5\u0EB0\u0EA1\u0EB5\u0E9B\u0EB0\u0EAB\u0EA7\u0EB1\u0E94");
        QTest::newRow("khmer") << QString::fromUtf8("\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A\u1782\u17BA"
                                                    "\u1787\u17B6\u1797\u17B6\u179F\u17B6\u1795\u17D2\u179B\u17BC\u179C\u1780\u17B6\u179A"
                                                    "\u179A\u1794\u179F\u17CB\u1794\u17D2\u179A\u1791\u17C1\u179F\u1780\u1798\u17D2\u1796\u17BB\u1787\u17B6");
        QTest::newRow("myanmar") << QString::fromUtf8("\u1019\u103C\u1014\u103A\u1019\u102C\u1018\u102C\u101E\u102C"
                                                      "\u1005\u1000\u102C\u1038\u101E\u100A\u103A\u1019\u103C\u1014\u103A\u1019\u102C"
                                                      "\u1014\u102D\u102F\u1004\u103A\u1004\u1036\u104F\u101B\u102F\u1036\u1038"
                                                      "\u101E\u102F\u1036\u1038\u1018\u102C\u101E\u102C\u1005\u1000\u102C\u1038"
                                                      "\u1016\u103C\u1005\u103A\u101E\u100A\u103A");
    }
    void southeastAsianLinesBreakBetweenWords()
    {
        // No blank between the words: the lines break only where ICU's
        // dictionaries find a word's end, never inside a word, at every
        // width that holds the longest word; a justified paragraph that opens
        // with a tab sets words on its first line.
        QFETCH(QString, text);
        Fonts fonts;
        // The set holds 0 and the text's end as well as each place between words.
        const std::set<int> boundaries = lineBoundaries(text);
        QVERIFY(boundaries.size() > 4);  // the dictionary found words
        int longest = 0;
        // The longest gap between neighbouring boundaries is the longest unbreakable piece,
        // counted in UTF-16 units.
        for (auto it = boundaries.begin(); std::next(it) != boundaries.end(); ++it)
            longest = std::max(longest, *std::next(it) - *it);
        // Five widths, from the longest piece to 12 characters more in steps of 3, so that no
        // piece has to be cut.
        for (int chars = longest; chars <= longest + 12; chars += 3) {
            const Laid laid = lay(fonts, text, chars * 5.0, AlignJustify);
            QVERIFY(laid.lines.size() > 1);
            int at = 0;
            for (const Line &l : laid.lines) {
                QVERIFY2(!l.runs.isEmpty(), qPrintable(texts(laid).join(u'|')));
                // The text has no blanks, so none is dropped, and the running sum of line lengths
                // must land on a boundary after every line.
                at += int(standing(l).size());
                QVERIFY2(boundaries.count(at), qPrintable(QStringLiteral("a line ends at %1: %2").arg(at).arg(texts(laid).join(u'|'))));
            }
            QCOMPARE(at, int(text.size()));
            // A paragraph opened by a tab at the same width must still put words on its first
            // line.
            const Laid indented = lay(fonts, u'\t' + text, chars * 5.0, AlignJustify);
            QVERIFY2(!indented.lines[0].runs.isEmpty(), qPrintable(texts(indented).join(u'|')));
        }
    }

    void escapeKeepsTextAsItStands()
    {
        Fonts fonts;
        // A path-like text holding a would-be size tag, a lone backslash and a double backslash.
        const QString outside = QStringLiteral("C:\\FS[99]\\ \\\\");
        const Laid laid = lay(fonts, escape(outside), 1000);
        QCOMPARE(texts(laid).join(QString()), outside);
        // The size stays 10, so the escaped tag set nothing.
        QCOMPARE(laid.end.size, 10.0);
    }
};

VAXO_TEST_MAIN(TstFormattedText)
#include "tst_formattedtext.moc"
