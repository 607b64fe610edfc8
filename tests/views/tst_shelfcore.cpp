// The library bookshelf's core: which entries are shelves and books, the
// scan of a working folder into list rows, covers and notices, the cover
// placement for the viewer's size, the snap to a shelf row, the banner day
// and page, and the scaled reading of cover pictures.

#include "shelffixture.h"
#include "testenv.h"
#include "views/shelfcore.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace shelf;

namespace {
QString freshFolder(const QString &name)
{
    const QString path = qEnvironmentVariable("HOME") + u'/' + name;
    QDir(path).removeRecursively();
    shelffixture::folder(path);
    return path;
}

QStringList shelfRow(const QString &name)
{
    return {name, QString(), QString(), QString()};
}

QStringList bookRow(const QString &name, int s, int b)
{
    return {QStringLiteral("->"), name, QString::number(s), QString::number(b)};
}
}  // namespace

class TstShelfCore : public QObject {
    Q_OBJECT
private slots:
    void shelfNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shelf");
        QTest::addColumn<bool>("book");
        QTest::newRow("a folder name") << "Fiction" << true << true;
        QTest::newRow("images") << "images" << false << true;
        QTest::newRow("IMAGES") << "IMAGES" << false << true;
        QTest::newRow("not-really-here") << "not-really-here" << false << true;
        QTest::newRow("Not-Really-Here") << "Not-Really-Here" << false << true;
        QTest::newRow("hidden") << ".hidden" << false << false;
        QTest::newRow("a dot inside") << "old.drafts" << false << true;
        QTest::newRow("the book file") << "howto-40.qxm" << false << true;
        QTest::newRow("images with more") << "images2" << true << true;
        QTest::newRow("blank inside") << "Short Stories" << true << true;
    }
    void shelfNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, shelf);
        QFETCH(bool, book);
        QCOMPARE(isShelf(name), shelf);
        QCOMPARE(isBook(name), book);
    }

    void tags_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("tag");
        QTest::newRow("plain") << "Moby" << 1 << 2 << "Moby 12";
        QTest::newRow("cut at the first dot") << "The.Raven" << 2 << 3 << "The 23";
        QTest::newRow("volume") << "vol.2" << 3 << 4 << "vol 34";
        QTest::newRow("blank in the name") << "Short Stories" << 1 << 1 << "Short Stories 11";
        QTest::newRow("tenth book") << "Tenth" << 1 << 10 << "Tenth 110";
    }
    void tags()
    {
        QFETCH(QString, book);
        QFETCH(int, s);
        QFETCH(int, b);
        QFETCH(QString, tag);
        QCOMPARE(helpTag(book, s, b), tag);
    }

    void namesSortWithoutRegardToCase()
    {
        QStringList names{"beta", "Banana", "alpha", "apple", "Alpha", "Zed", "_x"};
        sortNames(names);
        QCOMPARE(names, (QStringList{"_x", "Alpha", "alpha", "apple", "Banana", "beta", "Zed"}));
    }

    // The working folder of the example: only Fiction, Poetry and README
    // are shelves; a book without a cover keeps its number.
    void scanWorkingFolder()
    {
        const QString wf = freshFolder(QStringLiteral("scan1"));
        for (const char *f : {"images", "IMAGES", "not-really-here", ".hidden", "old.drafts"})
            shelffixture::book(wf, QString::fromLatin1(f), QStringLiteral("Inside"));
        shelffixture::book(wf, QStringLiteral("Fiction"), QStringLiteral("Moby"));
        shelffixture::book(wf, QStringLiteral("Poetry"), QStringLiteral("Annabel"));
        shelffixture::bookWithoutCover(wf, QStringLiteral("Poetry"), QStringLiteral("Lenore"));
        shelffixture::book(wf, QStringLiteral("Poetry"), QStringLiteral("The.Raven"));
        testenv::writeFile(wf + QStringLiteral("/Poetry/.notes"), QStringLiteral("x"));
        testenv::writeFile(wf + QStringLiteral("/README"), QStringLiteral("x"));
        testenv::writeFile(wf + QStringLiteral("/howto-40.qxm"), QStringLiteral("x"));

        const Scan s = scan(wf);
        const QList<QStringList> rows = {shelfRow("Fiction"), bookRow("Moby", 1, 1),
                                         shelfRow("Poetry"),  bookRow("Annabel", 2, 1),
                                         bookRow("Lenore", 2, 2), bookRow("The.Raven", 2, 3),
                                         shelfRow("README")};
        QCOMPARE(s.rows, rows);
        QCOMPARE(s.covers.size(), 3);
        const QStringList tags{"Moby 11", "Annabel 21", "The 23"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s.covers[i].canvas, i + 1);
            QCOMPARE(s.covers[i].tag, tags[i]);
        }
        QCOMPARE(s.covers[2].path, wf + QStringLiteral("/Poetry/The.Raven/The.Raven.jpg"));
        QVERIFY(s.notices.isEmpty());
    }

    // Folder order is the file system's: the scan sorts it.
    void shelvesAndBooksInNameOrder()
    {
        const QString wf = freshFolder(QStringLiteral("scan2"));
        for (const char *shelf : {"cherry", "Apple", "banana"}) {
            for (const char *book : {"zeta", "Eta", "beta"})
                shelffixture::book(wf, QString::fromLatin1(shelf), QString::fromLatin1(book));
        }
        const Scan s = scan(wf);
        QStringList tags;
        for (const Cover &c : s.covers)
            tags << c.tag;
        QCOMPARE(tags, (QStringList{"beta 11", "Eta 12", "zeta 13", "beta 21", "Eta 22", "zeta 23",
                                    "beta 31", "Eta 32", "zeta 33"}));
        QCOMPARE(s.rows[0], shelfRow("Apple"));
        QCOMPARE(s.rows[4], shelfRow("banana"));
    }

    // From the 34th cover on every cover goes to canvas 33 again.
    void moreCoversThanCanvases()
    {
        const QString wf = freshFolder(QStringLiteral("scan3"));
        for (int i = 1; i <= 35; ++i)
            shelffixture::book(wf, QStringLiteral("Big"), QStringLiteral("b%1").arg(i, 2, 10, QChar(u'0')));
        const Scan s = scan(wf);
        QCOMPARE(s.rows.size(), 36);
        QCOMPARE(s.covers.size(), 35);
        for (int i = 0; i < 35; ++i)
            QCOMPARE(s.covers[i].canvas, qMin(i + 1, 33));
        const auto paths = s.finalPaths();
        QVERIFY(paths[0].isEmpty());
        QCOMPARE(paths[32], wf + QStringLiteral("/Big/b32/b32.jpg"));
        QCOMPARE(paths[33], wf + QStringLiteral("/Big/b35/b35.jpg"));
        QCOMPARE(s.covers.last().tag, QStringLiteral("b35 135"));
    }

    // A shelf that is a link to nothing does not exist: "not exists", its
    // row and number stay. A cover whose name no file can have: "nil", the
    // book keeps its row and number. A shelf that is a file says nothing.
    void notices()
    {
        const QString wf = freshFolder(QStringLiteral("scan4"));
        QVERIFY(QFile::link(wf + QStringLiteral("/nowhere"), wf + QStringLiteral("/Gone")));
        const QString longName = QString(251, u'n');  // 251 + ".jpg" is 255 bytes: fits
        const QString tooLong = QString(252, u'n');
        shelffixture::bookWithoutCover(wf, QStringLiteral("Long"), tooLong);
        shelffixture::book(wf, QStringLiteral("Long"), longName);
        shelffixture::book(wf, QStringLiteral("Long"), QStringLiteral("zz"));
        testenv::writeFile(wf + QStringLiteral("/Notes"), QStringLiteral("x"));

        const Scan s = scan(wf);
        const QList<QStringList> rows = {shelfRow("Gone"), shelfRow("Long"), bookRow(longName, 2, 1),
                                         bookRow(tooLong, 2, 2), bookRow("zz", 2, 3), shelfRow("Notes")};
        QCOMPARE(s.rows, rows);
        QCOMPARE(s.notices, (QStringList{"not exists", "nil"}));
        QCOMPARE(s.covers.size(), 2);
        QCOMPARE(s.covers[0].tag, longName + QStringLiteral(" 21"));
        QCOMPARE(s.covers[1].tag, QStringLiteral("zz 23"));
    }

    void noFolder()
    {
        const Scan s = scan(qEnvironmentVariable("HOME") + QStringLiteral("/no-such-folder"));
        QVERIFY(s.rows.isEmpty());
        QVERIFY(s.covers.isEmpty());
        // An empty path is no folder, not the current directory.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(freshFolder(QStringLiteral("cwd")));
        shelffixture::book(QDir::currentPath(), QStringLiteral("Here"), QStringLiteral("Book"));
        QVERIFY(scan(QString()).rows.isEmpty());
        QDir::setCurrent(cwd);
    }

    void codes_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("The 23") << "The 23" << 2 << 3;
        QTest::newRow("one character") << "5" << 5 << 0;
        QTest::newRow("tenth book") << "Tenth 110" << 1 << 0;
        QTest::newRow("letters give 0") << "Moby" << 0 << 0;
        QTest::newRow("non-ASCII digit gives 0") << QString::fromUtf8("x \u0662\u0663") << 0 << 0;
    }
    void codes()
    {
        QFETCH(QString, tag);
        QFETCH(int, row);
        QFETCH(int, column);
        const Code c = shelfCode(tag);
        QCOMPARE(c.row, row);
        QCOMPARE(c.column, column);
    }

    // A viewer 1600 x 825 at top 65: covers 160 x 82 (82.5 cut), row tops
    // 65 + 825 x f - 82, cut toward zero (row 2: 387.25 gives 387).
    void placement_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");  // -1: stays
        QTest::newRow("no book: row 0, left of the view") << "" << -100 << 106;
        QTest::newRow("first book of shelf 1") << "Moby 11" << 100 << 238;
        QTest::newRow("The 23") << "The 23" << 500 << 387;
        QTest::newRow("shelf 3") << "x 38" << 1500 << 511;
        QTest::newRow("shelf 4") << "x 42" << 300 << 651;
        QTest::newRow("shelf 5") << "x 51" << 100 << 775;
        QTest::newRow("ninth book beyond the right edge") << "x 19" << 1700 << 238;
        QTest::newRow("shelf 6 keeps its top") << "x 61" << 100 << -1;
        QTest::newRow("tenth book: row 1, column 0") << "x 110" << -100 << 238;
    }
    void placement()
    {
        QFETCH(QString, tag);
        QFETCH(int, left);
        QFETCH(int, top);
        const CoverPlace p = placeCover(tag, 1600, 825, 65);
        QCOMPARE(p.width, 160);
        QCOMPARE(p.height, 82);
        QCOMPARE(p.left, left);
        QCOMPARE(p.top.value_or(-1), top);
        QCOMPARE(p.rowTops, (RowTops{106, 238, 387, 511, 651, 775}));
    }

    void placementOtherSizes_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("left");    // of column 1
        QTest::addColumn<int>("leftc0");  // of column 0
        QTest::addColumn<RowTops>("tops");
        // 100 x 0.15 is exactly 15: no row drops a pixel.
        QTest::newRow("100 x 100") << 100 << 100 << 6 << -6 << RowTops{70, 86, 104, 119, 136, 151};
        QTest::newRow("1601 x 826") << 1601 << 826 << 100 << -100 << RowTops{106, 239, 387, 511, 652, 775};
        QTest::newRow("empty viewer") << 0 << 0 << 0 << 0 << RowTops{65, 65, 65, 65, 65, 65};
    }
    void placementOtherSizes()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(int, left);
        QFETCH(int, leftc0);
        QFETCH(RowTops, tops);
        QCOMPARE(placeCover(QStringLiteral("a 11"), W, H, 65).left, left);
        QCOMPARE(placeCover(QString(), W, H, 65).left, leftc0);
        QCOMPARE(placeCover(QString(), W, H, 65).rowTops, tops);
    }

    void snap_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("row");
        QTest::newRow("halfway between rows 2 and 3: the higher") << 449 << 2;
        QTest::newRow("a pixel nearer row 3") << 450 << 3;
        QTest::newRow("on row 4") << 651 << 4;
        QTest::newRow("far below: row 5") << 5000 << 5;
        QTest::newRow("above row 0: row 1, never 0") << 0 << 1;
        QTest::newRow("99999 from the nearest row: stays") << 775 + 99999 << -1;
        QTest::newRow("99998 from it: row 5") << 775 + 99998 << 5;
    }
    void snap()
    {
        QFETCH(int, top);
        QFETCH(int, row);
        QCOMPARE(snapRow(top, RowTops{106, 238, 387, 511, 651, 775}), row);
    }

    void bannerDays_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("day");
        QTest::newRow("v0.40") << "v0.40" << "30";
        QTest::newRow("ending in 15") << "v1.15" << "05";
        QTest::newRow("ending in 10") << "v0.10" << "00";
        QTest::newRow("ending in 05") << "v0.05" << "-5";
        QTest::newRow("ending in 99") << "v0.99" << "89";
        QTest::newRow("no number") << "vx" << "-10";
        QTest::newRow("one character") << "7" << "-3";
    }
    void bannerDays()
    {
        QFETCH(QString, caption);
        QFETCH(QString, day);
        QCOMPARE(bannerDay(caption), day);
    }

    // The shelf picture stands on the configured upload site.
    void pictureAddress_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("address");
        QTest::newRow("none: the built-in site") << "" << "https://upload.vaxo.example/simple/shelf12.jpg";
        QTest::newRow("a local server") << "http://127.0.0.1:8080/vaxo/simple.py"
                                        << "http://127.0.0.1:8080/simple/shelf12.jpg";
        QTest::newRow("a publisher's site") << "https://user:secret@books.example.org/up/load.py?x=1#top"
                                            << "https://books.example.org/simple/shelf12.jpg";
        QTest::newRow("no web address") << "ftp://books.example.org/x" << "https://upload.vaxo.example/simple/shelf12.jpg";
        QTest::newRow("no address at all") << "not an address" << "https://upload.vaxo.example/simple/shelf12.jpg";
    }
    void pictureAddress()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, address);
        QCOMPARE(shelfPictureAddress(endpoint), address);
        QVERIFY(bookshelfPage(QStringLiteral("v0.40"), endpoint).contains("<img src=" + address + " style="));
    }

    void page()
    {
        const QString address = shelfPictureAddress();
        QVERIFY(address.startsWith(QStringLiteral("https://")));
        QVERIFY(address.endsWith(QStringLiteral("/simple/shelf12.jpg")));
        const QString img = "<img src=" + address
            + " style=-webkit-user-select:none;-moz-user-select:none;margin:0;padding:0;"
              "-ms-user-select:none;user-select:none;width:100%;height:33.3%>";
        const QString div = "<div style=width:100%;height:100%;margin:0;padding:0;>";
        QCOMPARE(bookshelfPage(QStringLiteral("v0.40")),
                 div + div + img + img + img
                     + "<h5 style=position:absolute;left:75px;top:15px;color:yellow;font-size:24px;"
                       "text-align:left;text-indent:0>bookshelf interface looks ok, but is only skin-deep... "
                       "-- 2017/08/30 -- (vaxo-hh-v0.40)</h1></div></div>");
    }

    void readSizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("read");
        QTest::newRow("tall") << QSize(3000, 4000) << QSize(360, 480);
        QTest::newRow("wide") << QSize(4000, 3000) << QSize(480, 360);
        QTest::newRow("small stays") << QSize(30, 40) << QSize(30, 40);
        QTest::newRow("thin line keeps a pixel") << QSize(10000, 2) << QSize(480, 1);
        QTest::newRow("unknown") << QSize() << QSize();
        QTest::newRow("empty") << QSize(0, 10) << QSize();
    }
    void readSizes()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, read);
        QCOMPARE(coverReadSize(source, kCoverBound), read);
    }

    void readCovers()
    {
        const QString wf = freshFolder(QStringLiteral("read"));
        shelffixture::book(wf, QStringLiteral("S"), QStringLiteral("big"), QSize(1200, 1600), Qt::red);
        shelffixture::book(wf, QStringLiteral("S"), QStringLiteral("small"), QSize(30, 40));
        const QImage big = readCover(wf + QStringLiteral("/S/big/big.jpg"));
        QCOMPARE(big.size(), QSize(360, 480));
        QVERIFY(qRed(big.pixel(180, 240)) > 200);
        QCOMPARE(readCover(wf + QStringLiteral("/S/small/small.jpg")).size(), QSize(30, 40));
        testenv::writeFile(wf + QStringLiteral("/S/bad/bad.jpg"), QStringLiteral("not a picture"));
        QVERIFY(readCover(wf + QStringLiteral("/S/bad/bad.jpg")).isNull());
        testenv::writeFile(wf + QStringLiteral("/S/empty/empty.jpg"), QString());
        QVERIFY(readCover(wf + QStringLiteral("/S/empty/empty.jpg")).isNull());
        QVERIFY(readCover(wf + QStringLiteral("/S/none/none.jpg")).isNull());
        // A JPEG cut short after its header: its size is known, the rest
        // cannot be read whole; no crash, at most a partial picture.
        QFile whole(wf + QStringLiteral("/S/big/big.jpg"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray head = whole.read(600);
        QFile cut(wf + QStringLiteral("/S/cut.jpg"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(head);
        cut.close();
        const QImage partial = readCover(cut.fileName());
        QVERIFY(partial.isNull() || partial.size() == QSize(360, 480));
    }
};

VAXO_TEST_MAIN(TstShelfCore)
#include "tst_shelfcore.moc"
