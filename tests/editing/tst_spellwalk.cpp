// The spelling walk and the Hunspell dictionary, without a window.

#include "editing/spelldictionary.h"
#include "editing/spellwalk.h"
#include "testenv.h"

#include <QStringConverter>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {
// Every word of text from `from` on, as "position:word".
QStringList walk(const QString &text, qsizetype from = 0)
{
    QStringList out;
    const auto none = [](QStringView) { return false; };
    for (spellwalk::Word w = spellwalk::nextMisspelling(text, from, none); w.found();
         w = spellwalk::nextMisspelling(text, w.end(), none))
        out << QString::number(w.position) + u':' + text.mid(w.position, w.length);
    return out;
}

void writeLatin1(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder(QStringConverter::Latin1).encode(text));
}
}  // namespace

class TstSpellWalk : public QObject {
    Q_OBJECT
private slots:
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("marks cut from the ends")
            << "_Thiss_ is *a* tset" << 0 << QStringList{"1:Thiss", "8:is", "12:a", "15:tset"};
        QTest::newRow("bold marks") << "**tset**, done." << 0 << QStringList{"2:tset", "10:done"};
        QTest::newRow("a mark inside stays") << "x_y" << 0 << QStringList{"0:x_y"};
        QTest::newRow("numbers are no words") << "in 1813 and 3rd" << 0 << QStringList{"0:in", "8:and", "12:3rd"};
        QTest::newRow("apostrophes") << "don't won’t" << 0 << QStringList{"0:don't", "6:won’t"};
        QTest::newRow("from a word's start") << "hello world" << 6 << QStringList{"6:world"};
        QTest::newRow("from inside a word: its rest is passed") << "hello world" << 2 << QStringList{"6:world"};
        QTest::newRow("from a blank") << "hello world" << 5 << QStringList{"6:world"};
        QTest::newRow("from past the end") << "hello" << 99 << QStringList{};
        QTest::newRow("from before the start") << "hello" << -3 << QStringList{"0:hello"};
        QTest::newRow("line ends of every kind")
            << QString("one\ntwo\r\nthree") + QChar(0x2029) + "four" + QChar(0x2028) + "five" << 0
            << QStringList{"0:one", "4:two", "9:three", "15:four", "20:five"};
        QTest::newRow("positions in UTF-16 units")
            << QString::fromUtf8("\xF0\x9F\x98\x80 café tset") << 0 << QStringList{"3:café", "8:tset"};
        QTest::newRow("empty") << "" << 0 << QStringList{};
        QTest::newRow("no letters") << " -- 42 ... " << 0 << QStringList{};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(QStringList, words);
        QCOMPARE(walk(text, from), words);
    }

    // A line far longer than the stretch the walk takes at a time: every
    // word is found once, at its place, also across the stretch ends.
    void longLine()
    {
        QStringList expected;
        QString text;
        for (int i = 0; i < 3000; ++i) {
            const QString word = QStringLiteral("w%1x").arg(i);
            expected << QString::number(text.size()) + u':' + word;
            text += word + (i % 7 ? QStringLiteral(" ") : QStringLiteral(",  "));
        }
        QCOMPARE(walk(text), expected);
        QCOMPARE(walk(text, text.indexOf(QStringLiteral("w2500x"))).first(),
                 expected.at(2500));
    }

    // The walk looks at no word before `from`: the checker is asked about
    // the words from there on only.
    void resumesWithoutLookingBack()
    {
        const QString text = QStringLiteral("alpha beta gamma delta");
        QStringList asked;
        const spellwalk::Word w = spellwalk::nextMisspelling(text, 11, [&](QStringView word) {
            asked << word.toString();
            return word != u"delta";
        });
        QCOMPARE(w.position, 17);
        QCOMPARE(w.length, 5);
        QCOMPARE(asked, (QStringList{"gamma", "delta"}));
    }

    void systemDictionary()
    {
        SpellDictionary d(SpellDictionary::defaultFolder(), QStringLiteral("en_US"));
        QVERIFY2(d.isOpen(), qPrintable(d.affPath()));
        QVERIFY(!d.check(u"Thiss"));
        QVERIFY(!d.check(u"tset"));
        for (const char *good : {"This", "test", "don't", "won’t", "Elizabeth's"})
            QVERIFY2(d.check(QString::fromUtf8(good)), good);
        QVERIFY(d.suggestions(u"Thiss").contains(QStringLiteral("This")));
        QVERIFY(d.suggestions(u"tset").contains(QStringLiteral("test")));
    }

    // Dictionaries opened, used and closed on two threads at once (the
    // checker's on the window's thread, the guesser's on its worker): the
    // case tables Hunspell shares between its dictionaries stay while any
    // dictionary is open, and each judges words right to its end. A small
    // UTF-8 dictionary opens quickly, so the two threads open and close
    // thousands.
    void dictionariesOnTwoThreads()
    {
        QTemporaryDir dir;
        testenv::writeFile(dir.filePath("xx_XX.aff"), "SET UTF-8\n");
        testenv::writeFile(dir.filePath("xx_XX.dic"), "2\nété\nnaïve\n");
        std::atomic<int> wrong{0};
        const auto rounds = [&wrong, folder = dir.path()] {
            for (int i = 0; i < 4000; ++i) {
                SpellDictionary d(folder, QStringLiteral("xx_XX"));
                if (!d.check(u"ÉTÉ") || !d.check(u"Naïve") || d.check(u"tset"))
                    ++wrong;
            }
        };
        std::thread other(rounds);
        rounds();
        other.join();
        QCOMPARE(wrong.load(), 0);
    }

    // A dictionary in ISO-8859-1: words go in and guesses come back in its
    // encoding; a word it cannot hold is let pass.
    void dictionaryEncoding()
    {
        QTemporaryDir dir;
        writeLatin1(dir.filePath("xx_XX.aff"), QStringLiteral("SET ISO8859-1\nTRY eacf\n"));
        writeLatin1(dir.filePath("xx_XX.dic"), QStringLiteral("2\ncafé\nthe\n"));
        SpellDictionary d(dir.path(), QStringLiteral("xx_XX"));
        QVERIFY(d.isOpen());
        QVERIFY(d.check(QStringLiteral("café")));
        QVERIFY(d.check(u"the"));
        QVERIFY(!d.check(u"cafe"));
        QVERIFY(d.check(QStringLiteral("日本")));
        QCOMPARE(d.suggestions(u"cafe"), QStringList{QStringLiteral("café")});
    }

    void missingDictionary()
    {
        QTemporaryDir dir;
        SpellDictionary d(dir.path(), QStringLiteral("en_US"));
        QVERIFY(!d.isOpen());
        QVERIFY(d.check(u"tset"));
        QVERIFY(d.suggestions(u"tset").isEmpty());
        QCOMPARE(d.dicPath(), dir.filePath("en_US.dic"));
    }

    void languageFromLocale()
    {
        QTemporaryDir dir;
        testenv::writeFile(dir.filePath("de_DE.aff"), "SET UTF-8\n");
        testenv::writeFile(dir.filePath("de_DE.dic"), "1\nHaus\n");
        QCOMPARE(SpellDictionary::languageFor(dir.path(), QLocale(QLocale::German, QLocale::Germany)),
                 QStringLiteral("de_DE"));
        QCOMPARE(SpellDictionary::languageFor(dir.path(), QLocale(QLocale::French, QLocale::France)),
                 QStringLiteral("en_US"));
        QCOMPARE(SpellDictionary::languageFor(dir.path(), QLocale::c()), QStringLiteral("en_US"));
    }
};

VAXO_TEST_MAIN(TstSpellWalk)
#include "tst_spellwalk.moc"
