// The background render: the core against the conversion, its hand-over
// to both previews, the latest render winning, and the cross-check with
// its twin list and error list.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "convertsupport.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/textops.h"
#include "kits/windowthread.h"
#include "qxm/blocktable.h"
#include "qxm/bookpage.h"
#include "qxm/render.h"
#include "qxm/rendercheck.h"
#include "testenv.h"
#include "webtest.h"
#include "window/window1state.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

#include <future>

using S = Window1State;
using convertsupport::inputFor;

namespace {
const QString six(6, '\n');
const QString yellow = QStringLiteral("<body style=background:yellow;");

// A book with every kind of block, "<" and "&", a picture, a link and a
// web picture.
const QString kEverything = QStringLiteral(
    " My Book\n\nby Ann & Bo\n\n ## Table of Contents\n\nautotoc\n\n\n\n\n"
    "Chapter 1: \"Start\"\n\nIt _began_ [1] here, a < b.\n\n[1] A note.\n\nmore of it\n\n\nback\n\n"
    " * one\n o two\n\n # first\n # second\n\n | a | b |\n | c   d\n\n > quoted\n\n ; Term:\n\n ; meaning\n\n"
    " ` code_x_\n\n ~ tilde\n\n      pre\n\n     five\n\n centred\n\n  left\n\n   kay\n\n    right\n\n"
    "1 numbered\n\n***\n\n ### Three -- dash\n\ncat.png\n\nsee http://example.invalid/a now\n\n"
    "http://example.invalid/pics/dog.jpg\n\nend ~ ~ here\n");

void savePicture(const QString &path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QVERIFY(img.save(path, "PNG"));
}

// Waits until no render is under way and the last one has been applied.
bool renderApplied(Window1 &w)
{
    return QTest::qWaitFor([&] { return w.Thread2->pending() == 0 && !w.ghall().contains(yellow); }, testenv::kProgramBound);
}

// One column of rows, top to bottom.
QStringList column(const std::vector<qxm::BlockRow> &rows, int c)
{
    QStringList l;
    for (const qxm::BlockRow &row : rows)
        l << row[size_t(c)];
    return l;
}

// The rows a render gives for a table's: the same cells, the link column
// empty (the render never writes it; the typesetter writes only the
// table's).
std::vector<qxm::BlockRow> renderRowsOf(std::vector<qxm::BlockRow> rows)
{
    for (qxm::BlockRow &row : rows)
        row[S::glbclink5].clear();
    return rows;
}

// Clears the render hook at the end of a test, however it ends.
struct HookGuard {
    ~HookGuard() { render::setRunHook(nullptr); }
};
}  // namespace

