// Every kind of page a reader opens, from lines that trip pages up: the
// book page (the conversion's and the render's), the Desktop copy,
// howto5.html, the HTML5 folder's page, the XHTML page and the mobi page.
// HTML is read as a browser reads it (html5lib), XML by the XML parser.

#include "app/bookfile.h"
#include "corpusbook.h"
#include "ebooksupport.h"
#include "export/ebookset.h"
#include "kits/pagetemplate.h"
#include "qxm/balance.h"
#include "qxm/bookpage.h"
#include "testenv.h"

#include <QJsonArray>

using namespace ebooksupport;

namespace {

// The pages of a book, by kind.
struct Page {
    QString name;
    QString kind;  // "html" or "xml"
    QString text;
    bool wholeDocument;  // false: the book page's second end of document follows its first "</body>"
    bool chunks;
};

std::vector<Page> pagesOf(const Book &book)
{
    const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
    auto entry = [&](const QString &path) {
        for (const ebookset::Entry &e : entries)
            if (e.path == path)
                return e.text;
        return QString();
    };
    const QString render = bookpage::assemble(pageTemplateText(), book.converted.rows, book.converted.info,
                                              book.converted.titleId, "\n", false);
    return {
        {"the conversion's book page", "html", book.ghall, false, true},
        {"the render's book page", "html", render, false, true},
        {"the Desktop copy", "html", bookfile::desktopCopy(book.ghall, "\n"), false, true},
        {"howto5.html", "html", entry("howto5.html"), true, true},
        {"the HTML5 folder's page", "html", entry("howto-html5/howto.html"), true, true},
        {"the XHTML page", "xml", entry("howto-epub/howto.html"), true, false},
        {"the mobi page", "xml", entry("howto-mobi/howto-mobi.html"), true, false},
    };
}

// The block HTML of every chunk; those with the contents box are not
// compared.
QStringList chunkBlocks(const Book &book)
{
    QStringList blocks;
    for (const qxm::BlockRow &row : book.converted.rows) {
        const QString &html = row[qxm::glbchtml];
        blocks.append(html.contains("autotoc", Qt::CaseInsensitive) ? QString() : html);
    }
    return blocks;
}

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out.append(e.toString());
    return out;
}

}  // namespace

class TstPageKinds : public QObject {
    Q_OBJECT

private slots:
    void hostileLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hrefs");
        for (const HostileLine &line : ebooksupport::hostileLines())
            QTest::newRow(line.name) << hostileLineBook(line) << line.hrefs;
        QTest::newRow("the corpus book") << corpusbook::readBook(corpusbook::defaultNovelPath()) << QStringList{};
    }
    // Each page parses without error (the book page and its Desktop copy
    // before their first "</body>", after which the book page's described
    // second end of document stands), every id is unique and not empty,
    // every address is one a URL holds as it stands, every block's marks
    // close within it, no chunk holds anything of another block, the
    // links lead where the text says, and the page holds every word of the
    // book in order.
    void hostileLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, hrefs);
        if (text.isEmpty())
            QSKIP(qPrintable("the corpus's novel is not at " + corpusbook::defaultNovelPath() + " (set VAXO_CORPUS_DIR)"));
        const Book book = convertBook(text, pageTemplateText(), FolderItem());

        // Every block's HTML nests by itself: the nesting rule changes none.
        for (const qxm::BlockRow &row : book.converted.rows)
            QCOMPARE(qxm::balancedHtml(row[qxm::glbchtml]), row[qxm::glbchtml]);

        const QStringList blocks = chunkBlocks(book);
        for (const Page &page : pagesOf(book)) {
            const QJsonObject r = pageCheck(page.kind, page.text, page.chunks ? blocks : QStringList(), text);
            const QString what = page.name + ": " + QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
            QVERIFY2(!r.contains("failed"), qPrintable(what));
            QVERIFY2(strings(r[page.wholeDocument ? "errors" : "errorsBeforeBody"]).isEmpty(), qPrintable(what));
            QVERIFY2(strings(r["duplicateIds"]).isEmpty(), qPrintable(what));
            QVERIFY2(r["emptyIds"].toArray().isEmpty(), qPrintable(what));
            QVERIFY2(r["badAddresses"].toArray().isEmpty(), qPrintable(what));
            QVERIFY2(r["chunksUnlike"].toArray().isEmpty(), qPrintable(what));
            QCOMPARE(r["paragraphsInMarks"].toInt(), 0);
            QVERIFY2(r["wordsMissing"].isNull(), qPrintable(what));
            for (const QString &href : hrefs)
                QVERIFY2(page.text.contains("href=\"" + href + "\""), qPrintable(page.name + ": no link to " + href));
            // No "]]>" reaches an XML file.
            if (page.kind == "xml")
                QVERIFY2(!page.text.contains("]]>"), qPrintable(page.name));
        }
        // The book page's errors are its described second end of document:
        // what follows its first "</body>" (the open gourd it ends, the
        // bottom button and scripts after "</html>").
        const QJsonObject whole = pageCheck("html", book.ghall, {}, text);
        for (const QString &e : strings(whole["errors"]))
            QVERIFY2(e.contains("expected-one-end-tag-but-got-another") || e.contains("expected-eof-but-got-start-tag"),
                     qPrintable(e));
    }

    // The ids that collide by their texts: each element keeps one of its
    // own, and each link follows the element it means.
    void collidingIds()
    {
        const QString six(6, u'\n');
        const Book book = convertBook("Title\n\nby Me" + six + "note-end-1\n\nText [1]." + six
                                          + "Storms\n\nA [1] and [1]." + six + "Storms\n\nB [1].\n\n[1] Its note."
                                          + six + "Button1\n\nThe end [1].\n\n[1] The second one.\n",
                                      QString(), FolderItem());
        const QString &page = book.ghall;
        // The notes' ids come first; the heading yields.
        QVERIFY(page.contains("<h2 class=\"bh2\" id=\"note-end-1-3\">"));
        QVERIFY(page.contains("<h2 class=\"bh2\" id=\"storms\">"));
        QVERIFY(page.contains("<h2 class=\"bh2\" id=\"storms-2\">"));
        QVERIFY(page.contains("<h2 class=\"bh2\" id=\"button1-2\">"));
        // Each reference leads to the next note of its label, each note
        // back to the first reference that leads to it.
        QCOMPARE(page.count("href=\"#note-end-1\""), 3);
        QCOMPARE(page.count("href=\"#note-end-1-2\""), 1);
        QVERIFY(page.contains("id=\"note-body-1\""));
        QVERIFY(page.contains("id=\"note-body-1-3\""));  // more anchors of the same note
        QVERIFY(page.contains("id=\"note-body-1-4\""));
        QCOMPARE(page.count("href=\"#note-body-1\""), 2);
        QCOMPARE(page.count("href=\"#note-body-1-2\""), 2);
        // The contents box follows the headings' ids.
        QVERIFY(book.converted.info.size() > 10);
        QStringList ids;
        for (const qxm::RowInfo &info : book.converted.info)
            if (!info.headingId.isEmpty())
                ids.append(info.headingId);
        QCOMPARE(ids, (QStringList{"title", "note-end-1-3", "storms", "storms-2", "button1-2"}));
        const QString box = bookpage::contentsBox(book.converted.rows, book.converted.info, book.converted.titleId, "\n");
        for (const QString &id : ids)
            QVERIFY2(box.contains("href=\"#" + id + "\""), qPrintable(id));
    }
};

VAXO_TEST_MAIN(TstPageKinds)
#include "tst_pagekinds.moc"
