// The typeset book as a reader meets it: small books converted and typeset
// for real, read back with poppler (pdftotext -bbox and -raw, pdfimages)
// and PoDoFo (the link annotations). Contents entries lie inside their own
// links and those land on their headings' pages; the furniture stands on
// the page and in its band at any leading; no word is printed over another
// (margin marks included); no page is left without text or picture; body
// words stay in the text area; the content stream reads the body in order.
// The same for the corpus novel as a book, where it lies beside the tree.

#include "corpusbook.h"
#include "pdf/typesetter.h"
#include "pdf/typesettext.h"
#include "pdfwords.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"

#include <podofo/podofo.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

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
