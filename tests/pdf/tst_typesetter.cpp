// The typesetter over the recording fake (fixed metrics: a character is
// half its size wide, a line is as high as its leading or its size): the
// text rewrites, the row loop's arithmetic, pictures, contents pages,
// outline, furniture and the page record.

#include "pdf/pdfkitfake.h"
#include "pdf/typesetter.h"
#include "kits/textfile.h"
#include "testenv.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using typeset::Typesetter;
using K = PdfKitWriter;

namespace {

struct Row {
    QString tag;
    QString text;
    QString bumper = QString();
};

// A block table: the empty lead row, the rows given, the empty trailing row.
std::vector<qxm::BlockRow> table(const QVector<Row> &rows)
{
    std::vector<qxm::BlockRow> t;
    qxm::BlockRow lead;
    lead[qxm::glbctag] = QStringLiteral("mtb");
    t.push_back(lead);
    for (const Row &r : rows) {
        qxm::BlockRow b;
        b[qxm::glbctag] = r.tag;
        b[qxm::glbccell2] = r.text;
        b[qxm::glbcbumper] = r.bumper;
        t.push_back(b);
    }
    qxm::BlockRow trail;
    trail[qxm::glbctag] = QStringLiteral("mte");
    trail[qxm::glbcbumper] = QStringLiteral("!");
    t.push_back(trail);
    return t;
}

qxm::BlockRow &pictureRow(qxm::BlockRow &b, const QString &name, const QString &url, int w, int h)
{
    b[qxm::glbcimagename] = name;
    b[qxm::glbcimageurl] = url;
    if (w > 0) {
        b[qxm::glbcimagewidth] = QString::number(w);
        b[qxm::glbcimageheight] = QString::number(h);
    }
    return b;
}

// A run over the fake: the device stays readable after the run.
struct FakeRun {
    PdfKitFakeDevice *dev = new PdfKitFakeDevice;
    Typesetter setter{std::unique_ptr<PdfKitDevice>(dev)};
    std::vector<qxm::BlockRow> rows;
    typeset::RunInput in;

    explicit FakeRun(std::vector<qxm::BlockRow> r, QStringList words = {})
        : rows(std::move(r))
    {
        in.rows = &rows;
        in.settingsWords = std::move(words);
        in.pdfFile = QStringLiteral("book.pdf");
    }
    typeset::RunResult run() { return setter.run(in); }
    typeset::RunState &state() { return setter.state(); }

    // The calls of one operation, as text.
    QStringList calls(const QString &op) const { return dev->callList(op); }
    // The texts given to WriteFText, or measured by GetFTextHeightEx.
    QStringList textsOf(const QString &op) const
    {
        QStringList out;
        for (const auto &c : dev->calls)
            if (c.op == op)
                out << c.args.last().toString();
        return out;
    }
    QStringList written() const { return textsOf(QStringLiteral("WriteFText")); }
    QStringList measured() const { return textsOf(QStringLiteral("GetFTextHeightEx")); }
    int breaks() const { return int(calls(QStringLiteral("Event_PageBreak")).size()); }
    // The text rectangle each block of the given page was written in.
    QVector<QRectF> blockRects() const
    {
        QVector<QRectF> out;
        QRectF rect;
        for (const auto &c : dev->calls) {
            if (c.op == u"SetTextRect")
                rect = QRectF(c.args[0].toDouble(), c.args[1].toDouble(), c.args[2].toDouble(),
                              c.args[3].toDouble());
            if (c.op == u"WriteFText" && rect.x() == 50)
                out << rect;
        }
        return out;
    }
    QVector<PdfKitFakeDevice::Link> linksOn(int page) const
    {
        QVector<PdfKitFakeDevice::Link> out;
        for (const auto &l : dev->links)
            if (l.page == page)
                out << l;
        return out;
    }
};

// A book: the title, the author line, then chapters (after two empty
// blocks) of one paragraph each.
QVector<Row> chapters(int count)
{
    QVector<Row> rows{{"bh1", " The Book"}, {"pfp", "by Someone"}};
    for (int c = 1; c <= count; ++c) {
        rows << Row{"mte", ""} << Row{"mtb", ""} << Row{"bh2", QStringLiteral("Chapter %1").arg(c)}
             << Row{"pfp", QStringLiteral("it begins.")};
    }
    return rows;
}

QString savePicture(const QString &dir, const QString &name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir + u'/' + name;
    if (!image.save(path))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

}  // namespace

class TstTypesetter : public QObject {
    Q_OBJECT
private slots:
    // ---- words and texts ------------------------------------------------

