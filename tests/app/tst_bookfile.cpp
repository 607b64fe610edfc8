#include "app/bookfile.h"
#include "app/workingfolder.h"
#include "kits/textops.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <QRandomGenerator>

#include <iterator>

using namespace startup;
using namespace bookfile;

namespace {
// The load's normalisation as its definition reads: whole-text
// replacements one after the other.
QString simpleNormalisation(const QString &file, const QString &eol)
{
    using namespace textops;
    const QString e6 = eol.repeated(6);
    QString t = normalizeFileLineEnds(file, eol);
    t = replaceAll(t, eol.repeated(8), e6);
    t = replaceAll(t, eol.repeated(7), e6);
    t = replaceAll(t, QString(16, u' ') + eol, eol);
    for (int blanks : {6, 5, 4, 3, 2, 1, 1})
        t = replaceFirst(t, QString(blanks, u' ') + eol, eol);
    return t;
}

// The Desktop copy as its definition reads.
QString simpleDesktopCopy(const QString &page, const QString &eol)
{
    using namespace textops;
    QString t = replaceAll(page, "</p></div></div></p></div>", "</p></div></div>");
    t = replaceAll(t, "(9999)\")", "(9999)\"");
    const int at = inStr(t, "</body>");
    t = at > 0 ? t.left(at - 1) : QString();
    return t + eol + eol + "</body></html>" + eol + eol;
}

// Text of the given pieces, chosen at random.
QString randomText(QRandomGenerator &random, const QStringList &pieces, int count)
{
    QString t;
    for (int k = 0; k < count; ++k)
        t += pieces[random.bounded(pieces.size())];
    return t;
}
}  // namespace

class TstBookFile : public QObject {
    Q_OBJECT

    QString root;
    FolderItem home, docs, desk, cwd;

    void makePlaces()
    {
        root = qEnvironmentVariable("HOME") + "/places";
        QDir(root).removeRecursively();
        for (const char *p : {"home/Documents", "home/Desktop", "cwd"})
            QDir().mkpath(root + "/" + p);
        home = FolderItem(root + "/home");
        docs = home.child("Documents");
        desk = home.child("Desktop");
        cwd = FolderItem(root + "/cwd");
    }

private slots:
    void folderSearch_data()
    {
        QTest::addColumn<int>("copies");  // bits: 1 home, 2 Documents, 4 Desktop, 8 cwd
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("used");  // which copy: home, docs, desk, cwd or none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("profilePath");
        QTest::newRow("none") << 0 << 0 << "none" << kNoFolderMessage << false;
        QTest::newRow("home") << 1 << 1 << "home" << "" << true;
        QTest::newRow("documents") << 2 << 2 << "docs" << "" << true;
        QTest::newRow("home+documents") << 3 << 3 << "none" << kAmbiguousMessage << false;
        QTest::newRow("desktop") << 4 << 4 << "desk" << "" << true;
        QTest::newRow("home+desktop") << 5 << 5 << "none" << kAmbiguousMessage << false;
        QTest::newRow("documents+desktop") << 6 << 6 << "desk" << "" << true;
        QTest::newRow("three ranked") << 7 << 7 << "none" << kAmbiguousMessage << false;
        QTest::newRow("cwd") << 8 << 8 << "cwd" << "" << false;
        QTest::newRow("cwd+home") << 9 << 9 << "cwd" << kSeveralMessage << false;
        QTest::newRow("cwd+all") << 15 << 15 << "cwd" << kSeveralMessage << false;
    }
    void folderSearch()
    {
        QFETCH(int, copies);
        QFETCH(int, mask);
        QFETCH(QString, used);
        QFETCH(QString, message);
        QFETCH(bool, profilePath);
        makePlaces();
        const FolderItem where[] = {home, docs, desk, cwd};
        for (int b = 0; b < 4; ++b)
            if (copies & (1 << b))
                QDir().mkpath(where[b].child(kWorkingFolderName).nativePath());
        const FolderSearch r = findWorkingFolder(desk, cwd, docs, home);
        QCOMPARE(r.mask, mask);
        QCOMPARE(r.message, message);
        QCOMPARE(r.profileGetsPath, profilePath);
        const QMap<QString, FolderItem> names{{"home", home}, {"docs", docs}, {"desk", desk}, {"cwd", cwd}};
        if (used == "none")
            QVERIFY(r.chosen.isNone());
        else
            QCOMPARE(r.chosen, names[used].child(kWorkingFolderName));
        const QString profile = profileText(r, "\n");
        QCOMPARE(profile, profilePath ? "i am the profile text.\n\n" + r.chosen.nativePath() + "\n\n"
                                      : QString("i am the profile text.\n"));
    }

