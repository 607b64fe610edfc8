// The typeset book as a reader meets it: small books converted and typeset
// for real, read back with poppler (pdftotext -bbox and -raw, pdfimages)
// and PoDoFo (the link annotations). Contents entries lie inside their own
// links and those land on their headings' pages; the furniture stands on
// the page and in its band at any leading; no word is printed over another
// (margin marks included); no page is left without text or picture; body
// words stay in the text area; the content stream reads the body in order.
// The same for the corpus novel as a book, where it lies beside the tree.

#include "corpusbook.h"
#include "kits/dropcaprule.h"
#include "pdf/typesetter.h"
#include "pdf/typesettext.h"
#include "pdfreaders.h"
#include "pdfwords.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"

#include <podofo/podofo.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace PoDoFo;

namespace {

// Distinct plain words: "ba", "be", ... made from the number.
QString word(int n)
{
    static const QString consonants = QStringLiteral("bcdfghjklmnprstvwz");
    static const QString vowels = QStringLiteral("aeiou");
    QString w;
    do {
        w += consonants.at(n % consonants.size());
        n /= int(consonants.size());
        w += vowels.at(n % vowels.size());
        n /= int(vowels.size());
    } while (n > 0);
    return w;
}

// A paragraph of count words, the first numbered from.
QString paragraph(int from, int count)
{
    QStringList w;
    for (int i = 0; i < count; ++i)
        w << word(from + i);
    return w.join(u' ') + u'.';
}

const QString kChapter = QStringLiteral("\n\n\n\n\n\n");

struct Typeset {
    QString pdf;
    qxm::ConvertResult converted;
    typeset::RunResult result;
    pdfwords::Book book;
    int bodyPages = 0;
};

// The book converted and typeset into folder/book.pdf (pictures from
// folder/images), then read back.
Typeset typesetBook(const QString &qxm, const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("images"));
    Typeset t;
    qxm::ConvertInput in;
    in.text = qxm;
    in.workingFolder = FolderItem(folder);
    in.imagesFolder = FolderItem(folder + QStringLiteral("/images"));
    t.converted = qxm::convert(in);
    typeset::RunInput run;
    run.rows = &t.converted.rows;
    run.settingsWords = t.converted.gembeddedcolon;
    run.imagesFolder = FolderItem(folder + QStringLiteral("/images"));
    run.pdfFile = folder + QStringLiteral("/book.pdf");
    typeset::Typesetter setter;
    t.result = setter.run(run);
    t.pdf = run.pdfFile;
    t.book = pdfwords::read(t.pdf);
    t.bodyPages = t.result.state.mypagecount - 1;
    return t;
}

// Every fault of the pages of t as a reader sees them; empty when none.
QStringList pageFaults(const Typeset &t)
{
    return pdfwords::check(t.book, t.converted.rows, t.bodyPages).all();
}

const PdfObject *key(const PdfObject *dict, const char *name)
{
    return dict && dict->IsDictionary() ? dict->GetDictionary().GetKey(PdfName(name)) : nullptr;
}

struct Link {
    QRectF rect;     // top-down
    int target = 0;  // page from 1, 0 for a web link
    QString border;
};

QVector<Link> linksOf(PdfMemDocument &doc, int page)
{
    QVector<Link> out;
    PdfPage *p = doc.GetPage(page - 1);
    const double h = p->GetPageSize().GetHeight();
    for (int i = 0; i < p->GetNumAnnots(); ++i) {
        PdfAnnotation *a = p->GetAnnotation(i);
        if (a->GetType() != ePdfAnnotation_Link)
            continue;
        const PdfRect r = a->GetRect();
        Link l;
        l.rect = QRectF(r.GetLeft(), h - r.GetBottom() - r.GetHeight(), r.GetWidth(), r.GetHeight());
        if (const PdfObject *dest = key(a->GetObject(), "Dest")) {
            const PdfReference ref = dest->GetArray()[0].GetReference();
            for (int k = 0; k < doc.GetPageCount(); ++k)
                if (doc.GetPage(k)->GetObject()->Reference() == ref)
                    l.target = k + 1;
        }
        std::string border;
        if (const PdfObject *b = key(a->GetObject(), "Border"))
            b->ToString(border);
        l.border = QString::fromStdString(border);
        out << l;
    }
    return out;
}

QString chapters(int count, int paragraphs, const QString &settings)
{
    QString book = QStringLiteral("The Test Book\n\nby Some Author\n\n") + settings;
    int n = 0;
    for (int c = 0; c < count; ++c) {
        book += kChapter + QStringLiteral("Chapter %1").arg(word(1000 + c));
        for (int p = 0; p < paragraphs; ++p) {
            book += QStringLiteral("\n\n") + paragraph(n, 40 + 30 * (p % 3));
            n += 100;
        }
    }
    return book;
}

// Whether a word holds a letter of a right-to-left script (its digits read
// left to right).
bool rightToLeft(const QString &word)
{
    const QList<uint> chars = word.toUcs4();
    return std::any_of(chars.begin(), chars.end(),
                       [](uint c) { return QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL; });
}

// The words of a line: blanks part them; the direction marks a reader
// adds around right-to-left words and the zero-width space print nothing
// and don't count; poppler gives a no-break space as a blank.
QStringList wordsOf(const QString &line)
{
    QString plain;
    for (const char32_t c : line.toUcs4())
        if (QChar::category(c) != QChar::Other_Format)
            plain += c == 0xA0 ? QStringLiteral(" ") : QString::fromUcs4(&c, 1);
    QStringList words = plain.normalized(QString::NormalizationForm_C).split(u' ', Qt::SkipEmptyParts);
    std::sort(words.begin(), words.end());
    return words;
}

// The body words of page n that are no furniture, mark or tag.
QStringList bodyWords(const Typeset &t, int n)
{
    QSet<QString> tags;
    for (const qxm::BlockRow &row : t.converted.rows)
        tags << row[qxm::glbctag];
    const pdfwords::Page &page = t.book.pages[n - 1];
    QStringList out;
    for (const pdfwords::Word &w : page.words)
        if (w.box.top() >= 30 && w.box.bottom() <= page.height - 30 && w.box.left() >= 49 && w.text != u"::"
            && !tags.contains(w.text))
            out << w.text;
    return out;
}

// The text of pages 1 to last of pdf as each installed reader gives it; a
// reader that is not installed is named in a warning and left out.
std::vector<std::pair<pdfreaders::Reader, QString>> readersText(const QString &pdf, int last)
{
    std::vector<std::pair<pdfreaders::Reader, QString>> out;
    for (const pdfreaders::Reader r : pdfreaders::kReaders) {
        const pdfreaders::Text text = pdfreaders::read(r, pdf, last);
        if (text.missing.isEmpty())
            out.emplace_back(r, text.text);
        else
            qWarning("%s", qPrintable(text.missing));
    }
    return out;
}

// A green picture of w by h pixels saved as folder/images/name.
bool savePicture(const QString &folder, const QString &name, int w, int h)
{
    QDir(folder).mkpath(QStringLiteral("images"));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(folder + QStringLiteral("/images/") + name);
}

// The text a page's block shows large: its spans at five times the size,
// references read.
QString largeOnThePage(const QString &html)
{
    static const QRegularExpression span(QStringLiteral("<span style=\"font-size:5em;[^\"]*\">([^<]*)</span>"));
    QString out;
    for (auto m = span.globalMatch(html); m.hasNext();)
        out += m.next().captured(1);
    return out.replace(QLatin1String("&ldquo;"), QString(QChar(0x201C))).replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The drop capital on page n (from 1) of a PDF: the characters drawn in
// its red at 20 points or more (twice the body's size at the least; the
// margin's tags are red too, and small), each glyph's text as mutool gives
// it (its ToUnicode entry), and the box they stand in (points, y down).
struct Large {
    QString text;
    QRectF box;
};
Large largeInThePdf(const QString &pdf, int n, QString *error)
{
    const QString xml = pdfwords::run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("stext"),
                                                                 QStringLiteral("-o"), QStringLiteral("-"), pdf, QString::number(n)},
                                      error);
    static const QRegularExpression font(
        QStringLiteral("<font [^>]*size=\"([0-9.]+)\"|<char quad=\"([-0-9.]+) ([-0-9.]+) (?:[-0-9.]+ ){4}([-0-9.]+) ([-0-9.]+)\"[^>]* color=\"([^\"]*)\" c=\"([^\"]*)\""));
    QString out;
    QRectF box;
    bool large = false;
    for (auto m = font.globalMatch(xml); m.hasNext();) {
        const QRegularExpressionMatch e = m.next();
        if (e.capturedLength(1) > 0) {
            large = e.captured(1).toDouble() >= 20;
        } else if (large && e.captured(6) == u"#c70000") {
            out += pdfwords::unescape(e.captured(7));
            const QRectF quad(QPointF(e.captured(2).toDouble(), e.captured(3).toDouble()), QPointF(e.captured(4).toDouble(), e.captured(5).toDouble()));
            box = box.isNull() ? quad : box.united(quad);
        }
    }
    // mutool writes a character outside ASCII as a hexadecimal reference.
    static const QRegularExpression reference(QStringLiteral("&#x([0-9a-fA-F]+);"));
    QString text;
    qsizetype at = 0;
    for (auto m = reference.globalMatch(out); m.hasNext();) {
        const QRegularExpressionMatch r = m.next();
        const char32_t c = char32_t(r.captured(1).toUInt(nullptr, 16));
        text += out.mid(at, r.capturedStart() - at) + QString::fromUcs4(&c, 1);
        at = r.capturedEnd();
    }
    return {text + out.mid(at), box};
}

// Text as the comparisons take it: NFC, blanks (and the zero-width marks
// a reader adds around right-to-left words) removed, case folded.
QString plain(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && QChar::category(c) != QChar::Other_Format)
            out += QString::fromUcs4(&c, 1);
    return out.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// Whether a line of the book comes back in text a reader extracted as
// written: its characters in the order they were typed (blanks and line
// ends apart: a reader may start a new line where a line changes
// direction).
bool inOrder(const QString &line, const QString &extracted) { return plain(extracted).contains(plain(line)); }

// Whether a line of the book comes back exactly as written, blanks
// included, whatever the case (a drop capital is in capitals): every run
// of blanks and line ends counts as one blank, the format characters a
// reader adds around right-to-left words don't count.
bool exactly(const QString &line, const QString &extracted)
{
    auto collapsed = [](const QString &t) {
        return QString(t).remove(QRegularExpression(QStringLiteral("\\p{Cf}"))).normalized(QString::NormalizationForm_C).simplified().toCaseFolded();
    };
    return collapsed(extracted).contains(collapsed(line));
}

// Whether every word of the line (the punctuation at its ends apart) comes
// back whole and as written, in whatever order of the words.
bool wordsAsWritten(const QString &line, const QString &extracted)
{
    const QString text = QString(extracted).remove(QRegularExpression(QStringLiteral("\\p{Cf}"))).normalized(QString::NormalizationForm_C);
    static const QRegularExpression ends(QStringLiteral("^[\\p{P}\\p{S}]+|[\\p{P}\\p{S}]+$"));
    for (QString w : QString(line).remove(QRegularExpression(QStringLiteral("\\p{Cf}"))).split(u' ', Qt::SkipEmptyParts)) {
        w = w.remove(ends).normalized(QString::NormalizationForm_C);
        if (!w.isEmpty() && !text.contains(w))
            return false;
    }
    return true;
}

