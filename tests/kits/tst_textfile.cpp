// Whole-file writes and reads: a failed write is reported with the
// system's reason and leaves the old file whole, nothing is written through
// a link, permission bits stay, and a file that is not UTF-8 is read as
// Windows-1252.

#include "kits/textfile.h"
#include "filesizelimit.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString home() { return qEnvironmentVariable("HOME"); }

int modeOf(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TstTextFile : public QObject {
    Q_OBJECT

    QString m_dir;

private slots:
    void init()
    {
        m_dir = home() + "/files";
        QDir(m_dir).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir));
    }

    void roundTrip()
    {
        const QString path = m_dir + "/a.txt";
        const QString text = QString("caf") + QChar(0xE9) + QChar(0xA0) + "\n";
        QVERIFY(textfile::write(path, text).ok);
        QString back;
        textfile::Encoding enc = textfile::Encoding::Windows1252;
        QVERIFY(textfile::read(path, &back, &enc).ok);
        QCOMPARE(back, text);
        QCOMPARE(enc, textfile::Encoding::Utf8);
    }

    // A write that the system stops part-way (the disk is full, or the file
    // may not grow) fails with the system's own reason, and the file that
    // stood there before keeps every byte. Small writes are the ones a save
    // file used to keep in its buffer until the commit, which then reported
    // success over an empty file.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::newRow("small, nothing fits") << 100 << 0;
        QTest::newRow("small, part fits") << 3000 << 1000;
        QTest::newRow("large, part fits") << 200000 << 70000;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        const QString path = m_dir + "/book.qxm";
        const QByteArray old = "the old book\n";
        testenv::writeFile(path, QString::fromLatin1(old));
        textfile::Result r;
        {
            FileSizeLimit full(static_cast<rlim_t>(limit));
            r = textfile::write(path, QString(size, u'x'));
        }
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(bytesOf(path), old);
        // No temporary file is left behind either.
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"book.qxm"});
    }

    // Nothing is written through a link or over anything but a regular file;
    // the link and what it points to stay as they were.
    void refusesLinksAndOtherFiles_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
    }
    void refusesLinksAndOtherFiles()
    {
        QFETCH(QString, what);
        const QString target = m_dir + "/private.txt";
        testenv::writeFile(target, "secret\n");
        const QString path = m_dir + "/book.qxm";
        const QByteArray native = QFile::encodeName(path);
        if (what == "link")
            QVERIFY(QFile::link(target, path));
        else if (what == "dangling")
            QVERIFY(QFile::link(m_dir + "/nowhere.txt", path));
        else if (what == "folder")
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(mkfifo(native.constData(), 0600), 0);

        const textfile::Result r = textfile::write(path, "new text\n");
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(what.endsWith("link") || what == "dangling" ? "symbolic link" : "not a regular file"),
                 qPrintable(r.error));
        QCOMPARE(bytesOf(target), QByteArray("secret\n"));
        QVERIFY(!QFile::exists(m_dir + "/nowhere.txt"));
        struct stat st {};
        QCOMPARE(lstat(native.constData(), &st), 0);
        if (what == "link" || what == "dangling")
            QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(textfile::kindOf(path), what == "link" || what == "dangling" ? textfile::Kind::Link
                                                                              : textfile::Kind::Other);
    }

    // The replaced file's permission bits stay; given bits go to a new file.
    void permissionsStay_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("read-only") << 0444;
    }
    void permissionsStay()
    {
        QFETCH(int, mode);
        const QString path = m_dir + "/book.qxm";
        testenv::writeFile(path, "old\n");
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const textfile::Result r = textfile::write(path, "new\n");
        if (!(mode & 0200) && geteuid() != 0) {
            // A read-only book is not written by its owner.
            QVERIFY(!r.ok);
            QCOMPARE(bytesOf(path), QByteArray("old\n"));
        } else {
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(bytesOf(path), QByteArray("new\n"));
        }
        QCOMPARE(modeOf(path), mode);
        QCOMPARE(textfile::permissionsOf(path), mode);

        const QString copy = m_dir + "/copy.qxm";
        QVERIFY(textfile::write(copy, "copy\n", {mode}).ok);
        QCOMPARE(modeOf(copy), mode);
    }

    void utf8Check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("plain text\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("two-byte") << QByteArray("caf\xC3\xA9") << true;
        QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC 5") << true;
        QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFtext") << true;
        QTest::newRow("latin-1 letter") << QByteArray("caf\xE9 au lait") << false;
        QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("ab\xC3") << false;
        QTest::newRow("cut short inside") << QByteArray("\xE2\x82 x") << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("0xFF") << QByteArray("\xFF") << false;
    }
    void utf8Check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(textfile::isUtf8(bytes), valid);
    }

    // How bytes are read as text: a byte-order mark decides; without one,
    // UTF-8 with fewer stray bytes than multi-byte sequences keeps its
    // UTF-8 and reads the stray bytes alone as Windows-1252; anything else
    // not UTF-8 is Windows-1252 throughout.
    void decodeTable_data()
    {
        using E = textfile::Encoding;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("stray");
        const QString cafe = QString("caf") + QChar(0xE9);
        const QString dash(QChar(0x2014));
        QTest::newRow("ASCII") << QByteArray("plain\n") << QString("plain\n") << int(E::Utf8) << 0;
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x80\x94") << cafe + " " + dash << int(E::Utf8) << 0;
        QTest::newRow("a stray byte in UTF-8 text")
            << QByteArray("caf\xC3\xA9 \xFF na\xC3\xAFve \xE2\x80\x94")
            << cafe + " " + QChar(0xFF) + " na" + QChar(0xEF) + "ve " + dash << int(E::Utf8WithStrayBytes) << 1;
        QTest::newRow("a Windows-1252 accent in UTF-8 text")
            << QByteArray("\xC3\xA9t\xC3\xA9 caf\xE9") << QString(QChar(0xE9)) + "t" + QChar(0xE9) + " " + cafe
            << int(E::Utf8WithStrayBytes) << 1;
        QTest::newRow("a sequence cut short in UTF-8 text")
            << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9 \xE2\x80")
            << QString(3, QChar(0xE9)) + " " + QChar(0xE2) + QChar(0x20AC) << int(E::Utf8WithStrayBytes) << 2;
        QTest::newRow("a Windows-1252 book with one accent")
            << QByteArray("Cr\xE8me br\xFBl\xE9" "e") << QString("Cr") + QChar(0xE8) + "me br" + QChar(0xFB) + "l" + QChar(0xE9) + "e"
            << int(E::Windows1252) << 0;
        QTest::newRow("as many stray bytes as sequences")
            << QByteArray("\xC3\xA9 \xE9") << QString(QChar(0xC3)) + QChar(0xA9) + " " + QChar(0xE9) << int(E::Windows1252) << 0;
        QTest::newRow("UTF-16 LE with a mark")
            << QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0 \0\x14\x20\n\0", 16) << cafe + " " + dash + "\n" << int(E::Utf16LE) << 0;
        QTest::newRow("UTF-16 BE with a mark")
            << QByteArray("\xFE\xFF" "\0c\0a\0f\0\xE9\0 \x20\x14\0\n", 16) << cafe + " " + dash + "\n" << int(E::Utf16BE) << 0;
        QTest::newRow("a UTF-8 mark") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << cafe << int(E::Utf8) << 0;
        QTest::newRow("a UTF-8 mark and a stray byte")
            << QByteArray("\xEF\xBB\xBF" "caf\xE9") << cafe << int(E::Utf8WithStrayBytes) << 1;
    }
    void decodeTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(int, stray);
        textfile::Encoding found = textfile::Encoding::Utf8;
        qsizetype strayBytes = -1;
        QCOMPARE(textfile::decode(bytes, &found, &strayBytes), text);
        QCOMPARE(int(found), encoding);
        QCOMPARE(strayBytes, qsizetype(stray));
    }

    // Folders for copies of a file: as private as the file. A folder made
    // gets the bits; one that stood only loses bits; a file or a link of
    // the name is refused and left as it is.
    void folderPermissions()
    {
        QCOMPARE(textfile::folderPermissionsFor(0600), 0700);
        QCOMPARE(textfile::folderPermissionsFor(0640), 0750);
        QCOMPARE(textfile::folderPermissionsFor(0644), 0755);
        QCOMPARE(textfile::folderPermissionsFor(0664), 0775);
        QCOMPARE(textfile::folderPermissionsFor(0400), 0700);
        QCOMPARE(textfile::folderPermissionsFor(0604), 0705);
        QCOMPARE(textfile::folderPermissionsFor(-1), -1);

        const QString made = m_dir + "/made";
        QVERIFY(textfile::makeFolder(made, 0750).ok);
        QCOMPARE(modeOf(made), 0750);
        QVERIFY(textfile::makeFolder(made, 0700).ok);
        QCOMPARE(modeOf(made), 0700);
        QVERIFY(textfile::makeFolder(made, 0755).ok);
        QCOMPARE(modeOf(made), 0700);  // never widened

        const QString file = m_dir + "/file";
        testenv::writeFile(file, "mine");
        QCOMPARE(chmod(QFile::encodeName(file).constData(), 0644), 0);
        const textfile::Result r = textfile::makeFolder(file, 0700);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QString("a file of that name is in the way"));
        QCOMPARE(modeOf(file), 0644);
        QCOMPARE(bytesOf(file), QByteArray("mine"));

        // A link to a folder: neither followed nor changed.
        const QString target = m_dir + "/target";
        QVERIFY(QDir().mkdir(target));
        QCOMPARE(chmod(QFile::encodeName(target).constData(), 0755), 0);
        QVERIFY(QFile::link(target, m_dir + "/link"));
        QVERIFY(!textfile::makeFolder(m_dir + "/link", 0700).ok);
        QCOMPARE(modeOf(target), 0755);
    }

    void windows1252()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = textfile::fromWindows1252(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text.left(128), QString::fromLatin1(all.left(128)));
        QCOMPARE(text.mid(0xA0), QString::fromLatin1(all.mid(0xA0)));
        QCOMPARE(text[0x80], QChar(0x20AC));  // euro sign
        QCOMPARE(text[0x92], QChar(0x2019));  // right single quotation mark
        QCOMPARE(text[0x97], QChar(0x2014));  // em dash
        QCOMPARE(text[0x9F], QChar(0x0178));
        QCOMPARE(text[0x81], QChar(0x0081));  // unassigned: kept as its control

        // A Latin-1 file reads as such, and says so.
        const QString path = m_dir + "/latin.qxm";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Cr\xE8me br\xFBl\xE9\x85\n");
        f.close();
        QString read;
        textfile::Encoding enc = textfile::Encoding::Utf8;
        QVERIFY(textfile::read(path, &read, &enc).ok);
        QCOMPARE(enc, textfile::Encoding::Windows1252);
        QCOMPARE(read, QString("Cr") + QChar(0xE8) + "me br" + QChar(0xFB) + "l" + QChar(0xE9) + QChar(0x2026) + "\n");
    }

    // A temporary name carries when its text was taken, when given; a name
    // of before says nothing of it, and both are the program's own.
    void temporaryNameCarriesTheTextsTime()
    {
        const QDateTime taken = QDateTime::fromMSecsSinceEpoch(1797508800123);
        const QString dated = textfile::temporaryNameFor(m_dir + "/howto-40.qxm", taken);
        const textfile::Temporary t = textfile::temporaryOf(QFileInfo(dated).fileName());
        QVERIFY(t.ours && t.running);
        QCOMPARE(t.target, QString("howto-40.qxm"));
        QCOMPARE(t.taken, taken);
        const textfile::Temporary before = textfile::temporaryOf(".howto-40.qxm.vaxo-4242-aB3dE9");
        QVERIFY(before.ours);
        QCOMPARE(before.target, QString("howto-40.qxm"));
        QVERIFY(!before.taken.isValid());
        QVERIFY(!textfile::temporaryOf("howto-40.qxm.vaxo-4242-t17-aB3dE9").ours);
        // A write's temporary file is named so.
        textfile::Options options;
        options.taken = taken;
        QString seen;
        options.beforePlace = [&] {
            for (const QString &name : QDir(m_dir).entryList(QDir::Files | QDir::Hidden))
                if (textfile::temporaryOf(name).taken == taken)
                    seen = name;
        };
        QVERIFY(textfile::write(m_dir + "/dated.qxm", "text\n", options).ok);
        QVERIFY2(seen.startsWith(".dated.qxm.vaxo-"), qPrintable(seen));
    }

    // A file written aside is in place only once placed, and whole on the
    // disk before (its sync), its folder synced after (settle); one never
    // placed goes with the object.
    void asideIsSyncedThenPlacedThenSettled()
    {
        const QString path = m_dir + "/copy.qxm";
        const auto hidden = [&] { return QDir(m_dir).entryList(QDir::Files | QDir::Hidden).filter(".copy.qxm.vaxo-"); };
        {
            textfile::Aside dropped = textfile::writeAside(path, [](const textfile::PutText &put) { return put(u"gone"); });
            QVERIFY(dropped.result().ok && dropped.sync().ok);
            QCOMPARE(hidden().size(), 1);
        }
        QVERIFY(hidden().isEmpty());
        textfile::Aside aside = textfile::writeAside(path, [](const textfile::PutText &put) { return put(u"kept"); }, 0600);
        QVERIFY(aside.result().ok && aside.sync().ok);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(aside.place([&](int) { return path; }), path);
        QVERIFY(aside.settle().ok);
        QVERIFY(hidden().isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        QCOMPARE(textfile::permissionsOf(path), 0600);
        QVERIFY(textfile::removeFile(path).ok);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(textfile::removeFile(path).ok);  // gone already: no failure
    }
};

VAXO_TEST_MAIN(TstTextFile)
#include "tst_textfile.moc"
