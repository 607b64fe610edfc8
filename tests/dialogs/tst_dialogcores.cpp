// The side windows' cores: the accepted file kinds, the pictures of a
// folder and the slideshow's steps, the gallery pages, the external-link
// address.

#include "dialogs/externallink.h"
#include "dialogs/filetypes.h"
#include "dialogs/picturescore.h"
#include "testenv.h"

#include <QDir>
#include <QTemporaryDir>

// Each private slot is one Qt Test case; a slot with a _data partner runs once for every row that
// partner adds, and fetches the row's columns by name.
class TstDialogCores : public QObject {
    Q_OBJECT
private slots:
    void fileTypes()
    {
        // The kinds form one string with a semicolon after every name, the last one included; the
        // loop below rebuilds it from the six members to show that All() follows their order.
        QCOMPARE(FileTypes1::All(), QStringLiteral("text/plain;special/folder;special/any;image/jpeg;image/png;image/gif;"));
        const FileTypes1 &t = FileTypes1::instance();
        // This array must list the kinds in the same order as All(); a kind added to one but not
        // the other makes the comparison below fail.
        const FileType *members[] = {&t.pText, &t.pSpecialFolder, &t.pAny, &t.pJpeg, &t.pPng, &t.pImageGif};
        QString joined;
        for (const FileType *m : members)
            joined += m->Name + u';';
        QCOMPARE(joined, FileTypes1::All());
        // Extensions are separated by semicolons and start with dots, but unlike All() they have
        // no semicolon after the last entry.
        QCOMPARE(t.pText.Extensions, QStringLiteral(".qxm"));
        QCOMPARE(t.pJpeg.Extensions, QStringLiteral(".jfif;.jpe;.jpeg;.jpg"));
        QCOMPARE(t.pJpeg.MacType, QStringLiteral("JPEG"));
        QCOMPARE(t.pPng.MacCreator, QStringLiteral("ogle"));
        QCOMPARE(t.pSpecialFolder.MacCreator, QStringLiteral("MACS"));
        QCOMPARE(t.pAny.MacType, QStringLiteral("????"));
        // instance() returns the same object on every call, so the reference taken above still
        // points at it.
        QCOMPARE(&FileTypes1::instance(), &t);
    }

