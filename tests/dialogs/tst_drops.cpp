// Drops on the main window and its drop strip with crafted drag data; the
// picture chooser, the drop canvas, the gallery toggle and the slideshow.

#include "bookfixture.h"
#include "dialogs/mygallery.h"
#include "dialogs/picturescore.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "testenv.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {
const QString kBook = QStringLiteral(" Drops\n\nBy Someone\n\n\n\n\n\nChapter One\n\nText.\n");

QImage solid(const QColor &c, int w = 4, int h = 3)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

QMimeData *fileData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << (p.isEmpty() ? QUrl(QStringLiteral("file:")) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

// A drag that enters `target` at `at` and is dropped there, as Qt
// delivers it: the enter climbs to the first widget that takes it, the
// drop goes to that widget. Returns whether the drag was taken.
bool dragAndDrop(QWidget *target, const QMimeData *data, QPoint at = QPoint(5, 5),
                 Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    if (enter.dropAction() == Qt::MoveAction)
        return false;
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() != Qt::MoveAction;
}

QStringList spoken()
{
    return Notifier::instance().spoken();
}
}  // namespace

class TstDrops : public QObject {
    Q_OBJECT

    std::unique_ptr<Window1> m_window;
    QString m_folder;
    QTemporaryDir m_dir;  // the dropped files: "a b/x.pdf" and the like

    Window1 &window() { return *m_window; }
    // A point of the content area with no control over it.
    QPoint m_free{-1, -1};
    QPoint freePoint() const { return m_free; }