class TstRender : public QObject {
    Q_OBJECT

private slots:
    // The render of a text gives the conversion's rows, element by element,
    // and the conversion's page without its yellow body.
    void renderEqualsTheConversion()
    {
        const QString working = bookfixture::prepare(kEverything);
        savePicture(working + "/images/cat.png", 40, 30);
        const QString desktop = QDir(working).filePath("..");

        qxm::ConvertInput gui = inputFor(kEverything, qxm::Mode::Gui, working);
        gui.desktop = FolderItem(desktop);
        const qxm::ConvertResult conversion = qxm::convert(gui);

        render::Input in;
        in.text = kEverything;
        in.pageTemplate = QStringLiteral("<html><head><title>mytitle</title></head><body style=width:98%;>");
        in.workingFolder = FolderItem(working);
        in.imagesFolder = FolderItem(working + "/images");
        in.desktop = FolderItem(desktop);
        const render::Result r = render::run(in);

        const size_t rows = conversion.rows.size();
        QCOMPARE(r.rows.size(), rows);
        std::vector<qxm::BlockRow> checked = r.rows;
        QCOMPARE(render::check(checked, conversion.rows, "\n"), QString());
        // Row 0 and the element forms the cross-check relies on.
        QCOMPARE(r.rows[0][S::glbcn], QString("00000"));
        QCOMPARE(r.rows[0][S::glbctag], QString("mtb"));
        QCOMPARE(r.rows[0][S::glbccell2], QString());
        const QStringList cell2 = column(r.rows, S::glbccell2);
        QVERIFY(cell2.contains("It _began_ [1] here, a &lt; b."));
        QVERIFY(cell2.contains("by Ann & Bo"));
        QCOMPARE(column(r.rows, S::glbcimagewidth)[column(r.rows, S::glbcimagename).indexOf("cat.png")], QString("40"));
        const QStringList link5 = column(r.rows, S::glbclink5);
        QVERIFY(std::all_of(link5.begin(), link5.end(), [](const QString &s) { return s.isEmpty(); }));
        QCOMPARE(r.booktitle, QString(" My Book"));

        // Given the conversion's columns, the render's equal cells share
        // their text and nothing else changes.
        render::Input sharing = in;
        auto table = std::make_shared<std::vector<qxm::BlockRow>>(conversion.rows);
        (*table)[3][S::glbchtml] = "<p>not the same</p>";
        sharing.table = table;
        const render::Result shared = render::run(sharing);
        QCOMPARE(shared.page, r.page);
        QCOMPARE(column(shared.rows, S::glbchtml), column(r.rows, S::glbchtml));
        QCOMPARE(column(shared.rows, S::glbccell2), cell2);
        for (size_t i = 1; i < rows - 1; ++i) {
            QCOMPARE(shared.rows[i][S::glbccell2].constData(), (*table)[i][S::glbccell2].constData());
            if (i != 3)
                QCOMPARE(shared.rows[i][S::glbchtml].constData(), (*table)[i][S::glbchtml].constData());
        }
        QVERIFY(shared.rows[3][S::glbchtml].constData() != (*table)[3][S::glbchtml].constData());

        const QString convertersPage =
            bookpage::assemble(in.pageTemplate, conversion.rows, conversion.info, conversion.titleId, "\n", true);
        QVERIFY(convertersPage.contains(yellow));
        QCOMPARE(r.page, textops::replaceFirst(convertersPage, "background:yellow;", QString()));
        QVERIFY(!r.page.contains("yellow"));
    }

    // The smallest book: three rows, the last the empty trailing block.
    void aTitleAloneGivesThreeRows()
    {
        render::Input in;
        in.text = "Title";
        const std::vector<qxm::BlockRow> rows = render::run(in).rows;
        QCOMPARE(column(rows, S::glbcn), (QStringList{"00000", "00001", "00002"}));
        QCOMPARE(column(rows, S::glbcbumper), (QStringList{"", "", "!"}));
        QCOMPARE(column(rows, S::glbccell2), (QStringList{"", " Title", ""}));
        QCOMPARE(column(rows, S::glbctag), (QStringList{"mtb", "bh1", "mte"}));
        QCOMPARE(column(rows, S::glbclink5), (QStringList{"", "", ""}));
    }