    void fileTypesTake_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("taken");
        const QString all = FileTypes1::All();
        QTest::newRow("any file") << all << "/tmp/a b/x.pdf" << false << true;
        QTest::newRow("a folder") << all << "/tmp/a b" << true << true;
        // The extension match ignores letter case, so ".QXM" is taken as the ".qxm" book kind.
        QTest::newRow("book only: book") << "text/plain;" << "/x/howto-40.QXM" << false << true;
        QTest::newRow("book only: text") << "text/plain;" << "/x/notes.txt" << false << false;
        // A folder is refused when the kinds lack special/folder, even if its name ends in a book
        // extension.
        QTest::newRow("book only: folder") << "text/plain;" << "/x/book.qxm" << true << false;
        // ".JPE" matches the ".jpe" entry of the jpeg kind, while png is refused in the next row
        // because its kind is not listed.
        QTest::newRow("pictures: jpe") << "image/jpeg;image/gif;" << "/x/p.JPE" << false << true;
        QTest::newRow("pictures: png") << "image/jpeg;image/gif;" << "/x/p.png" << false << false;
        QTest::newRow("folders: file") << "special/folder;" << "/x/p.png" << false << false;
        // With no kinds nothing is taken, and with no path nothing is taken even when every kind,
        // special/any included, is allowed.
        QTest::newRow("no kinds") << "" << "/x/p.png" << false << false;
        QTest::newRow("no path") << all << "" << false << false;
    }
    void fileTypesTake()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, path);
        QFETCH(bool, folder);
        // QTEST compares the result of takes() with the row's "taken" column.
        QTEST(FileTypes1::instance().takes(kinds, path, folder), "taken");
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<bool>("slideshow");
        // The chooser takes only jpg and png, and the slideshow also takes gif; neither takes
        // jpeg, and letter case is ignored.
        QTest::newRow("jpg") << "a.jpg" << true << true;
        QTest::newRow("JPG") << "cover.JPG" << true << true;
        QTest::newRow("png") << "b.png" << true << true;
        QTest::newRow("gif") << "c.gif" << false << true;
        QTest::newRow("GIF") << "b.GIF" << false << true;
        // The match looks anywhere in the name, not just at its end, so "notes.jpg.txt" counts as
        // a picture for both.
        QTest::newRow("anywhere in the name") << "notes.jpg.txt" << true << true;
        QTest::newRow("jpeg") << "d.jpeg" << false << false;
        QTest::newRow("text") << "x.txt" << false << false;
    }
    void pictureNames()
    {
        QFETCH(QString, name);
        QTEST(pictures::isChooserPicture(name), "chooser");
        QTEST(pictures::isSlideshowPicture(name), "slideshow");
    }

    // Folder order is by name, letter case ignored; folders count too.
    void folderNames()
    {
        // QTemporaryDir removes the folder and its files when dir goes out of scope at the end of
        // the slot.
        QTemporaryDir dir;
        for (const char *name : {"notes.jpg.txt", "c.gif", "b.png", "cover.JPG"})
            testenv::writeFile(dir.path() + u'/' + QString::fromLatin1(name), QStringLiteral("x"));
        // A folder whose name looks like a picture is listed among the files; with case ignored,
        // "A folder.png" sorts before "b.png".
        QDir(dir.path()).mkdir(QStringLiteral("A folder.png"));
        QCOMPARE(pictures::folderNames(FolderItem(dir.path())),
                 QStringList({"A folder.png", "b.png", "c.gif", "cover.JPG", "notes.jpg.txt"}));
        // A missing folder and a FolderItem with no path both give an empty list rather than
        // failing.
        QCOMPARE(pictures::folderNames(FolderItem(dir.path() + "/missing")), QStringList());
        QCOMPARE(pictures::folderNames(FolderItem()), QStringList());
    }

    // One tick after another over the same folder: the counter runs
    // through the pictures and starts again after the last one.
    void slideshowRun()
    {
        // Only three of these names are slideshow pictures: x.txt is skipped, which leaves a.jpg,
        // b.GIF and c.png.
        const QStringList names = {"x.txt", "a.jpg", "b.GIF", "c.png"};
        // The counter numbers the pictures from 1; it does not count the other entries.
        int counter = 1;
        QStringList titles;
        for (int tick = 0; tick < 4; ++tick) {
            const pictures::SlideshowStep s = pictures::slideshowTick(names, counter);
            // shown is an index into names, or -1 when nothing is shown; count() gives the "
            // (n/m)" suffix added to the title.
            titles << (s.shown >= 0 ? names.at(s.shown) : QString()) + s.count();
            // Feeding next back in gives the counter 1, then 2, then 3, then 1, so the fourth tick
            // shows a.jpg again.
            counter = s.next;
        }
        QCOMPARE(titles, QStringList({"a.jpg (1/3)", "b.GIF (2/3)", "c.png (3/3)", "a.jpg (1/3)"}));
    }

    void slideshowTick_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("next");
        const QStringList four = {"x.txt", "a.jpg", "b.GIF", "c.png"};
        // With no pictures nothing is shown, the count reads " (1/0)" and the counter stays at 1.
        QTest::newRow("empty folder") << QStringList() << 1 << -1 << " (1/0)" << 1;
        QTest::newRow("no pictures") << QStringList({"x.txt"}) << 1 << -1 << " (1/0)" << 1;
        // Counter 3 of 3 picks c.png, which sits at index 3 of names because x.txt holds index 0,
        // and next wraps back to 1.
        QTest::newRow("last picture wraps") << four << 3 << 3 << " (3/3)" << 1;
        // Pictures removed while it ran: the counter is above the
        // pictures but not above the entries; nothing is shown, then 1.
        QTest::newRow("above the pictures") << QStringList({"a.jpg", "x.txt", "y.txt"}) << 3 << -1 << " (3/1)" << 1;
        // Above the entries: counted as 0, and the next tick starts at 1.
        QTest::newRow("above the entries") << QStringList({"a.jpg"}) << 5 << -1 << " (0/1)" << 1;
        // Counter 0 is below the first picture: nothing is shown, the count keeps 0, and the next
        // tick starts at 1.
        QTest::newRow("counter 0") << four << 0 << -1 << " (0/3)" << 1;
    }
    void slideshowTick()
    {
        QFETCH(QStringList, names);
        QFETCH(int, counter);
        const pictures::SlideshowStep s = pictures::slideshowTick(names, counter);
        QTEST(s.shown, "shown");
        QTEST(s.count(), "count");
        QTEST(s.next, "next");
    }

    // The pages carry the picture's percent-encoded URL: a name with
    // blanks, quotes and ">" cannot end the style value or the tag.
    void galleryPages()
    {
        const FolderItem picture(QStringLiteral("/p/a b\">x.jpg"));
        // The blank, the double quote and ">" become %20, %22 and %3E in the file URL.
        QCOMPARE(picture.urlPath(), QStringLiteral("file:///p/a%20b%22%3Ex.jpg"));
        // The slideshow page leaves the style value unquoted, so only this encoding keeps the
        // URL's characters from ending it; the chooser page below puts the style value in quotes.
        QCOMPARE(pictures::slideshowPage(picture),
                 QStringLiteral("<body style=background-color:black;background-repeat:no-repeat;"
                                "background-position:center;background-size:contain;"
                                "background-image:url(\"file:///p/a%20b%22%3Ex.jpg\") alt=morlex>"));
        // A path starting with ":/" names a Qt resource and becomes a qrc: URL.
        QCOMPARE(pictures::chooserPage(FolderItem(QStringLiteral(":/resources/pictures/ceiling.png"))),
                 QStringLiteral("<body style=\"background-color:honeydew;font-size:123%;font-family:serif;"
                                "background-repeat:no-repeat;"
                                "background-image:url(qrc:/resources/pictures/ceiling.png)\">"));
    }

    void externalAddress_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        // The address is the title's text before this notice; the capitals row shows the notice is
        // matched whatever its letter case.
        const QString tail = QStringLiteral(" external link cancelled -- get back to writing");
        QTest::newRow("https") << "https://ex.org/p" + tail << "https://ex.org/p" << true;
        QTest::newRow("capitals") << "https://ex.org/p EXTERNAL LINK cancelled -- get back to writing"
                                  << "https://ex.org/p" << true;
        QTest::newRow("http with query") << "http://ex.org/a?b=c&d=e|f" + tail << "http://ex.org/a?b=c&d=e|f"
                                         << true;
        // With only blanks before the notice the address is empty, which is no web URL.
        QTest::newRow("empty address") << "   external link cancelled" << "" << false;
        // Only http and https with a host count as web addresses: the file, javascript and data
        // schemes, an empty host and a relative address all fail.
        QTest::newRow("file") << "file:///etc/passwd" + tail << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" + tail << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,hi" + tail << "data:text/html,hi" << false;
        QTest::newRow("no host") << "https:///p" + tail << "https:///p" << false;
        QTest::newRow("relative") << "ex.org/p" + tail << "ex.org/p" << false;
        // A title without the notice yields no address at all.
        QTest::newRow("no notice") << "https://ex.org/p" << "" << false;
    }
    void externalAddress()
    {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QCOMPARE(externallink::address(title), address);
        // address() returns a non-web address unchanged as text, and only webUrl() decides whether
        // it is valid.
        QTEST(externallink::webUrl(address).isValid(), "web");
    }
};

VAXO_TEST_MAIN(TstDialogCores)
#include "tst_dialogcores.moc"
