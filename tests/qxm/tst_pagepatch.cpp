// The update in place of a book page, without a view: how a page is read
// back into its chunks and gourds, and what a plan replaces for each kind
// of edit. (The documents it builds are compared with fresh loads in
// tests/convert/tst_pageupdate.cpp.)

#include "kits/pagetemplate.h"
#include "pagecases.h"
#include "qxm/bookpage.h"
#include "qxm/pagepatch.h"
#include "testenv.h"
#include "window/window1state.h"

using pagepatch::Region;

namespace {

struct Converted {
    qxm::ConvertResult result;
    QByteArray page;  // UTF-8
};

Converted convert(const QString &text, bool yellow)
{
    qxm::ConvertInput in;
    in.text = text;
    in.workingFolder = FolderItem(pagecases::sampleFolder());
    in.imagesFolder = FolderItem(pagecases::sampleFolder() + "/images");
    Converted c{qxm::convert(in), {}};
    c.page = bookpage::assemble(pageTemplateText(), c.result.rows, c.result.info, c.result.titleId, "\n", yellow);
    return c;
}

pagepatch::Plan planFor(const QString &before, const QString &after)
{
    const auto a = pagepatch::read(before.toUtf8());
    const auto b = pagepatch::read(after.toUtf8());
    if (!a || !b)
        return {};
    return pagepatch::plan(*a, after.toUtf8(), *b);
}

}  // namespace

class TstPagePatch : public QObject {
    Q_OBJECT
private slots:
    // Every chunk is found with its block html and its gourds, the body's
    // style and the title as a document holds them.
    void readsTheSampleBook()
    {
        for (bool yellow : {true, false}) {
            const Converted c = convert(pagecases::sampleBook(), yellow);
            const auto shape = pagepatch::read(c.page);
            QVERIFY(shape);
            QCOMPARE(int(shape->chunks.size()), bookpage::lastChunk(c.result.rows));
            int opens = 0, closes = 0;
            for (size_t j = 1; j < shape->chunks.size() + 1; ++j) {
                const pagepatch::Chunk &k = shape->chunks[j - 1];
                const QString html = c.result.rows[j][Window1State::glbchtml];
                if (!html.contains("autotoc"))
                    QCOMPARE(QString::fromUtf8(c.page.mid(k.html, k.htmlEnd - k.html)), html);
                QCOMPARE(k.opens, html.contains("class=\"mtb\""));
                QCOMPARE(k.closes, html.contains("class=\"mte\""));
                opens += k.opens;
                closes += k.closes;
                QCOMPARE(c.page.mid(k.button, 18), QByteArray("<button id=\"button"));
            }
            QVERIFY(opens > 5 && closes > 5);
            QCOMPARE(shape->title, QString("\nmytitle\n"));
            QCOMPARE(c.page.mid(shape->styleStart, shape->styleEnd - shape->styleStart).startsWith("background:yellow;"),
                     yellow);
            QCOMPARE(shape->eol, QString("\n"));
        }
    }

    void refusesOtherPages_data()
    {
        QTest::addColumn<QString>("page");
        const QString page = QString::fromUtf8(convert(pagecases::sampleBook(), false).page);
        QTest::newRow("the black page") << QString("<body style=background:black>");
        QTest::newRow("empty") << QString();
        QTest::newRow("no end") << page.left(page.size() - 20);
        QTest::newRow("a style in quotes")
            << QString(page).replace("<body style=width:98%;", "<body style=\"width:98%;") .replace("hidden;>", "hidden;\">");
        QTest::newRow("a chunk out of order") << QString(page).replace("\"button7\"", "\"button8\"");
        QTest::newRow("a gourd out of order") << QString(page).replace("roomtospare3", "roomtospare4");
        QTest::newRow("a tinted head") << QString(page).replace("<title>", "<style>p {color:red}</style><title>&amp;");
    }

    void refusesOtherPages()
    {
        QFETCH(QString, page);
        QVERIFY(!pagepatch::read(page.toUtf8()));
    }