// Characters that a reader's text must not hold: a word joiner put in
// where the author typed none, a replacement character for a glyph
// without text.
bool noStrayCharacters(const QString &extracted)
{
    return !extracted.contains(QChar(0x2060)) && !extracted.contains(QChar(0xFFFD));
}

// Whether every word of the line comes back whole and as typed from a
// reader that reads right-to-left words by their /ActualText (poppler,
// pdfium). Punctuation and the direction marks a reader adds are left out
// (pdftotext -raw puts a separator that ends a right-to-left word before it).
bool wordsWhole(const QString &line, const QString &extracted)
{
    static const QRegularExpression apart(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\p{P}]"));
    const QString text = QString(extracted).remove(apart);
    for (const QString &word : line.split(u' ', Qt::SkipEmptyParts))
        if (!text.contains(QString(word).remove(apart)))
            return false;
    return true;
}

// The text of every page as Qt's PDF module gives it (what the program's
// own PDF view selects and copies); empty when it cannot load the file.
QString qtText(const QString &pdf)
{
    QPdfDocument doc;
    if (doc.load(pdf) != QPdfDocument::Error::None)
        return {};
    QString out;
    for (int n = 0; n < doc.pageCount(); ++n)
        out += doc.getAllText(n).text() + u'\n';
    return out;
}

// The text of pages 1 to last as pdftotext -raw (content order), pdftotext
// (reading order) and mutool give it.
struct Extracted {
    QString poppler, popplerLayout, mupdf, error;
};
Extracted extract(const QString &pdf, int last)
{
    Extracted e;
    e.poppler = pdfwords::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-l"), QString::number(last), pdf,
                                                             QStringLiteral("-")}, &e.error);
    e.popplerLayout = pdfwords::run(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QString::number(last), pdf, QStringLiteral("-")}, &e.error);
    e.mupdf = pdfwords::run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                                                        QStringLiteral("-o"), QStringLiteral("-"), pdf,
                                                        QStringLiteral("1-%1").arg(last)}, &e.error);
    return e;
}

}  // namespace

class TstTypesetPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;

    QString folder() { return m_dir.filePath(QStringLiteral("book%1").arg(++m_case)); }