    void oneFolderFromTwoPlacesCountsOnce()
    {
        makePlaces();
        // The current directory is the home folder (a desktop launcher).
        QDir().mkpath(home.child(kWorkingFolderName).nativePath());
        FolderSearch r = findWorkingFolder(desk, home, docs, home);
        QCOMPARE(r.mask, 1);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(r.chosen, home.child(kWorkingFolderName));
        QVERIFY(r.profileGetsPath);

        // The current directory is the Desktop.
        makePlaces();
        QDir().mkpath(desk.child(kWorkingFolderName).nativePath());
        r = findWorkingFolder(desk, desk, docs, home);
        QCOMPARE(r.mask, 4);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(r.chosen, desk.child(kWorkingFolderName));

        // A plain file of that name counts as a copy.
        makePlaces();
        testenv::writeFile(docs.child(kWorkingFolderName).nativePath(), "x");
        QCOMPARE(findWorkingFolder(desk, cwd, docs, home).mask, 2);
    }

    void load_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("crlf") << "a\r\nb\rc\n" << "a\nb\nc\n";
        QTest::newRow("runs of 7 8 9 become 6")
            << "a" + QString(7, '\n') + "b" + QString(8, '\n') + "c" + QString(9, '\n') + "d"
            << "a" + QString(6, '\n') + "b" + QString(6, '\n') + "c" + QString(6, '\n') + "d";
        QTest::newRow("run of 10 becomes 7") << "a" + QString(10, '\n') + "b" << "a" + QString(7, '\n') + "b";
        QTest::newRow("runs up to 6 stay") << "a\n\n\n\n\nb\n\n\n\n\n\nc" << "a\n\n\n\n\nb\n\n\n\n\n\nc";
        QTest::newRow("sixteen blanks everywhere") << "a" + QString(16, ' ') + "\nb" + QString(17, ' ') + "\nc"
                                                   << "a\nb\nc";
        QTest::newRow("one blank: only the first two") << "a \nb \nc \nd \n" << "a\nb\nc \nd \n";
        QTest::newRow("first match of each length") << "a   \nb      \nc  \n" << "a\nb\nc\n";
        QTest::newRow("no-break space kept") << QString("a") + QChar(0xA0) + "\n" << QString("a") + QChar(0xA0) + "\n";
    }
    void load()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        const LoadedBook b = loadBook(file, "\n");
        QCOMPARE(b.text, text);
    }

    void loadChaptersAndStyles()
    {
        const QString six(6, '\n');
        const QString file = " Title\n\nAuthor" + six + "Chapter 1\n\nOne.\n\n\n\n\nSection\n\nTwo." + six
                             + "Chapter 2\n\nEnd.\n";
        const LoadedBook b = loadBook(file, "\n");
        QCOMPARE(b.editorText(), b.text);  // a text ending in one line end loads exactly
        QCOMPARE(b.chapters.size(), 5);
        QCOMPARE(b.numberOfChapters, 3);
        QCOMPARE(b.chapters[0], QString());
        QCOMPARE(b.chapters[1], "\n\n Title\n\nAuthor");
        QCOMPARE(b.chapters[3], "Chapter 2\n\nEnd.");
        QCOMPARE(b.chapters[4], "\n\n\n");  // the line ends left over
        QCOMPARE(b.whole, " Title\n\nAuthor" + six + "Chapter 1\n\nOne.\n\n\n\n\nSection\n\nTwo." + six
                              + "Chapter 2\n\nEnd.\n");
        QStringList heads, plain;
        for (const StyledPiece &p : b.pieces())
            (p.heading ? heads : plain) << p.text.trimmed();
        // Title and chapter heads are headings; a section (five line ends) is not;
        // the last paragraph is plain.
        QCOMPARE(heads, (QStringList{"Title", "Chapter 1", "Chapter 2"}));
        QVERIFY(plain.contains("Section"));
        QCOMPARE(b.pieces().last().text, "End.\n");
        QVERIFY(!b.pieces().last().heading);

        // The last paragraph is plain even right after a chapter break.
        const LoadedBook c = loadBook("T" + six + "Last", "\n");
        QVERIFY(!c.pieces().last().heading);
        QCOMPARE(c.editorText(), "T" + six + "Last\n");
    }

    // Texts of every shape of line-end runs (at the start, at the end,
    // between paragraphs) load as the rule reads, cut by cut: w = E E + t +
    // E E cut at E E gives the paragraphs (all but the last two followed by
    // E E, the one before the last by E; a heading after two or more empty
    // pieces, the last never), E6 + w + E6 cut at E6 the chapters.
    void loadFollowsTheRuleForEveryShape()
    {
        QRandomGenerator random(47);
        const QString parts[] = {"a", "Title", " ", "\n", "\n\n", "\n\n\n\n\n", "\n\n\n\n\n\n", "b c"};
        for (int round = 0; round < 400; ++round) {
            QString file;
            for (int k = random.bounded(0, 12); k > 0; --k)
                file += parts[random.bounded(int(std::size(parts)))];
            const LoadedBook b = loadBook(file, "\n");
            const QString t = b.text;
            const QString w = "\n\n" + t + "\n\n";
            const QStringList pieces = w.split("\n\n");
            const qsizetype n = pieces.size() - 1;
            QList<StyledPiece> expected;
            int empties = 3;
            for (qsizetype i = 1; i <= n - 2; ++i) {
                expected.append({pieces[i] + "\n\n", empties >= 2});
                empties = pieces[i].isEmpty() ? empties + 1 : 0;
            }
            expected.append({pieces[n - 1] + "\n", false});
            const QList<StyledPiece> got = b.pieces();
            QCOMPARE(got.size(), expected.size());
            QString editor;
            for (qsizetype i = 0; i < got.size(); ++i) {
                QCOMPARE(got[i].text, expected[i].text);
                QCOMPARE(got[i].heading, expected[i].heading);
                editor += expected[i].text;
            }
            QCOMPARE(b.editorText(), editor);
            const QString six(6, '\n');
            QCOMPARE(b.chapters, (six + w + six).split(six));
            QCOMPARE(b.whole, " " + textops::trim(six + w + six) + "\n");
            QCOMPARE(b.numberOfChapters, int(b.chapters.size()) - 2);
        }
    }

    void loadEmpty()
    {
        const LoadedBook b = loadBook("", "\n");
        QCOMPARE(b.editorText(), QString("\n"));
        QCOMPARE(b.numberOfChapters, 1);
        QCOMPARE(b.whole, QString(" \n"));
    }

    void savedContent()
    {
        QCOMPARE(bookFileContent("\n\t Title\tx\n\nbody \n\n", "\n"), QString(" Titlex\n\nbody\n"));
        // Loading then saving a saved book gives the same bytes.
        const QString saved = " Title\n\nAuthor" + QString(6, '\n') + "Chapter\n\nText.\n";
        QCOMPARE(bookFileContent(loadBook(saved, "\n").editorText(), "\n"), saved);
    }

    // Two texts give the same book file content exactly when the content
    // made of each is the same (it is never made to compare them), and the
    // content handed on in parts is the content made whole.
    void sameContent_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("the same") << "Title\n\nbody" << "Title\n\nbody";
        QTest::newRow("ends trimmed") << "\n\t Title\n\nbody \n\n" << " Title\n\nbody";
        QTest::newRow("tabs left out") << "Ti\ttle\tx" << "Titlex";
        QTest::newRow("tabs, then a change") << "Ti\ttle\tx" << "Titley";
        QTest::newRow("one longer") << "Title" << "Title and more";
        QTest::newRow("a blank inside") << "Title x" << "Titlex";
        QTest::newRow("only tabs and blanks") << "\t \n" << "";
        QTest::newRow("letter case") << "Title" << "title";
    }
    void sameContent()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(sameBookFileContent(a, b), bookFileContent(a, "\n") == bookFileContent(b, "\n"));
        QCOMPARE(sameBookFileContent(b, a), sameBookFileContent(a, b));
        QString parts;
        QVERIFY(bookFileContent(QStringView(a), "\r\n", [&](QStringView part) {
            parts += part;
            return true;
        }));
        QCOMPARE(parts, bookFileContent(a, "\r\n"));
        // A refused part ends the content there.
        QVERIFY(!bookFileContent(QStringView(a), "\n", [](QStringView) { return false; }));
    }

    void names()
    {
        const QDateTime when(QDate(2026, 2, 3), QTime(4, 5, 6));
        QCOMPARE(timeStamp(when), QString("2026_02_03__04_05_06"));
        QCOMPARE(bookFileName("howto", "v0.40"), QString("howto-40.qxm"));
        QCOMPARE(datedFileName("howto", "v0.40", when), QString("howto-40--2026_02_03__04_05_06.qxm"));
        // A second within the same second, and the kept versions.
        QCOMPARE(datedFileName("howto", "v0.40", when, {}, 2), QString("howto-40--2026_02_03__04_05_06-2.qxm"));
        QCOMPARE(datedFileName("howto", "v0.40", when, "outside"),
                 QString("howto-40--2026_02_03__04_05_06-outside.qxm"));
        QCOMPARE(datedFileName("howto", "v0.40", when, "recovered", 3),
                 QString("howto-40--2026_02_03__04_05_06-recovered-3.qxm"));
    }

    // The load's one-pass normalisation is the step-by-step one: runs of
    // blanks and line ends of every length, CR LF and CR, blanks at the
    // very start; the line and paragraph separators are no line ends.
    void normalisationIsTheDefinedOne_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 200; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void normalisationIsTheDefinedOne()
    {
        QFETCH(int, seed);
        QRandomGenerator random{quint32(seed)};
        QStringList pieces{"word", "\n", "\n\n", "\r\n", "\r", "\t", QString(QChar(0xA0)), QString(QChar(0x2028)),
                           QString(QChar(0x2029))};
        for (int n : {1, 2, 3, 5, 6, 7, 9, 15, 16, 17, 33})
            pieces << QString(n, ' ');
        for (int n : {5, 6, 7, 8, 10})
            pieces << QString(n, '\n');
        const QString file = randomText(random, pieces, random.bounded(60));
        const LoadedBook b = loadBook(file, "\n");
        QCOMPARE(b.text, simpleNormalisation(file, "\n"));
        QCOMPARE(b.editorText().left(b.text.size()), b.text);
    }

    // The Desktop copy's one pass is the step-by-step copy: marks in any
    // letter case, next to each other, after the body's end, no body end.
    void desktopCopyIsTheDefinedOne_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 200; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void desktopCopyIsTheDefinedOne()
    {
        QFETCH(int, seed);
        QRandomGenerator random{quint32(seed)};
        const QStringList pieces{"<p>text</p>", "</p></div></div></p></div>", "</P></DIV></div></p></Div>",
                                 "</p></div></div>", "(9999)\")", "(9999)\"", "(9999)", "\")", "</body>",
                                 "</BODY>", "</bo", "dy>", "x", "\n"};
        const QString page = randomText(random, pieces, random.bounded(40));
        for (const QString eol : {"\n", "\r\n"})
            QCOMPARE(desktopCopy(page, eol), simpleDesktopCopy(page, eol));
    }

    void desktopCopyCuts()
    {
        const QString page = "<html><body><div>a</p></div></div></p></div>"
                             "<button onclick=\"x(9999)\")>b</button></body><script>s</script></body></html>";
        QCOMPARE(desktopCopy(page, "\n"), QString("<html><body><div>a</p></div></div>"
                                                  "<button onclick=\"x(9999)\">b</button>\n\n</body></html>\n\n"));
        QCOMPARE(desktopCopy("no body end", "\n"), QString("\n\n</body></html>\n\n"));
    }

    // A Desktop copy the end could not make is told of once by the next
    // start: older than the book where one stands, not made where none does
    // (a fresh Desktop).
    void desktopCopyNotMadeIsToldTruly_data()
    {
        QTest::addColumn<bool>("stands");
        QTest::newRow("an older copy stands") << true;
        QTest::newRow("no copy on the Desktop") << false;
    }
    void desktopCopyNotMadeIsToldTruly()
    {
        QFETCH(bool, stands);
        QTemporaryDir home;
        const QString copy = home.path() + "/Desktop/howto.html";
        QVERIFY(QDir().mkpath(home.path() + "/Desktop"));
        if (stands) {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("the copy of before") > 0);
        }
        bookfile::noteOlderDesktopCopy(home.path(), copy, home.path() + "/folder/howto-40.qxm");
        const QString told = bookfile::olderDesktopCopy(home.path());
        QVERIFY2(told.contains("\"" + copy + "\""), qPrintable(told));
        QCOMPARE(told.contains("is older than the book"), stands);
        QCOMPARE(told.contains("was not made"), !stands);
        QVERIFY(bookfile::olderDesktopCopy(home.path()).isEmpty());
    }
};

VAXO_TEST_MAIN(TstBookFile)
#include "tst_bookfile.moc"
