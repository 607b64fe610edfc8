// The bookshelf page asks the configured upload site for its shelf
// picture: with VAXO_UPLOAD_URL pointing at a server on this machine, the
// three pictures come from that server and show.

#include "bookfixture.h"
#include "kits/htmlview.h"
#include "testenv.h"
#include "webtest.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Six line ends stand between the parts of every book text these tests build; a title block,
// author and one chapter give the bookshelf page a book to show.
const QString six(6, '\n');
const QString kBook = " Book\n\nAuthor" + six + "Chapter 1\n\nThe first.\n";

// Answers every GET with a small JPEG picture and keeps the paths asked
// for.
class PictureServer : public QObject {
public:
    QList<QByteArray> paths;

    // The picture is encoded once, here, and every request gets the same bytes, so its width of 40
    // later tells the page's images apart from any other source.
    PictureServer()
    {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(QColor(160, 82, 45));
        QBuffer b(&m_jpeg);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "JPG");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection in one signal, since several can queue before the
            // slot runs; each socket is then served from its own readyRead.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    // Listens on any free local port; port() is only meaningful after this returns true.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

private:
    void read(QTcpSocket *s)
    {
        // Bytes of one request may arrive over several readyRead calls, so they gather per socket
        // until the blank line that ends the headers.
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        // The path is the second word of the request line: "GET /simple/shelf12.jpg HTTP/1.1"
        // gives "/simple/shelf12.jpg"; a line with fewer words gives an empty path.
        paths.append(buf.left(buf.indexOf("\r\n")).split(' ').value(1));
        buf.clear();
        // Content-Length and Connection: close let the client know where the body ends, and the
        // socket is closed right after the reply.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(m_jpeg.size())
                 + "\r\nConnection: close\r\n\r\n" + m_jpeg);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_jpeg;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
}  // namespace

class TstShelfPicture : public QObject {
    Q_OBJECT
    PictureServer m_server;

private slots:
    void initTestCase()
    {
        // The port is known only once listening succeeds, and the address must be set before any
        // window is opened.
        QVERIFY(m_server.listen());
        // Read once, when the program first asks: before any window.
        qputenv("VAXO_UPLOAD_URL", QStringLiteral("http://127.0.0.1:%1/vaxo/simple.py").arg(m_server.port()).toUtf8());
    }

    void pictureFromTheConfiguredSite()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->resize(1200, 800);
        w->show();
        w->dotabslibrary();
        QVERIFY(w->bookshelf->isVisible());
        // The page must finish loading before its images can be checked.
        QVERIFY2(QTest::qWaitFor([&] { return w->bookshelf->isLoaded(); }, testenv::kProgramBound), "the bookshelf page's load");
        QVERIFY2(QTest::qWaitFor([&] { return !m_server.paths.isEmpty(); }, testenv::kProgramBound),
                 "the shelf picture asked of the configured site");
        // Only the first request is checked; later ones may repeat it for the other pictures.
        QCOMPARE(m_server.paths.first(), QByteArray("/simple/shelf12.jpg"));
        // True only when every image on the page has loaded with a natural width of 40, the width
        // of the server's picture.
        const QString shown = "Array.prototype.every.call(document.images,function(i){return i.complete&&i.naturalWidth==40})";
        QVERIFY2(QTest::qWaitFor([&] { return webtest::evaluate(w->bookshelf, shown).toBool(); }, testenv::kProgramBound),
                 "the three shelf pictures shown");
        // Exactly three pictures, so the check above did not pass on a page with no images.
        QCOMPARE(webtest::evaluate(w->bookshelf, "document.images.length").toInt(), 3);
    }
};

VAXO_TEST_MAIN(TstShelfPicture)
#include "tst_shelfpicture.moc"