    void clearNotices()
    {
        Notifier::instance().clearLog();
    }

private slots:
    void initTestCase()
    {
        m_folder = bookfixture::prepare(kBook);
        m_window = bookfixture::open();
        QVERIFY(m_window);
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("a b"));
        testenv::writeFile(m_dir.path() + "/a b/x.pdf", QStringLiteral("%PDF-1.4\n"));
        testenv::writeFile(m_dir.path() + "/a b/y.qxm", QStringLiteral("book"));
        for (int y = 5; y < window().Height() && m_free.x() < 0; y += 7) {
            for (int x = 5; x < window().Width(); x += 7) {
                if (!window().content()->childAt(x, y)) {
                    m_free = QPoint(x, y);
                    break;
                }
            }
        }
        QVERIFY(m_free.x() >= 0);
    }
    void cleanupTestCase()
    {
        m_window.reset();
    }
    void init()
    {
        window().setWindowTitle(QStringLiteral("status"));
        window().setBackdrop(QPixmap());
        clearNotices();
    }

    // The window registers for pictures and the file kinds at start-up;
    // text dragged over it is refused, and so is a move-only drag.
    void registration()
    {
        QVERIFY(window().acceptDrops());
        QMimeData text;
        text.setText(QStringLiteral("words"));
        QVERIFY(!dragAndDrop(window().content(), &text, freePoint()));
        QMimeData picture;
        picture.setImageData(solid(Qt::green));
        QVERIFY(!dragAndDrop(window().content(), &picture, freePoint(), Qt::MoveAction));
        QVERIFY(dragAndDrop(window().content(), &picture, freePoint()));
        // The drop strip takes the window's colour and only text.
        QCOMPARE(window().Rectangle1->fillColor(), QColor(50, 100, 200));
        QVERIFY(window().Rectangle1->acceptDrops());
    }

    // A file's name and path reach the status line; the file is neither
    // opened nor changed.
    void dropFile_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("notices");
        const QString pdf = m_dir.path() + "/a b/x.pdf";
        const QString folder = m_dir.path() + "/a b";
        const QStringList file = {"catching it...22", "catching it...33"};
        QTest::newRow("path with blanks") << QStringList{pdf} << "x.pdf -- " + pdf << file;
        QTest::newRow("a folder") << QStringList{folder} << "a b -- " + folder << file;
        QTest::newRow("a book file") << QStringList{m_dir.path() + "/a b/y.qxm"}
                                     << "y.qxm -- " + m_dir.path() + "/a b/y.qxm" << file;
        QTest::newRow("two files: the first")
            << QStringList{pdf, m_dir.path() + "/a b/y.qxm"} << "x.pdf -- " + pdf << file;
        QTest::newRow("missing file") << QStringList{m_dir.path() + "/a b/gone.pdf"} << "status"
                                      << (file + QStringList{"vaxo not exist", "ff22 not exist"});
    }
    void dropFile()
    {
        QFETCH(QStringList, paths);
        std::unique_ptr<QMimeData> data(fileData(paths));
        const QByteArray before = testenv::readFile(m_dir.path() + "/a b/x.pdf").toUtf8();
        QVERIFY(dragAndDrop(window().content(), data.get(), freePoint()));
        QTEST(window().windowTitle(), "title");
        QStringList notices = spoken();
        QCOMPARE(notices.takeFirst(), QStringLiteral("object entering"));
        QTEST(notices, "notices");
        QVERIFY(window().Backdrop().isNull());
        QCOMPARE(testenv::readFile(m_dir.path() + "/a b/x.pdf").toUtf8(), before);
        QVERIFY(QFileInfo::exists(m_dir.path() + "/a b/x.pdf"));
    }

    // A file item without a path is of no kind the window takes; were it
    // dropped, the drop would end after the picture.
    void dropFileWithoutPath()
    {
        std::unique_ptr<QMimeData> data(fileData({QString()}));
        QVERIFY(!dragAndDrop(window().content(), data.get(), freePoint()));
        QCOMPARE(spoken(), QStringList());
        data->setImageData(solid(Qt::green));
        QDropEvent drop(QPointF(freePoint()), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        window().Event_DropObject(&drop, Qt::CopyAction);
        QCOMPARE(spoken(), QStringList({"catching it...22", "picture available 11", "picture available 44",
                                        "catching it...33", "vaxo is nil"}));
        QCOMPARE(window().windowTitle(), QStringLiteral("status"));
        QVERIFY(!window().Backdrop().isNull());
    }

    // A picture with a file: the picture becomes the backdrop (three
    // times), the notices come in their order.
    void dropPictureAndFile()
    {
        const QString pdf = m_dir.path() + "/a b/x.pdf";
        std::unique_ptr<QMimeData> data(fileData({pdf}));
        data->setImageData(solid(QColor(10, 200, 30)));
        QVERIFY(dragAndDrop(window().content(), data.get(), freePoint()));
        QCOMPARE(spoken(), QStringList({"object entering", "catching it...22", "picture available 11",
                                        "picture available 44", "catching it...33", "picture available 22"}));
        QCOMPARE(window().windowTitle(), "x.pdf -- " + pdf);
        QCOMPARE(window().Backdrop().toImage().pixelColor(1, 1), QColor(10, 200, 30));
    }

    // A picture alone changes the backdrop, not the status line; the
    // window draws it.
    void dropPicture()
    {
        const QPoint p = freePoint();
        QCOMPARE(window().content()->grab().toImage().pixelColor(p), QColor(50, 100, 200));
        QMimeData data;
        data.setImageData(solid(QColor(200, 10, 30), p.x() + 1, p.y() + 1));
        QVERIFY(dragAndDrop(window().content(), &data, p));
        QCOMPARE(spoken(), QStringList({"object entering", "catching it...22", "picture available 11"}));
        QCOMPARE(window().windowTitle(), QStringLiteral("status"));
        QCOMPARE(window().Backdrop().size(), QSize(p.x() + 1, p.y() + 1));
        QCOMPARE(window().content()->grab().toImage().pixelColor(p), QColor(200, 10, 30));
    }

    // Every entry of a drag speaks and beeps; leaving drops nothing.
    void dragEnterAndLeave()
    {
        QMimeData data;
        data.setImageData(solid(Qt::blue));
        const int beeps = Notifier::instance().beeps();
        for (int i = 0; i < 2; ++i) {
            QDragEnterEvent enter(freePoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window().content(), &enter);
            QVERIFY(enter.isAccepted());
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(&window(), &leave);
        }
        QCOMPARE(spoken(), QStringList({"object entering", "object entering"}));
        QCOMPARE(Notifier::instance().beeps(), beeps + 2);
        QVERIFY(window().Backdrop().isNull());
        QCOMPARE(window().windowTitle(), QStringLiteral("status"));
    }

    // Text dropped on the strip is taken and nothing follows; a picture
    // dragged over the strip goes on to the window.
    void dropStrip()
    {
        QMimeData text;
        text.setText(QStringLiteral("a line of the book"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window().Rectangle1, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window().Rectangle1, &drop);
        QCOMPARE(spoken(), QStringList());
        QCOMPARE(window().windowTitle(), QStringLiteral("status"));
        QVERIFY(window().Backdrop().isNull());

        QMimeData picture;
        picture.setImageData(solid(Qt::yellow));
        QVERIFY(dragAndDrop(window().Rectangle1, &picture));
        QCOMPARE(spoken().value(0), QStringLiteral("object entering"));
        QVERIFY(!window().Backdrop().isNull());
    }

    // ----- The picture chooser

    // At start-up the chooser lists the program's pictures in name order
    // and the status line gains their URLs (the first conversion then
    // writes the book's title over them).
    void chooserFill()
    {
        Window1 &w = window();
        QCOMPARE(w.BevelButton3->rows(), QStringList({"ceiling.png", "imagining-neo.jpg"}));
        QCOMPARE(w.gresources.nativePath(), QStringLiteral(":/resources/pictures"));
        QVERIFY(w.BevelButton3->acceptDrops());
        w.lookinside();
        QCOMPARE(w.windowTitle(), QStringLiteral("status qrc:/resources/pictures/ceiling.png"
                                                 " qrc:/resources/pictures/imagining-neo.jpg"));
        QCOMPARE(w.BevelButton3->rowCount(), 2);
    }

    // A chosen picture: stretched over a red ground to the window's size as
    // the backdrop, and the gallery's page.
    void chooserAction()
    {
        Window1 &w = window();
        QTemporaryDir pictures;
        QImage half(2, 1, QImage::Format_ARGB32);
        half.setPixelColor(0, 0, QColor(0, 0, 255));
        half.setPixelColor(1, 0, Qt::transparent);
        QVERIFY(half.save(pictures.path() + "/half.png"));
        testenv::writeFile(pictures.path() + "/notes.jpg.txt", QStringLiteral("not a picture"));
        const FolderItem resources = w.gresources;
        w.gresources = FolderItem(pictures.path());
        w.BevelButton3->deleteAllRows();
        for (const char *row : {"half.png", "notes.jpg.txt", "gone.png"})
            w.BevelButton3->addRow(QString::fromLatin1(row));

        // Neither a file that is no picture nor a missing one does anything.
        for (int row : {1, 2, -1}) {
            w.BevelButton3->setMenuValue(row);
            w.BevelButton3_Action(w.BevelButton3);
            QVERIFY(!mygallery::existing());
            QVERIFY(w.Backdrop().isNull());
        }

        w.BevelButton3->setMenuValue(0);
        w.BevelButton3_Action(w.BevelButton3);
        QCOMPARE(spoken(), QStringList({"my gallery"}));
        QVERIFY(w.mygalleryisvisible);
        mygallery *gallery = mygallery::existing();
        QVERIFY(gallery && gallery->isVisible());
        QCOMPARE(gallery->windowTitle(), QStringLiteral("gallery"));
        QCOMPARE(gallery->galleryhtml()->pageText(),
                 pictures::chooserPage(FolderItem(pictures.path() + "/half.png")));
        const QImage backdrop = w.Backdrop().toImage();
        QCOMPARE(backdrop.size(), QSize(w.Width(), w.Height()));
        QCOMPARE(backdrop.pixelColor(w.Width() / 4, w.Height() / 2), QColor(0, 0, 255));
        QCOMPARE(backdrop.pixelColor(3 * w.Width() / 4, w.Height() / 2), QColor(255, 0, 0));
        QCOMPARE(w.timerfolderpictures->mode(), 0);

        // The chooser marked the gallery as shown: the toggle closes it and
        // starts no slideshow; the next press opens it and starts one.
        w.BevelButton2_Action(w.BevelButton2);
        QVERIFY(!w.mygalleryisvisible);
        QTRY_VERIFY(!mygallery::existing());
        QCOMPARE(w.timerfolderpictures->mode(), 0);
        w.BevelButton2_Action(w.BevelButton2);
        QVERIFY(w.mygalleryisvisible);
        QVERIFY(mygallery::existing());
        QCOMPARE(w.timerfolderpictures->mode(), 2);
        QCOMPARE(w.timerfolderpictures->period(), 100);
        w.BevelButton2_Action(w.BevelButton2);
        QTRY_VERIFY(!mygallery::existing());
        QCOMPARE(w.timerfolderpictures->mode(), 0);
        w.gresources = resources;
        w.lookinside();
    }

    // Pictures dropped on the chooser become its icon.
    void chooserDrop()
    {
        Window1 &w = window();
        QMimeData picture;
        picture.setImageData(solid(Qt::red, 16, 16));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!w.BevelButton3_DragEnter(w.BevelButton3, &enter));
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        w.BevelButton3_DropObject(w.BevelButton3, &drop);
        QCOMPARE(spoken(), QStringList({"drag enter", "picture available 11"}));
        QVERIFY(!w.BevelButton3->icon().isNull());
        // A file is no picture for the chooser.
        std::unique_ptr<QMimeData> file(fileData({m_dir.path() + "/a b/x.pdf"}));
        QDragEnterEvent fileEnter(QPoint(1, 1), Qt::CopyAction, file.get(), Qt::LeftButton, Qt::NoModifier);
        QVERIFY(w.BevelButton3_DragEnter(w.BevelButton3, &fileEnter));
    }

    // The drop canvas: a picture becomes its backdrop; a file names itself.
    void canvasDrop()
    {
        Window1 &w = window();
        QVERIFY(w.Canvas3->acceptDrops());
        QMimeData picture;
        picture.setImageData(solid(Qt::cyan, 10, 10));
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        w.Canvas3_DropObject(w.Canvas3, &drop);
        QCOMPARE(w.Canvas3->backdrop().toImage().pixelColor(5, 5), QColor(Qt::cyan));
        std::unique_ptr<QMimeData> file(fileData({m_dir.path() + "/a b/x.pdf"}));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, file.get(), Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!w.Canvas3_DragEnter(w.Canvas3, &enter));
        QDropEvent fileDrop(QPointF(1, 1), Qt::CopyAction, file.get(), Qt::LeftButton, Qt::NoModifier);
        w.Canvas3_DropObject(w.Canvas3, &fileDrop);
        QCOMPARE(spoken(), QStringList({"drop picture 98", "drag enter on canvas", "drop picture 98",
                                        "says not a picture", "x.pdf"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("x.pdf"));
    }

    // ----- The slideshow

    void slideshow()
    {
        Window1 &w = window();
        const QString images = m_folder + "/images";
        testenv::writeFile(images + "/x.txt", QStringLiteral("text"));
        QVERIFY(solid(Qt::red).save(images + "/a.jpg"));
        QVERIFY(solid(Qt::green).save(images + "/c.png"));
        // A one-pixel GIF (Qt reads GIF but does not write it).
        QFile gif(images + "/b.GIF");
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write(QByteArray::fromHex("47494638396101000100800000ffffff0000002c00000000010001000002024401003b"));
        gif.close();
        w.gbackdroppicturenumber = 1;
        w.mygalleryisvisible = false;
        w.gimagesfolder = FolderItem();

        // The toggle opens the gallery; the first tick comes after 100 ms
        // and sets the period of the next ones.
        w.BevelButton2_Action(w.BevelButton2);
        mygallery *gallery = mygallery::existing();
        QVERIFY(gallery);
        QTRY_COMPARE(gallery->windowTitle(), QStringLiteral("a.jpg (1/3)"));
        QCOMPARE(w.timerfolderpictures->period(), 1111);
        QCOMPARE(w.gimagesfolder.nativePath(), images);
        QCOMPARE(gallery->galleryhtml()->pageText(), pictures::slideshowPage(FolderItem(images + "/a.jpg")));
        w.timerfolderpictures->setMode(0);

        // Then tick by tick.
        QStringList titles;
        for (int i = 0; i < 3; ++i) {
            w.timerfolderpictures_Action(w.timerfolderpictures);
            titles << gallery->windowTitle();
        }
        QCOMPARE(titles, QStringList({"b.GIF (2/3)", "c.png (3/3)", "a.jpg (1/3)"}));

        // With the gallery counted as hidden the counter runs, but nothing
        // is shown.
        w.mygalleryisvisible = false;
        w.timerfolderpictures_Action(w.timerfolderpictures);
        QCOMPARE(gallery->windowTitle(), QStringLiteral("a.jpg (1/3) (2/3)"));
        QCOMPARE(w.gbackdroppicturenumber, 3);
        QCOMPARE(gallery->galleryhtml()->pageText(), pictures::slideshowPage(FolderItem(images + "/a.jpg")));
        w.mygalleryisvisible = true;

        // A picture that cannot be read is skipped, and the counter goes on.
        testenv::writeFile(images + "/c.png", QStringLiteral("no longer a picture"));
        w.timerfolderpictures_Action(w.timerfolderpictures);
        QCOMPARE(gallery->windowTitle(), QStringLiteral("a.jpg (1/3) (2/3) (3/3)"));
        QCOMPARE(w.gbackdroppicturenumber, 1);

        // An empty folder.
        for (const char *name : {"x.txt", "a.jpg", "b.GIF", "c.png"})
            QVERIFY(QFile::remove(images + u'/' + QString::fromLatin1(name)));
        gallery->setWindowTitle(QStringLiteral("gallery"));
        w.timerfolderpictures_Action(w.timerfolderpictures);
        QCOMPARE(gallery->windowTitle(), QStringLiteral("gallery (1/0)"));

        // The gallery's own close button ends the slideshow, and a tick
        // never opens the gallery again.
        w.timerfolderpictures->setMode(2);
        gallery->close();
        QTRY_VERIFY(!mygallery::existing());
        QCOMPARE(w.timerfolderpictures->mode(), 0);
        w.timerfolderpictures_Action(w.timerfolderpictures);
        QVERIFY(!mygallery::existing());
        QVERIFY(w.mygalleryisvisible);
        w.mygalleryisvisible = false;
    }
};

VAXO_TEST_MAIN(TstDrops)
#include "tst_drops.moc"
