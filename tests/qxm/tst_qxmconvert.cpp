// The converter core as the window and the background render call it, and
// the block table model it fills.

#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "convertsupport.h"
#include "testenv.h"
#include "window/window1state.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

using S = Window1State;
using convertsupport::column;
using convertsupport::inputFor;

namespace {

// A book that touches every kind of block, a picture and a web address.
const QString everything = QStringLiteral(
    "My Book\n\nby Ann\n\nfont-size:14 page-size:a5\n\n ## Table of Contents\n\nautotoc\n\n\n\n\n"
    "Chapter 1: \"Start\"\n\nIt _began_ [1] here.\n\n[1] A note.\n\nmore of it\n\n\nback\n\n"
    " * one\n o two\n\n # first\n # second\n\n | a | b |\n | c   d\n\n > quoted\n\n ; Term:\n\n ; meaning\n\n"
    " ` code_x_\n\n ~ tilde\n\n      pre\n\n     five\n\n centred\n\n  left\n\n   kay\n\n    right\n\n"
    "1 numbered\n\n***\n\n ### Three -- dash\n\ncat.png\n\nsee http://example.com now\n\n"
    "http://pics.com/dog.jpg\n\nend ~ ~ here");

}  // namespace

// Each test builds its input with inputFor, runs qxm::convert and checks the rows, their info and
// the notices. The last three tests hand the rows to a BlockTable and watch its model signals.
// m_dir is one temporary folder for the whole class, so every call of workingWithCat writes into
// the same place.
class TstQxmConvert : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Makes "vaxo-folder/images" under the temporary folder, writes a 40 by 30 red PNG named
    // cat.png into it, and returns the folder's path. mkpath succeeds when the folder already
    // exists, and the picture is written again on each call.
    QString workingWithCat()
    {
        const QString working = m_dir.path() + "/vaxo-folder";
        QDir().mkpath(working + "/images");
        // everyKindOfBlock expects this 40 in the image-width column of row 30, the row of the
        // "cat.png" paragraph.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(working + "/images/cat.png", "PNG");
        return working;
    }

