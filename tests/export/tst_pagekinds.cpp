// Every kind of page a reader opens, from lines that trip pages up: the
// book page (the conversion's and the render's), the Desktop copy,
// howto5.html, the HTML5 folder's page, the XHTML page and the mobi page;
// and the pictures the output folders hold. HTML is read as a browser
// reads it (html5lib), XML by the XML parser.

#include "app/bookfile.h"
#include "corpusbook.h"
#include "ebooksupport.h"
#include "export/ebookpictures.h"
#include "export/ebookset.h"
#include "kits/pagetemplate.h"
#include "kits/picturecheck.h"
#include "nuchecker.h"
#include "qxm/balance.h"
#include "qxm/bookpage.h"
#include "testenv.h"

#include <QHash>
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
    bool packaged;  // a page of an output folder
};

std::vector<Page> pagesOf(const Book &book, const std::vector<ebookset::Entry> &entries)
{
    auto entry = [&](const QString &path) {
        for (const ebookset::Entry &e : entries)
            if (e.path == path)
                return e.text;
        return QString();
    };
    const QString render = bookpage::assemble(pageTemplateText(), book.converted.rows, book.converted.info,
                                              book.converted.titleId, "\n", false);
    return {
        {"the conversion's book page", "html", book.ghall, false, true, false},
        {"the render's book page", "html", render, false, true, false},
        {"the Desktop copy", "html", bookfile::desktopCopy(book.ghall, "\n"), false, true, false},
        {"howto5.html", "html", entry("howto5.html"), true, true, false},
        {"the HTML5 folder's page", "html", entry("howto-html5/howto.html"), true, true, true},
        {"the XHTML page", "xml", entry("howto-epub/howto.html"), true, false, true},
        {"the mobi page", "xml", entry("howto-mobi/howto-mobi.html"), true, false, true},
    };
}

