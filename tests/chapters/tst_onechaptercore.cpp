// The cores of one-chapter mode, the sorter and the renumbering preview,
// over values.

#include "chapters/chaptermodel.h"
#include "chapters/onechaptercore.h"
#include "chapters/renumbercore.h"
#include "chapters/sortercore.h"
#include "testenv.h"

#include <QRandomGenerator>

#include <iterator>

namespace {
const QString E = QStringLiteral("\n");
const QString six(6, '\n');
const QString five(5, '\n');

// A book whose fourth section ("S") is not a chapter: rows 1 .. 4 name the
// sections T, C1, S, C2; the chapters are elements 1 .. 3.
const QString kBook = " T\n\nx" + six + "C1\n\ny" + five + "S\n\nz" + six + "C2\n\nw\n";
}  // namespace

class TstOneChapterCore : public QObject {
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chapters");
        QTest::newRow("chapters") << kBook
                                  << QStringList{"", " T\n\nx", "C1\n\ny" + five + "S\n\nz", "C2\n\nw", ""};
        QTest::newRow("empty book") << "" << QStringList{"", " ", ""};
        QTest::newRow("white space only") << " \n\n\t " << QStringList{"", " ", ""};
        QTest::newRow("seven line ends") << "a" + QString(7, '\n') + "b" << QStringList{"", " a", "\nb", ""};
        QTest::newRow("twelve line ends") << "a" + QString(12, '\n') + "b" << QStringList{"", " a", "", "b", ""};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, chapters);
        QCOMPARE(onechapter::splitBook(text, E), chapters);
        // Joined again: the trimmed book with one blank in front.
        QCOMPARE(onechapter::joinBook(chapters, E), " " + text.trimmed());
    }

    void joinKeepsEveryElement()
    {
        const QStringList chapters{"Prologue", " A", "B", "tail"};
        QCOMPARE(onechapter::joinBook(chapters, E), " Prologue" + six + " A" + six + "B" + six + "tail");
        QCOMPARE(onechapter::joinBook({"", " A", "", "B", ""}, E), " A" + six + six + "B");
        QCOMPARE(onechapter::joinBook({}, E), " ");
        // Made in room given for it, or anew where the room is too small:
        // the same book either way.
        const QString joined = " Prologue" + six + " A" + six + "B" + six + "tail";
        for (qsizetype room : {qsizetype(0), qsizetype(5), joined.size() + 1, qsizetype(1000)})
            QCOMPARE(onechapter::joinBook(chapters, E, onechapter::roomFor(room)), joined);
    }

    // Rows count sections (five line ends), elements count chapters (six):
    // a row goes to the chapter that holds its section's start.
    // The way back's changes: the ends of the book and the chapter edited,
    // never what lies between them unchanged; applied back to front they
    // make the join.
    void changesStayWhereTheTextChanged_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QList<qsizetype>>("spans");  // at, removed, from, length of each change
        const QString book = "Title\n\nx" + six + "C1\n\ny" + six + "C2\n\nw\n";
        QTest::newRow("the same") << kBook << kBook << QList<qsizetype>{};
        QTest::newRow("a key in a chapter") << kBook << QString(kBook).insert(13, "K") << QList<qsizetype>{13, 0, 13, 1};
        // The book as loaded: no blank at its start, a line end at its end;
        // the join has the blank and no line end.
        QTest::newRow("the first way back after the load")
            << book << " " + book.trimmed() << QList<qsizetype>{0, 0, 0, 1, book.size() - 1, 1, book.size(), 0};
        QTest::newRow("the same and a key")
            << book << " " + QString(book).insert(10, "K").trimmed()
            << QList<qsizetype>{0, 0, 0, 1, 10, 0, 11, 1, book.size() - 1, 1, book.size() + 1, 0};
        QTest::newRow("white space only") << " \n" << " " << QList<qsizetype>{1, 1, 1, 0};
        QTest::newRow("from empty") << "" << " a" << QList<qsizetype>{0, 0, 0, 2};
        QTest::newRow("a doubled letter typed") << " aab\n" << " aaab" << QList<qsizetype>{3, 0, 3, 1, 4, 1, 5, 0};
    }
    void changesStayWhereTheTextChanged()
    {
        QFETCH(QString, was);
        QFETCH(QString, now);
        QFETCH(QList<qsizetype>, spans);
        QList<qsizetype> got;
        for (const onechapter::Change &c : onechapter::changes(was, now))
            got << c.at << c.removed << c.from << c.length;
        QCOMPARE(got, spans);
    }

    // Seeded: random edits of a book and changes of its ends, each made
    // back into the join by the changes, which never reach past the edit.
    void changesMakeTheJoin()
    {
        QRandomGenerator random(20261217);
        const QString pieces[] = {"a", "b", " ", "\n", "\t", six, "Chapter", "\u2029"};
        for (int round = 0; round < 500; ++round) {
            QString was;
            for (int k = int(random.bounded(40)); k > 0; --k)
                was += pieces[random.bounded(int(std::size(pieces)))];
            QString now = was;
            for (int k = int(random.bounded(4)); k > 0; --k) {
                const qsizetype at = random.bounded(int(now.size() + 1));
                if (random.bounded(2) && at < now.size())
                    now.remove(at, random.bounded(int(now.size() - at)) + 1);
                else
                    now.insert(at, pieces[random.bounded(int(std::size(pieces)))]);
            }
            if (random.bounded(2))
                now = " " + now.trimmed();
            QString made = was;
            const QList<onechapter::Change> changes = onechapter::changes(was, now);
            QVERIFY(changes.size() <= 3);
            for (qsizetype k = changes.size() - 1; k >= 0; --k) {
                const onechapter::Change &c = changes[k];
                if (k > 0)
                    QVERIFY(changes[k - 1].at + changes[k - 1].removed <= c.at);
                made.replace(c.at, c.removed, now.mid(c.from, c.length));
            }
            QCOMPARE(made, now);
        }
    }

    void chapterOfRow_data()
    {
        QTest::addColumn<QStringList>("chapters");
        QTest::addColumn<QList<int>>("elements");  // for rows -2, -1, 0, 1, 2, ...
        const QStringList book = onechapter::splitBook(kBook, E);
        QTest::newRow("section inside a chapter") << book << QList<int>{-1, -1, 0, 1, 2, 2, 3, -1, -1};
        QTest::newRow("empty book") << onechapter::splitBook("", E) << QList<int>{-1, -1, 0, 1, -1};
        // Blanks on the empty lines: the index sees five line ends where
        // the book has none.
        QTest::newRow("blank line in a break")
            << onechapter::splitBook("A\n\n\n \n\nB" + six + "C", E) << QList<int>{-1, -1, 0, 1, 1, 2, -1};
        QTest::newRow("six for the index only")
            << onechapter::splitBook("A\n\n\n  \n\n\nB", E) << QList<int>{-1, -1, 0, 1, 1, -1};
        // Ten line ends: an empty section between the two.
        QTest::newRow("empty section")
            << onechapter::splitBook("A" + QString(10, '\n') + "B", E) << QList<int>{-1, -1, 0, 1, 1, 2, -1};
        // Text typed into element 0 is the book's first section.
        QTest::newRow("text in element 0")
            << QStringList{"Prologue", " A", "B", ""} << QList<int>{-1, -1, 0, 0, 1, 2, -1};
        QTest::newRow("load form") << QStringList{"", "\n\nT\n\nx", "C1", "C2", "\n\n"}
                                   << QList<int>{-1, -1, 0, 1, 2, 3, -1};
    }
    void chapterOfRow()
    {
        QFETCH(QStringList, chapters);
        QFETCH(QList<int>, elements);
        for (int i = 0; i < elements.size(); ++i) {
            const int row = i - 2;
            const int k = onechapter::chapterOfRow(chapters, row, E);
            QVERIFY2(k == elements[i], qPrintable(QString("row %1 gave %2").arg(row).arg(k)));
            QVERIFY(k < chapters.size());
        }
    }

    void sectionsMatchTheIndex()
    {
        const QList<qsizetype> starts = onechapter::sectionStarts(kBook, E);
        const QStringList titles = chapters::buildIndex(kBook, E).titles;
        QCOMPARE(starts.size(), titles.size());
        for (int j = 0; j < titles.size(); ++j)
            QCOMPARE(kBook.mid(starts[j], titles[j].size()), titles[j]);
    }

    // The sections of texts full of blanks before line ends and runs of
    // line ends are placed alike with a one-character line end and with a
    // two-character one (read back to the same places): the quick pass of
    // the one and the step-by-step passes of the other agree.
    void sectionsAlikeForEveryLineEnd()
    {
        QRandomGenerator random(20261215);
        const QString pieces[] = {"a", "Chapter", " ", "  ", "    ", "\n", "\n\n\n\n\n", "\n\n\n\n\n\n", "\t", "b c"};
        for (int round = 0; round < 300; ++round) {
            QString text;
            const int parts = random.bounded(1, 40);
            for (int k = 0; k < parts; ++k)
                text += pieces[random.bounded(int(std::size(pieces)))];
            QString wide = text;
            wide.replace("\n", "\r\n");
            // A position of the wide text back in the text.
            auto back = [&](qsizetype p) { return p - wide.left(p).count(u'\r'); };
            const QList<qsizetype> quick = onechapter::sectionStarts(text, "\n");
            const QList<qsizetype> slow = onechapter::sectionStarts(wide, "\r\n");
            QCOMPARE(quick.size(), slow.size());
            for (qsizetype j = 0; j < quick.size(); ++j)
                QVERIFY2(quick[j] == back(slow[j]), qPrintable(QString("round %1, section %2 of \"%3\"")
                                                                   .arg(round)
                                                                   .arg(j)
                                                                   .arg(QString(text).replace("\n", "|"))));
        }
    }

    void rowOfChapter()
    {
        const QStringList book = onechapter::splitBook(kBook, E);
        QCOMPARE(onechapter::rowOfChapter(book, 0, E), 1);
        QCOMPARE(onechapter::rowOfChapter(book, 1, E), 1);
        QCOMPARE(onechapter::rowOfChapter(book, 2, E), 2);
        QCOMPARE(onechapter::rowOfChapter(book, 3, E), 4);
        QCOMPARE(onechapter::rowOfChapter(book, 4, E), -1);
    }

    void sorterNumbers()
    {
        QCOMPARE(sorter::numberText(0), QString("0000"));
        QCOMPARE(sorter::numberText(3), QString("0003"));
        QCOMPARE(sorter::numberText(9999), QString("9999"));
        QCOMPARE(sorter::numberText(12345), QString("12345"));
    }

    void sorterRows_data()
    {
        QTest::addColumn<QStringList>("chapters");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("chapters only") << QStringList{"", " A", "B", ""} << QList<int>{1, 2};
        QTest::newRow("blank ends") << QStringList{" \n", " A", "\n\n"} << QList<int>{1};
        QTest::newRow("text in element 0") << QStringList{"Prologue", " A", "B", ""} << QList<int>{0, 1, 2};
        QTest::newRow("text in the last element") << QStringList{"", " A", "B", "tail"} << QList<int>{1, 2, 3};
    }
    void sorterRows()
    {
        QFETCH(QStringList, chapters);
        QFETCH(QList<int>, rows);
        QCOMPARE(sorter::rowElements(chapters), rows);
    }

    void sorterSave_data()
    {
        QTest::addColumn<QStringList>("chapters");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QString>("text");
        const QStringList cab{"", " C\n\nc text", "A\n\na text  ", "\n\nB\n\nb text", ""};
        QTest::newRow("third to the top") << cab << QList<int>{3, 1, 2}
                                          << " B\n\nb text" + six + " C\n\nc text" + six + " A\n\na text\n";
        QTest::newRow("unchanged order") << cab << QList<int>{1, 2, 3}
                                         << " C\n\nc text" + six + " A\n\na text" + six + " B\n\nb text\n";
        QTest::newRow("missing rows go last") << cab << QList<int>{2}
                                              << " A\n\na text" + six + " C\n\nc text" + six + " B\n\nb text\n";
        QTest::newRow("repeats, unknown and blank element 0 skipped")
            << cab << QList<int>{3, 3, 0, 7, -1, 1, 2}
            << " B\n\nb text" + six + " C\n\nc text" + six + " A\n\na text\n";
        QTest::newRow("element 0 kept") << QStringList{"Prologue", " A", "B", ""} << QList<int>{2, 1}
                                        << " B" + six + " A" + six + " Prologue\n";
        QTest::newRow("blanks before line ends, two each")
            << QStringList{"", " a  \nb   \nc", ""} << QList<int>{1} << " a\nb \nc\n";
    }
    void sorterSave()
    {
        QFETCH(QStringList, chapters);
        QFETCH(QList<int>, order);
        QFETCH(QString, text);
        QCOMPARE(sorter::saveText(chapters, order, E), text);
    }

    void sorterCurrentText()
    {
        const QStringList chapters = onechapter::splitBook(" B\n\nb" + six + " C\n\nc\n", E);
        QCOMPARE(sorter::currentText(chapters, E), " B\n\nb" + six + " C\n\nc\n");
        QCOMPARE(sorter::saveText(chapters, {1, 2}, E), sorter::currentText(chapters, E));
        // Letter case counts.
        QVERIFY(sorter::saveText(onechapter::splitBook(" b\n\nb" + six + " C\n\nc\n", E), {1, 2}, E)
                != sorter::currentText(chapters, E));
    }

    // The worked table: one list, the count running over the chapter
    // headings only.
    void renumberWorkedTable()
    {
        const QStringList headings{"My Book",      "Chapter 7: The Storm",    "Part Two, CHAPTER 12",
                                   "Chapter Nine", "In 1912, chapter 2",      "Chapter 008",
                                   "Chapter 3 and chapter 4", "The End"};
        const QStringList old{"", "7", "12", "0", "2", "8", "3", ""};
        const QStringList renamed{"",
                                  "Chapter 1: The Storm",
                                  "Part Two, CHAPTER 2",
                                  "Chapter Nine",
                                  "In 1914, chapter 2",
                                  "Chapter 005",
                                  "Chapter 6 and chapter 4",
                                  ""};
        const QList<renumber::Proposal> p = renumber::propose(headings);
        QCOMPARE(p.size(), headings.size());
        for (int i = 0; i < p.size(); ++i) {
            QCOMPARE(p[i].chapter, !old[i].isEmpty());
            QCOMPARE(p[i].oldNumber, old[i]);
            QCOMPARE(p[i].renamed, renamed[i]);
        }
    }

    // One heading alone: the edges of the old number.
    void renumberEdges_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("no chapter") << "Prologue" << "" << "";
        QTest::newRow("inside a word") << "Subchapter 4 notes" << "4" << "Subchapter 1 notes";
        QTest::newRow("plural, no number") << "CHAPTERS" << "0" << "CHAPTERS";
        QTest::newRow("a zero digit elsewhere") << "Chapter Zero, 2010" << "0" << "Chapter Zero, 2110";
        QTest::newRow("blanks around") << "chapter    12   " << "12" << "chapter    1   ";
        QTest::newRow("zeros only") << "Chapter 000" << "0" << "Chapter 100";
        QTest::newRow("many digits") << "Chapter 123456789012345678901 x" << "123456789012345678901"
                                     << "Chapter 1 x";
        QTest::newRow("whole part only") << "Chapter 7.5" << "7" << "Chapter 1.5";
    }
    void renumberEdges()
    {
        QFETCH(QString, heading);
        QFETCH(QString, old);
        QFETCH(QString, renamed);
        const QList<renumber::Proposal> p = renumber::propose({heading});
        QCOMPARE(p.size(), 1);
        QCOMPARE(p[0].chapter, !old.isEmpty());
        QCOMPARE(p[0].oldNumber, old);
        QCOMPARE(p[0].renamed, renamed);
    }
};

VAXO_TEST_MAIN(TstOneChapterCore)
#include "tst_onechaptercore.moc"