    void runName()
    {
        QCOMPARE(typeset::runName(QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7))),
                 QStringLiteral("vaxo--26-02-03--09-05-07"));
        QCOMPARE(typeset::runName(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 0))),
                 QStringLiteral("vaxo--99-12-31--23-59-00"));
    }

    void settings_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("leading");
        QTest::addColumn<double>("wide");
        QTest::addColumn<double>("high");
        QTest::addColumn<QStringList>("refused");  // the words the author is told of
        auto row = [](const char *name, QStringList w, double s, double l, double pw, double ph,
                      QStringList refused = {}) {
            QTest::newRow(name) << w << s << l << pw << ph << refused;
        };
        row("none", {}, 10, 30, 504, 720);
        row("page 6*9", {"page-size:6*9"}, 10, 30, 432, 648);
        row("third number ignored", {"page-size:6*9*12"}, 10, 30, 432, 648);
        row("px", {"font-size:14px"}, 14, 30, 504, 720);
        row("capitals", {"FONT-SIZE:14PX"}, 14, 30, 504, 720);
        row("fontsize", {"fontsize:14"}, 14, 30, 504, 720);
        row("later word wins", {"font-size:12", "fontsize:9"}, 9, 30, 504, 720);
        row("later key in a word wins", {"font-size:12fontsize:9"}, 9, 30, 504, 720);
        row("key inside a word", {"note:font-size:11"}, 11, 30, 504, 720);
        row("14pt", {"font-size:14pt"}, 14, 30, 504, 720);
        row("px in front", {"font-size:px14"}, 14, 30, 504, 720);
        row("other keys", {"color:red", "http://example.com"}, 10, 30, 504, 720);
        row("leading", {"leading:18"}, 10, 18, 504, 720);
        // Values that are no size are ignored; a bad page keeps the default.
        // Values that are no size are ignored, sizes of 0 or less refused;
        // a bad page keeps the default.
        row("negative size", {"font-size:-3"}, 10, 30, 504, 720, {"font-size:-3"});
        row("size not a number", {"font-size:big"}, 10, 30, 504, 720);
        row("bad size keeps the earlier", {"font-size:12", "font-size:big"}, 12, 30, 504, 720);
        row("leading abc", {"leading:abc"}, 10, 30, 504, 720);
        row("leading 0", {"leading:0"}, 10, 30, 504, 720, {"leading:0"});
        row("leading -20", {"leading:-20"}, 10, 30, 504, 720, {"leading:-20"});
        row("leading 0 keeps the earlier", {"leading:18", "leading:0"}, 10, 18, 504, 720, {"leading:0"});
        // A value that leaves no text area 72 wide and one line high is
        // refused with a word to the author; the default is taken.
        row("leading 5000", {"leading:5000"}, 10, 30, 504, 720, {"leading:5000"});
        row("leading 620 fits", {"leading:620"}, 10, 620, 504, 720);
        row("leading 621", {"leading:621"}, 10, 30, 504, 720, {"leading:621"});
        row("size 1000", {"font-size:1000"}, 10, 30, 504, 720, {"font-size:1000"});
        row("one number", {"page-size:7"}, 10, 30, 504, 720, {"page-size:7"});
        row("page too high", {"page-size:1*99999"}, 10, 30, 504, 720, {"page-size:1*99999"});
        row("page too small", {"page-size:0.5*9"}, 10, 30, 504, 720, {"page-size:0.5*9"});
        row("page 2*3", {"page-size:2*3"}, 10, 30, 504, 720, {"page-size:2*3"});
        row("page 1*1", {"page-size:1*1"}, 10, 30, 504, 720, {"page-size:1*1"});
        row("text area 72 wide", {"page-size:2.4*3"}, 10, 30, 172.8, 216);
        row("text area shorter than the leading", {"page-size:3*2", "leading:50"}, 10, 30, 216, 144,
            {"leading:50"});
        row("text area shorter than a line", {"page-size:3*1.8"}, 10, 30, 504, 720, {"page-size:3*1.8"});
        row("empty page", {"page-size:"}, 10, 30, 504, 720);
        row("last bad page wins", {"page-size:6*9", "page-size:7"}, 10, 30, 504, 720, {"page-size:7"});
    }
    void settings()
    {
        QFETCH(QStringList, words);
        QFETCH(double, size);
        QFETCH(double, leading);
        QFETCH(double, wide);
        QFETCH(double, high);
        QFETCH(QStringList, refused);
        const typeset::Settings s = typeset::readSettings(words);
        QCOMPARE(s.fontSize, size);
        QCOMPARE(s.leading, leading);
        QCOMPARE(s.pageWide, wide);
        QCOMPARE(s.pageHigh, high);
        QCOMPARE(s.refused.size(), refused.size());
        for (int i = 0; i < refused.size(); ++i) {
            QVERIFY2(s.refused[i].startsWith(u'"' + refused[i] + u'"'), qPrintable(s.refused[i]));
            QVERIFY2(s.refused[i].contains(QLatin1String("default")) || s.refused[i].contains(QLatin1String("before")),
                     qPrintable(s.refused[i]));
        }
    }

    void rowText_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("bumper");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraph lines join") << "Hello\nworld" << "pop" << "" << "\tHello world\n";
        QTest::newRow("hard break stays") << "Hello\n world" << "pop" << "" << "\tHello\n world\n";
        QTest::newRow("bumper") << "Hello" << "pop" << "!" << "\n\tHello\n";
        QTest::newRow("empty") << "" << "mte" << "!" << "";
        QTest::newRow("code keeps lines") << " ` a\n ` b" << "bct" << "" << " ` a\n ` b\n";
        QTest::newRow("code keeps plain line ends") << " ~ a\nb" << "bcd" << "" << " ~ a\nb\n";
        QTest::newRow("token in the text") << "a LiNeBrEaKdAnCiNg b" << "bac" << "" << "a \n b\n";
        QTest::newRow("less-than") << "a &lt; b" << "bac" << "" << "a < b\n";
        QTest::newRow("backslash escaped") << "C:\\dir \\FS[99]" << "bac" << "" << "C:\\\\dir \\\\FS[99]\n";
        QTest::newRow("bracket stays") << "x ] y" << "bac" << "" << "x ] y\n";
        // The separators the book may hold part the words as line ends do.
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf16(u"a\u2028b\u2029c\u2028 d") << "pop" << "" << "\ta b c\n d\n";
    }
    void rowText()
    {
        QFETCH(QString, block);
        QFETCH(QString, tag);
        QFETCH(QString, bumper);
        QFETCH(QString, expected);
        QCOMPARE(typeset::rowText(block, tag, bumper, QStringLiteral("\n")), expected);
    }

    void dropCap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("held");     // whether a font holds the title case
        QTest::addColumn<QString>("capital");  // "": no drop capital
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("rest");
        QTest::newRow("latin") << "it was.\n" << true << "I" << 45.0 << "t was.\n";
        QTest::newRow("accent in one character") << "\u00E9t\u00E9\n" << true << "\u00C9" << 45.0 << "t\u00E9\n";
        QTest::newRow("accent as a mark") << "e\u0301te\u0301\n" << true << "E\u0301" << 45.0 << "te\u0301\n";
        // Only a letter (with its marks) or an emoji stands large: a sign
        // set large reads as a letter that is not there.
        QTest::newRow("escaped backslash") << "\\\\x\n" << true << "" << 45.0 << "";
        QTest::newRow("dialogue dash") << "\u2014 \u041F\u0440\u0438\u0432\u0435\u0442\n" << true << "" << 45.0 << "";
        QTest::newRow("ellipsis") << "\u2026and\n" << true << "" << 45.0 << "";
        QTest::newRow("currency sign") << "$12.99 was\n" << true << "" << 45.0 << "";
        QTest::newRow("circled number") << "\u2460 is\n" << true << "" << 45.0 << "";
        QTest::newRow("fraction") << "\u00BD of it\n" << true << "" << 45.0 << "";
        QTest::newRow("roman numeral") << "\u2163 was\n" << true << "" << 45.0 << "";
        QTest::newRow("copyright sign") << "\u00A9 2024\n" << true << "" << 45.0 << "";
        // Nothing but a typographic ligature is taken apart.
        QTest::newRow("hangul syllable whole") << "\uD55C\uAD6D\uC5B4\n" << true << "\uD55C" << 45.0 << "\uAD6D\uC5B4\n";
        QTest::newRow("conjoining jamo as typed") << "\u1100\u1161\u11A8\u1100\u1173\n" << true << "\u1100\u1161\u11A8" << 45.0 << "\u1100\u1173\n";
        QTest::newRow("armenian ligature whole") << "\uFB13\u0576\n" << true << "\uFB13" << 45.0 << "\u0576\n";
        QTest::newRow("long s t ligature") << "\uFB05ory\n" << true << "S" << 45.0 << "tory\n";
        QTest::newRow("greek") << "\u03B1\u03C1\u03C7\u03AE\n" << true << "\u0391" << 45.0 << "\u03C1\u03C7\u03AE\n";
        QTest::newRow("no font for the title case") << "it was.\n" << false << "i" << 45.0 << "t was.\n";
        // Title case, not upper case; one letter stays one letter.
        QTest::newRow("dz digraph in title case") << "\u01C6ungla\n" << true << "\u01C5" << 45.0 << "ungla\n";
        QTest::newRow("sharp s stays one letter") << "\u00DFe\n" << true << "\u00DF" << 45.0 << "e\n";
        QTest::newRow("fi ligature: F, then i") << "\uFB01ne day\n" << true << "F" << 45.0 << "ine day\n";
        QTest::newRow("ffl ligature") << "\uFB04uff\n" << true << "F" << 45.0 << "fluff\n";
        QTest::newRow("georgian stays as typed") << "\u10D2\u10D0\u10DB\n" << true << "\u10D2" << 45.0 << "\u10D0\u10DB\n";
        // An emoji sequence whole; four pictures side by side are set
        // smaller, as wide as one would be, but never down to the body's
        // size: twice the body size (10.5) at the least.
        QTest::newRow("emoji family") << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 us\n") << true
                                      << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466") << 21.0 << " us\n";
        QTest::newRow("two pictures") << QString::fromUtf8("\U0001F469\u200D\U0001F467 us\n") << true
                                      << QString::fromUtf8("\U0001F469\u200D\U0001F467") << 22.5 << " us\n";
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1EB\U0001F1F7 oui\n") << true << QString::fromUtf8("\U0001F1EB\U0001F1F7") << 22.5
                              << " oui\n";
        QTest::newRow("picture joined to a picture") << QString::fromUtf8("\U0001F3F3\u200D\U0001F308 pride\n") << true
                                                     << QString::fromUtf8("\U0001F3F3\u200D\U0001F308") << 22.5 << " pride\n";
        QTest::newRow("emoji with its selector") << QString::fromUtf8("\u2764\uFE0F us\n") << true << QString::fromUtf8("\u2764\uFE0F") << 45.0
                                                 << " us\n";
        // Opening punctuation goes into the drop with the letter; a small
        // kana stays with the kana before it.
        QTest::newRow("opening quotation mark") << "\u201Cwell,\u201D she said.\n" << true << "\u201CW" << 45.0 << "ell,\u201D she said.\n";
        QTest::newRow("straight quote") << "\"My dear\n" << true << "\"M" << 45.0 << "y dear\n";
        QTest::newRow("spanish question") << "\u00BFqu\u00E9 pasa?\n" << true << "\u00BFQ" << 45.0 << "u\u00E9 pasa?\n";
        QTest::newRow("spanish exclamation and quote") << "\u00AB\u00A1hola!\u00BB\n" << true << "\u00AB\u00A1H" << 45.0 << "ola!\u00BB\n";
        QTest::newRow("french guillemet and its space") << "\u00AB\u00A0oui\u00A0\u00BB\n" << true << "\u00AB\u00A0O" << 45.0 << "ui\u00A0\u00BB\n";
        QTest::newRow("narrow no-break space") << "\u00AB\u202Foui\n" << true << "\u00AB\u202FO" << 45.0 << "ui\n";
        QTest::newRow("a quotation inside a quotation")
            << "\u00AB\u00A0\u2039\u00A0oui\u00A0\u203A\u00A0\u00BB\n" << true << "\u00AB\u00A0\u2039\u00A0O" << 45.0 << "ui\u00A0\u203A\u00A0\u00BB\n";
        QTest::newRow("german quotes inside guillemets") << "\u00BB\u00A0\u201Enein\u201C\u00A0\u00AB\n" << true << "\u00BB\u00A0\u201EN" << 45.0
                                                        << "ein\u201C\u00A0\u00AB\n";
        QTest::newRow("a thin space parts them") << "\u00AB\u2009oui\u2009\u00BB\n" << true << "" << 45.0 << "";
        QTest::newRow("german quotes") << "\u00BBja\u00AB\n" << true << "\u00BBJ" << 45.0 << "a\u00AB\n";
        // A letter drawn as an apostrophe or a comma goes with the letter
        // after it, as a quotation mark does.
        QTest::newRow("okina") << "\u02BBokina\n" << true << "\u02BBO" << 45.0 << "kina\n";
        QTest::newRow("modifier apostrophe") << "\u02BCOkina\n" << true << "\u02BCO" << 45.0 << "kina\n";
        QTest::newRow("modifier apostrophe alone") << "\u02BC hello\n" << true << "" << 45.0 << "";
        QTest::newRow("bracket") << "(aside)\n" << true << "(A" << 45.0 << "side)\n";
        QTest::newRow("quote before a letter with its mark") << "\u201Ce\u0301te\u0301\n" << true << "\u201CE\u0301" << 45.0 << "te\u0301\n";
        QTest::newRow("a quotation mark alone") << "\u201C hello\n" << true << "" << 45.0 << "";
        QTest::newRow("small kana") << "\u304D\u3087\u3046\u306F\n" << true << "\u304D\u3087" << 45.0 << "\u3046\u306F\n";
        QTest::newRow("small katakana") << "\u30C1\u30E3\u30A4\n" << true << "\u30C1\u30E3" << 45.0 << "\u30A4\n";
        QTest::newRow("quote before arabic") << "\u00AB\u0643\u062A\u0627\u0628\u00BB\n" << true << "" << 45.0 << "";
        QTest::newRow("keycap") << QString::fromUtf8("1\uFE0F\u20E3 first\n") << true << QString::fromUtf8("1\uFE0F\u20E3") << 45.0
                                << " first\n";
        QTest::newRow("hebrew with points") << "\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\n" << true << "" << 45.0 << "";
        QTest::newRow("arabic") << "\u0644\u0627\u062E\u062A\u0628\u0627\u0631\n" << true << "" << 45.0 << "";
        QTest::newRow("devanagari") << "\u0928\u092E\u0938\u094D\u0924\u0947\n" << true << "" << 45.0 << "";
        QTest::newRow("thai") << "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\n" << true << "" << 45.0 << "";
        QTest::newRow("greek with two marks") << "\u0395\u0313\u0301\u03BD\n" << true << "\u0395\u0313\u0301" << 45.0 << "\u03BD\n";
        QTest::newRow("quotation mark and apostrophe") << "\u201C\u2019twas\n" << true << "\u201C\u2019T" << 45.0 << "was\n";
        // A number is never torn apart, in any script, after punctuation
        // too; a right-to-left paragraph has no drop capital, whatever it
        // opens with.
        QTest::newRow("latin number") << "1984 came.\n" << true << "" << 45.0 << "";
        QTest::newRow("number in quotes") << "\"1948\" was\n" << true << "" << 45.0 << "";
        QTest::newRow("hebrew after a number") << "\"1948\" \u05D4\u05D9\u05D9\u05EA\u05D4\n" << true << "" << 45.0 << "";
        QTest::newRow("arabic-indic digits") << "\u0662\u0660\u0662\u0664 \u0643\u0627\u0646\n" << true << "" << 45.0 << "";
        QTest::newRow("persian digits") << "\u06F1\u06F4\u06F0\u06F2 \u0633\u0627\u0644\n" << true << "" << 45.0 << "";
        QTest::newRow("arabic number in guillemets") << "\u00AB\u0663\u0660\u00BB \u064A\u0648\u0645\u0627\n" << true << "" << 45.0 << "";
        QTest::newRow("arabic number in brackets") << "(\u0661) \u0643\u0627\u0646\n" << true << "" << 45.0 << "";
    }
    void dropCap()
    {
        QFETCH(QString, text);
        QFETCH(bool, held);
        QFETCH(QString, capital);
        QFETCH(double, size);
        QFETCH(QString, rest);
        typeset::DropCapFonts fonts;
        fonts.held = [held](const QString &) { return held; };
        // Every picture (a character outside the BMP) is 1 wide, all else
        // nothing: no font joins them.
        fonts.width = [](const QString &t) {
            double w = 0;
            for (const char32_t c : t.toUcs4())
                w += c > 0xFFFF ? 1 : 0;
            return w;
        };
        const QString dropped = typeset::dropCap(text, 10.5, 12, fonts);
        if (capital.isEmpty())
            QCOMPARE(dropped, text);
        else
            QCOMPARE(dropped, QStringLiteral("\\FC[200]\\FS[%1]").arg(size) + capital + QStringLiteral("\\FC[0]\\FS[10.5]\\LD[12]") + rest);
    }

    void dropCapAfterABumperOrOnAPictureLine()
    {
        // The line end a bumper puts in front stays in front of the drop
        // capital; a picture line has none.
        QCOMPARE(typeset::dropCap("\nit was.\n", 10, 30), QStringLiteral("\n\\FC[200]\\FS[45]I\\FC[0]\\FS[10]\\LD[30]t was.\n"));
        QCOMPARE(typeset::dropCap("http://x.example/a.jpg\n", 10, 30, {}, true), QStringLiteral("http://x.example/a.jpg\n"));
    }

    void numberList()
    {
        QStringList items;
        for (int i = 1; i <= 22; ++i)
            items << QStringLiteral(" # item%1").arg(i);
        const QString t = typeset::rowText(items.join(u'\n'), QStringLiteral("bol"), QString(), QStringLiteral("\n"));
        const QStringList lines = typeset::numberList(t).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 22);
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(lines.at(i - 1), QStringLiteral("%1. item%1").arg(i));
        QCOMPARE(lines.at(20), QStringLiteral(" # item21"));
        QCOMPARE(lines.at(21), QStringLiteral(" # item22"));
        // A number sign inside a line takes the next number.
        QCOMPARE(typeset::numberList(QStringLiteral(" # one # two\n")), QStringLiteral("1. one2. two\n"));
    }

    void bulletList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString z = QStringLiteral("\\FT[ZapfDingbats]");
        const QString g1 = QStringLiteral("\\FT[Georgia] ");
        const QString g2 = QStringLiteral("\\FT[Georgia]  ");
        QTest::newRow("three bullets") << " * a\n * b\n * c\n"
                                       << "\t" + z + "l" + g1 + "a\n\t" + z + "l" + g2 + "b\n\t" + z + "l" + g2 + "c\n";
        QTest::newRow("x items") << " x a\n x b\n" << "\t\ta\n\tb\n";
        QTest::newRow("capital X and O") << " X a\n O b\n" << "\t\ta\n\t" + z + "m" + g2 + "b\n";
        QTest::newRow("nested") << " * a\n + b\n - c\n = d\n"
                                << "\t" + z + "l" + g1 + "a\n\t\t\t\t" + z + "l" + g2 + "b\n\t\t\t\t\t\t\t" + z + "m" + g2
                                           + "c\n\t" + z + "o" + g2 + "d\n";
        QTest::newRow("bumper: all later items") << "\n * a\n * b\n"
                                                 << "\n\t" + z + "l" + g2 + "a\n\t" + z + "l" + g2 + "b\n";
    }
    void bulletList()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(typeset::bulletList(text, QStringLiteral("\n")), expected);
    }

    void quotesCodeDashes()
    {
        QCOMPARE(typeset::quoteText(QStringLiteral(" > a\n > b\n > c\n"), QStringLiteral("\n")), QStringLiteral("a b c\n"));
        QCOMPARE(typeset::quoteText(QStringLiteral(" : a\n : b\n : c\n"), QStringLiteral("\n")),
                 QStringLiteral(" a\n b\n c\n"));
        QCOMPARE(typeset::stripCodeMarkers(QStringLiteral(" ` int a;\n ` int b;\n")), QStringLiteral("int a;\nint b;\n"));
        QCOMPARE(typeset::stripCodeMarkers(QStringLiteral(" ~ x\n ~ y\n")), QStringLiteral("x\ny\n"));
        const QString em(QChar(0x2014));
        QCOMPARE(typeset::emDashes(QStringLiteral("a--b---c----d")), "a" + em + "b" + em + "-c" + em + em + "d");
        // An address keeps its "--" (a host in punycode, a path, a query).
        QCOMPARE(typeset::emDashes(QStringLiteral("Pic -- http://xn--r8jz45g.jp/img--a/z.jpg?x--y -- more\n")),
                 "Pic " + em + " http://xn--r8jz45g.jp/img--a/z.jpg?x--y " + em + " more\n");
    }

    void contentsPlaces_data()
    {
        QTest::addColumn<double>("line");    // an entry's line
        QTest::addColumn<double>("title");   // the foot of the title's ink
        QTest::addColumn<double>("page");    // the page's height
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("box");
        QTest::addColumn<int>("perPage");    // on the title page
        QTest::newRow("default") << 11.5 << 85.0 << 720.0 << 101.0 << 16.0 << 20.0 << 35;
        QTest::newRow("a tall page keeps 35") << 11.5 << 85.0 << 1440.0 << 101.0 << 16.0 << 20.0 << 35;
        QTest::newRow("size 24") << 27.6 << 85.0 << 720.0 << 101.0 << 27.6 << 31.6 << 20;
        QTest::newRow("title on two lines") << 11.5 << 115.0 << 720.0 << 121.0 << 16.0 << 20.0 << 34;
        QTest::newRow("no room") << 11.5 << 85.0 << 158.4 << 101.0 << 16.0 << 20.0 << 0;
    }
    void contentsPlaces()
    {
        QFETCH(double, line);
        QFETCH(double, title);
        QFETCH(double, page);
        QFETCH(int, perPage);
        const typeset::ContentsPlaces c = typeset::contentsPlaces(line, title);
        QTEST(c.first, "first");
        QTEST(c.step, "step");
        QTEST(c.box, "box");
        QCOMPARE(c.perPage(page, c.first), perPage);
        QCOMPARE(c.fit(page), perPage > 0);
        if (c.step == 16)
            QCOMPARE(c.top(35, 101), 16.0 * 35 + 85);  // as 35 a page always stood
    }

    void contentsEntries()
    {
        const QString e = typeset::tocEntry(3, QStringLiteral("a &lt; b"));
        QCOMPARE(e, QStringLiteral("3.........a < b"));
        QCOMPARE(typeset::tocEntryPage(e), 3);
        QCOMPARE(typeset::tocEntryShown(e), QStringLiteral("3...a < b"));
        // Six dots in a heading are shortened the same way.
        QCOMPARE(typeset::tocEntryShown(QStringLiteral("12.........wait......")), QStringLiteral("12...wait..."));
        QCOMPARE(typeset::tocEntryPage(QStringLiteral("12.........x")), 12);
        QCOMPARE(typeset::destinationName(QStringLiteral(" Two  Words ")), QStringLiteral("Two__Words"));
        QCOMPARE(typeset::destinationName(QStringLiteral("a &lt; b")), QStringLiteral("a_<_b"));
    }

    // ---- the row loop ------------------------------------------------------

    void setUpOfARun()
    {
        FakeRun run(table({{"bh1", " Title"}, {"pfp", "by me"}}), {"page-size:6*9"});
        run.setter.begin(run.in);
        QCOMPARE(run.state().mywide, 332.0);
        QCOMPARE(run.state().mytop, 10.0);
        QCOMPARE(run.state().gmypagenumber, 1);
        QCOMPARE(run.dev->pages.size(), 1);
        QCOMPARE(run.dev->pages.first(), QSizeF(432, 648));
        QCOMPARE(run.dev->info.value(K::diTitle), QStringLiteral("vaxo.pdf"));
        QCOMPARE(run.dev->info.value(K::diCreator), QStringLiteral("morlex tolvane pdfwriter vaxo"));
        QVERIFY(run.dev->displayDocTitle && run.dev->singlePage && run.dev->thumbs);
        QCOMPARE(run.calls("SetFont").last(), QStringLiteral("SetFont(Georgia, 1280, 10, true, 1200)"));
    }

    void blockFitsOrBreaks_data()
    {
        QTest::addColumn<QString>("leading");
        QTest::addColumn<int>("pages");
        QTest::addColumn<double>("top");
        // A one-line paragraph is as high as the leading.
        QTest::newRow("575 + 45 stays") << "leading:45" << 1 << 625.0;
        QTest::newRow("575 + 46 breaks") << "leading:46" << 2 << 60.0;
    }
    void blockFitsOrBreaks()
    {
        QFETCH(QString, leading);
        QFETCH(int, pages);
        QFETCH(double, top);
        FakeRun run(table({{"bh1", " T"}, {"pop", "x"}, {"pop", "y"}}), {leading});
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        run.state().mytop = 575;
        run.setter.typesetRow(2);
        QCOMPARE(run.dev->pages.size(), pages);
        QCOMPARE(run.state().gmypagenumber, pages);
        QCOMPARE(run.blockRects().last().y(), top);
        QCOMPARE(run.breaks(), 0);
    }

    void blockTallerThanAPage()
    {
        // 3,000 characters at 80 a line are 38 lines of 30: more than a
        // page. It must break anyway, so it starts where it stands, below
        // the author line, and goes on at the top of the next pages; nothing
        // is set below the bottom margin.
        QStringList words;
        for (int i = 0; i < 375; ++i)
            words << QStringLiteral("w%1").arg(i, 6, 10, QLatin1Char('0'));
        FakeRun run(table({{"bh1", " T"}, {"pfp", "by"}, {"pnp", words.join(u' ')}, {"pnp", "next"}}));
        const typeset::RunResult r = run.run();
        QCOMPARE(run.breaks(), 2);
        // Begun on page 1, ended on 3.
        QCOMPARE(r.records[3].textPage, 3);
        QCOMPARE(r.records[3].page, 3);
        QString body;
        for (const auto &t : run.dev->texts) {
            if (t.page <= 3 && t.font == u"Georgia") {
                QVERIFY2(t.baseline <= 720 - 50, qPrintable(t.text));
                body += t.text + u' ';
            }
        }
        QCOMPARE(body.simplified().split(u' ').filter(QRegularExpression(QStringLiteral("^w\\d{6}$"))), words);
        // The next block starts where the continuation ended, 2 below its
        // last line (top = baseline - 8, 30 high), not at the position the
        // block had on the page before (that wrote it over the continuation
        // or left a page of its own).
        QCOMPARE(r.records[4].page, 3);
        double lastBaseline = 0;
        for (const auto &t : run.dev->texts)
            if (t.page == 3 && t.text.startsWith(u'w'))
                lastBaseline = std::max(lastBaseline, t.baseline);
        QRectF rect, next;
        for (const auto &c : run.dev->calls) {
            if (c.op == u"SetTextRect")
                rect = QRectF(c.args[0].toDouble(), c.args[1].toDouble(), c.args[2].toDouble(), c.args[3].toDouble());
            if (c.op == u"WriteFText" && c.args[1].toString() == u"next\n")
                next = rect;
        }
        QCOMPARE(next.y(), lastBaseline - 8 + 30 + 2);
    }

    void advanceAfterABlock_data()
    {
        QTest::addColumn<QString>("nextTag");
        QTest::addColumn<double>("top");
        QTest::newRow("text follows") << "pop" << 57.0;
        QTest::newRow("empty block follows") << "mte" << 25.0;
    }
    void advanceAfterABlock()
    {
        // At the defaults a one-line first paragraph is 45 high: its drop
        // capital is 45 points. It goes at y 60; the next block 2 below it,
        // or the leading + 2 higher when that block is empty.
        QFETCH(QString, nextTag);
        QFETCH(double, top);
        FakeRun run(table({{"bh1", " T"}, {"pfp", "it begins."}, {nextTag, nextTag == u"pop" ? "z" : ""}}));
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        run.setter.typesetRow(2);
        QCOMPARE(run.blockRects().last(), QRectF(50, 60, 404, 45));
        QCOMPARE(run.state().mytop, top);
    }


    void threeEmptyBlocks()
    {
        // New pages at the second and the third empty block; the third is a
        // heading row with an empty text, and the block after it one too.
        FakeRun run(table({{"bh1", " Book"}, {"pfp", "by me"}, {"mte", ""}, {"mtb", ""}, {"mtb", ""},
                           {"bh2", "Next"}, {"pfp", "text"}}));
        const typeset::RunResult r = run.run();
        QCOMPARE(r.headings, (QStringList{" Book", "", "Next"}));
        QCOMPARE(r.records[3].page, 1);
        QCOMPARE(r.records[4].page, 2);
        QCOMPARE(r.records[5].page, 3);
        QCOMPARE(r.records[6].page, 3);
        // The third block's heading work comes before its page break.
        QCOMPARE(r.state.mytoclist.mid(1), (QStringList{"1... Book", "2...", "3...Next"}));
        // gourd2 is the empty heading's; its empty name is skipped.
        QCOMPARE(run.dev->destinations.value("gourd2"), 2);
        QCOMPARE(run.dev->destinations.value("gourd3"), 3);
        QVERIFY(!run.dev->destinations.contains(QString()));
        // Page 2 holds nothing of the body but a margin marker.
        for (const auto &t : run.dev->texts)
            QVERIFY(t.page != 2 || t.text == u"::" || t.baseline < 40 || t.baseline > 680);
    }

    void singleEmptyBlockMakesNoPage()
    {
        FakeRun run(table({{"bh1", " Book"}, {"pfp", "by me"}, {"mte", ""}, {"pop", "more"}}));
        const typeset::RunResult r = run.run();
        QCOMPARE(r.headings.size(), 1);
        QCOMPARE(r.records[3].page, 1);
        QCOMPARE(r.state.mypagecount, 2);
    }

    void chapterHeadingsAndDropCap()
    {
        FakeRun run(table(chapters(2)));
        const typeset::RunResult r = run.run();
        // Title on page 1, each chapter on a page of its own.
        QCOMPARE(r.headings, (QStringList{" The Book", "Chapter 1", "Chapter 2"}));
        QCOMPARE(r.records[5].page, 2);
        QCOMPARE(r.records[9].page, 3);
        const QStringList w = run.written();
        QVERIFY(w.contains(QStringLiteral("\\FC[200]\\FS[45]I\\FC[0]\\FS[10]\\LD[30]t begins.\n")));
        QVERIFY(w.contains(QStringLiteral("\\FC[200]\\FS[45]B\\FC[0]\\FS[10]\\LD[30]y Someone\n")));
        // Headings centred in Helvetica bold, the title at 48; margin tags
        // for the first paragraphs only.
        QVERIFY(run.calls("SetFont").contains(QStringLiteral("SetFont(Helvetica, 734003200, 48, true, 1200)")));
        QVERIFY(run.calls("WriteFText").contains(QStringLiteral("WriteFText(1, Chapter 1\n)")));
        QCOMPARE(w.count(QStringLiteral("\\FC[200]pfp\\FC[0]\n")), 3);
        QCOMPARE(w.filter(QStringLiteral("bh")).filter(QStringLiteral("\\FC[200]b")).size(), 0);
    }

    void everyRowIsLaidOutOnce_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        const QString words = QStringLiteral("some words -- of a paragraph that runs over more than one line of the page");
        QTest::newRow("paragraph") << "pop" << words;
        QTest::newRow("first paragraph, drop capital") << "pfp" << words;
        QTest::newRow("numbered list") << "bol" << " # one\n # two\n # three";
        QTest::newRow("bulleted list") << "bla" << " * one\n * two\n + three";
        QTest::newRow("quote") << "bbq" << " > one\n > two\n > three";
        QTest::newRow("code") << "bct" << " ` x = 1\n ` y = 2";
        QTest::newRow("centred") << "hr3" << words;
        QTest::newRow("right") << "bar" << words;
        QTest::newRow("empty block") << "mte" << "";
    }
    void everyRowIsLaidOutOnce()
    {
        // Measuring a row lays it out, and writing it places those lines:
        // the text measured is the text written, with its alignment, and the
        // kit lays it out once (its first line's height included).
        QFETCH(QString, tag);
        QFETCH(QString, text);
        FakeRun run(table({{"bh1", " Book"}, {"pfp", "by me"}, {tag, text}, {"pop", "after"}}));
        run.setter.begin(run.in);
        run.setter.typesetRow(1);
        run.setter.typesetRow(2);
        const int layouts = run.setter.writer().LayoutsMade();
        const qsizetype callsBefore = run.dev->calls.size();
        run.setter.typesetRow(3);
        QCOMPARE(run.setter.writer().LayoutsMade() - layouts, 1);
        QString measured, written;
        int measuredAlign = -1, writtenAlign = -1;
        for (qsizetype i = callsBefore; i < run.dev->calls.size(); ++i) {
            const PdfKitFakeDevice::Call &c = run.dev->calls[i];
            if (c.op == u"GetFTextHeightEx") {
                measured = c.args.last().toString();
                measuredAlign = c.args[1].toInt();
            } else if (c.op == u"WriteFText") {
                written = c.args.last().toString();
                writtenAlign = c.args[0].toInt();
            }
        }
        if (typeset::writesText(tag)) {
            QCOMPARE(written, measured);
            QCOMPARE(writtenAlign, measuredAlign);
        }
    }

    void measuredIsWritten()
    {
        // Numbers and dashes are in the text before it is measured, so every
        // block is written in a rectangle of its own height: no page break
        // inside a block.
        QStringList items;
        for (int i = 1; i <= 22; ++i)
            items << QStringLiteral(" # item %1 -- with a dash--and more").arg(i);
        FakeRun run(table({{"bh1", " Book"}, {"pfp", "by me"}, {"bol", items.join(u'\n')},
                           {"pop", QString(40, u'x') + " -- " + QString(300, u'-')}}),
                    {"leading:20"});
        run.run();
        QCOMPARE(run.breaks(), 0);
        const QStringList measured = run.measured();
        const QStringList w = run.written();
        QString list;
        for (const QString &t : w)
            if (t.startsWith(QLatin1String("1. item 1")))
                list = t;
        QVERIFY(!list.isEmpty());
        QVERIFY(measured.contains(list));
        QVERIFY(list.contains(QStringLiteral("20. item 20")));
        QVERIFY(list.contains(QStringLiteral("\n # item 22")));
        QVERIFY(!list.contains(QStringLiteral("--")));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRectF>("drawn");
        // Default page: a column of 404, room below mytop 10 for 560.
        // It stands 2 below its row's text: the line "p.png" from y 60, 30 high.
        QTest::newRow("300 x 200") << 300 << 200 << QRectF(102, 92, 300, 200);
        QTest::newRow("808 x 400") << 808 << 400 << QRectF(50, 92, 404, 200);
    }
    void pictures()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRectF, drawn);
        QTemporaryDir images;
        savePicture(images.path(), QStringLiteral("p.png"), w, h);
        auto rows = table({{"bh1", " T"}, {"pop", "x"}, {"pop", "p.png"}, {"pop", "after"}});
        pictureRow(rows[3], "p.png", "p.png", w, h);
        FakeRun run(rows);
        run.in.imagesFolder = FolderItem(images.path());
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        run.setter.typesetRow(3);
        QCOMPARE(run.dev->images.size(), 1);
        QCOMPARE(run.dev->images.first().rect, drawn);
        // Its frame, no link (a file name is no web address), the row frame
        // around it, and the next row 8 below its foot.
        QCOMPARE(run.dev->links.size(), 0);
        QVERIFY(run.calls("Rectangle").contains(
                QStringLiteral("Rectangle(%1, 92, %2, %3, 4)").arg(drawn.x()).arg(drawn.width()).arg(drawn.height())));
        QVERIFY(run.calls("Rectangle").contains(QStringLiteral("Rectangle(48, 89, 408, %1, 4)").arg(drawn.height() + 3)));
        QCOMPARE(run.state().mytop, 92 + drawn.height() + 8 - 50);
        QCOMPARE(run.state().myhigh, drawn.height());
    }

    void pictureStaysInItsBox_data()
    {
        QTest::addColumn<QString>("nextTag");
        QTest::newRow("text follows") << "pop";
        QTest::newRow("empty block follows") << "mte";
    }
    void pictureStaysInItsBox()
    {
        // The picture stands 2 below its row's text whatever follows: an
        // empty next block pulls the position back by the leading + 2, which
        // must not lift the picture into the text or the row above (or
        // under the top band at a page's head).
        QFETCH(QString, nextTag);
        QTemporaryDir images;
        savePicture(images.path(), QStringLiteral("p.png"), 300, 200);
        auto rows = table({{"bh1", " T"}, {"pop", "x"}, {"pop", "p.png"}, {nextTag, nextTag == u"pop" ? "z" : ""}});
        pictureRow(rows[3], "p.png", "p.png", 300, 200);
        FakeRun run(rows);
        run.in.imagesFolder = FolderItem(images.path());
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        run.setter.typesetRow(3);
        QCOMPARE(run.dev->images.size(), 1);
        QCOMPARE(run.dev->images.first().rect, QRectF(102, 92, 300, 200));
        QCOMPARE(run.state().mytop, 92 + 200 + 8 - 50.0);
    }

    void missingPictureMovesWhole_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("boxTop");
        // Room left = 720 - 150 - mytop: 60 keeps the box, 59 moves it.
        QTest::newRow("room 60") << 510.0 << 1 << 560.0;
        QTest::newRow("room 59") << 511.0 << 2 << 60.0;
        QTest::newRow("room 8") << 562.0 << 2 << 60.0;
    }
    void missingPictureMovesWhole()
    {
        // A missing picture's box (50 points and its caption line) is never
        // cut down to a sliver: with less than 60 points left it goes to
        // the next page whole, frame and caption together.
        QFETCH(double, top);
        QFETCH(int, page);
        QFETCH(double, boxTop);
        auto rows = table({{"bh1", " T"}, {"pop", "x"}, {"pop", "https://example.com/gone.png"}});
        pictureRow(rows[3], "gone.png", "https://example.com/gone.png", 0, 0);
        FakeRun run(rows);
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        run.state().mytop = top;
        run.setter.typesetRow(3);
        QCOMPARE(run.dev->pages.size(), page);
        QCOMPARE(run.setter.result().records[3].height, 50.0);
        QCOMPARE(run.dev->links.size(), 1);
        QCOMPARE(run.dev->links.first().page, page);
        QCOMPARE(run.dev->links.first().rect, QRectF(48, boxTop - 1, 408, 53));
        QCOMPARE(run.breaks(), 0);  // the caption stays in its frame
    }

    void pictureHeights()
    {
        QTemporaryDir images;
        savePicture(images.path(), QStringLiteral("tall.png"), 300, 400);
        auto rows = table({{"bh1", " T"}, {"pop", "x"}, {"pop", "tall.png"}, {"pop", "none.png"}});
        pictureRow(rows[3], "tall.png", "tall.png", 300, 400);
        pictureRow(rows[4], "none.png", "none.png", 0, 0);
        FakeRun run(rows);
        run.in.imagesFolder = FolderItem(images.path());
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        // ih 400 at mytop 300: the room left is 270, no new page.
        run.state().mytop = 300;
        run.setter.typesetRow(3);
        QCOMPARE(run.dev->pages.size(), 1);
        QCOMPARE(run.setter.result().records[3].height, 270.0);
        // No room at all near the foot: a new page first.
        run.state().mytop = 600;
        run.setter.typesetRow(3);
        QCOMPARE(run.dev->pages.size(), 2);
        QCOMPARE(run.dev->images.last().page, 2);
        QCOMPARE(run.setter.result().records[3].height, 400.0);
        // An empty "ih" gives a box 50 high; a missing picture is said.
        run.setter.typesetRow(4);
        QCOMPARE(run.setter.result().records[4].height, 50.0);
        QCOMPARE(run.setter.result().notices, (QStringList{"none.png", "is not there"}));
        for (const auto &img : run.dev->images)
            QVERIFY(img.rect.width() > 0 && img.rect.height() > 0);
    }

    void missingPictureLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("target");  // empty: no link
        QTest::newRow("https") << "https://example.com/pics/gone.png" << "https://example.com/pics/gone.png";
        QTest::newRow("http") << "HTTP://example.com/gone.png" << "HTTP://example.com/gone.png";
        QTest::newRow("javascript") << "javascript:alert(1)//.png" << "";
        QTest::newRow("file") << "file:///etc/passwd.png" << "";
        QTest::newRow("plain name") << "gone.png" << "";
        // A ".jpg" picture's address runs to its ".jpg", blanks and all;
        // any other picture's ends at its first blank.
        QTest::newRow("a .jpg address with blanks")
            << "http://example.com/my -- gone.jpg" << "http://example.com/my%20--%20gone.jpg";
        QTest::newRow("words before a .jpg address") << "See http://example.com/gone.JPG" << "http://example.com/gone.jpg";
        QTest::newRow("a .png address with blanks") << "http://example.com/a b.png" << "http://example.com/a";
    }
    void missingPictureLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, target);
        const bool linked = !target.isEmpty();
        auto rows = table({{"bh1", " T"}, {"pop", "x"}, {"pop", url}});
        pictureRow(rows[3], "gone.png", url, 0, 0);
        FakeRun run(rows);
        run.setter.begin(run.in);
        run.state().lastWritten = run.state().writtenBefore = QStringLiteral("x");
        run.setter.typesetRow(3);
        // The row frame and the brown two-point frame over the whole block.
        QVERIFY(run.calls("Rectangle").contains(QStringLiteral("Rectangle(48, 59, 408, 53, 4)")));
        QVERIFY(run.calls("SetStrokeColor").contains(QStringLiteral("SetStrokeColor(5275051)")));
        QCOMPARE(run.dev->links.size(), linked ? 1 : 0);
        if (linked) {
            QCOMPARE(run.dev->links.first().rect, QRectF(48, 59, 408, 53));
            QCOMPARE(run.dev->links.first().uri, target);
        }
        // No images folder: "nil".
        QCOMPARE(run.setter.result().notices, QStringList{"nil"});
    }

    void contentsPages_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("contentsPages");
        QTest::addColumn<double>("lastTop");
        QTest::newRow("1") << 1 << 1 << 101.0;
        QTest::newRow("35") << 35 << 1 << 645.0;
        QTest::newRow("36") << 36 << 2 << 101.0;
    }
    void contentsPages()
    {
        QFETCH(int, entries);
        QFETCH(int, contentsPages);
        QFETCH(double, lastTop);
        FakeRun run(table(chapters(entries - 1)));
        const typeset::RunResult r = run.run();
        const int body = entries;  // the title's page and one per chapter
        QCOMPARE(r.state.mypagecount, body + 1);
        QCOMPARE(run.dev->pages.size(), body + contentsPages);
        // The entries: framed links to their heading's page.
        QVector<PdfKitFakeDevice::Link> entryLinks;
        for (int p = body + 1; p <= body + contentsPages; ++p)
            for (const auto &l : run.linksOn(p))
                if (l.rect.x() == 50 && l.rect.height() == 20)
                    entryLinks << l;
        QCOMPARE(entryLinks.size(), entries);
        // In the text area's width, within the page.
        QCOMPARE(entryLinks.first().rect, QRectF(50, 101, 504 - 100, 20));
        QCOMPARE(entryLinks.first().targetPage, 1);
        QCOMPARE(entryLinks.last().rect.y(), lastTop);
        QCOMPARE(entryLinks.last().page, body + contentsPages);
        QCOMPARE(entryLinks.last().targetPage, entries);
        QVERIFY(run.dev->pageTexts(body + 1).contains(QStringLiteral("extended table of contents")));
        QVERIFY(run.dev->pageTexts(body + 1).contains(QStringLiteral("1... The Book")));
        // A further contents page has no furniture.
        if (contentsPages > 1) {
            for (const QString &t : run.dev->pageTexts(body + 2))
                QVERIFY(!t.startsWith(QLatin1String("p#")));
            QVERIFY(!run.dev->destinations.contains(QStringLiteral("page%1").arg(body + 2)));
        }
    }

    void outlineAndDestinations()
    {
        auto rows = table({{"bh1", " Two  Words "}, {"pfp", "by me"}, {"mte", ""}, {"mtb", ""},
                           {"bh2", "a &lt; b ] \\BM[x]"}, {"pfp", "text"}, {"mte", ""}, {"mtb", ""},
                           {"bh2", "Two  Words"}, {"pfp", "again"}});
        FakeRun run(rows);
        const typeset::RunResult r = run.run();
        QStringList titles;
        for (const auto &o : run.dev->outlines) {
            QCOMPARE(o.parent, -1);
            QVERIFY(!o.open);
            titles << o.title;
        }
        QCOMPARE(titles, (QStringList{" Two  Words ", "a < b ] \\BM[x]", "Two  Words", "page>1", "page>2",
                                      "page>3", "page>4"}));
        QCOMPARE(run.dev->outlines.at(1).page, 2);
        QCOMPARE(run.dev->destinations.value("gourd1"), 1);
        QCOMPARE(run.dev->destinations.value("gourd3"), 3);
        // The first heading keeps a repeated name.
        QCOMPARE(run.dev->destinations.value("Two__Words"), 1);
        QCOMPARE(run.dev->destinations.value("a_<_b_]_\\BM[x]"), 2);
        QCOMPARE(run.dev->destinations.value("page4"), 4);
        // The heading prints as written.
        QVERIFY(run.dev->pageTexts(2).join(u' ').contains(QStringLiteral("a < b ] \\BM[x]")));
        QCOMPARE(r.headings.at(1), QStringLiteral("a < b ] \\BM[x]"));
        QVERIFY(run.dev->pageTexts(4).contains(QStringLiteral("2...a < b ] \\BM[x]")));
    }

    void furniture()
    {
        // Title on page 1, two chapters on pages 2 and 3, contents page 4.
        FakeRun run(table(chapters(2)));
        run.run();
        const double w = 504, h = 720;
        auto cornerTargets = [&](int page) {
            QList<int> t;
            for (const QRectF &at : {QRectF(0, 0, 40, 40), QRectF(w - 40, 0, 40, 40), QRectF(0, h - 40, 40, 40),
                                     QRectF(w - 40, h - 40, 40, 40)})
                for (const auto &l : run.linksOn(page))
                    if (l.rect == at)
                        t << l.targetPage;
            return t;
        };
        QCOMPARE(cornerTargets(1), (QList<int>{4, 2, 4, 2}));
        QCOMPARE(cornerTargets(2), (QList<int>{1, 1, 1, 3}));
        QCOMPARE(cornerTargets(3), (QList<int>{1, 2, 2, 4}));
        QCOMPARE(cornerTargets(4), (QList<int>{1, 2, 3, 1}));
        QVERIFY(!run.dev->pageTexts(1).contains(QStringLiteral("p#1")));
        QVERIFY(run.dev->pageTexts(1).contains(QStringLiteral("1")));
        QVERIFY(run.dev->pageTexts(3).contains(QStringLiteral("p#3")));
        QVERIFY(run.dev->pageTexts(4).contains(QStringLiteral("p#4")));
        // No top circle on page 1: the bands, the bottom and corner circles.
        int circlesOnOne = 0;
        for (const auto &sh : run.dev->shapes)
            circlesOnOne += sh.page == 1 && sh.circle;
        QCOMPARE(circlesOnOne, 1 + 4 + 4);

        // Heading boxes: the title's (95 high) to page 2, a heading on page
        // 2 (40 high) to page 1, on page 3 to page 2.
        auto boxes = [&](int page) {
            QList<QPair<double, int>> b;
            for (const auto &l : run.linksOn(page))
                if (l.rect.x() == 50 && l.rect.y() == 60)
                    b << qMakePair(l.rect.height(), l.targetPage);
            return b;
        };
        QCOMPARE(boxes(1), (QList<QPair<double, int>>{{95, 2}}));
        QCOMPARE(boxes(2), (QList<QPair<double, int>>{{40, 1}}));
        QCOMPARE(boxes(3), (QList<QPair<double, int>>{{40, 2}}));
        QVERIFY(run.calls("SetLineWidth").contains(QStringLiteral("SetLineWidth(5)")));
    }

    void furnitureOfAOnePageBody()
    {
        // The body on page 1, the contents on page 2: every corner of each
        // leads to the other.
        FakeRun run(table({{"bh1", " Book"}, {"pfp", "by me"}}));
        run.run();
        for (int page : {1, 2}) {
            int corners = 0;
            for (const auto &l : run.linksOn(page)) {
                if (l.rect.width() == 40 && l.rect.height() == 40) {
                    QCOMPARE(l.targetPage, 3 - page);
                    ++corners;
                }
            }
            QCOMPARE(corners, 4);
        }
    }

    void chosenHeadingMarker_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("target");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("the title") << 1 << 0;
        QTest::newRow("chapter 2") << 3 << 3;
        QTest::newRow("beyond the contents") << 9 << 0;
    }
    void chosenHeadingMarker()
    {
        QFETCH(int, chosen);
        QFETCH(int, target);
        FakeRun run(table(chapters(2)));
        run.in.chosenHeading = chosen;
        run.run();
        QList<int> marker;
        for (const auto &l : run.linksOn(1))
            if (l.rect == QRectF(504 / 2 - 15, 0, 30, 30))
                marker << l.targetPage;
        QCOMPARE(marker, target ? QList<int>{target} : QList<int>{});
    }

    void pageRecordAndEnd()
    {
        FakeRun run(table(chapters(2)));
        const typeset::RunResult r = run.run();
        QVERIFY(!r.records.front().typeset);
        QVERIFY(!r.records.back().typeset);
        for (size_t i = 1; i + 1 < r.records.size(); ++i) {
            QVERIFY(r.records[i].typeset);
            QVERIFY(r.records[i].page >= 1);
        }
        QCOMPARE(r.sliderMaximum, 3);
        // Written under a hidden name beside the PDF's, then put in its place.
        QCOMPARE(run.dev->saved.size(), 1);
        QCOMPARE(textfile::temporaryOf(QFileInfo(run.dev->saved[0]).fileName()).target, QStringLiteral("book.pdf"));
        QVERIFY(r.errors.isEmpty());
        QVERIFY(r.notices.isEmpty());
        // The run's geometry on the window: reset for the contents pages.
        QCOMPARE(r.state.leftmar, 50.0);
        QCOMPARE(r.state.mywide, 404.0);
        QCOMPARE(r.state.myhigh, 620.0);
        QCOMPARE(r.state.gmypagenumber, 4);
    }

    void emptyTable()
    {
        // Before any conversion: no row to typeset, a page 1 and the
        // contents title page, nothing wrong.
        std::vector<qxm::BlockRow> none;
        FakeRun run(none);
        const typeset::RunResult r = run.run();
        QCOMPARE(run.dev->pages.size(), 2);
        QCOMPARE(r.sliderMaximum, 0);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(run.dev->saved.size(), 1);
        FakeRun two(table({}));
        QVERIFY(two.run().errors.isEmpty());
        QCOMPARE(two.dev->pages.size(), 2);
    }

    void errorsGatheredOnce()
    {
        // A file that is no picture, twice: one message for the author, and
        // "can't read image size." said for each.
        QTemporaryDir images;
        testenv::writeFile(images.path() + QStringLiteral("/bad.png"), QStringLiteral("not a picture"));
        auto rows = table({{"bh1", " T"}, {"pfp", "x"}, {"pop", "bad.png"}, {"pop", "bad.png"}});
        pictureRow(rows[3], "bad.png", "bad.png", 0, 0);
        pictureRow(rows[4], "bad.png", "bad.png", 0, 0);
        FakeRun run(rows);
        run.in.imagesFolder = FolderItem(images.path());
        const typeset::RunResult r = run.run();
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(r.errors.first().contains(QStringLiteral("bad.png")));
        QCOMPARE(r.notices, (QStringList{"can't read image size.", "can't read image size."}));
        QCOMPARE(run.dev->saved.size(), 1);
    }

    void badSettingsStayBounded_data()
    {
        QTest::addColumn<QString>("word");
        for (const char *w : {"font-size:-3", "leading:abc", "page-size:7", "page-size:1*99999", "leading:5000",
                              "page-size:1*1"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void badSettingsStayBounded()
    {
        QFETCH(QString, word);
        QTemporaryDir images;
        savePicture(images.path(), QStringLiteral("p.png"), 300, 200);
        QVector<Row> book = chapters(3);
        book << Row{"pop", "p.png"};
        auto rows = table(book);
        pictureRow(rows[book.size()], "p.png", "p.png", 300, 200);
        FakeRun run(rows, {word});
        run.in.imagesFolder = FolderItem(images.path());
        const typeset::RunResult r = run.run();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(u'\n')));
        QVERIFY(run.dev->pages.size() < 100);
        QCOMPARE(run.dev->saved.size(), 1);
        for (const auto &img : run.dev->images)
            QVERIFY(img.rect.width() > 0 && img.rect.height() > 0);
    }
};

VAXO_TEST_MAIN(TstTypesetter)
#include "tst_typesetter.moc"
