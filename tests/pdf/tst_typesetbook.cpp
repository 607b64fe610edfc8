// A whole book typeset for real by the window's create(): the PDF read back
// with poppler (pdfinfo, pdftotext, pdffonts), its outline with PoDoFo and
// its structure with qpdf; the text backup, the page record, the heading
// menu and the end of the run on the window.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "pdf/typesettext.h"
#include "pdfwords.h"
#include "qxm/blocktable.h"
#include "specialfiles.h"
#include "testenv.h"

#include <podofo/podofo.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>

using namespace PoDoFo;

namespace {

QString tool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    if (exitCode)
        *exitCode = p.exitCode();
    else if (p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The long paragraph: distinct words, about 2,500 characters.
QStringList longWords()
{
    QStringList w;
    for (int i = 1; i <= 357; ++i)
        w << QStringLiteral("lw%1").arg(i, 4, 10, QLatin1Char('0'));
    return w;
}

QString fixtureBook(const QString &settings)
{
    QStringList items;
    for (int i = 1; i <= 22; ++i)
        items << QStringLiteral(" # numbered item %1").arg(i);
    const QString chapter = QStringLiteral("\n\n\n\n\n\n");
    return QStringLiteral("The Fixture Book\n\nby A. Author\n\n") + settings + chapter
           + QStringLiteral("Two  Words\n\n"
                            "It opens with caf\u00e9 and a < b -- and a dash.\n\n")
           + longWords().join(u' ') + QStringLiteral("\n\n") + items.join(u'\n')
           + QStringLiteral("\n\n * first bullet\n * second bullet\n + deeper bullet\n - deepest bullet\n\n"
                            " > quoted one\n > quoted two\n\n"
                            " : verse one\n : verse two\n\n"
                            " ` int main() {\n `     return 0;\n ` }\n\n"
                            "picture.png\n\n"
                            "anim.gif\n\n"
                            "https://example.com/pics/missing.png")
           + chapter + QStringLiteral("Chapter Two\n\nThe middle of the book.") + chapter
           + QStringLiteral("a < b\n\nThe end of the book.");
}

QString pdfFolder() { return qEnvironmentVariable("HOME") + QStringLiteral("/Desktop/howto-pdf"); }

}  // namespace

class TstTypesetBook : public QObject {
    Q_OBJECT

    std::unique_ptr<Window1> m_w;
    QString m_pdf;
    QString m_text;       // pdftotext of the whole PDF, in the order it was written
    QStringList m_pages;  // the same, page by page
    int m_headings = 0;   // heading rows of the block table
    int m_bodyPages = 0;

    QString typesetOnce()
    {
        Prompts::clear();
        Notifier::instance().clearLog();
        QDir(pdfFolder()).removeRecursively();
        m_w->create();
        bookfixture::outputDone(*m_w);
        const QStringList pdfs = QDir(pdfFolder()).entryList({QStringLiteral("*.pdf")});
        return pdfs.size() == 1 ? pdfFolder() + u'/' + pdfs.first() : QString();
    }

