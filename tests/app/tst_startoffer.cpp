// What a start says of the texts kept for the book (StartOffer), on the
// files alone: each kind of file that may hold a text (a copy a note names,
// beside the book or elsewhere, marked as named by an earlier start or not,
// dated by its line or by its name; a copy no note names; a save's book
// file cut short, a write cut short while it wrote, an older vaxo's
// temporary file, an empty one; a save's dated copy cut short, found by its
// temporary book file or named by a note) alone and together, against a
// book whose save noted its time, a book written since by another program,
// a book written last at a time, and no book. For each: the texts named,
// newest first, each with its kind, its dating and its order against the
// book's text, and the words that say so (the newest text named as such,
// the unknown order and the older texts said to be); the first words; the
// files removed; and the next start, which names the same texts as named
// before and removes nothing.

#include "app/bookfile.h"
#include "app/bookfileowner.h"
#include "app/leftovers.h"
#include "app/recoverynote.h"
#include "app/startoffer.h"
#include "bookfixture.h"
#include "bookplace.h"
#include "testbooks.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {
using bookfixture::bytesOf;
using bookfixture::writeBytes;
using Text = StartOffer::Text;

const QString &kBook = testbooks::kSaved;

QString textOf(const QString &letter)
{
    return letter == "book" ? kBook : kBook + "Text " + letter + ".\n";
}

using bookplace::Place;
Place freshPlace() { return bookplace::fresh(); }

void setWritten(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime));
}

const char *orderWord(StartOffer::Order o)
{
    return o == StartOffer::Order::Newer ? "newer" : o == StartOffer::Order::Older ? "older" : "unknown";
}
const char *kindWord(StartOffer::Kind k)
{
    switch (k) {
    case StartOffer::Kind::Copy:
        return "copy";
    case StartOffer::Kind::Whole:
        return "whole";
    case StartOffer::Kind::CutShort:
        return "cut-short";
    case StartOffer::Kind::Dated:
        break;
    }
    return "dated";
}
const char *datingWord(StartOffer::Dating d)
{
    return d == StartOffer::Dating::Exactly ? "exactly" : d == StartOffer::Dating::ToTheSecond ? "second" : "before";
}
}  // namespace