private slots:
    // The conversion and the render give the same rows for the same text;
    // only the conversion scans the settings words.
    void bothModesGiveTheSameRows()
    {
        // Both modes get the same folder, so the picture lookup, its row and any notice can differ
        // only by mode.
        const QString working = workingWithCat();
        const auto gui = qxm::convert(inputFor(everything, qxm::Mode::Gui, working));
        const auto render = qxm::convert(inputFor(everything, qxm::Mode::Render, working));
        // The sizes are compared first, so the loop below cannot index past the end of
        // render.rows.
        QCOMPARE(render.rows.size(), gui.rows.size());
        for (size_t i = 0; i < gui.rows.size(); ++i)
            QCOMPARE(render.rows[i], gui.rows[i]);
        QCOMPARE(render.booktitle, gui.booktitle);
        QCOMPARE(render.titleId, gui.titleId);
        QCOMPARE(render.notices, gui.notices);

        // The Gui conversion lists each word of the text that holds a colon, in the order they
        // stand: the two settings words first, then the two web addresses.
        QCOMPARE(gui.gembeddedcolon,
                 QStringList({"font-size:14", "page-size:a5", "http://example.com", "http://pics.com/dog.jpg"}));
        QCOMPARE(gui.statusLine, " " + gui.gembeddedcolon.join(' '));
        // The Render conversion leaves both the word list and the status line empty.
        QVERIFY(render.gembeddedcolon.isEmpty() && render.statusLine.isEmpty());
    }

    void everyKindOfBlock()
    {
        const auto r = qxm::convert(inputFor(everything, qxm::Mode::Gui, workingWithCat()));
        // One tag per row, 35 in all. The title part runs from "mtb" to "mte" (rows 0 to 6) and
        // the chapter starts at row 7. Row 8 is the chapter heading, row 9 its first paragraph,
        // row 10 the footnote, and row 30 the cat.png paragraph under the "###" heading.
        QCOMPARE(column(r, S::glbctag), QStringList({"mtb", "bh1", "pfp", "pop", "bh2", "bat", "mte", "mtb", "bh2", "pfp",
                                    "pfn", "pfc", "pop", "bla", "bol", "btb", "bbq", "bdt", "bdd", "bct",
                                    "bcd", "bpo", "bp5", "bac", "bal", "bak", "bar", "pnp", "hr3", "bh3",
                                    "pfp", "pop", "pop", "pop", "mte"}));
        for (size_t i = 1; i < r.rows.size(); ++i)
            QVERIFY2(!r.rows[i][S::glbchtml].isEmpty() && !r.rows[i][S::glbchtml].contains("???"),
                     qPrintable(QString::number(i)));
        // The id of "Chapter 1: \"Start\"" drops the colon and the quotation marks:
        // "chapter_1_start".
        QCOMPARE(r.info[8].headingId, QString("chapter_1_start"));
        // Row 9 holds "[1]" in its text and row 10 is the note "[1] A note.", so the reference and
        // the label are both "1" without brackets.
        QCOMPARE(r.info[9].noteReference, QString("1"));
        QCOMPARE(r.info[10].noteLabel, QString("1"));
        QCOMPARE(r.rows[30][S::glbcimagewidth], QString("40"));
        // cat.png is found in the images folder and raises nothing; the one notice comes from the
        // web picture.
        QCOMPARE(r.notices, QStringList{"image file not exists"});  // dog.jpg is no local picture
    }

    // Conversions on several threads at once give what one alone gives.
    void threadSafe()
    {
        const QString working = workingWithCat();
        // One Gui conversion on this thread is the yardstick. bothModesGiveTheSameRows shows
        // Render gives the same rows and notices, so this one result serves for runs in either
        // mode.
        const auto alone = qxm::convert(inputFor(everything, qxm::Mode::Gui, working));
        QList<QFuture<qxm::ConvertResult>> runs;
        // k runs from 0 to 5: even runs use Gui, odd runs use Render, three of each.
        for (int k = 0; k < 6; ++k)
            runs.append(QtConcurrent::run([&, k] {
                // The lambda takes `working` by reference. This holds because the loop below waits
                // on each future's result() before the function returns.
                return qxm::convert(inputFor(everything, k % 2 ? qxm::Mode::Render : qxm::Mode::Gui, working));
            }));
        for (auto &run : runs) {
            const qxm::ConvertResult r = run.result();
            QVERIFY(r.rows == alone.rows);
            QCOMPARE(r.notices, alone.notices);
        }
    }

    void sampleBook()
    {
        // The sample book is read from the source tree. An empty text means it could not be read,
        // and the check below stops the test before any row is indexed.
        const QString text = testenv::readFile(testenv::sourceDir()
                                               + "/sample/vaxo-folder/howto-40.qxm");
        QVERIFY(!text.isEmpty());
        const auto r = qxm::convert(inputFor(text, qxm::Mode::Gui));
        // The title keeps its leading blank and its "--" as typed.
        QCOMPARE(r.booktitle, QString(" vaxo -- how to write a book"));
        // Row 9's heading shows "--" as &mdash; but keeps "--" in its id, and as an "h2" it links
        // to the contents.
        QCOMPARE(r.rows[9][S::glbchtml],
                 QString("<h2 class=\"bh2\" id=\"chapter_1_--_writing\"><a href=\"#table_of_contents\">"
                         "Chapter 1 &mdash; Writing</a></h2>"));
        QCOMPARE(r.rows.back()[S::glbctag], QString("mte"));
    }

    void blankAndTinyTexts()
    {
        // Four inputs: a null string, blanks and line ends only, one letter, and eight line ends
        // before a letter. Each still gives at least three rows, numbered from "00000", with the
        // bumper "!" on the last row.
        for (const QString &text : {QString(), QString("   \n\n  "), QString("x"), QString("\n\n\n\n\n\n\n\nx")}) {
            const auto r = qxm::convert(inputFor(text, qxm::Mode::Gui));
            QVERIFY(r.rows.size() >= 3);
            QCOMPARE(r.rows.front()[S::glbcn], QString("00000"));
            QCOMPARE(r.rows.back()[S::glbcbumper], QString("!"));
        }
    }

    void twoCharacterLineEnd()
    {
        // inputFor builds the input for "\n" line ends, and eol is then set to "\r\n". The five
        // line ends between "by me" and "Chapter" still split the title part from the chapter,
        // giving the same eight tags as with "\n".
        qxm::ConvertInput in = inputFor("Title\r\n\r\nby me\r\n\r\n\r\n\r\n\r\nChapter\r\n\r\nText", qxm::Mode::Gui);
        in.eol = "\r\n";
        const auto r = qxm::convert(in);
        QCOMPARE(column(r, S::glbctag), QStringList({"mtb", "bh1", "pfp", "mte", "mtb", "bh2", "pfp", "mte"}));
        QCOMPARE(r.rows.back()[S::glbcbumper], QString("!"));
    }

    void blockTableIsResetOnce()
    {
        BlockTable table;
        QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&table, &QAbstractItemModel::rowsInserted);
        // This text gives eight rows: "mtb", title, author, "mte", then "mtb", the chapter heading
        // "bh2" at row 5, the paragraph and "mte".
        auto r = qxm::convert(inputFor("My Book\n\nby Ann\n\n\n\n\nChapter One\n\nIt began.", qxm::Mode::Gui));
        const size_t n = r.rows.size();
        // Handing over all rows at once is one reset and no row insertions.
        table.setRows(std::move(r.rows));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(table.rowCount(), int(n));
        QCOMPARE(table.listCount(), int(n));
        QCOMPARE(table.lastIndex(), int(n) - 1);
        QCOMPARE(table.columnCount(), 12);
        // Column cell2 holds the block's text with its leading blank.
        QCOMPARE(table.cell(1, S::glbccell2), QString(" My Book"));
        QCOMPARE(table.data(table.index(5, S::glbctag)).toString(), QString("bh2"));
        // A row past the end, and column 12 (one past the last), both read as empty strings.
        QCOMPARE(table.cell(99, 0), QString());
        QCOMPARE(table.cell(1, 12), QString());

        // A replacement is one reset, announced before the rows go.
        QSignalSpy resetting(&table, &QAbstractItemModel::modelAboutToBeReset);
        // The spy above starts after the first setRows, so it counts only the replacements, each
        // announced once.
        table.setRows(qxm::convert(inputFor("T\n\nx", qxm::Mode::Gui)).rows);
        QCOMPARE(resetting.count(), 1);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(table.cell(1, S::glbccell2), QString(" T"));
        // An empty list of rows still resets the model.
        table.setRows({});
        QCOMPARE(resetting.count(), 2);
        QCOMPARE(resets.count(), 3);
    }

    void blockTableHeadingsAndMarks()
    {
        BlockTable table;
        table.setRows(qxm::convert(inputFor("My Book\n\nby Ann\n\n\n\n\nChapter One\n\nIt began.", qxm::Mode::Gui)).rows);
        QStringList headings;
        // Twelve columns, one heading each.
        for (int c = 0; c < 12; ++c)
            headings.append(table.headerData(c, Qt::Horizontal).toString());
        QCOMPARE(headings, QStringList({"nnnnn", "b", "text", "tag", "html", "link", "iw", "ih", "iname",
                                        "iurl", "pdfp", "pdfh"}));
        // The number column is right-aligned and centred vertically.
        QCOMPARE(table.data(table.index(0, S::glbcn), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        // Rows after an "mtb" row (the title, the chapter) show bold italic
        // text, tag and html.
        QList<int> marked;
        // A row is marked when the row before it is an "mtb" row: here the title at row 1 and the
        // chapter heading at row 5.
        for (int row = 0; row < table.listCount(); ++row)
            if (table.isMarked(row))
                marked.append(row);
        QCOMPARE(marked, QList<int>({1, 5}));
        for (int c : {S::glbccell2, S::glbctag, S::glbchtml}) {
            const QFont f = table.data(table.index(5, c), Qt::FontRole).value<QFont>();
            QVERIFY(f.bold() && f.italic());
        }
        // The number column of a marked row gives no font, and neither does any column of an
        // unmarked row such as row 6.
        QVERIFY(!table.data(table.index(5, S::glbcn), Qt::FontRole).isValid());
        QVERIFY(!table.data(table.index(6, S::glbccell2), Qt::FontRole).isValid());
    }

    void blockTableCellWrites()
    {
        BlockTable table;
        table.setRows(qxm::convert(inputFor("T\n\nx", qxm::Mode::Gui)).rows);
        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        // A write inside the table stores the value and emits one dataChanged.
        table.setCell(1, S::glbclink5, "3");
        QCOMPARE(table.cell(1, S::glbclink5), QString("3"));
        QCOMPARE(changed.count(), 1);
        // A write to row 50, past the end, emits no dataChanged.
        table.setCell(50, S::glbclink5, "3");
        QCOMPARE(changed.count(), 1);
    }
};

VAXO_TEST_MAIN(TstQxmConvert)
#include "tst_qxmconvert.moc"