    // The PDF of a book of one chapter after its title and author line;
    // empty when the book was not converted or no PDF came.
    QString typesetChapter(const QString &title, const QString &chapter)
    {
        m_w->TextArea1->setText(title + QStringLiteral("\n\nby A. Author") + QString(6, u'\n') + chapter);
        m_w->doconvert();
        return bookfixture::converted(*m_w) ? typesetOnce() : QString();
    }

private slots:
    void initTestCase()
    {
        const QString folder = bookfixture::prepare(fixtureBook(QStringLiteral("Settings: page-size:6*9 font-size:12px")));
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(folder + QStringLiteral("/images/picture.png")));
        QVERIFY(QFile::copy(testenv::sourceDir() + QStringLiteral("/tests/pdf/fixtures/twoframes.gif"),
                            folder + QStringLiteral("/images/anim.gif")));
        m_w = bookfixture::open();
        QVERIFY(m_w->blockTable()->listCount() > 10);
        m_pdf = typesetOnce();
        QVERIFY2(!m_pdf.isEmpty(), qPrintable(QDir(pdfFolder()).entryList().join(u' ')));
        m_text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), m_pdf, QStringLiteral("-")});
        if (qEnvironmentVariableIsSet("KEEP_PDF")) QFile::copy(m_pdf, qEnvironmentVariable("KEEP_PDF"));
        m_pages = m_text.split(u'\f');

        // Heading rows: row 1 and every row after two empty blocks.
        const BlockTable *t = m_w->blockTable();
        for (int r = 1; r <= t->listCount() - 2; ++r)
            if (r == 1 || (t->cell(r - 1, qxm::glbccell2).isEmpty() && t->cell(r - 2, qxm::glbccell2).isEmpty()))
                ++m_headings;
        m_bodyPages = t->cell(t->listCount() - 2, qxm::glbclink5).toInt();
    }

    void filesOfTheRun()
    {
        QVERIFY(QRegularExpression(QStringLiteral("^vaxo--\\d\\d-\\d\\d-\\d\\d--\\d\\d-\\d\\d-\\d\\d$"))
                        .match(m_w->gdafilename)
                        .hasMatch());
        QCOMPARE(QFileInfo(m_pdf).completeBaseName(), m_w->gdafilename);
        QFile backup(pdfFolder() + u'/' + m_w->gdafilename + QStringLiteral(".txt"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), m_w->TextArea1->text().toUtf8());
        QCOMPARE(QDir(pdfFolder()).entryList(QDir::Files).size(), 2);
    }

    void information()
    {
        const QString info = tool(QStringLiteral("pdfinfo"), {m_pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+432 x 648 pts"))), qPrintable(info));
        for (const char *line : {"Title:\\s+vaxo.pdf\\n", "Subject:\\s+here we go, kvet, pdfwriter\\n",
                                 "Keywords:\\s+kvet, pdfwriter, morlex, tolvane\\n", "Author:\\s+tolvane\\n",
                                 "Creator:\\s+morlex tolvane pdfwriter vaxo\\n", "Producer:\\s+tolvane\\n"})
            QVERIFY2(info.contains(QRegularExpression(QString::fromLatin1(line))), line);
        int code = -1;
        const QString check = tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), m_pdf}, &code);
        QVERIFY2(code == 0, qPrintable(check));
    }

    void outline()
    {
        QCOMPARE(m_headings, 4);
        PdfMemDocument doc(m_pdf.toUtf8().constData());
        PdfOutlines *outlines = doc.GetOutlines(false);
        QVERIFY(outlines);
        QStringList titles;
        for (PdfOutlineItem *item = outlines->First(); item; item = item->Next())
            titles << QString::fromStdString(item->GetTitle().GetStringUtf8());
        const int pages = doc.GetPageCount();
        QCOMPARE(titles.size(), m_headings + pages);
        QCOMPARE(titles.mid(0, m_headings),
                 (QStringList{" The Fixture Book", "Two  Words", "Chapter Two", "a < b"}));
        for (int n = 1; n <= pages; ++n)
            QCOMPARE(titles.at(m_headings + n - 1), QStringLiteral("page>%1").arg(n));
    }

    void destinations()
    {
        const QString dests = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-dests"), m_pdf});
        QStringList names;
        for (const QString &line : dests.split(u'\n')) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\[.*\\]\\s+\"(.*)\"$")).match(line);
            if (m.hasMatch())
                names << m.captured(1);
        }
        QVERIFY2(!names.isEmpty(), qPrintable(dests));
        for (int k = 1; k <= m_headings; ++k)
            QVERIFY2(names.contains(QStringLiteral("gourd%1").arg(k)), qPrintable(dests));
        QVERIFY(!names.contains(QStringLiteral("gourd%1").arg(m_headings + 1)));
        for (const char *n : {"The_Fixture_Book", "Two__Words", "Chapter_Two", "a_<_b"})
            QVERIFY2(names.contains(QString::fromLatin1(n)), n);
        const int pages = m_pages.size() - 1;  // pdftotext ends every page with a form feed
        for (int n = 1; n <= pages; ++n)
            QVERIFY(names.contains(QStringLiteral("page%1").arg(n)));
    }

    void text()
    {
        QVERIFY(m_bodyPages >= 4);
        const int pages = m_pages.size() - 1;
        QCOMPARE(pages, m_bodyPages + 1);
        for (int n = 1; n <= pages; ++n) {
            const QString label = QStringLiteral("p#%1").arg(n);
            QCOMPARE(m_pages.at(n - 1).contains(label), n != 1);
        }
        QVERIFY(m_pages.at(pages - 1).contains(QStringLiteral("extended table of contents")));
        QVERIFY(m_pages.at(pages - 1).contains(QStringLiteral("...a < b")));
        // Every word of the long paragraph, in order.
        qsizetype at = 0;
        for (const QString &word : longWords()) {
            const qsizetype found = m_text.indexOf(word, at);
            QVERIFY2(found >= 0, qPrintable(word));
            at = found + word.size();
        }
        QVERIFY(m_text.contains(QChar(0x2014)));
        QVERIFY(m_text.contains(QStringLiteral("caf\u00e9")));
        QVERIFY(m_text.contains(QStringLiteral("a < b")));
        QVERIFY(!m_text.contains(QStringLiteral("&lt;")));
        QVERIFY(m_text.contains(QStringLiteral("20. numbered item 20")));
        // A bullet copies as the shape it shows (the Zapf Dingbats code is
        // "l").
        QVERIFY2(m_text.contains(QString::fromUtf8("\u25CF first bullet")), qPrintable(m_text));
        QVERIFY(m_text.contains(QStringLiteral("quoted one quoted two")));
        QVERIFY(m_text.contains(QStringLiteral("int main() {")));
        QVERIFY(!m_text.contains(QStringLiteral(" ` ")));
    }

    void fonts()
    {
        // Every font embedded, as a subset with a ToUnicode map: the body's
        // face, the headings' (Helvetica as Liberation Sans) and the bullets'
        // (Zapf Dingbats as URW's D050000L).
        QString error;
        const QVector<pdfwords::Font> fonts = pdfwords::fonts(m_pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList names;
        for (const pdfwords::Font &f : fonts) {
            QVERIFY2(f.embedded && f.subset && f.unicode, qPrintable(f.name + u' ' + f.type));
            names << f.name.section(u'+', 1);
        }
        QVERIFY2(names.contains(QStringLiteral("DejaVuSerif")), qPrintable(names.join(u' ')));
        QVERIFY(names.contains(QStringLiteral("D050000L")));
        QVERIFY(names.contains(QStringLiteral("LiberationSans-Bold")));
    }

    void pictures()
    {
        // The PNG and the GIF are placed; the missing web picture is said.
        const QString images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_pdf});
        QCOMPARE(images.split(u'\n', Qt::SkipEmptyParts).size() - 2, 2);
        const QStringList spoken = Notifier::instance().spoken();
        QVERIFY2(spoken.contains(QStringLiteral("is not there")), qPrintable(spoken.join(u'|')));
        QVERIFY(spoken.contains(QStringLiteral("missing.png")));
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    void windowAfterTheRun()
    {
        const BlockTable *t = m_w->blockTable();
        const int last = t->listCount() - 1;
        for (int r = 1; r < last; ++r) {
            QVERIFY(t->cell(r, qxm::glbclink5).toInt() >= 1);
            QVERIFY(t->cell(r, qxm::glbcpdfp).toInt() >= 1);
            QVERIFY(!t->cell(r, qxm::glbcpdfh).isEmpty());
        }
        for (int r : {0, last})
            QVERIFY(t->cell(r, qxm::glbclink5).isEmpty());
        QCOMPARE(m_w->pdfgotoslider->maximum(), m_bodyPages);
        QCOMPARE(m_w->PopupMenu1->listCount(), m_headings);
        QCOMPARE(m_w->PopupMenu1->listIndex(), -1);
        QCOMPARE(m_w->PopupMenu1->itemText(3), QStringLiteral("a < b"));
        QCOMPARE(m_w->timergoload->mode(), 2);
        QCOMPARE(m_w->HTMLViewer3->pageText(), QStringLiteral("<html><body><img=vaxoempty.png></body></html>"));
        QCOMPARE(m_w->gmypagenumber, m_bodyPages + 1);
        QCOMPARE(m_w->mywide, 332.0);
        // The twin list got columns 10 and 11 for the rows it has.
        const BlockTable *twin = m_w->twinTable();
        for (int r = 1; r < std::min(last, twin->listCount()); ++r)
            QCOMPARE(twin->cell(r, qxm::glbcpdfp), t->cell(r, qxm::glbcpdfp));
        m_w->timergoload->setMode(0);
    }

    void theViewShowsTheNewPdf()
    {
        // The run's last step arms the load; the view then holds this PDF.
        const QString pdf = typesetOnce();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(m_w->timergoload->mode(), 2);
        QTRY_COMPARE(m_w->timergoload->mode(), 0);
        QVERIFY(!m_w->PDFView->isHidden());
        QVERIFY(m_w->PDFView->document());
        QCOMPARE(m_w->PDFView->document()->pageCount(), m_pages.size() - 1);
        // As many pages, and thumbnail rows, as poppler reads in the file.
        const QRegularExpressionMatch pages =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {pdf}));
        QVERIFY(pages.hasMatch());
        QCOMPARE(m_w->PDFView->document()->pageCount(), pages.captured(1).toInt());
        QCOMPARE(m_w->PDFThumbnailView->model()->rowCount(), pages.captured(1).toInt());
    }

    void headingMenu()
    {
        // Row 0: the title shows the heading, the editor goes to its top, no run.
        PopupMenu *menu = m_w->PopupMenu1;
        m_w->gdafilename = QStringLiteral("untouched");
        menu->setListIndex(0);
        emit menu->activated(0);
        QCOMPARE(m_w->windowTitle(), QStringLiteral(" The Fixture Book"));
        QCOMPARE(m_w->gdafilename, QStringLiteral("untouched"));

        // A later row: found after four line ends (no blank before it), the
        // caret goes 4 past the first of them, the heading's length less one
        // is coloured red from there, and the book is typeset again.
        QDir(pdfFolder()).removeRecursively();
        menu->setListIndex(2);
        emit menu->activated(2);
        QVERIFY(bookfixture::outputDone(*m_w));
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Chapter Two"));
        QVERIFY(m_w->gdafilename.startsWith(QLatin1String("vaxo--")));
        QCOMPARE(menu->listIndex(), -1);
        QCOMPARE(menu->listCount(), m_headings);
        const QString editor = m_w->TextArea1->text();
        const int heading = int(editor.indexOf(QStringLiteral("\n\n\n\n\n\nChapter Two"))) + 6;
        QCOMPARE(m_w->TextArea1->textCursor().position(), heading + 1);
        auto red = [&](int at) {
            QTextCursor probe(m_w->TextArea1->document());
            probe.setPosition(at + 1);
            return probe.charFormat().foreground().color() == QColor(255, 0, 0);
        };
        QVERIFY(!red(heading));
        for (int i = 1; i < 11; ++i)
            QVERIFY(red(heading + i));
        QVERIFY(!red(heading + 11));
        const QStringList pdfs = QDir(pdfFolder()).entryList({QStringLiteral("*.pdf")});
        QCOMPARE(pdfs.size(), 1);
        m_w->timergoload->setMode(0);
    }

    void badSettingsGiveAValidPdf_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("told");  // the author is told that the word was refused
        // Text that is no number is ignored; a number of 0 or less is refused.
        QTest::newRow("leading:abc") << "leading:abc" << false;
        for (const char *s : {"font-size:-3", "leading:0", "page-size:7", "page-size:1*99999", "leading:5000",
                              "page-size:2*3", "page-size:1*1", "page-size:2.5*2.2"})
            QTest::newRow(s) << QString::fromLatin1(s) << true;
    }
    void badSettingsGiveAValidPdf()
    {
        QFETCH(QString, settings);
        QFETCH(bool, told);
        Prompts::clear();
        m_w->TextArea1->setText(fixtureBook(QStringLiteral("Settings: ") + settings));
        m_w->doconvert();
        QVERIFY(bookfixture::converted(*m_w));
        QVERIFY(m_w->session().preview().book()->settingsWords.contains(settings));
        const QString pdf = typesetOnce();
        QVERIFY(!pdf.isEmpty());
        int code = -1;
        const QString check = tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
        QVERIFY2(code == 0, qPrintable(check));
        const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+504 x 720 pts"))), qPrintable(info));
        // One message at the end of the run, naming the word and the default.
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), told ? 1 : 0);
        if (told) {
            QVERIFY2(shown.first().contains(u'"' + settings + u'"'), qPrintable(shown.first()));
            QVERIFY2(shown.first().contains(QLatin1String("default")), qPrintable(shown.first()));
        }
        Prompts::clear();
        m_w->timergoload->setMode(0);
    }

    // Pictures a book from someone else may name: one outside the images
    // folder (past six slashes, so its "../" parts stay in the name), one
    // reached through a link that leaves the folder, a JPEG cut short, and
    // a FIFO. None is embedded: the PDF holds only the book's own picture,
    // and qpdf finds nothing wrong in it; the run does not wait on the FIFO.
    void hostilePictures()
    {
        const QString images = m_w->gvaf.nativePath() + QStringLiteral("/images");
        const QString home = qEnvironmentVariable("HOME");
        QImage secret(77, 55, QImage::Format_RGB32);
        secret.fill(Qt::red);
        QVERIFY(secret.save(home + QStringLiteral("/secret.jpg"), "JPG"));
        QVERIFY(QFile::link(home + QStringLiteral("/secret.jpg"), images + QStringLiteral("/linked.jpg")));
        // Noise, so that the picture's data is most of the file and the
        // cut leaves the header whole.
        QImage whole(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                whole.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
        QVERIFY(whole.save(images + QStringLiteral("/whole.jpg"), "JPG"));
        QFile full(images + QStringLiteral("/whole.jpg"));
        QVERIFY(full.open(QIODevice::ReadOnly));
        const QByteArray jpeg = full.readAll();
        QFile cut(images + QStringLiteral("/broken.jpg"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(jpeg.left(jpeg.size() * 2 / 3));
        cut.close();
        specialfiles::makeFifo(images + QStringLiteral("/pipe.png"));
        specialfiles::FifoWatchdog watchdog({images + QStringLiteral("/pipe.png")}, 60000);

        const QString chapter(6, u'\n');
        m_w->TextArea1->setText(QStringLiteral("Pictures\n\nby A. Author") + chapter
                                + QStringLiteral("Chapter\n\nx.png a/b/c/d/e/f/../../../secret.jpg\n\n"
                                                 "linked.jpg\n\nbroken.jpg\n\npipe.png\n\npicture.png\n\nThe end."));
        m_w->doconvert();
        QVERIFY(bookfixture::converted(*m_w));
        const BlockTable *t = m_w->blockTable();
        QStringList names;
        for (int r = 1; r < t->listCount() - 1; ++r) {
            const QString name = t->cell(r, qxm::glbcimagename);
            if (name.isEmpty())
                continue;
            names << name;
            // Only the book's own pictures have a size.
            const bool measured = name == QStringLiteral("picture.png") || name == QStringLiteral("broken.jpg");
            QCOMPARE(t->cell(r, qxm::glbcimagewidth).isEmpty(), !measured);
        }
        QCOMPARE(names, (QStringList{"../../../secret.jpg", "linked.jpg", "broken.jpg", "pipe.png", "picture.png"}));

        const QString pdf = typesetOnce();
        QVERIFY(!pdf.isEmpty());
        QVERIFY2(!watchdog.fired(), "the run did not wait in the FIFO's open");
        const QString list = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        const QStringList rows = list.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().contains(QRegularExpression(QStringLiteral("\\b120\\s+80\\b"))), qPrintable(list));
        int code = -1;
        const QString check = tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
        QVERIFY2(code == 0, qPrintable(check));
        QVERIFY2(!check.contains(QStringLiteral("jpeg"), Qt::CaseInsensitive), qPrintable(check));

        // Told as the other picture errors are.
        const QStringList spoken = Notifier::instance().spoken();
        for (const QString &word : {QStringLiteral("../../../secret.jpg"), QStringLiteral("linked.jpg"),
                                    QStringLiteral("failed on broken.jpg"), QStringLiteral("can't read image size.")})
            QVERIFY2(spoken.contains(word), qPrintable(spoken.join(u'|')));
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("broken.jpg does not decode")), qPrintable(shown.first()));
        m_w->timergoload->setMode(0);
    }

    // A web picture's user info shows nowhere in the PDF: not in a line of
    // text, a heading, the contents, the outline, a destination's name or
    // a link's address; the heading's destination is its text without it.
    // The text copy beside the PDF keeps the book as typed.
    void picturesPasswordsStayOut()
    {
        const QString chapter(6, u'\n');
        const QString book = QStringLiteral("Secrets\n\nby A. Author") + chapter
                             + QStringLiteral("Heading http://u:secret27@example.com/img/hx.jpg\n\n"
                                              "See http://user:secret8\\@example.com/img/x.jpg here\n\n"
                                              "http://me:secret26\uff20pics.example/p.jpg\n\n"
                                              "http://bank.example&#64;evil.example/img/ent.jpg\n\nThe end.");
        m_w->TextArea1->setText(book);
        m_w->doconvert();
        QVERIFY(bookfixture::converted(*m_w));
        const QString pdf = typesetOnce();
        QVERIFY(!pdf.isEmpty());

        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        for (const QString &shown : {QStringLiteral("Heading http://example.com/img/hx.jpg"),
                                     QStringLiteral("See http://example.com/img/x.jpg here"),
                                     QStringLiteral("http://pics.example/p.jpg"),
                                     QStringLiteral("http://evil.example/img/ent.jpg")})
            QVERIFY2(text.contains(shown), qPrintable(shown + " in\n" + text));
        PdfMemDocument doc(pdf.toUtf8().constData());
        QStringList titles;
        for (PdfOutlineItem *item = doc.GetOutlines(false)->First(); item; item = item->Next())
            titles << QString::fromStdString(item->GetTitle().GetStringUtf8());
        QVERIFY2(titles.contains(QStringLiteral("Heading http://example.com/img/hx.jpg")), qPrintable(titles.join(u'|')));
        const QString dests = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-dests"), pdf});
        QVERIFY2(dests.contains(QStringLiteral("\"Heading_http://example.com/img/hx.jpg\"")), qPrintable(dests));
        // The whole file, its streams and object streams written out plain.
        const QString plain = pdf + QStringLiteral(".plain.pdf");
        int code = -1;
        tool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, plain},
             &code);
        QCOMPARE(code, 0);
        QFile whole(plain);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        for (const QString &where : {text, titles.join(u'|'), dests, QString::fromLatin1(bytes)})
            for (const char *never : {"secret", "bank.example"})
                QVERIFY2(!where.contains(QLatin1String(never)), never);
        QFile copy(pdf.left(pdf.size() - 4) + QStringLiteral(".txt"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(copy.readAll()), m_w->TextArea1->text());
        QFile::remove(plain);
        m_w->timergoload->setMode(0);
    }

    // An address keeps its "--" in the PDF's rows, a heading's and a
    // paragraph's, in the contents and the outline; the words' "--" are
    // dashes in the rows.
    void addressesKeepTheirDashes()
    {
        const QString pdf = typesetChapter(QStringLiteral("Dashes"),
                                           QStringLiteral("Go -- http://a--b.example/c--d\n\n"
                                                          "See http://xn--r8jz45g.jp/e--f?g--h -- now.\n\nThe end."));
        QVERIFY(!pdf.isEmpty());
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        const QString em(QChar(0x2014));
        for (const QString &shown : {"Go " + em + " http://a--b.example/c--d",
                                     "See http://xn--r8jz45g.jp/e--f?g--h " + em + " now.",
                                     QStringLiteral("...Go -- http://a--b.example/c--d")})
            QVERIFY2(text.contains(shown), qPrintable(shown + " in\n" + text));
        for (const QString &never : {"a" + em + "b", "c" + em + "d", "xn" + em, "e" + em + "f", "g" + em + "h"})
            QVERIFY2(!text.contains(never), qPrintable(never + " in\n" + text));
        PdfMemDocument doc(pdf.toUtf8().constData());
        QStringList titles;
        for (PdfOutlineItem *item = doc.GetOutlines(false)->First(); item; item = item->Next())
            titles << QString::fromStdString(item->GetTitle().GetStringUtf8());
        QVERIFY2(titles.contains(QStringLiteral("Go -- http://a--b.example/c--d")), qPrintable(titles.join(u'|')));
        m_w->timergoload->setMode(0);
    }

    // A ".jpg" picture's address runs from its "http" to its ".jpg",
    // blanks and " -- " included: the row shows it as typed and its link
    // leads to it whole; a ".png" picture's link ends at its first blank.
    void pictureAddressesWhole()
    {
        const QString pdf = typesetChapter(QStringLiteral("Pictures"),
                                           QStringLiteral("Pic -- http://x.io/our -- p.jpg\n\n"
                                                          "See http://example.com/my -- pic.jpg now -- here\n\n"
                                                          "http://example.com/a b.png\n\nThe end."));
        QVERIFY(!pdf.isEmpty());
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        const QString em(QChar(0x2014));
        for (const QString &shown : {"Pic " + em + " http://x.io/our -- p.jpg",
                                     "See http://example.com/my -- pic.jpg now " + em + " here"})
            QVERIFY2(text.contains(shown), qPrintable(shown + " in\n" + text));
        QStringList uris;
        PdfMemDocument doc(pdf.toUtf8().constData());
        for (int p = 0; p < doc.GetPageCount(); ++p) {
            PdfPage *page = doc.GetPage(p);
            for (int a = 0; a < page->GetNumAnnots(); ++a) {
                PdfAnnotation *link = page->GetAnnotation(a);
                if (!link->HasAction() || !link->GetAction()->HasURI())
                    continue;
                uris << QString::fromStdString(link->GetAction()->GetURI().GetStringUtf8());
            }
        }
        uris.removeDuplicates();
        QCOMPARE(uris, (QStringList{"http://x.io/our%20--%20p.jpg", "http://example.com/my%20--%20pic.jpg",
                                    "http://example.com/a"}));
        m_w->timergoload->setMode(0);
    }

    void noFolderNoRun()
    {
        // A file where the PDF folder should be: one message, nothing written.
        Prompts::clear();
        QDir(pdfFolder()).removeRecursively();
        testenv::writeFile(pdfFolder(), QStringLiteral("in the way"));
        m_w->gdafilename = QStringLiteral("the last PDF");
        m_w->pdfgotoslider->setMaximum(100);
        m_w->create();
        QVERIFY(bookfixture::outputDone(*m_w));
        QCOMPARE(m_w->gdafilename, QStringLiteral("the last PDF"));
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QVERIFY(Prompts::shownMessages().first().contains(QStringLiteral("howto-pdf")));
        QCOMPARE(m_w->pdfgotoslider->maximum(), 100);
        QCOMPARE(m_w->timergoload->mode(), 0);
        QCOMPARE(QDir(qEnvironmentVariable("HOME") + QStringLiteral("/Desktop")).entryList({QStringLiteral("vaxo--*")}).size(), 0);
        QFile::remove(pdfFolder());
    }

    void cleanupTestCase() { m_w.reset(); }
};

VAXO_TEST_MAIN(TstTypesetBook)
#include "tst_typesetbook.moc"