class TstStartOffer : public QObject {
    Q_OBJECT

private slots:
    void eachKindAloneAndTogether_data()
    {
        // The book: "saved <min>" (a save noted its time, T0 + min), "rewritten" (a
        // save noted it, then another program wrote the book), "written <min>" (no
        // save noted, written last then), "none".
        QTest::addColumn<QString>("book");
        // Each file: "<kind> <text> <min>" (its text taken at T0 + min; a letter, or
        // "book" for the book's text).
        QTest::addColumn<QStringList>("files");
        // The texts named, newest first: "<text> <kind> <dating> <order>".
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<bool>("fresh");  // the first words: "vaxo was ended ..."
        QTest::addColumn<QList<int>>("gone");  // the files removed, by their index
        QTest::newRow("a noted copy, newer than a save") << "saved 0" << QStringList{"noted A 5"}
                                                         << QStringList{"A copy exactly newer"} << true << QList<int>{};
        QTest::newRow("a noted copy, older than a save") << "saved 0" << QStringList{"noted A -5"}
                                                         << QStringList{"A copy exactly older"} << true << QList<int>{};
        QTest::newRow("a noted copy, the book written since by another program")
            << "rewritten" << QStringList{"noted A -5"} << QStringList{"A copy exactly unknown"} << true << QList<int>{};
        QTest::newRow("a noted copy, newer than the book's last write")
            << "written -10" << QStringList{"noted A -5"} << QStringList{"A copy exactly newer"} << true << QList<int>{};
        QTest::newRow("a noted copy of the book's text") << "saved 0" << QStringList{"noted book 5"} << QStringList{}
                                                         << false << QList<int>{0};
        QTest::newRow("another book's noted copy of the book's text")
            << "saved 0" << QStringList{"otherbook book 5"} << QStringList{} << false << QList<int>{};
        QTest::newRow("another book's noted copy") << "saved 0" << QStringList{"otherbook A 5"}
                                                   << QStringList{"A copy exactly newer"} << true << QList<int>{};
        QTest::newRow("a copy an earlier start named") << "saved 0" << QStringList{"told A 5"}
                                                       << QStringList{"A copy exactly newer"} << false << QList<int>{};
        QTest::newRow("a copy dated by its name, within the save's second")
            << "saved 0" << QStringList{"named A 0"} << QStringList{"A copy second unknown"} << true << QList<int>{};
        QTest::newRow("a copy on the Desktop") << "saved 0" << QStringList{"elsewhere A 5"}
                                               << QStringList{"A copy exactly newer"} << true << QList<int>{};
        QTest::newRow("a copy no note names") << "saved 0" << QStringList{"unnoted A 5"}
                                              << QStringList{"A copy second newer"} << true << QList<int>{};
        QTest::newRow("a copy no note names, of the book's text")
            << "saved 0" << QStringList{"unnoted book 5"} << QStringList{} << false << QList<int>{};
        QTest::newRow("a save's book file cut short") << "saved 0" << QStringList{"temp A 5"}
                                                      << QStringList{"A whole exactly newer"} << true << QList<int>{};
        QTest::newRow("a write cut short while it wrote") << "saved 0" << QStringList{"cut A 5"}
                                                          << QStringList{"A cut-short exactly newer"} << true
                                                          << QList<int>{};
        QTest::newRow("an older vaxo's temporary file") << "saved 0" << QStringList{"oldtemp A 5"}
                                                        << QStringList{"A whole before unknown"} << true << QList<int>{};
        QTest::newRow("an empty temporary file") << "saved 0" << QStringList{"empty - 5"} << QStringList{} << false
                                                 << QList<int>{0};
        QTest::newRow("a temporary file of the book's text") << "saved 0" << QStringList{"temp book 5"}
                                                             << QStringList{} << false << QList<int>{0};
        QTest::newRow("a save cut short whose dated copy holds its text")
            << "saved 0" << QStringList{"dated A 5"} << QStringList{"A dated exactly newer"} << true << QList<int>{0};
        QTest::newRow("a dated copy once a later save landed") << "saved 0" << QStringList{"noteddated A -5"}
                                                               << QStringList{} << false << QList<int>{};
        QTest::newRow("a dated copy and a copy of its text once a later save landed")
            << "saved 0" << QStringList{"noteddated A -5", "noted A -4"} << QStringList{} << false << QList<int>{1};
        QTest::newRow("a save cut short before a later save landed")
            << "saved 0" << QStringList{"dated A -5"} << QStringList{} << false << QList<int>{0};
        QTest::newRow("a dated copy, the book written since by another program")
            << "rewritten" << QStringList{"noteddated A -5"} << QStringList{"A dated exactly unknown"} << true
            << QList<int>{};
        QTest::newRow("one text in a recovery copy and a save's dated copy")
            << "saved 0" << QStringList{"noted A 4", "dated A 5"} << QStringList{"A dated exactly newer"} << true
            << QList<int>{0, 1};
        QTest::newRow("one text in a noted copy and a temporary file")
            << "saved 0" << QStringList{"noted A 4", "temp A 5"} << QStringList{"A copy exactly newer"} << true
            << QList<int>{1};
        QTest::newRow("one text in two notes' copies") << "saved 0" << QStringList{"noted A 4", "elsewhere A 5"}
                                                       << QStringList{"A copy exactly newer"} << true << QList<int>{1};
        QTest::newRow("no book") << "none" << QStringList{"noted A 5"} << QStringList{"A copy exactly newer"} << true
                                 << QList<int>{};
        QTest::newRow("together")
            << "saved 0"
            << QStringList{"told A -5", "noted B 5", "temp C 7", "oldtemp D 6", "noteddated E -10", "unnoted book 1",
                           "temp B 8", "empty - 2"}
            << QStringList{"C whole exactly newer", "D whole before unknown", "B copy exactly newer",
                           "A copy exactly older"}
            << true << QList<int>{6, 7};
        QTest::newRow("together, all named before") << "saved 0" << QStringList{"told A -5", "told B 5", "told C 7"}
                                                    << QStringList{"C copy exactly newer", "B copy exactly newer",
                                                                   "A copy exactly older"}
                                                    << false << QList<int>{};
    }
    void eachKindAloneAndTogether()
    {
        QFETCH(QString, book);
        QFETCH(QStringList, files);
        QFETCH(QStringList, named);
        QFETCH(bool, fresh);
        QFETCH(QList<int>, gone);
        const Place p = freshPlace();
        const QString dead = testenv::goneProcess();
        // T0, with a part of a second: a name's time is the second before it.
        QDateTime t0 = QDateTime::currentDateTime().addSecs(-7200);
        t0 = QDateTime::fromSecsSinceEpoch(t0.toSecsSinceEpoch()).addMSecs(300);
        const auto at = [&](const QString &minutes) { return t0.addSecs(minutes.toInt() * 60); };

        // The book.
        const QString bookPath = p.names.book();
        if (book != "none") {
            writeBytes(bookPath, kBook.toUtf8());
            const QStringList b = book.split(' ');
            if (b[0] == "written") {
                setWritten(bookPath, at(b[1]));
            } else {
                const textfile::Stamp stamp = textfile::stampOf(bookPath);
                QVERIFY(recoverynote::edit(recoverynote::beside(p.folder), [&](recoverynote::Note &n) {
                    n.saved = recoverynote::Saved{"howto-40.qxm", b[0] == "saved" ? at(b[1]) : t0, stamp.inode,
                                                  stamp.size, stamp.modified};
                }));
                if (b[0] == "rewritten") {
                    QVERIFY(QFile::remove(bookPath));
                    writeBytes(bookPath, kBook.toUtf8());
                }
            }
        }
        // The files.
        QStringList paths;
        QMap<QByteArray, QString> letterOf;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QStringList f = files[i].split(' ');
            const QString &kind = f[0];
            const QString text = f[1] == "-" ? QString() : textOf(f[1]);
            if (f[1] != "-")
                letterOf.insert(text.toUtf8(), f[1]);
            const QDateTime taken = at(f[2]);
            const QString ms = QString::number(taken.toMSecsSinceEpoch());
            const QString suffix = QString("Ab%1dEf").arg(i);
            QString path;
            QByteArray bytes = text.toUtf8();
            const auto note = [&](const QString &notePath, const recoverynote::Line &line) {
                QVERIFY(recoverynote::edit(notePath, [&](recoverynote::Note &n) { n.add(line); }));
            };
            if (kind == "noted" || kind == "told" || kind == "named" || kind == "unnoted") {
                path = p.names.dated(taken, "recovered");
                if (kind != "unnoted")
                    note(recoverynote::beside(p.folder),
                         {QFileInfo(path).fileName(), kind == "named" ? QDateTime() : taken, kind == "told"});
            } else if (kind == "otherbook") {
                // Another book's copy beside this one, noted there.
                BookFile::Names other = p.names;
                other.base = "other";
                path = other.dated(taken, "recovered");
                note(recoverynote::beside(p.folder), {QFileInfo(path).fileName(), taken});
            } else if (kind == "elsewhere") {
                BookFile::Names desktop = p.names;
                desktop.folder = p.desktop;
                path = desktop.dated(taken, "recovered");
                note(recoverynote::elsewhere(p.notes), {path, taken});
            } else if (kind == "temp" || kind == "dated") {
                path = p.folder + "/.howto-40.qxm.vaxo-" + dead + "-t" + ms + "-" + suffix;
                if (kind == "dated")
                    writeBytes(p.names.dated(taken), bytes);
            } else if (kind == "cut") {
                path = p.folder + "/.howto-40--" + bookfile::timeStamp(taken) + "-recovered.qxm.vaxo-" + dead + "-t" + ms
                       + "-" + suffix;
                bytes.chop(4);
                letterOf.insert(bytes, f[1]);
            } else if (kind == "oldtemp" || kind == "empty") {
                path = p.folder + "/.howto-40.qxm.vaxo-" + dead + "-" + suffix;
            } else if (kind == "noteddated") {
                path = p.names.dated(taken);
                note(recoverynote::beside(p.folder), {QFileInfo(path).fileName(), taken});
            }
            QVERIFY2(!path.isEmpty(), qPrintable(files[i]));
            writeBytes(path, bytes);
            if (kind == "oldtemp")
                setWritten(path, taken);
            paths << path;
        }