private slots:
    void contentsEntriesLieInTheirLinks_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("leading 30") << QString();
        QTest::newRow("leading 18") << QStringLiteral("leading:18");
        QTest::newRow("leading 40") << QStringLiteral("leading:40");
    }
    void contentsEntriesLieInTheirLinks()
    {
        QFETCH(QString, settings);
        const Typeset t = typesetBook(chapters(5, 6, settings), folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        const int contents = t.result.state.mypagecount;
        QCOMPARE(t.book.pages.size(), contents);  // one contents page
        PdfMemDocument doc(t.pdf.toUtf8().constData());

        // The entries' links: x 50, in the text area's width, on the page.
        QVector<Link> entries;
        const pdfwords::Page &page = t.book.pages[contents - 1];
        for (const Link &l : linksOf(doc, contents))
            if (l.rect.left() == 50 && l.rect.height() == 20) {
                QCOMPARE(l.rect.width(), page.width - 100);
                entries << l;
            }
        QCOMPARE(entries.size(), 6);  // the title and five chapters

        // Each entry's words, a line of the page below its title.
        QMap<int, QVector<pdfwords::Word>> lines;
        for (const pdfwords::Word &w : t.book.pages[contents - 1].words)
            if (w.box.top() > 90 && w.box.bottom() < t.book.pages[contents - 1].height - 30)
                lines[qRound(w.box.top())] << w;
        QCOMPARE(lines.size(), entries.size());
        int k = 0;
        for (const QVector<pdfwords::Word> &line : std::as_const(lines)) {
            const Link &own = entries[k++];
            QString text;
            for (const pdfwords::Word &w : line) {
                QVERIFY2(own.rect.contains(w.box),
                         qPrintable(QStringLiteral("'%1' [%2..%3] outside its link [%4..%5]")
                                            .arg(w.text).arg(w.box.top()).arg(w.box.bottom())
                                            .arg(own.rect.top()).arg(own.rect.bottom())));
                text += w.text + u' ';
            }
            // The link lands on the page the entry names, and the heading
            // stands on that page.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)\\.\\.\\.(.*)$")).match(text.trimmed());
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QCOMPARE(own.target, m.captured(1).toInt());
            QStringList onPage;
            for (const pdfwords::Word &w : t.book.pages[own.target - 1].words)
                onPage << w.text;
            const QString heading = m.captured(2).trimmed();
            QVERIFY2(onPage.join(u' ').contains(heading), qPrintable(heading));
        }

        // No link area of any page shows a border.
        for (int n = 1; n <= doc.GetPageCount(); ++n)
            for (const Link &l : linksOf(doc, n))
                QVERIFY2(l.border == u"[ 0 0 0 ]", qPrintable(QStringLiteral("page %1: %2").arg(n).arg(l.border)));
    }

    void contentsLinesKeepToTheirOwnFrames()
    {
        // Headings in a script of deep stacks (Tibetan): each contents
        // line's ink, as Qt's PDF module renders it, ends above the next
        // entry's frame.
        const QStringList headings = {
            QString::fromUtf8("\u0F56\u0F7C\u0F51\u0F0B\u0F40\u0FB1\u0F72\u0F0B\u0F66\u0F90\u0F51\u0F0B\u0F61\u0F72\u0F42\u0F0D"),
            QString::fromUtf8("\u0F62\u0F92\u0FB1\u0F63\u0F0B\u0F62\u0F56\u0F66\u0F0B\u0F66\u0F92\u0FB2\u0F74\u0F56\u0F0B\u0F54\u0F0D"),
            QString::fromUtf8("\u0F56\u0F66\u0F90\u0FB1\u0F7C\u0F44\u0F0B\u0F56\u0F0B\u0F62\u0F92\u0FB1\u0F74\u0F51\u0F0B\u0F54\u0F0D"),
            QString::fromUtf8("\u0F40\u0FB5\u0FA8\u0FB1\u0F71\u0F74\u0F0B\u0F67\u0FB2\u0F71\u0F74\u0F83\u0F0B\u0F5B\u0FB7\u0FA8\u0FB1\u0F7C\u0F0D"),
            QString::fromUtf8("\u0F56\u0F66\u0F92\u0FB2\u0F74\u0F56\u0F66\u0F0B\u0F40\u0FB5\u0FA8\u0FB1\u0F71\u0F74\u0F0D"),
        };
        QString book = QStringLiteral("The Test Book\n\nby Some Author");
        for (int c = 0; c < headings.size(); ++c)
            book += kChapter + headings.at(c) + QStringLiteral("\n\n") + paragraph(100 * c, 30);
        const Typeset t = typesetBook(book, folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY2(t.result.told.isEmpty(), qPrintable(t.result.told.join(u'\n')));
        const int contents = t.result.state.mypagecount;
        PdfMemDocument doc(t.pdf.toUtf8().constData());
        QVector<double> tops;
        for (const Link &l : linksOf(doc, contents))
            if (l.rect.left() == 50)
                tops << l.rect.top();
        std::sort(tops.begin(), tops.end());
        QCOMPARE(tops.size(), headings.size() + 1);  // and the title's
        QPdfDocument pdf;
        QCOMPARE(pdf.load(t.pdf), QPdfDocument::Error::None);
        constexpr int scale = 4;
        const QSizeF size = pdf.pagePointSize(contents - 1);
        QImage page(int(size.width()) * scale, int(size.height()) * scale, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).drawImage(0, 0, pdf.render(contents - 1, page.size()));
        auto inked = [&](int y) {
            const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 52 * scale; x < page.width() - 52 * scale; ++x)
                if (std::min({qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) < 100)
                    return true;
            return false;
        };
        for (int k = 0; k + 1 < tops.size(); ++k) {
            int y = int(tops[k] * scale);
            while (y < page.height() && !inked(y))
                ++y;
            while (y < page.height() && inked(y))
                ++y;
            QVERIFY2(y <= int(tops[k + 1] * scale) + 1,
                     qPrintable(QStringLiteral("entry %1's ink reaches %2, the next frame begins at %3").arg(k + 1).arg(double(y) / scale).arg(tops[k + 1])));
        }
    }

    void furnitureStaysOnThePage_data()
    {
        QTest::addColumn<int>("leading");
        for (int leading : {12, 18, 30, 40, 60})
            QTest::newRow(qPrintable(QStringLiteral("leading %1").arg(leading))) << leading;
    }
    void furnitureStaysOnThePage()
    {
        QFETCH(int, leading);
        const Typeset t = typesetBook(chapters(3, 5, QStringLiteral("leading:%1").arg(leading)), folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY(t.bodyPages >= 4);
        for (int n = 1; n <= t.bodyPages; ++n) {
            const pdfwords::Page &page = t.book.pages[n - 1];
            const QRectF top(0, 0, page.width, 30), bottom(0, page.height - 30, page.width, 30);
            auto standsIn = [&](const QString &text, const QRectF &band) {
                for (const pdfwords::Word &w : page.words)
                    if (w.text == text && band.contains(w.box))
                        return true;
                return false;
            };
            const QString where = QStringLiteral(" on page %1").arg(n);
            QVERIFY2(standsIn(QStringLiteral("1"), top), qPrintable("1" + where));
            QVERIFY2(standsIn(QStringLiteral("c"), top), qPrintable("c" + where));
            QVERIFY2(standsIn(QStringLiteral("<"), bottom), qPrintable("<" + where));
            QVERIFY2(standsIn(QStringLiteral(">"), bottom), qPrintable(">" + where));
            QVERIFY2(standsIn(QString::number(n), bottom), qPrintable(QString::number(n) + where));
            if (n != 1)
                QVERIFY2(standsIn(QStringLiteral("p#%1").arg(n), top), qPrintable("p#" + where));
        }
        const QStringList faults = pageFaults(t);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u'\n')));
    }

    void pagesReadLikeABook_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("picture");  // saved in the images folder
        const QString head = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + QStringLiteral("Chapter One\n\n");
        const QString rest = paragraph(5000, 60) + QStringLiteral("\n\n") + paragraph(5100, 90) + QStringLiteral("\n\n")
                             + paragraph(5200, 40);
        QTest::newRow("long picture-named paragraph")
                << head + paragraph(0, 50) + QStringLiteral("\n\n") + paragraph(100, 150) + QStringLiteral(" saved as notes-final.png ")
                           + paragraph(300, 150) + QStringLiteral("\n\n") + rest
                << QString();
        QTest::newRow("chapter ending in an over-tall paragraph")
                << head + paragraph(0, 50) + QStringLiteral("\n\n") + paragraph(100, 900) + kChapter
                           + QStringLiteral("Chapter Two\n\n") + rest
                << QString();
        QTest::newRow("picture followed by an empty block")
                << head + paragraph(0, 50) + QStringLiteral("\n\nscene.png\n\n\n\n") + rest << QStringLiteral("scene.png");
        QTest::newRow("picture at the head of a chapter")
                << head + QStringLiteral("scene.png\n\n\n\n") + rest << QStringLiteral("scene.png");
        // One-line paragraphs move the missing picture down the page a
        // line at a time, through the rows where less than 60 points are left.
        for (int lines = 12; lines <= 19; ++lines) {
            QString book = head;
            for (int i = 0; i < lines; ++i)
                book += paragraph(100 * i, 5) + QStringLiteral("\n\n");
            book += QStringLiteral("https://example.com/pictures/gone.png\n\n") + rest;
            QTest::newRow(qPrintable(QStringLiteral("missing picture after %1 lines").arg(lines))) << book << QString();
        }
    }
    void pagesReadLikeABook()
    {
        QFETCH(QString, book);
        QFETCH(QString, picture);
        const QString f = folder();
        QDir(f).mkpath(QStringLiteral("images"));
        if (!picture.isEmpty()) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QVERIFY(image.save(f + QStringLiteral("/images/") + picture));
        }
        const Typeset t = typesetBook(book, f);
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY(t.result.errors.isEmpty());
        if (!picture.isEmpty())
            QVERIFY(!t.book.picturePages.isEmpty());
        const QStringList faults = pageFaults(t);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u'\n')));

        // A missing web picture's caption stands inside its linked frame.
        PdfMemDocument doc(t.pdf.toUtf8().constData());
        for (int n = 1; n <= t.bodyPages; ++n)
            for (const Link &l : linksOf(doc, n)) {
                if (l.target != 0 || l.rect.left() != 48)
                    continue;
                bool captioned = false;
                for (const pdfwords::Word &w : t.book.pages[n - 1].words)
                    captioned = captioned || (w.text.contains(QStringLiteral("gone.png")) && l.rect.contains(w.box));
                QVERIFY2(captioned, qPrintable(QStringLiteral("page %1: the frame at y %2 without its caption").arg(n).arg(l.rect.top())));
            }
    }

    void unicodeTextCopiesBack()
    {
        // Every line of the book comes back from the PDF as written (after
        // NFC; right-to-left words turned around); what no font on
        // this system holds prints as a stand-in and is told once, by name
        // and count, and still copies back as written.
        const QStringList lines = {
            QStringLiteral("The lines below are set in many scripts."),  // the drop capital's
            QString::fromUtf8("Greek: \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5, \u1F00\u03C1\u03C7\u03AE."),
            QString::fromUtf8("Cyrillic: \u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 \u0431\u0443\u043B\u043E\u043A."),
            QString::fromUtf8("Chinese: \u6211\u80FD\u541E\u4E0B\u73BB\u7483\u800C\u4E0D\u4F24\u8EAB\u4F53\u3002"),
            QString::fromUtf8("Japanese and Korean: \u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 \uD55C\uAD6D\uC5B4"),
            QString::fromUtf8("Hebrew: \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
            QString::fromUtf8("Arabic: \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
            QString::fromUtf8("Emoji: a smile \U0001F600 and a crab \U0001F980."),
            QString::fromUtf8("Accents: Cafe\u0301 nai\u0308ve \u00E9t\u00E9."),
            QString::fromUtf8("Ligatures: \uFB01ne \uFB02ow and fine flow."),
            QString::fromUtf8("Devanagari: \u0928\u092E\u0938\u094D\u0924\u0947."),
            QString::fromUtf8("Zero\u200Bwidth space and a no-break\u00A0space."),
            QString::fromUtf8("Private use \uE000 and unassigned \u0378 characters."),
        };
        QString book = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + QStringLiteral("Chapter One");
        for (const QString &line : lines)
            book += QStringLiteral("\n\n") + line;
        const Typeset t = typesetBook(book, folder());
        if (qEnvironmentVariableIsSet("KEEP_PDF"))
            QFile::copy(t.pdf, qEnvironmentVariable("KEEP_PDF"));
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        QString error;
        const QString text = pdfwords::run(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QString::number(t.bodyPages), t.pdf,
                                                                         QStringLiteral("-")}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QList<QStringList> read;
        for (const QString &line : text.split(u'\n'))
            read << wordsOf(line);
        // (A line with right-to-left words: each word, such a word turned
        // around; pdftotext can set one of them on a line of its own.)
        for (const QString &line : lines.mid(1))
            QVERIFY2(rightToLeft(line) ? wordsWhole(line, text) : read.contains(wordsOf(line)), qPrintable(line + QStringLiteral("\n---\n") + text));
        QVERIFY2(noStrayCharacters(text), qPrintable(text));

        // Told once: only what no installed font holds, each with its count;
        // the crab and the Devanagari letters come from the fonts found.
        QCOMPARE(t.result.told.size(), 1);
        const QString &told = t.result.told.first();
        for (const char *c : {"\uE000 (U+E000) 1 time", "\u0378 (U+0378) 1 time"})
            QVERIFY2(told.contains(QString::fromUtf8(c)), qPrintable(told));
        QVERIFY2(told.startsWith(QLatin1String("2 characters")), qPrintable(told));
        for (const QString &ok : {QStringLiteral("U+6211"), QStringLiteral("U+05E9"), QStringLiteral("U+1F600"),
                                  QStringLiteral("U+1F980"), QStringLiteral("U+0928")})
            QVERIFY2(!told.contains(ok), qPrintable(told));

        // Every font embedded, as a subset that copies back.
        const QVector<pdfwords::Font> fonts = pdfwords::fonts(t.pdf, &error);
        QStringList names;
        for (const pdfwords::Font &f : fonts) {
            QVERIFY2(f.embedded && f.subset && f.unicode, qPrintable(f.name));
            names << f.name.section(u'+', 1);
        }
        for (const char *face : {"DejaVuSerif", "DejaVuSans", "WenQuanYiMicroHei", "LiberationSans-Bold", "Symbola",
                                 "NotoSansDevanagari-Regular"})
            QVERIFY2(names.contains(QLatin1String(face)), qPrintable(names.join(u' ')));
        // The raw text in book order, a right-to-left word as typed but for
        // the punctuation at its ends, which pdftotext -raw puts on the
        // other side.
        pdfwords::Report report = pdfwords::check(t.book, t.converted.rows, t.bodyPages);
        QSet<QString> tags;
        for (const qxm::BlockRow &row : t.converted.rows)
            tags << row[qxm::glbctag];
        QStringList words = pdfwords::bookWords(t.converted.rows);
        static const QRegularExpression letters(QStringLiteral("^(\\p{P}*)(.*?)(\\p{P}*)$"));
        for (QString &word : words) {
            const QRegularExpressionMatch m = letters.match(word);
            if (rightToLeft(word))
                word = m.captured(3) + m.captured(2) + m.captured(1);
        }
        static const QRegularExpression furniture(QStringLiteral("^(p#\\d+|\\d+|c|<|>)$"));
        report.orderFault = pdfwords::rawOrderFault(t.book.raw.section(u'\f', 0, t.bodyPages - 1), words, [&](const QString &token) {
            return token == u"::" || tags.contains(token) || furniture.match(token).hasMatch();
        });
        QVERIFY2(report.all().isEmpty(), qPrintable(report.all().mid(0, 10).join(u'\n')));
    }

    void everyScriptCopiesBack_data()
    {
        // Each book: a chapter whose first paragraph is the first line, then
        // the other lines; the heading is the chapter's title.
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("lines");
        const QString hebrew = QString::fromUtf8("\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA "
                                                 "\u05D1\u05BC\u05B8\u05E8\u05B8\u05D0 \u05D0\u05B1\u05DC\u05B9\u05D4\u05B4\u05D9\u05DD "
                                                 "\u05D0\u05B5\u05EA \u05D4\u05B7\u05E9\u05BC\u05C1\u05B8\u05DE\u05B7\u05D9\u05B4\u05DD.");
        const QString arabic = QString::fromUtf8("\u0644\u0627\u062E\u062A\u0628\u0627\u0631 \u0627\u0644\u0646\u0635 "
                                                 "\u0627\u0644\u0639\u0631\u0628\u064A \u0641\u064A \u0627\u0644\u0635\u0641\u062D\u0629 "
                                                 "\u0661\u0662\u0663 \u0645\u0631\u0629.");
        QTest::newRow("hebrew with points") << QStringLiteral("Chapter One")
                                            << QStringList{hebrew, QString::fromUtf8("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD "
                                                                                     "\u05E2\u05D5\u05B9\u05DC\u05B8\u05DD")};
        QTest::newRow("arabic, lam-alef, arabic-indic digits") << QStringLiteral("Chapter One") << QStringList{arabic, arabic + u' ' + arabic};
        QTest::newRow("arabic with harakat")
                << QStringLiteral("Chapter One")
                << QStringList{QString::fromUtf8("\u0623\u064E\u0647\u0652\u0644\u064B\u0627 \u0648\u064E\u0633\u064E\u0647\u0652\u0644\u064B\u0627 "
                                                 "\u0628\u0650\u0643\u064F\u0645\u0652 \u0641\u0650\u064A \u0627\u0644\u0652\u0643\u0650\u062A\u064E\u0627\u0628\u0650.")};
        QTest::newRow("right to left with latin and numbers")
                << QStringLiteral("Chapter One")
                << QStringList{QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD world 2024 \u05E2\u05D5\u05DC\u05DD, \u05E1\u05E4\u05E8 PDF 3.5 \u05D7\u05D3\u05E9."),
                               QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627 Vaxo 40 \u0646\u0633\u062E\u0629 \u062C\u062F\u064A\u062F\u0629."),
                               QString::fromUtf8("\u05D5\u05DE\u05E1\u05E4\u05E8 42, \u05D5\u05D0\u05D6 \u05E2\u05D5\u05D3 15% \u05DE\u05D4\u05DB\u05D5\u05DC.")};
        QTest::newRow("devanagari") << QStringLiteral("Chapter One")
                                    << QStringList{QString::fromUtf8("\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E, "
                                                                     "\u092F\u0939 \u090F\u0915 \u092A\u0930\u0940\u0915\u094D\u0937\u093E \u0939\u0948\u0964"),
                                                   QString::fromUtf8("\u0939\u093F\u0928\u094D\u0926\u0940 \u092E\u0947\u0902 "
                                                                     "\u0915\u093F\u0924\u093E\u092C \u0914\u0930 \u0936\u094D\u0930\u0940 \u0915\u0943\u092A\u093E\u0964")};
        QTest::newRow("bengali and tamil split vowels")
                << QStringLiteral("Chapter One")
                << QStringList{QString::fromUtf8("\u0995\u09CB\u09A5\u09BE\u09AF\u09BC \u09AC\u09BE\u0982\u09B2\u09BE \u09AD\u09BE\u09B7\u09BE "
                                                 "\u09AC\u09C8\u09A0\u0995"),
                               QString::fromUtf8("\u0B95\u0BCA\u0BA3\u0BCD\u0B9F\u0BC1 \u0BA4\u0BAE\u0BBF\u0BB4\u0BCD "
                                                 "\u0BAE\u0BCA\u0BB4\u0BBF \u0BAA\u0BCB\u0BA9\u0BBE\u0BB2\u0BCD")};
        QTest::newRow("thai") << QStringLiteral("Chapter One")
                              << QStringList{QString::fromUtf8("\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01 "
                                                               "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"),
                                             QString::fromUtf8("\u0E19\u0E49\u0E33\u0E02\u0E2D\u0E07\u0E04\u0E38\u0E13\u0E17\u0E33"
                                                               "\u0E43\u0E2B\u0E49\u0E40\u0E23\u0E32\u0E14\u0E35\u0E43\u0E08\u0E21\u0E32\u0E01")};
        QTest::newRow("lao, khmer, myanmar")
                << QStringLiteral("Chapter One")
                << QStringList{QString::fromUtf8("\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7\u0EC0\u0E9B\u0EB1\u0E99"
                                                 "\u0E9E\u0EB2\u0EAA\u0EB2\u0E97\u0EB5\u0EC8\u0EAA\u0EA7\u0E8D\u0E87\u0EB2\u0EA1"),
                               QString::fromUtf8("\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A\u1782\u17BA"
                                                 "\u1787\u17B6\u1797\u17B6\u179F\u17B6\u1795\u17D2\u179B\u17BC\u179C\u1780\u17B6\u179A"),
                               QString::fromUtf8("\u1019\u103C\u1014\u103A\u1019\u102C\u1018\u102C\u101E\u102C"
                                                 "\u1005\u1000\u102C\u1038\u101E\u100A\u103A")};
        QTest::newRow("emoji") << QStringLiteral("Chapter One")
                               << QStringList{QString::fromUtf8("A smile \U0001F600, a crab \U0001F980 and a rocket \U0001F680."),
                                              QString::fromUtf8("A family \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 "
                                                                "and a keycap 1\uFE0F\u20E3 here.")};
        QTest::newRow("georgian first letter") << QStringLiteral("Chapter One")
                                               << QStringList{QString::fromUtf8("\u10D2\u10D0\u10DB\u10D0\u10E0\u10EF\u10DD\u10D1\u10D0 "
                                                                                "\u10DB\u10E1\u10DD\u10E4\u10DA\u10D8\u10DD")};
        QTest::newRow("decomposed first letter") << QStringLiteral("Chapter One")
                                                 << QStringList{QString::fromUtf8("e\u0301te\u0301 a\u0300 Paris, cafe\u0301 nai\u0308ve.")};
        QTest::newRow("arabic heading, italic contents line")
                << QString::fromUtf8("\u0627\u0644\u0641\u0635\u0644 \u0627\u0644\u0623\u0648\u0644")
                << QStringList{QStringLiteral("A plain paragraph."), arabic};
    }
    void everyScriptCopiesBack()
    {
        // Each line of the book comes back from the real PDF: through
        // mutool every line as written; a left-to-right line through Qt's
        // PDF module and pdftotext -raw exactly as written; every word of a
        // right-to-left line whole through Qt's PDF module and pdftotext,
        // raw and in reading order, a right-to-left word turned around (they
        // turn the /ActualText that gives it as typed); no reader gives a
        // character the author did not type (no word joiner, no replacement
        // character), a joined emoji sequence keeps its joiners; no
        // stand-in, every font embedded with its map.
        QFETCH(QString, heading);
        QFETCH(QStringList, lines);
        const QString book = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + heading + QStringLiteral("\n\n")
                             + lines.join(QStringLiteral("\n\n"));
        const Typeset t = typesetBook(book, folder());
        if (qEnvironmentVariableIsSet("KEEP_PDF"))
            QFile::copy(t.pdf, qEnvironmentVariable("KEEP_PDF") + QString::number(m_case) + QStringLiteral(".pdf"));
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        QVERIFY2(t.result.told.isEmpty(), qPrintable(t.result.told.join(u'\n')));
        const Extracted body = extract(t.pdf, t.bodyPages);
        const Extracted all = extract(t.pdf, t.result.state.mypagecount);
        QVERIFY2(body.error.isEmpty() && all.error.isEmpty(), qPrintable(body.error + all.error));
        for (const QString *text : {&all.poppler, &all.popplerLayout, &all.mupdf})
            QVERIFY2(noStrayCharacters(*text), qPrintable(*text));
        static const QRegularExpression rightToLeft(QStringLiteral("[\\x{0590}-\\x{08FF}]"));
        const QStringList every = lines + QStringList{heading};
        const QString qt = qtText(t.pdf);
        QVERIFY2(!qt.isEmpty() && noStrayCharacters(qt), qPrintable(qt));
        for (const QString &line : every) {
            // mutool: the line as written, blanks included (it may begin a
            // new line where a right-to-left line turns to Latin).
            QVERIFY2(exactly(line, body.mupdf), qPrintable(line + QStringLiteral("\n--- mutool:\n") + body.mupdf));
            if (line.contains(rightToLeft)) {
                // Right to left: Qt's PDF module and pdftotext -raw give
                // every word whole, a right-to-left one turned around.
                // (Qt turns a number's groups around on a right-to-left
                // line, a limit of its own: such a number is left out.)
                static const QRegularExpression grouped(QStringLiteral("\\s*\\d+[.,]\\d[\\d.,]*"));
                QVERIFY2(wordsWhole(QString(line).remove(grouped), qt), qPrintable(line + QStringLiteral("\n--- Qt PDF:\n") + qt));
                QVERIFY2(wordsWhole(line, body.poppler), qPrintable(line + QStringLiteral("\n--- pdftotext -raw:\n") + body.poppler));
            } else {
                // Qt: the line as written, blanks included.
                QVERIFY2(exactly(line, qt), qPrintable(line + QStringLiteral("\n--- Qt PDF:\n") + qt));
                // pdftotext -raw: the characters in the order typed, the
                // line exactly (a drop capital stands apart).
                QVERIFY2(inOrder(line, body.poppler), qPrintable(line + QStringLiteral("\n--- pdftotext -raw:\n") + body.poppler));
                if (&line != &every.first())
                    QVERIFY2(exactly(line, body.poppler), qPrintable(line + QStringLiteral("\n--- pdftotext -raw:\n") + body.poppler));
            }
            // pdftotext's reading order: every word whole, as written or,
            // right to left, turned around (it orders a line that changes
            // direction by its own guess of the line's direction, and gives
            // a drop capital apart from its word: the first paragraph is
            // read from its second word).
            const QString read = &line == &every.first() ? line.section(u' ', 1) : line;
            QVERIFY2(line.contains(rightToLeft) ? wordsWhole(read, body.popplerLayout)
                                                : inOrder(read, body.popplerLayout) || wordsAsWritten(read, body.popplerLayout),
                     qPrintable(line + QStringLiteral("\n--- pdftotext:\n") + body.popplerLayout));
            // An emoji sequence joined by U+200D comes back joined.
            static const QRegularExpression joined(QStringLiteral("\\S+\u200D\\S+"));
            for (auto it = joined.globalMatch(line); it.hasNext();) {
                const QString sequence = it.next().captured();
                for (const QString *text : {&body.poppler, &body.popplerLayout, &body.mupdf})
                    QVERIFY2(text->contains(sequence), qPrintable(*text));
            }
        }
        // On the contents page the dots stand between a title and its page
        // number, whichever way the title reads: the number at the line's
        // start edge (the right one for a right-to-left title).
        const pdfwords::Page &contentsPage = t.book.pages[t.bodyPages];
        QMap<int, QVector<pdfwords::Word>> entries;
        for (const pdfwords::Word &w : contentsPage.words)
            if (w.box.top() > 95 && w.box.bottom() < contentsPage.height - 30)
                entries[qRound(w.box.center().y())] << w;
        QCOMPARE(entries.size(), 2);
        static const QRegularExpression leftToRight(QStringLiteral("^\\d+\\.\\.\\.[^.\\d]")), rightToLeftEntry(QStringLiteral("[^.\\d]\\.\\.\\.\\d+$"));
        for (QVector<pdfwords::Word> entry : std::as_const(entries)) {
            std::sort(entry.begin(), entry.end(), [](const pdfwords::Word &a, const pdfwords::Word &b) { return a.box.left() < b.box.left(); });
            QString standing;  // from the left (pdftotext -bbox gives a right-to-left word as stored, turned around)
            for (const pdfwords::Word &w : entry)
                standing += pdfreaders::withoutDirectionMarks(w.text);
            QVERIFY2(standing.contains(rightToLeft) ? standing.contains(rightToLeftEntry) : standing.contains(leftToRight), qPrintable(standing));
        }
        // The contents line of the heading, in the contents' italic.
        static const QRegularExpression entryPage(QStringLiteral("\\d+\\.\\.\\."));
        const QString contents = all.poppler.section(u'\f', t.bodyPages).replace(entryPage, QStringLiteral(" "));
        QVERIFY2(heading.contains(rightToLeft) ? wordsWhole(heading, contents) : inOrder(heading, contents), qPrintable(contents));
        QVERIFY2(inOrder(heading, all.mupdf.section(u'\f', t.bodyPages).replace(entryPage, QStringLiteral(" "))), qPrintable(all.mupdf));
        QString error;
        for (const pdfwords::Font &f : pdfwords::fonts(t.pdf, &error))
            QVERIFY2(f.embedded && f.subset && f.unicode, qPrintable(f.name));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void rightToLeftBooksInEveryReader_data()
    {
        // Books of the fixtures: a chapter of a few hundred words each, with
        // numbers, percent, quotation marks, joiners and marks.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mixed");  // lines of both directions
        for (const char *name : {"persian", "arabic", "hebrew", "urdu"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        QTest::newRow("mixed arabic and english") << QStringLiteral("mixed") << true;
    }
    void rightToLeftBooksInEveryReader()
    {
        // The book typeset as the Output run typesets it, its chapter's
        // words read back by each reader: mutool gives every word of a book
        // of one direction as typed; poppler in reading order and Qt's PDF
        // module at most one word in 50 otherwise; pdftotext -raw too, but
        // for the words with punctuation or a sign at an end (it puts a
        // separator that ends a right-to-left word, and a word's quotation
        // marks, on the other side; a sign or percent beside the digits
        // stands on a line of its own). pdf.js's figures, and those of the
        // mixed book (each reader orders a line of both directions by its
        // own guess), are given, not bounded. Run with RTL_FIGURES set, each
        // reader's words not as typed are listed.
        QFETCH(QString, name);
        QFETCH(bool, mixed);
        QFile f(testenv::sourceDir() + QStringLiteral("/tests/pdf/fixtures/rtl/") + name + QStringLiteral(".txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString book = QString::fromUtf8(f.readAll());
        const QStringList words = book.section(kChapter, 1).section(QStringLiteral("\n\n"), 1).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                                                       Qt::SkipEmptyParts);
        QVERIFY(words.size() > 150);
        const Typeset t = typesetBook(book, folder());
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        QVERIFY2(t.result.told.isEmpty(), qPrintable(t.result.told.join(u'\n')));
        if (qEnvironmentVariableIsSet("KEEP_PDF"))
            QFile::copy(t.pdf, qEnvironmentVariable("KEEP_PDF") + name + QStringLiteral(".pdf"));
        // Punctuation or a sign at a word's end (not a right-to-left letter's).
        auto edge = [](QChar c) {
            return (c.isPunct() || c.isSymbol()) && c.direction() != QChar::DirR && c.direction() != QChar::DirAL;
        };
        QStringList plain;
        for (const QString &w : words)
            if (!edge(w.front()) && !edge(w.back()))
                plain << w;
        struct Figure {
            pdfreaders::Reader reader;
            QStringList missing, missingPlain;
        };
        std::vector<Figure> read;
        QStringList figures;
        for (const auto &[r, text] : readersText(t.pdf, t.bodyPages)) {
            read.push_back({r, pdfreaders::notAsTyped(words, text), pdfreaders::notAsTyped(plain, text)});
            figures << QStringLiteral("%1 %2 of %3 (%4 of %5 without punctuation at an end)")
                               .arg(pdfreaders::name(r))
                               .arg(read.back().missing.size())
                               .arg(words.size())
                               .arg(read.back().missingPlain.size())
                               .arg(plain.size());
            if (qEnvironmentVariableIsSet("RTL_FIGURES"))
                qInfo("%s %s: %s", qPrintable(name), qPrintable(pdfreaders::name(r)), qPrintable(read.back().missing.join(u" | ")));
        }
        qInfo("%s: %s", qPrintable(name), qPrintable(figures.join(QStringLiteral("; "))));
        const qsizetype bound = words.size() / 50;
        for (const Figure &f : read) {
            if (mixed || f.reader == pdfreaders::PdfJs)
                continue;
            if (f.reader == pdfreaders::Mutool)
                QVERIFY2(f.missing.isEmpty(), qPrintable(f.missing.join(u" | ")));
            else if (f.reader == pdfreaders::PopplerRaw)
                QVERIFY2(f.missingPlain.size() <= bound, qPrintable(f.missingPlain.join(u" | ")));
            else
                QVERIFY2(f.missing.size() <= bound, qPrintable(pdfreaders::name(f.reader) + QStringLiteral(": ") + f.missing.join(u" | ")));
        }
    }

    void latinPhrasesOfRightToLeftLinesAreFound()
    {
        // The Arabic and English book typeset, its Latin phrases of two words
        // or more that stand among Arabic words looked for as Evince's Find
        // looks (poppler's own search): each that a line of the page holds
        // whole is found, a name in an Arabic sentence ("Oliver Twist") too.
        QFile f(testenv::sourceDir() + QStringLiteral("/tests/pdf/fixtures/rtl/mixed.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString book = QString::fromUtf8(f.readAll());
        static const QRegularExpression latin(QStringLiteral("[A-Za-z][A-Za-z']*(?: [A-Za-z][A-Za-z']*)+"));
        QStringList phrases;
        for (const QString &line : book.split(u'\n')) {
            if (std::none_of(line.begin(), line.end(), [](QChar c) { return c.direction() == QChar::DirAL; }))
                continue;
            for (const QRegularExpressionMatch &m : latin.globalMatch(line))
                phrases << m.captured();
        }
        QVERIFY(phrases.contains(QStringLiteral("Oliver Twist")));
        const QString at = folder();
        const Typeset t = typesetBook(book, at);
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        const pdfreaders::Finds finds = pdfreaders::find(t.pdf, phrases, at);
        if (!finds.missing.isEmpty())
            QSKIP(qPrintable(finds.missing));
        QStringList shown, notFound;
        for (qsizetype k = 0; k < phrases.size(); ++k) {
            if (!finds.phrases[size_t(k)].shown)
                continue;  // broken over two lines
            shown << phrases[k];
            if (finds.phrases[size_t(k)].found == 0)
                notFound << phrases[k];
        }
        qInfo("%lld of %lld Latin phrases stand whole on a line; not found: %s", qlonglong(shown.size()),
              qlonglong(phrases.size()), qPrintable(notFound.join(u" | ")));
        QVERIFY2(shown.contains(QStringLiteral("Oliver Twist")), qPrintable(shown.join(u" | ")));
        QVERIFY2(notFound.isEmpty(), qPrintable(notFound.join(u" | ")));
    }

    void rightToLeftPhrasesAreFound()
    {
        // The right-to-left books typeset, every two neighbouring words of a
        // paragraph that both hold right-to-left letters looked for as
        // Evince's Find looks (poppler's own search) and as a MuPDF viewer's
        // search does, among the pairs that stand whole on a line (mutool's
        // lines as written). poppler finds at least as many as the best other
        // PDF maker measured gave (29 of 93); mutool's search finds every one.
        // (poppler gives a word that ends in a mark or in punctuation with a
        // right-to-left mark, which its Find takes for a character: pairs of
        // fully pointed Arabic are rarely found.)
        const QString at = folder();
        int pairs = 0, found = 0;
        QStringList figures;
        for (const char *name : {"persian", "arabic", "hebrew", "urdu"}) {
            QFile f(testenv::sourceDir() + QStringLiteral("/tests/pdf/fixtures/rtl/%1.txt").arg(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString book = QString::fromUtf8(f.readAll());
            QStringList phrases;
            for (const QString &p : book.section(kChapter, 1).section(QStringLiteral("\n\n"), 1).split(QStringLiteral("\n\n"))) {
                const QStringList words = p.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                for (qsizetype k = 0; k + 1 < words.size(); ++k)
                    if (rightToLeft(words[k]) && rightToLeft(words[k + 1]))
                        phrases << words[k] + u' ' + words[k + 1];
            }
            QVERIFY(phrases.size() > 200);
            const QString folderOf = at + u'/' + QLatin1String(name);
            const Typeset t = typesetBook(book, folderOf);
            QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
            const pdfreaders::Text mutool = pdfreaders::read(pdfreaders::Mutool, t.pdf);
            const pdfreaders::Finds poppler = pdfreaders::find(t.pdf, phrases, folderOf);
            const pdfreaders::MutoolFinds mupdf = pdfreaders::mutoolFind(t.pdf, phrases, folderOf);
            if (!mutool.missing.isEmpty() || !poppler.missing.isEmpty() || !mupdf.missing.isEmpty())
                QSKIP(qPrintable(mutool.missing + poppler.missing + mupdf.missing));
            const QStringList lines = pdfreaders::withoutDirectionMarks(mutool.text).split(u'\n');
            int onLine = 0, byPoppler = 0;
            QStringList notByMutool;
            for (qsizetype k = 0; k < phrases.size(); ++k) {
                if (std::none_of(lines.begin(), lines.end(), [&](const QString &l) { return l.simplified().contains(phrases[k]); }))
                    continue;  // broken over two lines
                ++onLine;
                byPoppler += poppler.phrases[size_t(k)].found > 0;
                if (mupdf.found[size_t(k)] == 0)
                    notByMutool << phrases[k];
            }
            figures << QStringLiteral("%1 %2 of %3 (%4 pairs)").arg(QLatin1String(name)).arg(byPoppler).arg(onLine).arg(phrases.size());
            QVERIFY2(notByMutool.isEmpty(), qPrintable(QLatin1String(name) + QStringLiteral(": mutool's search misses ") + notByMutool.join(u" | ")));
            pairs += onLine;
            found += byPoppler;
        }
        qInfo("poppler's Find finds %d of %d right-to-left pairs that stand on a line: %s", found, pairs,
              qPrintable(figures.join(QStringLiteral("; "))));
        QVERIFY2(found * 93 >= pairs * 29, qPrintable(figures.join(QStringLiteral("; "))));
    }

    void dropCapitalsAreTheFirstClusterAsTyped_data()
    {
        QTest::addColumn<QString>("first");    // the chapter's first paragraph
        QTest::addColumn<QString>("reads");    // how the paragraph copies back
        QTest::addColumn<QString>("capital");  // the drop capital's text
        QTest::addColumn<double>("widest");    // the drop capital's widest
        QTest::newRow("latin opening") << QStringLiteral("Latin opening") << QStringLiteral("Latin opening") << QStringLiteral("L") << 40.0;
        QTest::newRow("two letters") << QStringLiteral("By Newcomer") << QStringLiteral("By Newcomer") << QStringLiteral("B") << 40.0;
        QTest::newRow("decomposed accent") << QString::fromUtf8("e\u0301crit ici") << QString::fromUtf8("E\u0301crit ici") << QString::fromUtf8("E\u0301")
                                           << 40.0;
        QTest::newRow("fi ligature") << QString::fromUtf8("\uFB01ne words") << QStringLiteral("Fine words") << QStringLiteral("F") << 40.0;
        QTest::newRow("dz digraph") << QString::fromUtf8("\u01C6ungla here") << QString::fromUtf8("\u01C5ungla here") << QString::fromUtf8("\u01C5")
                                    << 60.0;
        QTest::newRow("sharp s") << QString::fromUtf8("\u00DFtra\u00DFe") << QString::fromUtf8("\u00DFtra\u00DFe") << QString::fromUtf8("\u00DF")
                                 << 40.0;
        // Four pictures no font joins: at twice the body size, not the
        // body's own (no wider than one picture at the drop's size would be
        // the body's size).
        QTest::newRow("emoji family") << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 at home")
                                      << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 at home")
                                      << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466") << 90.0;
        // (A paragraph that opens with a keycap is a numbered one, without
        // a drop capital; its rule's test is tst_typesetter's.) A flag no
        // font joins: two pictures, as wide together as one at the drop's
        // size.
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1EB\U0001F1F7 oui, en France") << QString::fromUtf8("\U0001F1EB\U0001F1F7 oui, en France")
                              << QString::fromUtf8("\U0001F1EB\U0001F1F7") << 50.0;
        // Opening punctuation in the drop with its letter, a small kana with
        // the kana before it.
        QTest::newRow("opening quotation mark") << QString::fromUtf8("\u201Cwell,\u201D she said.") << QString::fromUtf8("\u201CWell,\u201D she said.")
                                                << QString::fromUtf8("\u201CW") << 80.0;
        QTest::newRow("inverted question mark") << QString::fromUtf8("\u00BFqu\u00E9 pasa aqu\u00ED?") << QString::fromUtf8("\u00BFQu\u00E9 pasa aqu\u00ED?")
                                                << QString::fromUtf8("\u00BFQ") << 80.0;
        QTest::newRow("small kana") << QString::fromUtf8("\u304D\u3087\u3046\u306F\u3044\u3044\u5929\u6C17\u3067\u3059\u3002")
                                    << QString::fromUtf8("\u304D\u3087\u3046\u306F\u3044\u3044\u5929\u6C17\u3067\u3059\u3002")
                                    << QString::fromUtf8("\u304D\u3087") << 95.0;
    }
    void dropCapitalsAreTheFirstClusterAsTyped()
    {
        // The first grapheme cluster as typed, whole, in title case where
        // it has one, with the punctuation that opens the paragraph before
        // it and the small kana after it: the paragraph copies back as typed
        // (a ligature of letters as its letters), the drop capital stands on
        // its own at its own size (mutool reads its glyph; poppler takes it
        // with the rest of its word, which Evince's Find finds whole), its
        // paragraph goes on beside it on the first line, and an emoji
        // sequence is no wider than the widest allowed.
        QFETCH(QString, first);
        QFETCH(QString, reads);
        QFETCH(QString, capital);
        QFETCH(double, widest);
        const QString book = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + QStringLiteral("Chapter One\n\n") + first
                             + QStringLiteral("\n\n") + paragraph(0, 10);
        const Typeset t = typesetBook(book, folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY2(t.result.told.isEmpty(), qPrintable(t.result.told.join(u'\n')));
        const Extracted body = extract(t.pdf, t.bodyPages);
        QVERIFY2(exactly(reads, body.mupdf), qPrintable(body.mupdf));
        QVERIFY2(inOrder(reads, body.poppler), qPrintable(body.poppler));
        QVERIFY2(inOrder(reads, qtText(t.pdf)), qPrintable(qtText(t.pdf)));
        // The drop capital: the glyphs drawn large, as mutool reads them.
        const pdfwords::Page &page = t.book.pages[1];
        QString error;
        const Large drop = largeInThePdf(t.pdf, 2, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(!drop.box.isEmpty(), qPrintable(drop.text));
        QVERIFY2(body.mupdf.normalized(QString::NormalizationForm_C).contains(capital.normalized(QString::NormalizationForm_C)), qPrintable(body.mupdf));
        // poppler gives the drop capital's text with the word after it
        // (the rest of its word, or the next word where it is a word of its
        // own), and nothing where it stands: Evince's Find finds the
        // opening words.
        for (const pdfwords::Word &w : page.words)
            QVERIFY2(!drop.box.contains(w.box.center()), qPrintable(w.text));
        const QString opening = reads.contains(u' ') ? reads.section(u' ', 0, 1) : reads.left(4);
        const pdfreaders::Finds finds = pdfreaders::find(t.pdf, {reads.section(u' ', 0, 0), opening}, QFileInfo(t.pdf).absolutePath());
        if (finds.missing.isEmpty()) {
            QVERIFY2(finds.phrases[0].found > 0, qPrintable(reads.section(u' ', 0, 0)));
            QVERIFY2(finds.phrases[1].found > 0, qPrintable(opening));
        } else {
            qWarning("%s", qPrintable(finds.missing));
        }
        QVERIFY2(drop.box.width() <= widest, qPrintable(QStringLiteral("%1 is %2 wide").arg(drop.text).arg(drop.box.width())));
        // The paragraph goes on right of it, on its line.
        bool beside = false;
        for (const pdfwords::Word &w : page.words)
            beside = beside || (w.box.left() >= drop.box.right() - 0.5 && w.box.bottom() <= drop.box.bottom() + 0.5
                                && w.box.bottom() >= drop.box.top() && w.box.height() < drop.box.height());
        QVERIFY2(beside, qPrintable(QStringLiteral("nothing beside %1").arg(drop.text)));
    }

    void firstLettersOnThePageAndInThePdf_data()
    {
        // Each opening goes on with words of its script over a few lines, as
        // a chapter's first paragraph does.
        QTest::addColumn<QString>("first");  // the chapter's first paragraph
        QTest::addColumn<QString>("large");  // its large letter, page and PDF alike ("": none)
        // The words mutool is known to give apart, and poppler's Find not
        // to find: a number in quotation marks or brackets that opens a
        // right-to-left line (mutool puts each mark on a line of its own,
        // as the glyphs of the number run the other way; inside a line both
        // take them as typed).
        QTest::addColumn<QStringList>("mutoolApart");
        // How every reader must give its words where not as typed: a
        // typographic ligature set large as its letters; a no-break or a
        // thin space as a blank, which a reader may give for it (every
        // reader's such spaces are taken for blanks too) ("": as typed).
        QTest::addColumn<QString>("reads");
        // The large letter drawn in the PDF where it is not the page's
        // (the ligature's first letter; "": the page's).
        QTest::addColumn<QString>("drawn");
        // What Evince's Find must find (none: the first word, and in a
        // left-to-right paragraph the first two words together).
        QTest::addColumn<QStringList>("phrases");
        auto longer = [](const char *opening, const char *words) {
            QString p = QString::fromUtf8(opening);
            for (int i = 0; i < 6; ++i)
                p += u' ' + QString::fromUtf8(words);
            return p;
        };
        const char *latin = "and so the story goes on.";
        const char *greek = "\u03BA\u03B1\u1F76 \u1F41 \u03BB\u03CC\u03B3\u03BF\u03C2 \u1F26\u03BD.";
        const char *cyrillic = "\u0438 \u0436\u0438\u043B\u0438 \u043E\u043D\u0438 \u0434\u043E\u043B\u0433\u043E.";
        const char *arabic = "\u0641\u064A \u0642\u062F\u064A\u0645 \u0627\u0644\u0632\u0645\u0627\u0646 \u0648\u0633\u0627\u0644\u0641 \u0627\u0644\u0639\u0635\u0631.";
        const char *hebrew = "\u05D5\u05D4\u05D9\u05D0 \u05D4\u05D9\u05D9\u05EA\u05D4 \u05E9\u05E0\u05D4 \u05D8\u05D5\u05D1\u05D4.";
        const char *persian = "\u0648 \u0631\u0648\u0632\u0647\u0627\u06CC \u062E\u0648\u0628\u06CC \u06AF\u0630\u0634\u062A.";
        QTest::newRow("Latin") << longer("Latin opening words,", latin) << QStringLiteral("L") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Latin, a decomposed accent") << longer("E\u0301crit en fran\u00E7ais,", latin) << QString::fromUtf8("E\u0301") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Latin after a quotation mark") << longer("\u201CTwas brillig,\u201D he said,", latin) << QString::fromUtf8("\u201CT") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Latin after an apostrophe") << longer("\u2019Tis the season,", latin) << QString::fromUtf8("\u2019T") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Latin after both") << longer("\u201C\u2019Twas so,\u201D said Ann,", latin) << QString::fromUtf8("\u201C\u2019T") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Greek with breathing and accent")
            << longer("\u0395\u0313\u0301\u03BD \u03B1\u0313\u03C1\u03C7\u1FC7 \u1F26\u03BD,", greek) << QString::fromUtf8("\u0395\u0313\u0301") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Cyrillic") << longer("\u0416\u0438\u043B\u0438-\u0431\u044B\u043B\u0438 \u0434\u0435\u0434 \u0434\u0430 \u0431\u0430\u0431\u0430,", cyrillic)
                                  << QString::fromUtf8("\u0416") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Arabic") << longer("\u0643\u0627\u0646 \u064A\u0627 \u0645\u0627 \u0643\u0627\u0646", arabic) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Hebrew") << longer("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD,", hebrew) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Persian") << longer("\u0633\u0627\u0644 \u06F1\u06F4\u06F0\u06F2 \u0622\u063A\u0627\u0632 \u0634\u062F", persian) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Hebrew opening with a quoted number") << longer("\"1948\" \u05D4\u05D9\u05D9\u05EA\u05D4", hebrew) << QString()
                                                             << QStringList{QStringLiteral("\"1948\"")} << QString() << QString() << QStringList();
        QTest::newRow("Arabic opening with a number") << longer("\u0662\u0660\u0662\u0664 \u0643\u0627\u0646 \u0639\u0627\u0645\u0627", arabic) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Persian opening with a number") << longer("\u06F1\u06F4\u06F0\u06F2 \u0633\u0627\u0644", persian) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("Arabic opening with a number in guillemets")
            << longer("\u00AB\u0663\u0660\u00BB \u064A\u0648\u0645\u0627 \u0645\u0636\u062A", arabic) << QString()
            << QStringList{QString::fromUtf8("\u00AB\u0663\u0660\u00BB")} << QString() << QString() << QStringList();
        QTest::newRow("Arabic opening with a number in brackets") << longer("(\u0661) \u0643\u0627\u0646", arabic) << QString()
                                                                  << QStringList{QString::fromUtf8("(\u0661)")} << QString() << QString() << QStringList();
        QTest::newRow("Latin opening with a quoted number") << longer("\"1948\" was the year,", latin) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("a picture line") << QStringLiteral("The window: images/wide.png") << QString() << QStringList() << QString() << QString() << QStringList();
        // A one-letter first word: every reader gives it apart from the
        // next one and poppler's Find finds the two together.
        QTest::newRow("I am") << longer("I am the opening of this chapter,", latin) << QStringLiteral("I") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("A look") << longer("A look at the sky,", latin) << QStringLiteral("A") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("quoted I am") << longer("\u201CI am here,\u201D she said,", latin) << QString::fromUtf8("\u201CI") << QStringList() << QString()
                                     << QString() << QStringList();
        QTest::newRow("O happy") << longer("O happy day,", latin) << QStringLiteral("O") << QStringList() << QString() << QString() << QStringList();
        // A Hangul syllable stands whole; a number form, a dash, an
        // ellipsis, a currency sign, a circled or a fractional number
        // never stands large; a typographic ligature gives its first
        // letter.
        // (One line of it: lines break between Hangul syllables, inside a
        // word too.)
        QTest::newRow("Hangul") << QString::fromUtf8("\uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uC785\uB2C8\uB2E4, \uADF8\uB9AC\uACE0 \uC774\uC57C\uAE30\uB294 \uACC4\uC18D\uB429\uB2C8\uB2E4.")
                                << QString::fromUtf8("\uD55C") << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("roman numeral") << longer("\u2163 was the number,", latin) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("dialogue dash") << longer("\u2014 \u041F\u0440\u0438\u0432\u0435\u0442, \u0441\u043A\u0430\u0437\u0430\u043B \u043E\u043D,", cyrillic)
                                       << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("ellipsis") << longer("\u2026and then,", latin) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("price") << longer("$12.99 was the price,", latin) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("circled number") << longer("\u2460 is the first,", latin) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("fraction") << longer("\u00BD of it,", latin) << QString() << QStringList() << QString() << QString() << QStringList();
        QTest::newRow("fi ligature") << longer("\uFB01ne words,", latin) << QString::fromUtf8("\uFB01") << QStringList()
                                     << longer("Fine words,", latin) << QStringLiteral("F") << QStringList();
        // Opening quotation marks with the no-break spaces typed after
        // them (as French dialogue opens), a quotation inside a quotation,
        // a closing mark after a no-break space: every character in every
        // reader, and the opening found. A thin space is no no-break space:
        // no large letter, and it reads as typed.
        QTest::newRow("quotation mark and no-break space")
            << longer("\u201C\u00A0A quote with a space,\u201D she said,", latin) << QString::fromUtf8("\u201C\u00A0A") << QStringList()
            << longer("\u201C A quote with a space,\u201D she said,", latin) << QString()
            << QStringList{QString::fromUtf8("\u201C A quote"), QStringLiteral("A quote with")};
        QTest::newRow("guillemets and no-break spaces")
            << longer("\u00AB\u00A0Bonjour\u00A0\u00BB, dit-il,", latin) << QString::fromUtf8("\u00AB\u00A0B") << QStringList()
            << longer("\u00AB Bonjour \u00BB, dit-il,", latin) << QString()
            << QStringList{QString::fromUtf8("\u00AB Bonjour \u00BB"), QStringLiteral("Bonjour")};
        QTest::newRow("guillemet and narrow no-break space")
            << longer("\u00AB\u202FOui, dit-elle,", latin) << QString::fromUtf8("\u00AB\u202FO") << QStringList()
            << longer("\u00AB Oui, dit-elle,", latin) << QString() << QStringList{QString::fromUtf8("\u00AB Oui, dit-elle"), QStringLiteral("Oui")};
        QTest::newRow("a quotation inside guillemets")
            << longer("\u00BB\u00A0\u201ENein\u201C, sagte er\u00A0\u00AB,", latin) << QString::fromUtf8("\u00BB\u00A0\u201EN") << QStringList()
            << longer("\u00BB \u201ENein\u201C, sagte er \u00AB,", latin) << QString()
            << QStringList{QString::fromUtf8("\u00BB \u201ENein\u201C, sagte"), QString::fromUtf8("er \u00AB,")};
        QTest::newRow("guillemet and thin space")
            << longer("\u00AB\u2009Oui\u2009\u00BB, dit-elle,", latin) << QString() << QStringList() << longer("\u00AB Oui \u00BB, dit-elle,", latin) << QString()
            << QStringList{QString::fromUtf8("\u00AB Oui \u00BB, dit-elle"), QStringLiteral("Oui")};
        // Conjoining jamo (as some systems paste Hangul): drawn large as the
        // syllable they make, which the font holds, no stand-in; they read
        // as typed.
        QTest::newRow("conjoining jamo")
            << QString::fromUtf8("\u1100\u1161\u11A8 \uBB38\uC7A5\uC785\uB2C8\uB2E4, \uADF8\uB9AC\uACE0 \uC774\uC57C\uAE30\uB294 \uACC4\uC18D\uB429\uB2C8\uB2E4.")
            << QString::fromUtf8("\u1100\u1161\u11A8") << QStringList() << QString() << QString() << QStringList();
        // A letter drawn as an apostrophe goes with the letter after it.
        QTest::newRow("modifier letter apostrophe") << longer("\u02BCOkina is a letter,", latin) << QString::fromUtf8("\u02BCO") << QStringList()
                                                    << QString() << QString() << QStringList();
    }
    void firstLettersOnThePageAndInThePdf()
    {
        // One rule sets the first letter large on the book page and in the
        // PDF: the same characters (the opening punctuation and the whole
        // first grapheme) or none; and every word of the paragraph reads
        // back as typed (poppler in reading order and mutool; the other
        // readers' figures are given).
        QFETCH(QString, first);
        QFETCH(QString, large);
        QFETCH(QStringList, mutoolApart);
        QFETCH(QString, reads);
        QFETCH(QString, drawn);
        QFETCH(QStringList, phrases);
        const QString f = folder();
        QVERIFY(savePicture(f, QStringLiteral("wide.png"), 400, 150));
        const QString book = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + QStringLiteral("Chapter One\n\n") + first
                             + QStringLiteral("\n\n") + paragraph(0, 10);
        const Typeset t = typesetBook(book, f);
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        // No stand-in glyph: every character drawn from a font that holds it.
        QVERIFY2(t.result.told.isEmpty(), qPrintable(t.result.told.join(u'\n')));

        // The page: the text of its large spans.
        const auto row = std::find_if(t.converted.rows.begin(), t.converted.rows.end(),
                                      [&](const qxm::BlockRow &r) { return r[qxm::glbccell2] == first; });
        QVERIFY(row != t.converted.rows.end());
        QCOMPARE((*row)[qxm::glbctag], QStringLiteral("pfp"));
        QCOMPARE(largeOnThePage((*row)[qxm::glbchtml]), large);

        // The PDF: the characters drawn large on the chapter's page, as
        // mutool gives each glyph's text (the drop capital is 45 points, the
        // heading 22).
        // (A reader may give a no-break space as a blank.)
        static const QRegularExpression spaces(QStringLiteral("\\p{Zs}"));
        QString error;
        QCOMPARE(largeInThePdf(t.pdf, 2, &error).text.replace(spaces, QStringLiteral(" ")),
                 QString(drawn.isEmpty() ? large : drawn).replace(spaces, QStringLiteral(" ")));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Every word as typed in mutool, which reads the glyphs drawn, and
        // in poppler's reading order, the word a large letter opens too; in
        // a left-to-right paragraph in every reader, without a mark of
        // direction; the other readers' figures are given.
        const bool rightToLeft = dropcaprule::rightToLeft(first);
        // (A reader may give a letter and its marks composed.)
        const QStringList typed = (reads.isEmpty() ? first : reads).split(u' ');
        const QStringList words = (reads.isEmpty() ? first : reads).normalized(QString::NormalizationForm_C).split(u' ');
        QStringList figures;
        for (const auto &[r, text] : readersText(t.pdf, t.bodyPages)) {
            QStringList missing = pdfreaders::notAsTyped(words, QString(text).replace(spaces, QStringLiteral(" ")).normalized(QString::NormalizationForm_C));
            figures << QStringLiteral("%1 %2%3").arg(pdfreaders::name(r)).arg(missing.size()).arg(missing.isEmpty() ? QString() : QStringLiteral(" (") + missing.join(u" | ") + u')');
            if (r == pdfreaders::Mutool)
                for (const QString &w : mutoolApart)
                    missing.removeOne(w);
            // pdf.js takes a glyph that shows a letter with a combining mark
            // typed after it (E and U+0301 as one glyph) for a mark of no
            // width, and gives the letter apart from its word.
            static const QRegularExpression mark(QStringLiteral("\\p{Mn}"));
            if (r == pdfreaders::PdfJs)
                for (const QString &w : typed)
                    if (w.contains(mark))
                        missing.removeOne(w.normalized(QString::NormalizationForm_C));
            if (r == pdfreaders::PopplerReading || r == pdfreaders::Mutool || !rightToLeft)
                QVERIFY2(missing.isEmpty(), qPrintable(pdfreaders::name(r) + QStringLiteral(": ") + missing.join(u" | ")));
            if (!rightToLeft)
                QVERIFY2(!text.contains(QChar(0x200E)) && !text.contains(QChar(0x200F)), qPrintable(pdfreaders::name(r) + QStringLiteral(": a mark of direction")));
        }
        qInfo("words of %lld not as typed: %s", qlonglong(words.size()), qPrintable(figures.join(QStringLiteral(", "))));

        // The opening word, as Evince's Find looks for it: whole, with the
        // large letter it opens with; in a left-to-right paragraph the two
        // first words together too ("I am"); or the row's phrases.
        if (!phrases.isEmpty()) {
            const pdfreaders::Finds finds = pdfreaders::find(t.pdf, phrases, f);
            if (!finds.missing.isEmpty())
                QSKIP(qPrintable(finds.missing));
            for (size_t k = 0; k < finds.phrases.size(); ++k)
                QVERIFY2(finds.phrases[k].found > 0, qPrintable(phrases[qsizetype(k)]));
            return;
        }
        const QStringList opening{words.first(), words.mid(0, 2).join(u' ')};
        const pdfreaders::Finds finds = pdfreaders::find(t.pdf, opening, f);
        if (!finds.missing.isEmpty())
            QSKIP(qPrintable(finds.missing));
        QVERIFY2(finds.phrases[0].found > 0 || mutoolApart.contains(words.first()), qPrintable(words.first()));
        QVERIFY2(finds.phrases[1].found > 0 || rightToLeft, qPrintable(opening[1]));
    }

    void rightToLeftListItemsRunFromTheRight()
    {
        // A Hebrew list's items read right to left: each bullet (copied back
        // as the circle it shows) stands right of its item's words, a tab
        // in from the right edge of the text column; a Latin list beside it
        // keeps its bullets at the left.
        const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
        const QString book = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + QStringLiteral("Chapter One\n\n")
                             + QStringLiteral(" * ") + hebrew + QStringLiteral("\n * ") + hebrew + QStringLiteral(" 42\n\n")
                             + QStringLiteral(" * first item\n * second item\n\n") + paragraph(0, 20);
        const Typeset t = typesetBook(book, folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        const pdfwords::Page &page = t.book.pages[1];
        int rtl = 0, ltr = 0;
        for (const pdfwords::Word &bullet : page.words) {
            if (pdfreaders::withoutDirectionMarks(bullet.text) != QString(QChar(0x25CF)))
                continue;
            bool hebrewLine = false;
            for (const pdfwords::Word &w : page.words) {
                if (&w == &bullet || qAbs(w.box.center().y() - bullet.box.center().y()) > 3 || w.box.left() < 50 || w.text == u"::")
                    continue;
                if (w.text.contains(QRegularExpression(QStringLiteral("[\\x{05D0}-\\x{05EA}]")))) {
                    hebrewLine = true;
                    QVERIFY2(w.box.right() <= bullet.box.left() + 0.01, qPrintable(w.text));
                } else if (w.text.contains(QStringLiteral("item"))) {
                    QVERIFY2(w.box.left() >= bullet.box.right() - 0.01, qPrintable(w.text));
                }
            }
            if (hebrewLine) {
                ++rtl;
                QVERIFY2(qAbs(bullet.box.right() - (page.width - 50 - 24)) < 1, qPrintable(QString::number(bullet.box.right())));
            } else {
                ++ltr;
                QVERIFY2(qAbs(bullet.box.left() - (50 + 24)) < 1, qPrintable(QString::number(bullet.box.left())));
            }
        }
        QCOMPARE(rtl, 2);
        QCOMPARE(ltr, 2);
    }

    void picturesStandBesideTheirText_data()
    {
        QTest::addColumn<QString>("book");
        const QString head = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + QStringLiteral("Chapter One\n\n");
        const QString rest = QStringLiteral("\n\n") + paragraph(5000, 60) + QStringLiteral("\n\n") + paragraph(5100, 40);
        QTest::newRow("caption line") << head + QStringLiteral("The vaxo window, sketched: images/wide.png") + rest;
        QTest::newRow("jpeg, gif and a small one")
                << head + QStringLiteral("photo.jpg\n\nanim.gif\n\nA small one: images/small.png") + rest;
        QTest::newRow("taller than the room left")
                << head + paragraph(0, 200) + QStringLiteral("\n\nA tall one: images/tall.png") + rest;
        QTest::newRow("followed by an empty block")
                << head + QStringLiteral("wide.png\n\n\n\n") + paragraph(0, 50) + rest;
        QTest::newRow("in a long paragraph")
                << head + paragraph(0, 600) + QStringLiteral(" as shown in images/tall.png") + rest;
        for (int lines = 14; lines <= 18; lines += 2) {
            QString book = head;
            for (int i = 0; i < lines; ++i)
                book += paragraph(100 * i, 5) + QStringLiteral("\n\n");
            QTest::newRow(qPrintable(QStringLiteral("at the foot after %1 lines").arg(lines)))
                    << book + QStringLiteral("The end of the page: images/wide.png") + rest;
        }
    }
    void picturesStandBesideTheirText()
    {
        // No picture covers a word: its caption, its neighbours, the
        // furniture or a margin mark (read from the real PDF: pictures by
        // pdftohtml, words by pdftotext).
        QFETCH(QString, book);
        const QString f = folder();
        QDir(f).mkpath(QStringLiteral("images"));
        auto save = [&](const QString &name, int w, int h, const char *format) {
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QVERIFY(image.save(f + QStringLiteral("/images/") + name, format));
        };
        save(QStringLiteral("wide.png"), 800, 300, "PNG");
        save(QStringLiteral("tall.png"), 300, 900, "PNG");
        save(QStringLiteral("small.png"), 20, 10, "PNG");
        save(QStringLiteral("photo.jpg"), 400, 300, "JPEG");
        QVERIFY(QFile::copy(testenv::sourceDir() + QStringLiteral("/tests/pdf/fixtures/twoframes.gif"), f + QStringLiteral("/images/anim.gif")));
        const Typeset t = typesetBook(book, f);
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        int pictures = 0;
        for (const pdfwords::Page &page : t.book.pages)
            pictures += int(page.pictures.size());
        QVERIFY(pictures >= 1);
        const QStringList faults = pageFaults(t);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u'\n')));
    }

    void longContentsHeadingKeepsToItsLine()
    {
        // A heading too long for a contents line ends with an ellipsis; the
        // line and its link stay within the text area.
        QString heading = QStringLiteral("A Chapter");
        for (int i = 0; i < 30; ++i)
            heading += u' ' + word(2000 + i);
        const QString book = QStringLiteral("The Test Book\n\nby Some Author") + kChapter + heading + QStringLiteral("\n\n")
                             + paragraph(0, 50);
        const Typeset t = typesetBook(book, folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        const int contents = t.result.state.mypagecount;
        const pdfwords::Page &page = t.book.pages[contents - 1];
        QString line;
        for (const pdfwords::Word &w : page.words) {
            if (w.box.top() < 110 || w.box.bottom() > page.height - 30)
                continue;  // the title, the first entry, the furniture
            QVERIFY2(w.box.right() <= page.width - 50 + 0.5, qPrintable(w.text));
            if (w.box.top() < 130)
                line += w.text + u' ';
        }
        QVERIFY2(line.trimmed().endsWith(QChar(0x2026)), qPrintable(line));
        QVERIFY2(line.startsWith(QStringLiteral("2...A Chapter")), qPrintable(line));
        PdfMemDocument doc(t.pdf.toUtf8().constData());
        for (const Link &l : linksOf(doc, contents))
            QVERIFY2(QRectF(0, 0, page.width, page.height).contains(l.rect), qPrintable(QStringLiteral("%1").arg(l.rect.right())));
        QVERIFY(pageFaults(t).isEmpty());
    }

    void smallPagesAreRefused_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("2*3") << "page-size:2*3";
        QTest::newRow("1*1") << "page-size:1*1";
        QTest::newRow("leading taller than the page") << "leading:700";
    }
    void smallPagesAreRefused()
    {
        // The run is told, takes the default, and no word leaves the page.
        QFETCH(QString, setting);
        const Typeset t = typesetBook(chapters(2, 4, setting), folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QCOMPARE(t.result.told.size(), 1);
        QVERIFY2(t.result.told.first().startsWith(u'"' + setting + u'"'), qPrintable(t.result.told.first()));
        for (const pdfwords::Page &page : t.book.pages) {
            QCOMPARE(page.width, 504.0);
            QCOMPARE(page.height, 720.0);
            for (const pdfwords::Word &w : page.words)
                QVERIFY2(QRectF(0, 0, page.width, page.height).contains(w.box), qPrintable(w.text));
        }
        // Pages as elsewhere; the order of the words is the copy's, above.
        pdfwords::Report report = pdfwords::check(t.book, t.converted.rows, t.bodyPages);
        report.orderFault.clear();
        QVERIFY2(report.all().isEmpty(), qPrintable(report.all().mid(0, 10).join(u'\n')));
    }

    void settingsNeverOverprint_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("told");  // how the message begins; empty: no message
        QTest::newRow("page 2.5 x 2.2, leading 10") << "page-size:2.5*2.2 leading:10" << "\"page-size:2.5*2.2\" leaves a text area of 80 x 58.4";
        QTest::newRow("page 2 x 4") << "page-size:2*4" << "\"page-size:2*4\" leaves a text area of 44";
        QTest::newRow("page 2.5 x 3") << "page-size:2.5*3" << "\"page-size:2.5*3\" leaves a text area of 80 x 116";
        QTest::newRow("page 4 x 6") << "page-size:4*6" << "";
        QTest::newRow("page 4 x 6, size 14") << "page-size:4*6 font-size:14" << "";
        QTest::newRow("size 24") << "font-size:24" << "";
        QTest::newRow("size 30") << "font-size:30" << "";
        QTest::newRow("leading 0") << "leading:0" << "\"leading:0\" is no leading above 0";
        QTest::newRow("leading -20") << "leading:-20" << "\"leading:-20\" is no leading above 0";
        QTest::newRow("size 0") << "font-size:0px" << "\"font-size:0px\" is no size above 0";
    }
    void settingsNeverOverprint()
    {
        // No two words, no word and picture, no word and band overlap; no
        // page stays blank; a setting that would make them is refused and
        // named.
        QFETCH(QString, settings);
        QFETCH(QString, told);
        const QString f = folder();
        QVERIFY(savePicture(f, QStringLiteral("scene.png"), 300, 200));
        QString book = chapters(4, 3, settings);
        book.insert(book.indexOf(QStringLiteral("Chapter")), QStringLiteral("Chapter Zero\n\nscene.png\n\n") + paragraph(9000, 30) + kChapter);
        for (int c = 0; c < 30; ++c)
            book += kChapter + QStringLiteral("Section %1\n\n").arg(word(7000 + c)) + paragraph(8000 + 10 * c, 8);
        const Typeset t = typesetBook(book, f);
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY2(t.result.errors.isEmpty(), qPrintable(t.result.errors.join(u'\n')));
        if (told.isEmpty()) {
            QVERIFY2(t.result.told.isEmpty(), qPrintable(t.result.told.join(u'\n')));
        } else {
            QCOMPARE(t.result.told.size(), 1);
            QVERIFY2(t.result.told.first().startsWith(told), qPrintable(t.result.told.first()));
        }
        QVERIFY(!t.book.picturePages.isEmpty());
        QVERIFY2(pageFaults(t).isEmpty(), qPrintable(pageFaults(t).mid(0, 10).join(u'\n')));
        // Headings whole: every chapter's word "Chapter" stands as one word.
        int chapterWords = 0;
        for (const pdfwords::Page &page : std::as_const(t.book.pages).mid(0, t.bodyPages))
            for (const pdfwords::Word &w : page.words)
                chapterWords += w.text == u"Chapter" ? 1 : 0;
        QCOMPARE(chapterWords, 5);
        // The contents pages: the title and every entry inside the text area.
        for (int n = t.bodyPages + 1; n <= t.book.pages.size(); ++n) {
            const pdfwords::Page &page = t.book.pages[n - 1];
            for (const pdfwords::Word &w : page.words) {
                const bool band = w.box.bottom() <= 30.5 || w.box.top() >= page.height - 30.5;
                QVERIFY2(band || (w.box.top() >= 49.5 && w.box.bottom() <= page.height - 49.5),
                         qPrintable(QStringLiteral("page %1: '%2' at %3..%4").arg(n).arg(w.text).arg(w.box.top()).arg(w.box.bottom())));
            }
        }
    }

    void headingBeforeABlockTallerThanAPage_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("leading 30") << QString();
        QTest::newRow("leading 60") << QStringLiteral("leading:60");
    }
    void headingBeforeABlockTallerThanAPage()
    {
        // The block starts below its heading and breaks across pages: no
        // page holds only a heading.
        QFETCH(QString, settings);
        QString book = QStringLiteral("The Test Book\n\nby Some Author\n\n") + settings;
        QStringList headings;
        for (int c = 0; c < 3; ++c) {
            headings << QStringLiteral("Chapter %1").arg(word(3000 + c));
            book += kChapter + headings.last() + QStringLiteral("\n\n") + paragraph(1000 * c, 20) + QStringLiteral("\n\n")
                    + QStringLiteral("Section %1").arg(word(4000 + c)) + QStringLiteral("\n\n") + paragraph(1000 * c + 100, 900);
        }
        const Typeset t = typesetBook(book, folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        for (int n = 1; n <= t.bodyPages; ++n) {
            const QStringList words = bodyWords(t, n);
            QVERIFY2(words.size() > 3, qPrintable(QStringLiteral("page %1: %2").arg(n).arg(words.join(u' '))));
        }
        QVERIFY2(pageFaults(t).isEmpty(), qPrintable(pageFaults(t).mid(0, 10).join(u'\n')));
    }

    void sampleBookReadsLikeABook()
    {
        // The sample book as an author first meets it, its picture included.
        const QString sample = testenv::sourceDir() + QStringLiteral("/sample/vaxo-folder");
        QFile file(sample + QStringLiteral("/howto-40.qxm"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString f = folder();
        QDir(f).mkpath(QStringLiteral("images"));
        QVERIFY(QFile::copy(sample + QStringLiteral("/images/vaxo-window.png"), f + QStringLiteral("/images/vaxo-window.png")));
        const Typeset t = typesetBook(QString::fromUtf8(file.readAll()), f);
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        int pictures = 0;
        for (const pdfwords::Page &page : t.book.pages)
            pictures += int(page.pictures.size());
        QVERIFY(pictures >= 1);
        // Its lists are numbered and bulleted as they are set, which the
        // word order of the block table does not show: the order is not
        // checked here.
        pdfwords::Report report = pdfwords::check(t.book, t.converted.rows, t.bodyPages);
        report.orderFault.clear();
        QVERIFY2(report.all().isEmpty(), qPrintable(report.all().mid(0, 10).join(u'\n')));
    }

    void corpusBookReadsLikeABook()
    {
        // The corpus novel as a book: every page checked as above. The
        // corpus lives beside the source tree (VAXO_CORPUS says where else).
        const QString novel = qEnvironmentVariable("VAXO_CORPUS", QStringLiteral(VAXO_CORPUS))
                              + QStringLiteral("/pride-and-prejudice.txt");
        if (!QFile::exists(novel))
            QSKIP(qPrintable(QStringLiteral("no corpus at ") + novel));
        const Typeset t = typesetBook(corpusbook::readBook(novel), folder());
        QVERIFY2(t.book.error.isEmpty(), qPrintable(t.book.error));
        QVERIFY(t.result.errors.isEmpty());
        QVERIFY(t.bodyPages > 500);
        const QStringList faults = pageFaults(t);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults:\n").arg(faults.size())
                                              + faults.mid(0, 10).join(u'\n')));
    }
};

VAXO_TEST_MAIN(TstTypesetPages)
#include "tst_typesetpages.moc"
