#include "kits/modetimer.h"
#include "kits/picturecheck.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/soundplayer.h"
#include "testenv.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {
// A picture of the format as bytes.
QByteArray pictureBytes(const char *format)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}
}  // namespace

class TstKits : public QObject {
    Q_OBJECT
private slots:
    // A picture decodes whole, or it is damaged: cut off, or garbage after
    // its signature.
    void picturesDecodeWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        // (Qt writes no GIF: one of a pixel, by hand.)
        const QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\x01\0\0\0\0"
                             ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 43);
        for (const char *format : {"JPG", "PNG", "GIF"}) {
            const QByteArray bytes = QByteArray(format) == "GIF" ? gif : pictureBytes(format);
            QTest::newRow(format) << bytes << true;
            QTest::newRow(qPrintable(QString(format) + " cut off")) << bytes.left(bytes.size() * 2 / 3) << false;
        }
        QTest::newRow("JPEG signature, then garbage") << QByteArray("\xFF\xD8\xFF\xE0 garbage garbage garbage") << false;
        QTest::newRow("PNG signature, then garbage") << QByteArray("\x89PNG\r\n\x1A\n garbage garbage") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void picturesDecodeWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        const QString why = picturecheck::decodeProblem(bytes);
        QVERIFY2(why.isEmpty() == whole, qPrintable(why));
    }

    void notifierLogsAndNeverBlocks()
    {
        Notifier &n = Notifier::instance();
        n.clearLog();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i)
            speak(QStringLiteral("word%1").arg(i));
        beep();
        // The calls return at once: no synthesis or playing on this thread.
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        const QStringList words = n.spoken();
        QCOMPARE(words.size(), 50);
        QCOMPARE(words.first(), QStringLiteral("word0"));
        QCOMPARE(words.last(), QStringLiteral("word49"));
        QCOMPARE(n.beeps(), 1);
        QCOMPARE(n.entries().back().kind, Notifier::Entry::Beep);
    }

    void voiceSynthesises()
    {
        int rate = 0;
        const QByteArray pcm = Notifier::synthesize(QStringLiteral("saved"), &rate);
        QVERIFY(rate > 0);
        QVERIFY(pcm.size() > rate / 10);  // more than a twentieth of a second
    }

    void notifierLogIsBounded()
    {
        Notifier &n = Notifier::instance();
        n.clearLog();
        for (int i = 0; i < Notifier::logLimit() + 10; ++i)
            n.speak(QString::number(i));
        const QStringList words = n.spoken();
        QCOMPARE(words.size(), Notifier::logLimit());
        QCOMPARE(words.last(), QString::number(Notifier::logLimit() + 9));
        n.clearLog();
    }

    void promptsAreScripted()
    {
        Prompts::clear();
        Prompts::message(QStringLiteral("hello"));
        Prompts::scriptAnswer(1);
        QCOMPARE(Prompts::ask("q1", "", {"save", "do not save", "cancel"}, 0, 2), 1);
        // Nothing scripted: the question is cancelled, never blocks.
        QCOMPARE(Prompts::ask("q2", "", {"save", "do not save", "cancel"}, 0, 2), 2);
        QCOMPARE(Prompts::shownMessages(), (QStringList{"hello", "q1", "q2"}));
        QCOMPARE(Prompts::shown().at(2).answer, 2);
        Prompts::clear();
    }

    void placesFollowHome()
    {
        const QString home = qEnvironmentVariable("HOME");
        QVERIFY(home.contains(QStringLiteral("/tmp")) || home.startsWith(QDir::tempPath()));
        QCOMPARE(Places::home().nativePath(), QDir::cleanPath(home));
        QCOMPARE(Places::desktop().nativePath(), QDir::cleanPath(home + "/Desktop"));
        QCOMPARE(Places::documents().nativePath(), QDir::cleanPath(home + "/Documents"));
        QCOMPARE(Places::preferences().nativePath(), QDir::cleanPath(home + "/.config"));
        QCOMPARE(Places::currentDirectory().nativePath(), QDir::cleanPath(QDir::currentPath()));
        QVERIFY(Places::resources().child("sounds").exists());

        const FolderItem tmp = Places::temporary();
        QVERIFY(tmp.isFolder());
        QVERIFY(tmp.nativePath().startsWith(QDir::cleanPath(home)));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(tmp.nativePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    void temporaryRefusesForeignLink()
    {
        // A symbolic link planted where the private folder belongs is refused.
        const QString base = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
        const QString priv = base + "/vaxo-" + QString::number(getuid());
        QDir(priv).removeRecursively();
        QDir().mkpath(base + "/elsewhere");
        QVERIFY(QFile::link(base + "/elsewhere", priv));
        QVERIFY(Places::temporary().isNone());
        QFile::remove(priv);
        QVERIFY(Places::temporary().isFolder());
    }

    void soundPlayer()
    {
        SoundPlayer p;
        p.setMovie("beeper22");
        QSignalSpy spy(&p, &SoundPlayer::played);
        p.play();
        p.setMovie("beeper22");
        p.play();
        QCOMPARE(p.playCount(), 2);
        QCOMPARE(spy.count(), 2);
        const QString file = SoundPlayer::soundFile("beeper22");
        QVERIFY(QFileInfo(file).size() > 1000);
        QCOMPARE(SoundPlayer::soundFile("nosuchsound"), QString());
    }

    void timerModes()
    {
        ModeTimer single("t1", 0, 30);
        QSignalSpy fired(&single, &ModeTimer::action);
        single.setPeriod(20);  // a stopped timer stays stopped
        QTest::qWait(80);
        QCOMPARE(fired.count(), 0);
        QCOMPARE(single.mode(), 0);

        single.setMode(1);
        QCOMPARE(single.mode(), 1);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(single.mode(), 0);  // a single timer reads 0 after it fired
        QTest::qWait(60);
        QCOMPARE(fired.count(), 1);

        ModeTimer multi("t2", 2, 15);
        QSignalSpy ticks(&multi, &ModeTimer::action);
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(multi.mode(), 2);
        multi.setMode(0);
        const int seen = ticks.count();
        QTest::qWait(60);
        QCOMPARE(ticks.count(), seen);
    }

    void timerRestart()
    {
        // Setting the mode again restarts the count: a timer kept re-armed
        // more often than its period never fires.
        // Each round waits until a third of the period has passed (by the
        // timer's own count, not a sleep), so a busy machine that wakes the
        // test late still re-arms the timer long before it is due.
        ModeTimer t("t3", 2, 1200);
        QSignalSpy fired(&t, &ModeTimer::action);
        for (int i = 0; i < 6; ++i) {
            QVERIFY(testenv::waitFor([&] { return t.remaining() <= 800; }, testenv::kStateBound,
                                     "a third of the timer's period"));
            QCOMPARE(fired.count(), 0);
            t.setMode(0);
            t.setPeriod(1200);
            t.setMode(2);
            QVERIFY(t.remaining() > 800);  // the count started again
        }
        QCOMPARE(fired.count(), 0);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(t.objectName(), QStringLiteral("t3"));
    }
};

VAXO_TEST_MAIN(TstKits)
#include "tst_kits.moc"