        const auto look = [&] {
            const leftovers::Found left = leftovers::tidy({p.folder, p.desktop}, p.names);
            return StartOffer::look({p.names, p.notes, left.texts});
        };
        const StartOffer offer = look();
        const QString words = offer.words();
        qInfo().noquote() << words;

        // The texts named, newest first, as the row says.
        QStringList said;
        for (const Text &t : offer.named()) {
            said << QString("%1 %2 %3 %4")
                        .arg(letterOf.value(bytesOf(t.path), "?"), kindWord(t.kind), datingWord(t.dating),
                             orderWord(t.order));
        }
        QCOMPARE(said, named);
        QCOMPARE(words.isEmpty(), named.isEmpty());
        if (!named.isEmpty()) {
            QCOMPARE(words.startsWith("vaxo was ended (a logout, a signal, a kill, a crash or a power cut) with edits "
                                      "that were not saved"),
                     fresh);
            QCOMPARE(words.startsWith("Earlier runs of vaxo kept texts that differ from the book file"), !fresh);
        }
        // The words: each text with its dating, in the part of its order.
        const auto partAt = [&](qsizetype at) {
            const qsizetype unknown = words.indexOf(" It is not known whether");
            qsizetype older = words.indexOf(QRegularExpression(" (This text is|These texts are) older than the book's"));
            if (older >= 0 && at > older)
                return "older";
            if (unknown >= 0 && at > unknown)
                return "unknown";
            return "newer";
        };
        bool newest = true;
        for (const Text &t : offer.named()) {
            const QString when = t.taken.toLocalTime().toString("yyyy-MM-dd hh:mm:ss");
            const QString told = "\"" + t.path + "\" ("
                                 + (t.dating == StartOffer::Dating::Before ? "written last " : "its text taken ") + when;
            const qsizetype there = words.indexOf(told);
            QVERIFY2(there >= 0, qPrintable(told + "\n" + words));
            QCOMPARE(partAt(there), orderWord(t.order));
            if (t.order == StartOffer::Order::Newer && newest) {
                QVERIFY2(words.contains("The newest text is in " + told), qPrintable(words));
                newest = false;
            }
            QCOMPARE(words.contains("\"" + t.path + "\" (its text taken " + when + ", beside the book)"),
                     t.kind == StartOffer::Kind::Copy && t.beside);
        }
        if (words.contains(" It is not known whether"))
            QVERIFY2(words.contains(book == "saved 0" ? "the book's text was taken" : "the book file was last written"),
                     qPrintable(words));
        // The files removed, and no other.
        QStringList removed;
        for (const int i : gone)
            removed << paths[i];
        QStringList were = offer.removed();
        removed.sort();
        were.sort();
        QCOMPARE(were, removed);
        // Every other file stays (a temporary one gone, or named under a
        // name of its own: below).
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!paths[i].contains(".vaxo-"))
                QCOMPARE(QFileInfo::exists(paths[i]), !gone.contains(int(i)));
        }
        QCOMPARE(bytesOf(bookPath), book == "none" ? QByteArray() : kBook.toUtf8());
        // Another book's copy keeps its line, for that book's start.
        recoverynote::Note beside;
        QVERIFY(recoverynote::read(recoverynote::beside(p.folder), &beside));
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (files[i].startsWith("otherbook "))
                QVERIFY2(beside.line(QFileInfo(paths[i]).fileName()), qPrintable(files[i]));
        }
        // No temporary file is left: each is named under a name of its own,
        // or gone.
        QVERIFY(QDir(p.folder).entryList(QDir::Files | QDir::Hidden).filter(".vaxo-").isEmpty());

        // The next start names the same texts, as named before, and removes
        // nothing.
        const StartOffer again = look();
        QStringList saidAgain;
        for (const Text &t : again.named())
            saidAgain << t.path;
        QStringList first;
        for (const Text &t : offer.named())
            first << t.path;
        QCOMPARE(saidAgain, first);
        QVERIFY(again.removed().isEmpty());
        if (!named.isEmpty())
            QVERIFY2(again.words().startsWith("Earlier runs of vaxo"), qPrintable(again.words()));
    }

    // The note's lines of the start's own are of a form that an older vaxo,
    // which takes any line for a copy's name (with its time after a tab),
    // reads as naming nothing in the working folder: each holds a "/".
    void notesOwnLinesNameNoCopy()
    {
        recoverynote::Note note;
        note.lines << recoverynote::Line{"howto-40--2026_12_17__17_34_35-recovered.qxm",
                                         QDateTime::fromString("2026-12-17T16:34:35.120Z", Qt::ISODateWithMs), true};
        note.saved = recoverynote::Saved{"howto-40.qxm",
                                         QDateTime::fromString("2026-12-17T16:40:02.500Z", Qt::ISODateWithMs), 1835121,
                                         48211, 1797525602612345678};
        const QString text = recoverynote::text(note);
        QCOMPARE(text, QString("howto-40--2026_12_17__17_34_35-recovered.qxm\t2026-12-17T16:34:35.120Z\n"
                               "./told\thowto-40--2026_12_17__17_34_35-recovered.qxm\n"
                               "./saved\thowto-40.qxm\t2026-12-17T16:40:02.500Z\t1835121\t48211\t1797525602612345678\n"));
        QCOMPARE(recoverynote::parse(text), note);
        // As an older vaxo reads each line: the copy's name is everything
        // before the last tab when a time follows it, else the whole line.
        for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
            QString copy = line.trimmed();
            const qsizetype tab = line.lastIndexOf('\t');
            if (tab > 0 && QDateTime::fromString(line.mid(tab + 1).trimmed(), Qt::ISODateWithMs).isValid())
                copy = line.left(tab);
            QCOMPARE(copy.contains('/'), line.startsWith("./"));
            QCOMPARE(recoverynote::pathOf({copy, {}}, "/folder").isEmpty(), line.startsWith("./"));
        }
    }
};

VAXO_TEST_MAIN(TstStartOffer)

#include "tst_startoffer.moc"
