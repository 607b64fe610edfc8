// Files from outside are read only when they are regular files within the
// cap (a FIFO never holds a read, /dev/zero is never read without end), and
// picture names stay inside the images folder.

#include "kits/safefile.h"
#include "specialfiles.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

namespace {
QString home() { return qEnvironmentVariable("HOME"); }

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

void makeLink(const QString &target, const QString &link)
{
    QVERIFY2(QFile::link(target, link), qPrintable(link));
}

}  // namespace

class TstSafeFile : public QObject {
    Q_OBJECT

    QString m_dir, m_images;

private slots:
    void init()
    {
        m_dir = home() + "/safe";
        QDir(m_dir).removeRecursively();
        m_images = m_dir + "/vaxo-folder/images";
        QVERIFY(QDir().mkpath(m_images + "/sub"));
        QVERIFY(QDir().mkpath(m_dir + "/x"));
        writeBytes(m_images + "/cat.png", "cat");
        writeBytes(m_images + "/sub/dog.png", "dog");
        writeBytes(m_dir + "/x/secret.jpg", "secret");
        writeBytes(m_dir + "/vaxo-folder/book.jpg", "beside");
    }

    // What each kind of file gives: only regular files within the cap are
    // read, and none of them blocks or reads without end.
    void readRegular_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const qint64 cap = safefile::kPictureCap;
        QTest::newRow("a picture") << "file" << cap << true << true << QByteArray("0123456789") << "";
        QTest::newRow("an empty file") << "empty" << cap << true << true << QByteArray() << "";
        QTest::newRow("exactly the cap") << "file" << qint64(10) << true << true << QByteArray("0123456789") << "";
        QTest::newRow("one byte over the cap") << "file" << qint64(9) << true << false << QByteArray() << "larger than 9 bytes";
        QTest::newRow("a link to a picture") << "link to file" << cap << true << true << QByteArray("0123456789") << "";
        QTest::newRow("a FIFO") << "fifo" << cap << false << false << QByteArray() << "not a regular file";
        QTest::newRow("a link to a FIFO") << "link to fifo" << cap << false << false << QByteArray() << "not a regular file";
        QTest::newRow("/dev/zero") << "zero" << cap << false << false << QByteArray() << "not a regular file";
        QTest::newRow("a link to /dev/zero") << "link to zero" << cap << false << false << QByteArray() << "not a regular file";
        QTest::newRow("a folder") << "folder" << cap << false << false << QByteArray() << "not a regular file";
        QTest::newRow("nothing there") << "missing" << cap << false << false << QByteArray() << "No such file or directory";
        QTest::newRow("a link to nothing") << "dangling" << cap << false << false << QByteArray() << "No such file or directory";
    }
    void readRegular()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, cap);
        QFETCH(bool, regular);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString path = m_dir + "/thing";
        QString fifo;
        if (kind == "file" || kind == "link to file") {
            writeBytes(m_dir + "/real", "0123456789");
            makeLink(m_dir + "/real", path);
            if (kind == "file")
                QVERIFY(QFile::remove(path) && QFile::rename(m_dir + "/real", path));
        } else if (kind == "empty") {
            writeBytes(path, QByteArray());
        } else if (kind == "fifo" || kind == "link to fifo") {
            fifo = kind == "fifo" ? path : m_dir + "/pipe";
            specialfiles::makeFifo(fifo);
            if (kind != "fifo")
                makeLink(fifo, path);
        } else if (kind == "zero") {
            // read at its own name
        } else if (kind == "link to zero") {
            makeLink("/dev/zero", path);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "dangling") {
            makeLink(m_dir + "/gone", path);
        }
        const QString at = kind == "zero" ? QString("/dev/zero") : path;

        // Each call takes milliseconds; one stuck in a FIFO's open is let
        // go after 10 s, and the test fails.
        specialfiles::FifoWatchdog watchdog(fifo.isEmpty() ? QStringList() : QStringList{fifo}, 10000);
        const safefile::Read read = safefile::readRegular(at, cap);
        QCOMPARE(read.ok, ok);
        QCOMPARE(read.bytes, bytes);
        QCOMPARE(read.error, error);
        QCOMPARE(safefile::isRegularFile(at), regular);
        const safefile::Opened opened = safefile::openRegular(at, cap);
        QCOMPARE(bool(opened.file), ok);
        QCOMPARE(opened.error, error);
        if (opened.file)
            QCOMPARE(opened.file->readAll(), bytes);
        QVERIFY2(!watchdog.fired(), "no call waited in the FIFO's open");
    }

    // A file that has more to give than it said (it grew after it was
    // looked at): at most the cap is read, and then it is refused.
    void growingFileStopsAtTheCap()
    {
        // /proc files say they are empty and give their text when read.
        const QString path = "/proc/self/status";
        const safefile::Read all = safefile::readRegular(path, safefile::kPictureCap);
        QVERIFY2(all.ok, qPrintable(all.error));
        QVERIFY(all.bytes.contains("VmRSS"));
        const safefile::Read capped = safefile::readRegular(path, 100);
        QVERIFY(!capped.ok);
        QCOMPARE(capped.error, QString("larger than 100 bytes"));
    }

    // Picture names: inside the images folder (links that stay inside
    // included) they name a picture, present or missing; a name that leaves
    // the folder names none.
    void pictureIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");  // relative to the images folder; "-" for none
        QTest::addColumn<bool>("exists");
        QTest::newRow("a picture") << "cat.png" << "cat.png" << true;
        QTest::newRow("in a subfolder") << "sub/dog.png" << "sub/dog.png" << true;
        QTest::newRow("'..' that stays inside") << "sub/../cat.png" << "cat.png" << true;
        QTest::newRow("missing") << "mouse.png" << "mouse.png" << false;
        QTest::newRow("a leading slash stays inside") << "/x/secret.jpg" << "x/secret.jpg" << false;
        QTest::newRow("a link inside") << "in.png" << "in.png" << true;
        QTest::newRow("a folder link inside") << "subling/dog.png" << "subling/dog.png" << true;
        QTest::newRow("a link to nothing") << "gone.png" << "gone.png" << false;
        QTest::newRow("empty") << "" << "-" << false;
        QTest::newRow("the folder itself") << "." << "-" << false;
        QTest::newRow("'..' to the working folder") << "../book.jpg" << "-" << false;
        QTest::newRow("'..' far out") << "a/b/c/d/e/f/../../../../../../../../x/secret.jpg" << "-" << false;
        QTest::newRow("'..' past the root") << "../../../../../../../../../../../etc/hostname" << "-" << false;
        QTest::newRow("a link leaving the folder") << "out.jpg" << "-" << false;
        QTest::newRow("a folder link leaving the folder") << "outdir/secret.jpg" << "-" << false;
        QTest::newRow("a link to the folder's own parent") << "up/book.jpg" << "-" << false;
    }
    void pictureIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(bool, exists);
        makeLink(m_images + "/cat.png", m_images + "/in.png");
        makeLink(m_images + "/sub", m_images + "/subling");
        makeLink(m_images + "/nothing.png", m_images + "/gone.png");
        makeLink(m_dir + "/x/secret.jpg", m_images + "/out.jpg");
        makeLink(m_dir + "/x", m_images + "/outdir");
        makeLink("..", m_images + "/up");
        const FolderItem picture = safefile::pictureIn(FolderItem(m_images), name);
        if (item == "-") {
            QVERIFY2(picture.isNone(), qPrintable(picture.nativePath()));
        } else {
            QCOMPARE(picture.nativePath(), m_images + "/" + item);
            QCOMPARE(picture.exists(), exists);
        }
    }

    // An images folder reached through a link is still the folder: its
    // pictures are inside, its neighbours outside.
    void imagesFolderThroughALink()
    {
        makeLink(m_dir + "/vaxo-folder", m_dir + "/alias");
        const FolderItem images(m_dir + "/alias/images");
        QCOMPARE(safefile::pictureIn(images, "cat.png").nativePath(), m_dir + "/alias/images/cat.png");
        QVERIFY(safefile::pictureIn(images, "../book.jpg").isNone());
        QVERIFY(safefile::pictureIn(FolderItem(), "cat.png").isNone());
    }
};

VAXO_TEST_MAIN(TstSafeFile)
#include "tst_safefile.moc"
