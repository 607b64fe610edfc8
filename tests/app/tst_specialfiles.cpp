// The program starts and quits whatever files the book and the library
// name: a FIFO as a picture line and as a library cover, a cover linked to
// /dev/zero and a picture name that leaves the images folder. Nothing
// waits in a FIFO's open, nothing is read without end, and the readable
// cover beside them still shows.

#include "app/app.h"
#include "bookfixture.h"
#include "qxm/blocktable.h"
#include "shelffixture.h"
#include "specialfiles.h"
#include "testenv.h"
#include "window/window1.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

namespace {
const QString six(6, '\n');
const QString kBook = " Special Files\n\nJane Doe" + six + "Chapter 1\n\nIt began.\n\npipe.png\n\n"
                      + "x.png a/b/c/d/e/f/../../../secret.png\n\ncat.png\n\nIt ended.\n";
}  // namespace

class TstSpecialFiles : public QObject {
    Q_OBJECT

    App *app() { return static_cast<App *>(QCoreApplication::instance()); }

private slots:
    void cleanup()
    {
        app()->closeDown();
        QDir::setCurrent(qEnvironmentVariable("HOME"));
    }

    void startsAndQuits()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString home = qEnvironmentVariable("HOME");
        QImage cat(40, 30, QImage::Format_RGB32);
        cat.fill(Qt::darkCyan);
        QVERIFY(cat.save(folder + "/images/cat.png"));
        QVERIFY(cat.save(home + "/secret.png"));
        specialfiles::makeFifo(folder + "/images/pipe.png");
        // Shelf "Fiction": Moby's cover is a FIFO, Raven's a link to
        // /dev/zero, Wave's a picture.
        shelffixture::bookWithoutCover(folder, "Fiction", "Moby");
        specialfiles::makeFifo(folder + "/Fiction/Moby/Moby.jpg");
        shelffixture::bookWithoutCover(folder, "Fiction", "Raven");
        QVERIFY(QFile::link("/dev/zero", folder + "/Fiction/Raven/Raven.jpg"));
        shelffixture::book(folder, "Fiction", "Wave", QSize(30, 40));
        // Start-up and the quit take seconds; past 60 s whatever waits in a
        // FIFO's open is let go and the test fails.
        specialfiles::FifoWatchdog watchdog({folder + "/images/pipe.png", folder + "/Fiction/Moby/Moby.jpg"}, testenv::kProgramBound);

        QVERIFY(app()->Event_Open());
        Window1 *w = Window1::existing();
        QVERIFY(w);
        QVERIFY2(QTest::qWaitFor([w] { return !w->coversLoading(); }, testenv::kProgramBound), "the covers were read");

        // The picture lines: the FIFO has no size, the name that leaves the
        // images folder is a missing picture, the cat is measured.
        const BlockTable *t = w->blockTable();
        QMap<QString, QString> widths;
        for (int r = 1; r < t->listCount() - 1; ++r)
            if (!t->cell(r, qxm::glbcimagename).isEmpty())
                widths.insert(t->cell(r, qxm::glbcimagename), t->cell(r, qxm::glbcimagewidth));
        QCOMPARE(widths, (QMap<QString, QString>{{"pipe.png", ""}, {"../../../secret.png", ""}, {"cat.png", "40"}}));

        // The covers: tags for all three, a picture for the readable one.
        QCOMPARE(w->bookonshelf[1]->toolTip(), QString("Moby 11"));
        QCOMPARE(w->bookonshelf[2]->toolTip(), QString("Raven 12"));
        QCOMPARE(w->bookonshelf[3]->toolTip(), QString("Wave 13"));
        QVERIFY(w->bookonshelf[1]->backdrop().isNull());
        QVERIFY(w->bookonshelf[2]->backdrop().isNull());
        QCOMPARE(w->bookonshelf[3]->backdrop().size(), QSize(30, 40));

        QTimer::singleShot(0, w, [w] { w->_FileQuit_Action(); });
        QTimer::singleShot(60000, [] { QCoreApplication::exit(2); });
        QCOMPARE(app()->exec(), 0);
        app()->closeDown();
        QVERIFY(!Window1::existing());
        QVERIFY2(!watchdog.fired(), "nothing waited in a FIFO's open");
    }
};

VAXO_APP_TEST_MAIN(TstSpecialFiles)
#include "tst_specialfiles.moc"
