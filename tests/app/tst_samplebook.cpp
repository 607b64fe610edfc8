// The sample book in sample/vaxo-folder, the book an author sees on the
// first start: it is in the saved form, uses every kind of block the
// converter knows, names a picture that is really in its images folder and
// holds tab chapters.

#include "app/bookfile.h"
#include "kits/pagetemplate.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"
#include "window/window1state.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

using S = Window1State;

namespace {

// Every block tag the sample book is written to show.
const char *const kTags[] = {
    "pop", "pnp", "pfp",                               // paragraphs: plain, numbered, first after a heading
    "pfn", "pfc",                                      // footnote body and its continuation
    "bac", "bal", "bak", "bar",                        // one to four leading blanks
    "bp5", "bpo",                                      // five, six or more leading blanks
    "bbq", "bbr",                                      // quotations
    "bol",                                             // numbered list
    "bla", "blo", "ble", "blp", "blm", "blx",          // bullet lists, one per marker
    "btb",                                             // table
    "bct", "bcd",                                      // code
    "bdt", "bdd",                                      // term and meaning
    "bh1", "bh2", "bh3", "bh4", "bh5", "bh6",          // title and headings
    "bat",                                             // contents box
    "hr3", "hr6", "hr9",                               // rules
    "mte", "mtb",                                      // empty blocks
};

// The openings and closings of the inline marks.
struct Mark {
    const char *name;
    QStringList openings;
    QString closing;
};

const Mark kMarks[] = {
    {"italic", {"<i><span style=\"color:green\">"}, "</span></i>"},
    {"bold", {"<b><span style=\"color:red\">"}, "</span></b>"},
    {"code", {"<code><span style=\"color:orange\">", "<code><span style=\"color:magenta;font-size:20px\">"},
     "</span></code>"},
    {"quote", {"&ldquo;<span style=\"color:purple\">"}, "</span>&rdquo;"},
};

}  // namespace

class TstSampleBook : public QObject {
    Q_OBJECT

    QString m_folder;
    QString m_text;

    qxm::ConvertResult convert(qxm::Mode mode) const
    {
        qxm::ConvertInput in;
        in.text = m_text;
        in.mode = mode;
        in.workingFolder = FolderItem(m_folder);
        in.imagesFolder = FolderItem(m_folder + "/images");
        in.desktop = FolderItem(qEnvironmentVariable("HOME") + "/Desktop");
        return qxm::convert(in);
    }

    static void modes()
    {
        QTest::addColumn<qxm::Mode>("mode");
        QTest::newRow("conversion") << qxm::Mode::Gui;
        QTest::newRow("render") << qxm::Mode::Render;
    }

    // Rows that head a chapter: text after two empty blocks.
    static QStringList chapterHeaders(const qxm::ConvertResult &r)
    {
        QStringList out;
        for (size_t i = 4; i < r.rows.size(); ++i)
            if (r.rows[i][S::glbctag] == "bh2" && r.rows[i - 1][S::glbccell2].isEmpty()
                && r.rows[i - 2][S::glbccell2].isEmpty() && !r.rows[i][S::glbccell2].isEmpty())
                out.append(r.rows[i][S::glbccell2].trimmed());
        return out;
    }

private slots:
    void initTestCase()
    {
        m_folder = testenv::sourceDir() + "/sample/vaxo-folder";
        QFile f(m_folder + "/howto-40.qxm");
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray bytes = f.readAll();
        m_text = QString::fromUtf8(bytes);
        QCOMPARE(m_text.toUtf8(), bytes);
        QVERIFY(m_text.size() > 5000);
    }

    void savedForm()
    {
        const QString eol = "\n";
        QCOMPARE(bookfile::bookFileContent(m_text, eol), m_text);
        QVERIFY(!m_text.contains(eol.repeated(7)));
        QVERIFY(!m_text.contains(" " + eol));
        QVERIFY(!m_text.contains(u'\r'));
        // Loading it and saving it again gives the same bytes.
        const bookfile::LoadedBook book = bookfile::loadBook(m_text, eol);
        QCOMPARE(bookfile::bookFileContent(book.editorText(), eol), m_text);
        QVERIFY(book.numberOfChapters >= 8);
    }

    void everyBlockKind_data() { modes(); }
    void everyBlockKind()
    {
        QFETCH(qxm::Mode, mode);
        const qxm::ConvertResult r = convert(mode);
        QSet<QString> tags;
        for (const qxm::BlockRow &row : r.rows) {
            tags.insert(row[S::glbctag]);
            QVERIFY2(row[S::glbchtml] != "???", qPrintable(row[S::glbccell2]));
        }
        QStringList missing;
        for (const char *tag : kTags)
            if (!tags.contains(QLatin1String(tag)))
                missing.append(QLatin1String(tag));
        QCOMPARE(missing, QStringList());
        QCOMPARE(r.booktitle, QString(" vaxo -- how to write a book"));
        QVERIFY(r.notices.isEmpty());
    }