    // What each edit replaces: a run of chunks between two of their
    // elements, the numbers after it shifted.
    void plans_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("regions");
        QTest::addColumn<int>("gourdBy");
        QTest::addColumn<int>("left");   // the first region's element before
        QTest::addColumn<int>("right");  // the last region's element after
        const QString book = pagecases::sampleBook();
        for (const pagecases::Edit &e : pagecases::edits()) {
            if (!e.inPlace)
                continue;  // plansWholeLoads
            struct Want {
                int regions, gourdBy, left, right;
            };
            static const std::map<QString, Want> wants = {
                {"typing in a paragraph", {1, 0, Region::Division, Region::Button}},
                {"a new paragraph", {1, 0, Region::Division, Region::Button}},
                {"a paragraph deleted", {1, 0, Region::Division, Region::Button}},
                // The contents box, and the chapter's gourd whole, from the
                // one before's closing to the next one's opening.
                {"a deleted chapter", {2, -1, Region::Division, Region::Opening}},
                {"a new chapter", {2, 1, Region::Division, Region::Opening}},
                // The heading and the contents box.
                {"a changed heading", {2, 0, Region::Division, Region::Button}},
                {"autotoc added", {1, 0, Region::Division, Region::Button}},
                {"a picture line", {1, 0, Region::Division, Region::Button}},
                // A gourd closed in the middle of a chapter: the rest of
                // the chapter stands outside it.
                {"a lone empty block", {1, 0, Region::Gourd, Region::Opening}},
                // The last gourd closes after the last chunk: the stretch
                // runs to its end; with no gourd open there, to the bottom
                // paragraph.
                {"the last paragraph", {1, 0, Region::Division, Region::End}},
                {"the last paragraph outside any gourd", {1, 0, Region::Division, Region::Bottom}},
                {"two places at once", {2, 0, Region::Division, Region::Button}},
                // The title and its entry in the contents box.
                {"a new title", {2, 0, Region::First, Region::Button}},
                {"typing before an italic left open", {1, 0, Region::Division, Region::Button}},
                {"an italic left open", {1, 0, Region::Division, Region::Button}},
                {"typing after an italic left open", {1, 0, Region::Division, Region::Button}},
                {"typing chapters after an italic left open", {1, 0, Region::Division, Region::Button}},
                {"typing after letters outside ASCII", {1, 0, Region::Division, Region::Button}},
            };
            const auto w = wants.find(e.name);
            QVERIFY2(w != wants.end(), e.name);
            QTest::newRow(e.name) << pagecases::pageOf(e.before, false) << pagecases::pageOf(e.after, true)
                                  << w->second.regions << w->second.gourdBy << w->second.left
                                  << w->second.right;
        }
        QTest::newRow("the render's page after the conversion's")
            << pagecases::pageOf(book, true) << pagecases::pageOf(book, false) << 0 << 0 << 0 << 0;
    }

    void plans()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, regions);
        QFETCH(int, gourdBy);
        const pagepatch::Plan p = planFor(before, after);
        QVERIFY(p.inPlace);
        QCOMPARE(int(p.regions.size()), regions);
        // The chunks after the last region take their new numbers.
        const int added = int(after.count("<button id=\"button") - before.count("<button id=\"button"));
        if (p.last >= p.first)
            QCOMPARE(p.by, added);
        else
            QVERIFY(added == 0 || p.regions.back().rightKind == Region::Bottom || p.regions.back().rightKind == Region::End);
        QCOMPARE(p.gourdBy, gourdBy);
        QCOMPARE(p.bodyStyle, after.mid(after.indexOf("<body style=") + 12).section('>', 0, 0));
        if (regions) {
            QFETCH(int, left);
            QFETCH(int, right);
            QCOMPARE(int(p.regions.front().left), left);
            QCOMPARE(int(p.regions.back().rightKind), right);
            // The regions are a small part of the page.
            qsizetype size = 0;
            for (const Region &g : p.regions)
                size += g.to - g.from;
            QVERIFY2(size < after.size() / 4, qPrintable(QString("%1 of %2").arg(size).arg(after.size())));
        }
    }

    // Edits an update in place leaves to a whole load.
    void plansWholeLoads_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString book = pagecases::sampleBook();
        const QString page = pagecases::pageOf(book, false);
        QTest::newRow("a tint") << page << QString(page).replace("</style>", "p {color:red}</style>");
        QTest::newRow("most of the book gone")
            << page << pagecases::pageOf(book.left(book.indexOf("Chapter 2")) + "\n", true);
        for (const pagecases::Edit &e : pagecases::edits())
            if (!e.inPlace)
                QTest::newRow(e.name) << pagecases::pageOf(e.before, false) << pagecases::pageOf(e.after, true);
    }

    void plansWholeLoads()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVERIFY(!planFor(before, after).inPlace);
    }

    // The text of the page rides in the script as one string: nothing in it
    // can end the string or the script.
    void scriptCarriesTextSafely()
    {
        const QString book = pagecases::sampleBook();
        const QString nasty = "He wrote \"</script><script>alert(1)</script>\" and \\' and \u2028 here";
        const QString before = pagecases::pageOf(book, false);
        const QString after = pagecases::pageOf(pagecases::edited(book, "Welcome to vaxo", nasty), true);
        const pagepatch::Plan p = planFor(before, after);
        QVERIFY(p.inPlace);
        const QString s = pagepatch::script(p, after.toUtf8(), 42, 43);
        QVERIFY(!s.contains("</script"));
        QVERIFY(!s.contains(u'\u2028'));
        QVERIFY(s.contains("window.vaxoPageStamp!==a.stamp"));
        QVERIFY(s.contains("{stamp:42,"));
    }
};

VAXO_TEST_MAIN(TstPagePatch)
#include "tst_pagepatch.moc"