// The block HTML of every chunk; those with the contents box are not
// compared, nor those with pictures where the page names them otherwise
// (`pictures` false: the HTML5 pages name them by file name).
QStringList chunkBlocks(const Book &book, bool pictures)
{
    QStringList blocks;
    for (const qxm::BlockRow &row : book.converted.rows) {
        const QString &html = row[qxm::glbchtml];
        const bool compared = !html.contains("autotoc", Qt::CaseInsensitive) && (pictures || !html.contains("<img"));
        blocks.append(compared ? html : QString());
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
        QTest::addColumn<int>("line");  // in ebooksupport::hostileLines(); -1: the corpus book
        const std::vector<HostileLine> lines = ebooksupport::hostileLines();
        for (size_t k = 0; k < lines.size(); ++k)
            QTest::newRow(lines[k].name) << int(k);
        QTest::newRow("the corpus book") << -1;
    }
    // Each page parses without error (the book page and its Desktop copy
    // before their first "</body>", after which the book page's described
    // second end of document stands), every id is unique, not empty and
    // holds no white space (the no-break space included), control
    // character or noncharacter, every address is one a URL holds as it
    // stands, every link leads somewhere (a real web address, an id of the
    // page, a heading's described link), no link's address or picture's
    // source holds user info, every link whose text shows an address leads
    // to the host (and port) that text shows as a browser reads it, no
    // link's address ends in the punctuation of the sentence around it (of
    // any script) or holds an invisible character or a blank beyond
    // ASCII's, no link stands inside a link, every heading has an id, no
    // two entries of a contents box lead to one target, the links the line
    // names read whole, no block
    // stands in a paragraph, heading or link, every block's marks close
    // within it, no chunk holds anything of another block, the links lead
    // where the text says, the page holds every word of the book in order
    // and shows each double quote once, it shows what the line must and
    // holds nothing the line hides (a password), a line that makes no
    // link makes none, and it breaks no line the author did not (a line
    // end and a blank).
    // The output folders hold only pictures that decode whole, each named
    // with an extension of the type its bytes are, none two whose names
    // differ only in letter case, and say which they left out.
    void hostileLines()
    {
        QFETCH(int, line);
        const std::vector<HostileLine> lines = ebooksupport::hostileLines();
        const HostileLine none{"the corpus book", {}, {}};
        const HostileLine &hostile = line < 0 ? none : lines[size_t(line)];
        const QString text = line < 0 ? corpusbook::readBook(corpusbook::defaultNovelPath()) : hostileLineBook(hostile);
        if (text.isEmpty())
            QSKIP(qPrintable("the corpus's novel is not at " + corpusbook::defaultNovelPath() + " (set VAXO_CORPUS_DIR)"));
        const QString images = imagesFolder();
        placePictures(images, {hostile});
        const Book book = convertBook(text, pageTemplateText(), hostile.withoutImages ? FolderItem() : FolderItem(images));

        // Every block's HTML nests by itself: the nesting rule changes none.
        for (const qxm::BlockRow &row : book.converted.rows)
            QCOMPARE(qxm::balancedHtml(row[qxm::glbchtml]), row[qxm::glbchtml]);

        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
        const QStringList blocks = chunkBlocks(book, true), blocksByName = chunkBlocks(book, false);
        const std::vector<Page> pages = pagesOf(book, entries);
        // The words every page shows: the book's, but those it hides.
        QString words = text;
        for (const QString &never : hostile.hidden)
            words.remove(never);
        std::vector<PageJob> jobs;
        for (const Page &page : pages)
            jobs.push_back({page.kind, page.text,
                            !page.chunks ? QStringList() : page.wholeDocument ? blocksByName : blocks, words,
                            hostile.shown});
        const std::vector<QJsonObject> checked = pageChecks(jobs);
        for (size_t k = 0; k < pages.size(); ++k) {
            const Page &page = pages[k];
            const QJsonObject &r = checked[k];
            const QString what = page.name + ": " + QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
            QVERIFY2(!r.contains("failed"), qPrintable(what));
            QVERIFY2(strings(r[page.wholeDocument ? "errors" : "errorsBeforeBody"]).isEmpty(), qPrintable(what));
            for (const char *none : {"duplicateIds", "emptyIds", "badAddresses", "deadLinks", "userInfoLinks",
                                     "hostsUnlike", "untrimmedTargets", "invisibleLinks", "headingsWithoutId",
                                     "sharedContentsTargets", "blocksInPhrasing", "chunksUnlike", "shownMissing",
                                     "nestedLinks"})
                QVERIFY2(r[none].toArray().isEmpty(), qPrintable(QString(none) + " in " + what));
            const QStringList linkTexts = strings(r["linkTexts"]);
            for (const QString &whole : hostile.linkTexts)
                QVERIFY2(linkTexts.contains(whole), qPrintable(page.name + ": no link reads " + whole));
            if (hostile.noWebLinks)
                QVERIFY2(linkTexts.isEmpty(), qPrintable(page.name + ": links " + linkTexts.join(" | ")));
            for (const QString &never : hostile.hidden)
                QVERIFY2(!page.text.contains(never), qPrintable(page.name + " holds " + never));
            if (hostile.noNotes)
                QVERIFY2(!page.text.contains("note-body-") && !page.text.contains("note-end-"),
                         qPrintable(page.name + ": a note reference"));
            QCOMPARE(r["paragraphsInMarks"].toInt(), 0);
            QVERIFY2(r["wordsMissing"].isNull(), qPrintable(what));
            QVERIFY2(r["quotesUnlike"].isNull(), qPrintable(what));
            for (const QString &href : hostile.hrefs + (page.packaged ? hostile.packagedHrefs : QStringList()))
                QVERIFY2(page.text.contains("href=\"" + href + "\""), qPrintable(page.name + ": no link to " + href));
            for (const QString &src : page.packaged ? QStringList() : hostile.sources) {
                const QRegularExpression source("src=\"[^\"]*" + QRegularExpression::escape(src) + "\"");
                QVERIFY2(page.text.contains(source), qPrintable(page.name + ": no picture from " + src));
            }
            for (const QString &href : hostile.htmlHrefs)
                QVERIFY2(page.text.contains("href=\"" + href + "\"") == (page.kind == "html"),
                         qPrintable(page.name + (page.kind == "html" ? ": no link to " : ": a link to ") + href));
            // A line break only where the author typed one.
            if (!text.contains("\n "))
                QVERIFY2(!page.text.contains("<br", Qt::CaseInsensitive), qPrintable(page.name));
            // No "]]>" reaches an XML file.
            if (page.kind == "xml")
                QVERIFY2(!page.text.contains("]]>"), qPrintable(page.name));
        }
        // The book page's errors are its described second end of document:
        // what follows its first "</body>" (the open gourd it ends, the
        // bottom button and scripts after "</html>").
        for (const QString &e : strings(checked.front()["errors"]))
            QVERIFY2(e.contains("expected-one-end-tag-but-got-another") || e.contains("expected-eof-but-got-start-tag"),
                     qPrintable(e));

        // No file of the run holds what the line hides (the packages and
        // the navigation files too), and every entry of the navigation
        // files leads to an id of its page.
        for (const ebookset::Entry &e : entries) {
            for (const QString &never : hostile.hidden)
                QVERIFY2(!e.text.contains(never), qPrintable(e.path + " holds " + never));
            if (!e.path.endsWith(".ncx"))
                continue;
            const QString pagePath = e.path.endsWith("-mobi.ncx") ? "howto-mobi/howto-mobi.html" : "howto-epub/howto.html";
            const auto page = std::find_if(entries.cbegin(), entries.cend(),
                                           [&](const ebookset::Entry &p) { return p.path == pagePath; });
            QVERIFY(page != entries.cend());
            for (const QString &src : xmlValues(e.text, "content", "src")) {
                const qsizetype hash = src.indexOf(u'#');
                if (hash >= 0)
                    QVERIFY2(page->text.contains("id=\"" + src.mid(hash + 1) + "\""), qPrintable(e.path + ": " + src));
            }
        }

        // Pictures: each folder's files differ in more than letter case,
        // every copy decodes whole, and those left out are named.
        QHash<QString, QString> seen;  // case-folded path -> path
        QStringList skipped;
        for (const ebookset::Entry &e : entries) {
            if (!e.skipped.isEmpty()) {
                // The run's message names them: never by a password.
                QVERIFY2(!e.path.contains(u'@'), qPrintable(e.path));
                skipped.append(e.path.mid(e.path.lastIndexOf(u'/') + 1));
                continue;
            }
            if (e.remove)
                continue;
            const QString folded = e.path.toCaseFolded();
            QVERIFY2(!seen.contains(folded), qPrintable(e.path + " and " + seen.value(folded)));
            seen.insert(folded, e.path);
            if (e.isBytes()) {
                QVERIFY2(picturecheck::decodeProblem(e.bytes).isEmpty(), qPrintable(e.path));
                const QString type = ebookpictures::mediaType(e.bytes);
                const QString extension = e.path.mid(e.path.lastIndexOf(u'.')).toLower();
                QVERIFY2(type == (extension == ".png" ? "image/png" : extension == ".gif" ? "image/gif" : "image/jpeg")
                             && QStringList({".jpg", ".jpeg", ".png", ".gif"}).contains(extension),
                         qPrintable(e.path + " holds " + type));
            }
        }
        for (const QString &name : hostile.notPackaged) {
            QVERIFY2(skipped.contains(name), qPrintable(name));
            QVERIFY2(!seen.contains(("howto-epub/" + name).toCaseFolded()), qPrintable(name));
        }
        if (line >= 0 && hostile.notPackaged.isEmpty())
            QCOMPARE(skipped, QStringList());
        qsizetype copies = 0, packaged = 0;
        for (const ebookset::Entry &e : entries)
            copies += e.isBytes() && e.path.startsWith("howto-epub/");
        for (const HostilePicture &p : hostile.pictures)
            packaged += !hostile.notPackaged.contains(p.name);
        QCOMPARE(copies, packaged);
    }

    // The pages a browser opens as files, the Desktop copy, howto5.html and
    // the HTML5 folder's page, pass the Nu HTML checker for every line and
    // the corpus book: every gourd opened is closed, none closed that was
    // not opened, and so on (the page template's own style sheet aside).
    void nuChecker()
    {
        const QString why = nuchecker::missing();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const std::vector<HostileLine> lines = ebooksupport::hostileLines();
        std::vector<std::pair<QString, QString>> files;
        const HostileLine corpus{"the corpus book", {}, {}};
        for (int k = -1; k < int(lines.size()); ++k) {
            const HostileLine &hostile = k < 0 ? corpus : lines[size_t(k)];
            const QString text = k < 0 ? corpusbook::readBook(corpusbook::defaultNovelPath()) : hostileLineBook(hostile);
            if (text.isEmpty()) {
                qInfo().noquote() << "the corpus's novel is not at " + corpusbook::defaultNovelPath() + ": not checked";
                continue;
            }
            const QString images = imagesFolder();
            placePictures(images, {hostile});
            const Book book = convertBook(text, pageTemplateText(), hostile.withoutImages ? FolderItem() : FolderItem(images));
            for (const Page &page : pagesOf(book, ebookset::entries(book.input())))
                if (page.name == "the Desktop copy" || page.name == "howto5.html" || page.name == "the HTML5 folder's page")
                    files.emplace_back(QString(hostile.name) + ", " + page.name, page.text);
        }
        // A page as the Desktop copy was before its gourds closed (the last
        // one open, a lone empty block's closing with none open): the
        // checker must find its faults.
        const QString broken = "a gourd left open";
        files.emplace_back(broken, "<!doctype html><html lang=\"en\"><head><title>t</title></head><body>"
                                   "<div class=\"gourdborder\"><p>a</p></div><hr></div><div class=\"gourdborder\">"
                                   "<p>b</p>\n</body></html>");
        QString failed;
        QStringList errors = nuchecker::pageErrors(files, failed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QStringList caught = errors.filter(QRegularExpression("^" + broken + ": "));
        QVERIFY2(caught.size() >= 2, qPrintable(caught.join(u'\n')));
        for (const QString &e : caught)
            errors.removeOne(e);
        QVERIFY2(errors.isEmpty(), qPrintable(QString::number(errors.size()) + " errors:\n" + errors.mid(0, 60).join(u'\n')));
    }

    // Every page kind gives a block the direction of its text, as the PDF
    // sets its paragraphs: a right-to-left paragraph, heading, quotation or
    // list reads right to left (one opening with a number too), a Latin
    // one (one quoting Hebrew too) keeps the page's left to right; and the
    // pages stay valid.
    void blocksReadInTheirOwnDirection()
    {
        const QString six(6, u'\n');
        const std::pair<QString, QString> blocks[] = {
            {QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD."), "rtl"},
            {QString::fromUtf8("\u0662\u0660\u0662\u0664 \u0643\u0627\u0646 \u0639\u0627\u0645\u0627."), "rtl"},
            {QString::fromUtf8(" > \u05D0\u05DE\u05E8 \u05DC\u05D4\u05DD."), "rtl"},
            {QString::fromUtf8(" * \u0633\u0627\u0644 \u06F1\u06F4\u06F0\u06F2"), "rtl"},
            {QString::fromUtf8("He said \u05E9\u05DC\u05D5\u05DD to them."), "ltr"},
            {"It went on.", "ltr"},
        };
        const QString heading = QString::fromUtf8("\u0627\u0644\u0641\u0635\u0644 \u0627\u0644\u062B\u0627\u0646\u064A");
        QString text = "Title\n\nby Me" + six + "One\n\nIt began." + six + heading + "\n\nIt began again.";
        for (const auto &[block, direction] : blocks)
            text += "\n\n" + block;
        const Book book = convertBook(text, pageTemplateText());
        const std::vector<ebookset::Entry> entries = ebookset::entries(book.input());
        const std::vector<Page> pages = pagesOf(book, entries);
        std::vector<PageJob> jobs;
        for (const Page &page : pages)
            jobs.push_back({page.kind, page.text, {}, QString()});
        const std::vector<QJsonObject> checked = pageChecks(jobs);
        auto trimmed = [](QString t) { return t.remove(QRegularExpression("^ [>*] ")).trimmed(); };
        for (size_t k = 0; k < pages.size(); ++k) {
            const Page &page = pages[k];
            const QJsonObject &r = checked[k];
            QVERIFY2(!r.contains("failed"), qPrintable(page.name));
            QVERIFY2(strings(r[page.wholeDocument ? "errors" : "errorsBeforeBody"]).isEmpty(),
                     qPrintable(page.name + ": " + strings(r["errors"]).join(" | ")));
            QHash<QString, QString> directions;
            for (const QJsonValue &d : r["directions"].toArray())
                directions.insert(d[0].toString(), d[1].toString());
            for (const auto &[block, direction] : blocks) {
                const QString shown = trimmed(block);
                QVERIFY2(directions.value(shown) == direction,
                         qPrintable(page.name + ": " + shown + " reads " + directions.value(shown, "nowhere")));
            }
            // The chapter's heading (the contents box names it too, in a
            // link of its own).
            QVERIFY2(directions.value(heading) == "rtl", qPrintable(page.name + ": " + directions.value(heading, "nowhere")));
        }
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