    void inlineMarksAndLinks()
    {
        const qxm::ConvertResult r = convert(qxm::Mode::Gui);
        QString html;
        for (const qxm::BlockRow &row : r.rows)
            html += row[S::glbchtml] + '\n';
        // Every mark is used and every mark that opens also closes.
        for (const Mark &m : kMarks) {
            qsizetype opened = 0;
            for (const QString &o : m.openings)
                opened += html.count(o);
            QVERIFY2(opened > 0, m.name);
            QVERIFY2(opened == html.count(m.closing), m.name);
        }
        QCOMPARE(html.count("<a href=\"https://www.gutenberg.org\">https://www.gutenberg.org</a>"), 1);
        // The page puts the contents box wherever the word stands: only in its own block.
        for (const qxm::BlockRow &row : r.rows)
            QCOMPARE(row[S::glbccell2].contains("autotoc", Qt::CaseInsensitive), row[S::glbctag] == "bat");
        // Every note reference has its note and every note is referred to.
        QStringList references, labels;
        for (const qxm::RowInfo &info : r.info) {
            if (!info.noteReference.isEmpty())
                references.append(info.noteReference);
            if (!info.noteLabel.isEmpty())
                labels.append(info.noteLabel);
        }
        QVERIFY(references.size() >= 2);
        QCOMPARE(references, labels);
        // The settings words, and no word that becomes one by chance.
        QCOMPARE(r.gembeddedcolon,
                 QStringList({"https://www.gutenberg.org", "page-size:6*9", "font-size:11"}));
    }

    void picture_data() { modes(); }
    void picture()
    {
        QFETCH(qxm::Mode, mode);
        const qxm::ConvertResult r = convert(mode);
        QStringList names;
        for (const qxm::BlockRow &row : r.rows) {
            if (row[S::glbcimagename].isEmpty())
                continue;
            names.append(row[S::glbcimagename]);
            const QString path = m_folder + "/images/" + row[S::glbcimagename];
            const QSize size = QImageReader(path).size();
            QVERIFY2(size.isValid(), qPrintable(path));
            QVERIFY(QFileInfo(path).size() < 30 * 1024);
            QCOMPARE(row[S::glbcimagewidth], QString::number(size.width()));
            QCOMPARE(row[S::glbcimageheight], QString::number(size.height()));
        }
        QCOMPARE(names, QStringList{"vaxo-window.png"});
    }

    void tabChapters()
    {
        const qxm::ConvertResult r = convert(qxm::Mode::Gui);
        const QStringList headers = chapterHeaders(r);
        QCOMPARE(headers.first(), QString("Table of Contents"));
        QStringList tabs;
        for (const QString &h : headers)
            if (h.endsWith("-tab", Qt::CaseInsensitive))
                tabs.append(h);
        QCOMPARE(tabs, QStringList({"Notes-tab", "Characters-tab"}));
        // Drop to tab finds a tab chapter by four line ends, a blank and its label.
        for (const QString &t : tabs)
            QVERIFY2(m_text.contains("\n\n\n\n " + t.chopped(4)), qPrintable(t));
    }

    // The sample says of heading sizes what the page template does: a
    // heading level that the template sizes like the level before it is
    // shown as "the same size", and "the more signs, the smaller" is said
    // only when every level is smaller than the one before.
    void headingSizesAsThePageGivesThem()
    {
        QMap<int, QString> size;
        for (int level = 2; level <= 6; ++level) {
            const QRegularExpression rule(QString("(?:^|[}\\s])h%1\\s*\\{[^}]*font-size:\\s*([0-9.]+%)").arg(level));
            const QRegularExpressionMatch m = rule.match(pageTemplateText());
            QVERIFY2(m.hasMatch(), qPrintable(QString("h%1").arg(level)));
            size[level] = m.captured(1);
        }
        bool shrinking = true;
        for (int level = 3; level <= 6; ++level)
            shrinking = shrinking && size[level].chopped(1).toDouble() < size[level - 1].chopped(1).toDouble();
        QCOMPARE(m_text.contains("the smaller the heading", Qt::CaseInsensitive), shrinking);

        const qxm::ConvertResult r = convert(qxm::Mode::Gui);
        QSet<int> shown;
        for (const qxm::BlockRow &row : r.rows) {
            const QString tag = row[S::glbctag];
            const int level = tag.startsWith("bh") ? tag.mid(2).toInt() : 0;
            if (level < 4)
                continue;
            shown.insert(level);
            QCOMPARE(row[S::glbccell2].contains("same size"), size[level] == size[level - 1]);
        }
        QCOMPARE(shown, (QSet<int>{4, 5, 6}));
    }

    // A picture of the images folder is for the PDF: the page shows its
    // line as typed, and the sample says so right before it.
    void localPicturesAreSaidToBeForThePdf()
    {
        const qxm::ConvertResult r = convert(qxm::Mode::Gui);
        int pictures = 0;
        for (size_t i = 1; i < r.rows.size(); ++i) {
            if (r.rows[i][S::glbcimagename].isEmpty())
                continue;
            ++pictures;
            QVERIFY(!r.rows[i][S::glbchtml].contains("<img"));
            size_t before = i - 1;
            while (before > 0 && r.rows[before][S::glbccell2].trimmed().isEmpty())
                --before;
            const QString said = r.rows[before][S::glbccell2];
            QVERIFY2(said.contains("PDF") && said.contains("preview shows the line"), qPrintable(said));
        }
        QVERIFY(pictures > 0);
    }
};

VAXO_TEST_MAIN(TstSampleBook)
#include "tst_samplebook.moc"