    void errorList_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("expected");
        // Row 3's cells in the table: text "B", tag "ppp", html "<p>B</p>".
        QTest::newRow("same") << 0 << QString();
        QTest::newRow("letter case only") << 1 << QString();
        QTest::newRow("text and html of two rows") << 2
            << "glbccell2=B and x=b2\n\nglbchtml=<p>B</p> and x=<p>b2</p>\n\n"
               "glbccell2=C and x=c2\n\nglbchtml=<p>C</p> and x=<p>c2</p>\n\n";
        // Every compared column; the link column (7 in the table, empty in
        // the render's rows) gives no entry.
        QTest::newRow("every compared column, in order") << 3
            << "lbccell=00003 and x=3\n\nglbcbumper= and x=!\n\nglbccell2=B and x=\n\ngblctag=ppp and x=\n\n"
               "glbchtml=<p>B</p> and x=\n\nglbcimageheight=30 and x=\n\nglbcimagewidth=40 and x=\n\n"
               "glbcimageurl=p/cat.png and x=\n\nglbcimagename=cat.png and x=\n\n";
        // The typesetter writes the rows' PDF pages into the table's link
        // column only (the heading boxes and the PDF view read them there):
        // that is no fault of the render, so an output run between a
        // conversion and its cross-check gives no entry (it used to give one
        // "glbclink5=" entry per typeset row, and a false "oops").
        QTest::newRow("pages of an output run") << 4 << QString();
        QTest::newRow("more render rows than table rows") << 5 << QString();
    }
    void errorList()
    {
        QFETCH(int, change);
        QFETCH(QString, expected);
        std::vector<qxm::BlockRow> table(6);
        const char *texts[] = {"", " T", "A", "B", "C", ""};
        const char *tags[] = {"mtb", "bh1", "ppp", "ppp", "ppp", "mte"};
        for (int i = 0; i < 6; ++i) {
            table[i][S::glbcn] = QString("%1").arg(i, 5, 10, QChar('0'));
            table[i][S::glbccell2] = texts[i];
            table[i][S::glbctag] = tags[i];
            table[i][S::glbchtml] = i ? QString("<p>%1</p>").arg(texts[i]) : QString();
        }
        std::vector<qxm::BlockRow> a = renderRowsOf(table);
        switch (change) {
        case 1:
            a[2][S::glbctag] = "PPP";
            a[3][S::glbchtml] = "<P>b</P>";
            break;
        case 2:
            a[3][S::glbccell2] = "b2";
            a[3][S::glbchtml] = "<p>b2</p>";
            a[4][S::glbccell2] = "c2";
            a[4][S::glbchtml] = "<p>c2</p>";
            break;
        case 3:
            table[3][S::glbcimagewidth] = "40";
            table[3][S::glbcimageheight] = "30";
            table[3][S::glbcimagename] = "cat.png";
            table[3][S::glbcimageurl] = "p/cat.png";
            table[3][S::glbclink5] = "7";
            a[3][S::glbcn] = "3";
            a[3][S::glbcbumper] = "!";
            a[3][S::glbccell2].clear();
            a[3][S::glbctag].clear();
            a[3][S::glbchtml].clear();
            break;
        case 4:
            // An output run writes the rows' PDF pages into the table only.
            table[1][S::glbclink5] = "3";
            table[2][S::glbclink5] = "3";
            table[4][S::glbclink5] = "4";
            break;
        case 5: {
            qxm::BlockRow extra;
            for (int c : {S::glbcn, S::glbccell2, S::glbctag, S::glbchtml})
                extra[size_t(c)] = "extra";
            a.push_back(extra);
            break;
        }
        }
        QCOMPARE(render::check(a, table, "\n"), expected);
    }

    // The check a render makes beside itself: its rows become as many as
    // the table's (missing cells empty, rows past the table's dropped),
    // equal cells share the table's text, and the error list is that of
    // the render's rows against the table.
    void renderRowsCheckedAgainstTheTable()
    {
        std::vector<qxm::BlockRow> table(4);
        table[1][S::glbcn] = QString("0000") + QChar(u'1');
        table[1][S::glbchtml] = "<h1>y</h1>";
        table[3][S::glbcn] = "00003";
        std::vector<qxm::BlockRow> rows(2);
        rows[0][S::glbcn] = "00000";
        rows[0][S::glbctag] = "mtb";
        rows[1][S::glbcn] = "00001";
        rows[1][S::glbchtml] = "<h1>x</h1>";
        const QString errors = render::check(rows, table, "\n");
        QCOMPARE(rows.size(), size_t(4));
        QCOMPARE(rows[1][S::glbcn].constData(), table[1][S::glbcn].constData());
        QCOMPARE(rows[1][S::glbchtml], QString("<h1>x</h1>"));
        QCOMPARE(rows[3][S::glbcn], QString());
        QCOMPARE(errors, QString("lbccell= and x=00000\n\ngblctag= and x=mtb\n\n"
                                 "glbchtml=<h1>y</h1> and x=<h1>x</h1>\n\n"
                                 "lbccell=00003 and x=\n\n"));

        // A render longer than the table: its last rows are not the twin's.
        std::vector<qxm::BlockRow> longer(6);
        QCOMPARE(render::check(longer, table, "\n"),
                 QString("lbccell=00001 and x=\n\nglbchtml=<h1>y</h1> and x=\n\nlbccell=00003 and x=\n\n"));
        QCOMPARE(longer.size(), size_t(4));
    }

    // A load converts the book on a worker while the editor fills; the
    // result counts only for the text and folders it was made of.
    void theConversionMadeAheadIsTakenOnlyForItsInput()
    {
        const QString working = bookfixture::prepare(kEverything);
        savePicture(working + "/images/cat.png", 40, 30);
        auto w = bookfixture::open();
        const QString text = w->TextArea1->text();
        const qxm::ConvertResult expected = qxm::convert(w->session().conversionInput(text));
        const QString page =
            bookpage::assemble(pageTemplateText(), expected.rows, expected.info, expected.titleId, w->geol, true);
        QVERIFY(w->blockTable()->rows() == expected.rows);
        QCOMPARE(w->ghall(), page);

        // Made of another text, or with another images folder: not taken.
        w->convertAhead("Other\n\nbook");
        w->qxmconvert(text);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(w->blockTable()->rows() == expected.rows);
        QCOMPARE(w->ghall(), page);
        w->convertAhead(text);
        const FolderItem images = w->gimagesfolder;
        w->gimagesfolder = FolderItem(working);
        w->qxmconvert(text);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(w->blockTable()->rows() == qxm::convert(w->session().conversionInput(text)).rows);
        QVERIFY(w->blockTable()->rows() != expected.rows);
        w->gimagesfolder = images;

        // Made of the same input: taken, and the same as converting.
        w->convertAhead(text);
        w->qxmconvert(text);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(w->blockTable()->rows() == expected.rows);
        QCOMPARE(w->ghall(), page);
    }

    // The render hands its page to both previews with a beep; three
    // seconds later the cross-check fills the twin list, and with no
    // difference it says nothing and leaves an old error list alone.
    void handOverAndQuietCrossCheck()
    {
        const QString working = bookfixture::prepare(kEverything);
        savePicture(working + "/images/cat.png", 40, 30);
        const QString errorFile = qEnvironmentVariable("HOME") + "/Desktop/errorlist.txt";
        testenv::writeFile(errorFile, "old list\n");
        auto w = bookfixture::open();
        w->show();
        QVERIFY(w->ghall().contains(yellow));
        QSignalSpy checks(w->timerghall, &ModeTimer::action);
        QSignalSpy handOvers(w->timerghallload, &ModeTimer::action);
        QVERIFY(renderApplied(*w));
        Notifier::instance().clearLog();
        // (On a busy machine the hand-over may have come already.)
        const int beepsBefore = handOvers.isEmpty() ? 0 : -1;

        // The render's page has no yellow (its rows are compared with the
        // block table's by the cross-check, below).
        QCOMPARE(w->gbooktitle, QString(" My Book"));
        QCOMPARE(w->timerghallload->period(), 100);
        QCOMPARE(w->timerghall->period(), 3000);
        QCOMPARE(w->timerghall->mode(), 1);

        // The hand-over beeps once; the hidden centre preview takes the
        // page once the right-hand one shows it.
        QVERIFY(handOvers.size() == 1 || handOvers.wait(testenv::kProgramBound));
        QCOMPARE(Notifier::instance().beeps(), beepsBefore + 1);
        QVERIFY(testenv::waitFor([&] {
            return w->HTMLViewer2->pageText() == w->ghall() && w->HTMLViewer3->pageText() == w->ghall();
        }, testenv::kLargePageBound, "both previews to have the render's page"));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3));
        for (HtmlView *v : {w->HTMLViewer2, w->HTMLViewer3}) {
            QCOMPARE(webtest::evaluate(v, "document.body.style.background").toString(), QString());
            QCOMPARE(webtest::evaluate(v, "document.querySelectorAll('div[id^=chunk]').length").toInt(),
                     bookpage::lastChunk(w->blockTable()->rows()));
        }

        QVERIFY(checks.size() == 1 || checks.wait(testenv::kProgramBound));
        QVERIFY(w->lbcc->isVisible() && w->lbcc->isEnabled());
        QCOMPARE(w->twinTable()->listCount(), w->blockTable()->listCount());
        for (int i = 0; i < w->blockTable()->listCount(); ++i) {
            for (int c = 0; c <= S::glbcimageurl; ++c)
                QCOMPARE(w->twinTable()->cell(i, c), w->blockTable()->cell(i, c));
        }
        QCOMPARE(w->timerghall->mode(), 0);
        QCOMPARE(Notifier::instance().spoken(), QStringList());
        QCOMPARE(Notifier::instance().beeps(), beepsBefore + 2);
        QCOMPARE(testenv::readFile(errorFile), QString("old list\n"));
        // The twin list lies below the left panel: the panel keeps its clicks.
        QVERIFY(w->content()->children().indexOf(w->lbcc) < w->content()->children().indexOf(w->HTMLViewer1));
    }

    // A picture that arrives between the conversion and its render: the
    // two measure it differently, and the error list says exactly that.
    void aDifferenceIsSpokenAndWritten()
    {
        HookGuard guard;
        const QString working = bookfixture::prepare(kEverything);
        const QString errorFile = qEnvironmentVariable("HOME") + "/Desktop/errorlist.txt";
        render::setRunHook([working](const QString &) { savePicture(working + "/images/cat.png", 40, 30); });
        auto w = bookfixture::open();
        QVERIFY(Notifier::instance().spoken().contains("image file not exists"));
        QVERIFY(renderApplied(*w));
        render::setRunHook(nullptr);
        Notifier::instance().clearLog();
        QVERIFY(!QFile::exists(errorFile));

        QSignalSpy checks(w->timerghall, &ModeTimer::action);
        QVERIFY(checks.wait(testenv::kProgramBound));
        QCOMPARE(Notifier::instance().spoken(), (QStringList{"oops", "saved error list"}));
        QCOMPARE(testenv::readFile(errorFile),
                 QString("glbcimageheight= and x=30\n\nglbcimagewidth= and x=40\n\n\n"));
        int r = 0;
        while (r < w->blockTable()->listCount() && w->blockTable()->cell(r, S::glbcimagename) != "cat.png")
            ++r;
        QVERIFY(r < w->blockTable()->listCount());
        QCOMPARE(w->twinTable()->cell(r, S::glbcimagewidth), QString("40"));
        QCOMPARE(w->blockTable()->cell(r, S::glbcimagewidth), QString());
    }

    // An edit converted while the cross-check of the last render is still
    // due (a save right after typing): the block table is of the new text,
    // the arrays of the old one until the new render arrives. That is no
    // difference: nothing is said or written, and the new render's own
    // cross-check compares the two of the same text.
    void theCrossCheckComparesOnlyTheSameText()
    {
        HookGuard guard;
        const QString book = " A Book\n\nAnn" + six + "Chapter 1\n\nOne paragraph.\n";
        bookfixture::prepare(book);
        const QString errorFile = qEnvironmentVariable("HOME") + "/Desktop/errorlist.txt";
        auto w = bookfixture::open();
        QVERIFY(renderApplied(*w));
        QCOMPARE(w->timerghall->mode(), 1);

        std::promise<void> gate;
        render::setRunHook([open = gate.get_future().share()](const QString &text) {
            if (text.contains("HELD"))
                open.wait();
        });
        bookfixture::typeAtEnd(*w, "\nHELD: a new paragraph.\n\nAnd another.");
        w->doconvert();
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(w->blockTable()->listCount() > w->twinTable()->listCount());
        Notifier::instance().clearLog();
        QSignalSpy checks(w->timerghall, &ModeTimer::action);
        QVERIFY(checks.wait(testenv::kProgramBound));
        QVERIFY(!Notifier::instance().spoken().contains("oops"));
        QVERIFY(!QFile::exists(errorFile));

        gate.set_value();
        QVERIFY(renderApplied(*w));
        QVERIFY(checks.wait(testenv::kProgramBound));
        QVERIFY(!Notifier::instance().spoken().contains("oops"));
        QVERIFY(!QFile::exists(errorFile));
        QCOMPARE(w->twinTable()->listCount(), w->blockTable()->listCount());
        QVERIFY(column(w->twinTable()->rows(), S::glbccell2).contains("And another."));
    }

    // Two conversions in a row: the first render is held back until the
    // second has been applied; its late result is dropped.
    void theLatestConversionWins()
    {
        HookGuard guard;
        bookfixture::prepare(" First Book\n\nHELD here\n");
        // The held render goes on when the promise is kept, or when it
        // goes at the end of the test, whatever happens.
        std::promise<void> gate;
        render::setRunHook([open = gate.get_future().share()](const QString &text) {
            if (text.contains("HELD"))
                open.wait();
        });
        auto w = bookfixture::open();
        QCOMPARE(w->Thread2->pending(), 1);
        w->TextArea1->setText(" Second Book\n\nnew text\n");
        w->doconvert();
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(w->Thread2->pending(), 2);
        QVERIFY(QTest::qWaitFor([&] { return w->Thread2->pending() == 1; }, testenv::kProgramBound));
        QVERIFY(!w->ghall().contains(yellow));
        QVERIFY(w->ghall().contains("id=\"second_book\""));
        QCOMPARE(w->timerghallload->mode(), 1);

        gate.set_value();
        QVERIFY(QTest::qWaitFor([&] { return w->Thread2->pending() == 0; }, testenv::kProgramBound));
        QVERIFY(w->ghall().contains("id=\"second_book\""));
        QVERIFY(!w->ghall().contains("first_book"));
        // Its rows reach the twin list with the cross-check.
        QTRY_VERIFY_WITH_TIMEOUT(column(w->twinTable()->rows(), S::glbccell2).contains("new text"),
                                 testenv::kProgramBound);
        QCOMPARE(w->gbooktitle, QString(" Second Book"));
    }

    // Renders that end less than 3 s apart give one cross-check.
    void closeRendersGiveOneCrossCheck()
    {
        bookfixture::prepare(" A\n\nB\n");
        auto w = bookfixture::open();
        QSignalSpy checks(w->timerghall, &ModeTimer::action);
        QVERIFY(renderApplied(*w));
        QCOMPARE(w->timerghall->mode(), 1);
        w->TextArea1->setText(" A\n\nB and more\n");
        w->doconvert();
        QVERIFY(renderApplied(*w));
        QVERIFY(testenv::waitFor([&] { return checks.size() > 0; }, testenv::kProgramBound, "the cross-check"));
        QTest::qWait(3500);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(w->twinTable()->cell(2, S::glbccell2), QString("B and more"));
    }

    // The block table's handlers: arrows move its selection, the twin
    // list follows its scrolling, the wheel speaks.
    void theTwoListsKeepTogether()
    {
        QString book = " Lists";
        for (int i = 0; i < 120; ++i)
            book += QString("\n\nParagraph %1").arg(i);
        bookfixture::prepare(book + "\n");
        auto w = bookfixture::open();
        w->resize(1200, 900);
        w->show();
        QVERIFY(renderApplied(*w));
        w->timerghall->setMode(0);
        w->timerghall_Action(w->timerghall);
        w->BevelButton1_Action(w->BevelButton1);  // shows lbc
        QVERIFY(w->lbc->isVisible());
        QTest::qWait(50);

        // Right and left arrows move the selection; other keys go to the list.
        w->lbc->setListIndex(5);
        QVERIFY(w->lbc_KeyDown(w->lbc, QString(QChar(29))));
        QCOMPARE(w->lbc->listIndex(), 6);
        QVERIFY(w->lbc_KeyDown(w->lbc, QString(QChar(28))));
        QVERIFY(w->lbc_KeyDown(w->lbc, QString(QChar(28))));
        QCOMPARE(w->lbc->listIndex(), 4);
        QVERIFY(!w->lbc_KeyDown(w->lbc, QString(QChar(30))));
        QVERIFY(!w->lbc_KeyDown(w->lbc, "a"));
        QCOMPARE(w->lbc->listIndex(), 4);
        w->lbc->setListIndex(w->lbc->listCount() - 1);
        QVERIFY(w->lbc_KeyDown(w->lbc, QString(QChar(29))));
        QCOMPARE(w->lbc->listIndex(), w->lbc->listCount() - 1);
        w->lbc->setListIndex(0);
        QVERIFY(w->lbc_KeyDown(w->lbc, QString(QChar(28))));
        QCOMPARE(w->lbc->listIndex(), -1);

        // A change of the selection brings the twin list to the same row.
        w->lbc->setScrollPosition(40);
        w->lbc->setListIndex(45);
        QCOMPARE(w->lbcc->scrollPosition(), w->lbc->scrollPosition());
        QVERIFY(w->lbcc->scrollPosition() > 0);

        // The wheel: "wheel", and the other list takes the position from
        // before the step.
        w->lbcc->setScrollPosition(10);
        w->lbc->setScrollPosition(0);
        Notifier::instance().clearLog();
        QWheelEvent wheel(QPointF(20, 20), w->lbcc->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w->lbcc->viewport(), &wheel);
        QCOMPARE(Notifier::instance().spoken(), QStringList{"wheel"});
        QCOMPARE(w->lbc->scrollPosition(), 10);
        QVERIFY(w->lbcc->scrollPosition() > 10);
    }
};

VAXO_TEST_MAIN(TstRender)
#include "tst_render.moc"
