// The upload client against a real HTTP server on 127.0.0.1, the link cut
// and the "Vu-Up" button.

#include "bookfixture.h"
#include "export/upload.h"
#include "export/uploadcore.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCursor>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <memory>
#include <optional>

namespace {
// Six line ends, the gap the test books put between the title block and each chapter.
const QString six(6, '\n');
// The book every window test opens: a title, an author and two chapters whose texts, "The first."
// and "The second.", let a test tell which chapter was sent.
const QString kBook = " Book\n\nAuthor" + six + "Chapter 1\n\nThe first.\n" + six + "Chapter 2\n\nThe second.\n";

// A small HTTP/1.1 server: records every request whole and answers each
// with the answer set, or never answers. An answer may wait: delayMs after
// its request, and while held, until release().
class TestServer : public QObject {
    Q_OBJECT
public:
    // One request as read() parsed it: the method and path from the request line, the body cut to
    // exactly Content-Length bytes, and header names lowered so a lookup such as "content-length"
    // matches whatever case the client wrote.
    struct Request {
        QByteArray method, path, body;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };
    // Appended once a head and its whole body have arrived, even when the server is silent, so a
    // test can count posts it never answers.
    QList<Request> requests;
    // When set, requests are still recorded but neither answered nor queued, so the client must
    // end the exchange by its own bound.
    bool silent = false;
    // Written after "HTTP/1.1 " as it stands, reason phrase included, so a test may put control
    // characters in it.
    QByteArray status = "200 OK";
    // Raw header lines, each ending in "\r\n", written between Content-Length and "Connection:
    // close".
    QByteArray extraHeaders;
    QByteArray answer;
    // Any nonzero delay, or held, sends the request's socket to m_waiting instead of answering it
    // at once.
    int delayMs = 0;
    bool held = false;
    // Counted in respond(), so a test can tell that an answer was withheld: windowGoesWhileItWaits
    // expects 0 after release().
    int answered = 0;  // answers written
    int connections = 0;  // connections taken
    // A socket the server answered is in m_answeredSockets before its own disconnectFromHost(), so
    // only a connection the client dropped first counts here.
    int hungUp = 0;       // of them, those the client ended before its answer

    // Listens on the loopback address at a port the system picks; a failed listen fails the
    // running test through QVERIFY and leaves serverPort() at 0.
    TestServer()
    {
        // One newConnection signal may stand for several pending sockets, so the loop takes them
        // all.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                // Each socket's bytes go to read(), which keeps a buffer per socket until a
                // request is whole.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    if (!m_answeredSockets.contains(s))
                        ++hungUp;
                });
            }
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    // The port is known only after listen(), so a test takes the address from here; the default
    // path is the one postsTheEditorText checks.
    QString url(const QString &path = "/vaxo/simple.py") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Answers every waiting request whose delay has passed; one whose delay has not passed is
    // answered by its own single-shot timer. With delayMs 2000 and release() 500 ms after the
    // post, nothing is written here and the timer answers at 2000 ms.
    void release()
    {
        held = false;
        answerDue();
    }

private:
    // The QPointer reads null if the socket was deleted while it waited; due is its delayMs
    // deadline from the moment the request was read.
    struct Waiting {
        QPointer<QTcpSocket> socket;
        QDeadlineTimer due;
    };
    // Marks the socket as answered before writing, so the disconnect that follows is not counted
    // as a hang-up; "Connection: close" and disconnectFromHost() make each connection carry one
    // answer.
    void respond(QTcpSocket *s)
    {
        m_answeredSockets.insert(s);
        ++answered;
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                 + QByteArray::number(answer.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + answer);
        s->disconnectFromHost();
    }
    // i advances only past entries kept, since takeAt() shifts the later ones down; while held,
    // every entry is kept.
    void answerDue()
    {
        for (qsizetype i = 0; i < m_waiting.size();) {
            if (held || !m_waiting[i].due.hasExpired()) {
                ++i;
                continue;
            }
            // A socket gone or no longer connected is dropped unanswered; its disconnect was
            // already counted in hungUp.
            const QPointer<QTcpSocket> socket = m_waiting.takeAt(i).socket;
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                respond(socket);
        }
    }

    // Bytes pile up in the socket's buffer until the blank line that ends the head, then until the
    // body that Content-Length names.
    void read(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        // Split on '\n' alone; the trimmed() calls strip the '\r' that ends each line.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        // A request line "POST /vaxo/simple.py HTTP/1.1" gives method "POST" and path
        // "/vaxo/simple.py"; value() yields an empty array for a missing part.
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        // Starts at 1 to skip the request line.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A line with no name before its colon, or no colon, is skipped.
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without the header the length is 0. The request is whole when the buffer holds the head,
        // the four bytes of "\r\n\r\n" and the body: with end 120 and length 30 that is 154 bytes.
        const qsizetype length = r.headers.value("content-length", "0").toLongLong();
        if (buf.size() < end + 4 + length)
            return;
        r.body = buf.mid(end + 4, length);
        // Anything after the body is dropped with the buffer.
        buf.clear();
        requests.append(r);
        if (silent)
            return;
        // Only a request with no delay on a server that is not held is answered inside read().
        if (delayMs == 0 && !held) {
            respond(s);
            return;
        }
        // The timer fires answerDue() at the deadline; if the server is still held then, the entry
        // waits for release().
        m_waiting.append({s, QDeadlineTimer(delayMs, Qt::PreciseTimer)});
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this] { answerDue(); });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Waiting> m_waiting;
    QSet<QTcpSocket *> m_answeredSockets;
};

// This process's resident memory in KiB (VmRSS), 0 when unknown.
qint64 residentKiB()
{
    // Linux's status file holds a line such as "VmRSS:   12345 kB"; mid(6) drops the name, and the
    // first word left is the count. Where the file is missing the result is 0, which
    // endlessAnswers rejects.
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A server on a thread of its own (the upload's wait must not starve it)
// that answers every post with a body that never ends: chunked as fast as
// the client takes it, chunked slowly, or with a length it never reaches.
// The body starts with a link. While it streams it samples this process's
// resident memory.
class StreamingServer : public QThread {
public:
    // ChunkedFast refills the socket whenever bytes are written, ChunkedSlow adds 100 bytes every
    // 100 ms, LengthNeverReached announces 10^12 bytes and sends raw data.
    enum Mode { ChunkedFast, ChunkedSlow, LengthNeverReached };
    static constexpr char kLink[] = "<a href=https://up.example/endless target=_blank>";

    // start() runs run() on the new thread; acquire() blocks until run() has listened and stored
    // the port, so url() is ready once the constructor returns.
    explicit StreamingServer(Mode mode)
        : m_mode(mode)
    {
        start();
        m_ready.acquire();
    }
    // quit() ends run()'s event loop and wait() joins the thread; the server and its sockets live
    // in run() and go with it.
    ~StreamingServer() override
    {
        quit();
        wait();
    }
    // The port is atomic because run() stores it on the server thread; it stays 0 if listen
    // failed.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/vaxo/simple.py").arg(m_port.load()); }
    // Payload bytes queued so far, chunk framing not counted; read from the test's thread while
    // the server thread writes it.
    qint64 sent() const { return m_sent; }
    // Connections open now; endlessAnswers waits for 0 to see that the client hung up.
    int open() const { return m_open; }
    // The highest resident size sampled while the server ran, in KiB.
    qint64 peakKiB() const { return m_peak; }

protected:
    // Every object made here belongs to this thread, so the server keeps writing while the test's
    // thread waits on the upload.
    void run() override
    {
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost))
            m_port = server.serverPort();
        QTimer sampler;
        // Sampled every 20 ms. The resident size is the whole process's, so it takes in the
        // client's growth; only this thread writes m_peak.
        QObject::connect(&sampler, &QTimer::timeout, [this] { m_peak = std::max(m_peak.load(), residentKiB()); });
        sampler.start(20);
        // The lambda holds server by reference, which stays valid because exec() keeps run() alive
        // until the thread quits.
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket *s = server.nextPendingConnection())
                serve(s);
        });
        // Released only after listen and the connection hook, so no client connects before the
        // server can take it.
        m_ready.release();
        exec();
    }

private:
    void serve(QTcpSocket *s)
    {
        // Paired with the decrement on disconnect, so m_open falls to 0 once every client has hung
        // up.
        ++m_open;
        // Shared pointers give the readyRead lambda, copied into the connection, one buffer and
        // one flag per socket.
        auto request = std::make_shared<QByteArray>();
        auto answering = std::make_shared<bool>(false);
        // deleteLater() frees the socket once its disconnect handler is done.
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
            --m_open;
            s->deleteLater();
        });
        // The answer starts as soon as the head's blank line is seen, whatever the body; the flag
        // keeps later reads of the same request from starting a second answer.
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request, answering] {
            *request += s->readAll();
            const qsizetype end = request->indexOf("\r\n\r\n");
            if (*answering || end < 0)
                return;
            *answering = true;
            // Neither head ever ends the body: the announced length is far beyond what is sent,
            // and the chunked body has no zero-size last chunk.
            const QByteArray head = m_mode == LengthNeverReached
                ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000000000000\r\n\r\n")
                : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n");
            s->write(head);
            // Sent through put() so that in the chunked modes it is framed as the first chunk.
            put(s, kLink);
            // About 1000 bytes a second: reaching 64 KiB would take some 65 s, so the 3000 ms
            // bound of that row ends the exchange first.
            if (m_mode == ChunkedSlow) {
                auto *tick = new QTimer(s);
                QObject::connect(tick, &QTimer::timeout, s, [this, s] { put(s, QByteArray(100, 'z')); });
                tick->start(100);
                return;
            }
            // Each write the socket completes calls pump() again, so the server sends only as fast
            // as the client takes it.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] { pump(s); });
            pump(s);
        });
    }
    // Tops up the socket's unwritten queue in 64 KiB pieces until 1 MiB is pending, and stops once
    // the client has gone; what is sent therefore tracks what the client read.
    void pump(QTcpSocket *s)
    {
        static const QByteArray filler(64 * 1024, 'y');
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 1024 * 1024)
            put(s, filler);
    }
    // A chunk is its size in hexadecimal, "\r\n", the data and "\r\n": 100 bytes go as "64\r\n"
    // and the bytes, 64 KiB as "10000\r\n" and the bytes.
    void put(QTcpSocket *s, const QByteArray &data)
    {
        if (m_mode == LengthNeverReached)
            s->write(data);
        else
            s->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        m_sent += data.size();
    }

    const Mode m_mode;
    QSemaphore m_ready;
    std::atomic<int> m_port{0};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_open{0};
    std::atomic<qint64> m_peak{0};
};

// The one field of a form body, decoded as a server does.
QString fieldValue(const QByteArray &body, const QByteArray &name)
{
    const QList<QByteArray> fields = body.split('&');
    if (fields.size() != 1 || !fields.first().startsWith(name + '='))
        return "<not exactly one field " + QString(name) + ">";
    QByteArray v = fields.first().mid(name.size() + 1);
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

// Registered with QDesktopServices::setUrlHandler under the slot name "open", so an attempt to
// open a link lands here instead of in a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Returns nullptr when the start-up pass does not end within the bound, so each caller's
// QVERIFY(w) fails there.
std::unique_ptr<Window1> windowFor(const TestServer &server)
{
    auto w = bookfixture::openShown(kBook);
    w->uploadEndpoint = server.url();
    // The start-up passes that light the strip and dim it again are over
    // before the upload, whose answer dims the upload button.
    if (!testenv::waitFor([&w] { return w->timerenabledfalse->mode() == 0; }, testenv::kStateBound,
                          "the start-up enabling pass"))
        return nullptr;
    return w;
}

// An upload of text by an upload object of its own, waited for.
Upload::Result uploadNow(const QString &endpoint, const QString &text, int boundMs)
{
    // A private Upload object: the result comes only through its finished signal.
    Upload upload;
    std::optional<Upload::Result> result;
    QObject::connect(&upload, &Upload::finished, [&](const Upload::Result &r) { result = r; });
    // A refused start gives a default Result at once, without waiting.
    if (!upload.start(endpoint, text, boundMs))
        return {};
    // If the wait runs out, value_or() still returns a default Result.
    testenv::waitFor([&] { return result.has_value(); }, testenv::kProgramBound, "the upload's result");
    return result.value_or(Upload::Result{});
}

// The title the window shows when Upload is clicked while an answer is awaited;
// windowFreeWhileItWaits compares it word for word.
const QString kUploadRefused =
    "Upload is still waiting for the answer to the last command: this one was not started.";
}  // namespace

// The data-driven slots test the upload namespace's plain functions; the rest drive a window
// against TestServer or StreamingServer and check what the server received and what the window
// shows.
class TstUpload : public QObject {
    Q_OBJECT
private slots:
    // The rows require this rule: after trimming blanks and line ends the answer must start with
    // "<a href=", and the link runs from there to the first " target" in any letter case, quotes
    // kept; otherwise the result is empty.
    void cutLink_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("link");
        const QString a = "<a href=https://up.example/b/123 target=_blank>your book</a>";
        QTest::newRow("plain") << a << "https://up.example/b/123";
        QTest::newRow("blanks and line ends around") << " \r\n\t" + a + "\n\n  " << "https://up.example/b/123";
        QTest::newRow("TARGET in capitals") << "<a href=https://up.example/b/1 TARGET=x>" << "https://up.example/b/1";
        QTest::newRow("the first target ends it") << "<a href=https://u.example/ target=a target=b>" << "https://u.example/";
        QTest::newRow("no ' target'") << "<a href=https://up.example/b/123>your book</a>" << "";
        QTest::newRow("'target' without its blank") << "<a href=https://up.example/target>" << "";
        QTest::newRow("eight characters") << "<a href=" << "";
        QTest::newRow("fewer") << "  <a hre  " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("quoted href keeps its quotes")
            << "<a href=\"https://up.example/q\" target=_blank>q</a>" << "\"https://up.example/q\"";
        QTest::newRow("just the blank") << "<a href= target=x>" << "";
    }
    // Each row's answer goes straight to cutLink, with no server.
    void cutLink()
    {
        QFETCH(QString, answer);
        QFETCH(QString, link);
        QCOMPARE(upload::cutLink(answer), link);
    }

    // An answer as it arrives in pieces of any size: the status, the body
    // as its framing delimits it, at most the limit of it.
    void answerReader_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // Whether the connection closes after the bytes, which alone ends a body with neither a
        // length nor chunks.
        QTest::addColumn<bool>("closes");  // the server closes after it
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        // The body ended as its framing says.
        QTest::addColumn<bool>("complete");
        // The reader holds its limit of body bytes: 40 here.
        QTest::addColumn<bool>("full");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // Content-Length 5 takes "hello"; "EXTRA" is never fed because the reader stops wanting
        // bytes.
        QTest::newRow("a length") << ok + "Content-Length: 5\r\n\r\nhelloEXTRA" << false << 200 << QByteArray("OK")
                                  << QByteArray("hello") << true << false;
        // Chunks of 5 and 0xA = 10 bytes give 15; the extension ";x=y" and the trailer "T: 1" are
        // not part of the body.
        QTest::newRow("chunks, extensions and trailers")
            << ok + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n, world!!!\r\n0\r\nT: 1\r\n\r\nEXTRA"
            << false << 200 << QByteArray("OK") << QByteArray("hello, world!!!") << true << false;
        // No framing header: the body is all that comes until the close.
        QTest::newRow("until the server closes") << ok + "\r\nall of it" << true << 200 << QByteArray("OK")
                                                 << QByteArray("all of it") << true << false;
        // The 100 Continue head is passed over; status, reason and body come from the answer after
        // it.
        QTest::newRow("an interim answer first")
            << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nhi" << false << 200
            << QByteArray("OK") << QByteArray("hi") << true << false;
        QTest::newRow("a redirect with a body")
            << QByteArray("HTTP/1.1 307 Temporary Redirect\r\nLocation: /x\r\nContent-Length: 3\r\n\r\nabc") << false
            << 307 << QByteArray("Temporary Redirect") << QByteArray("abc") << true << false;
        // A 204 answer is complete with no body.
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << 204
                                    << QByteArray("No Content") << QByteArray() << true << false;
        // 100 bytes announced, 40 kept: full but not complete.
        QTest::newRow("a length beyond the limit")
            << ok + "Content-Length: 100\r\n\r\n" + QByteArray(100, 'x') << false << 200 << QByteArray("OK")
            << QByteArray(40, 'x') << false << true;
        // Two chunks of 0x1E = 30 bytes: all 30 'x' and the first 10 'y' make the 40.
        QTest::newRow("chunks beyond the limit")
            << ok + "Transfer-Encoding: chunked\r\n\r\n1E\r\n" + QByteArray(30, 'x') + "\r\n1E\r\n"
                   + QByteArray(30, 'y') + "\r\n"
            << false << 200 << QByteArray("OK") << QByteArray(30, 'x') + QByteArray(10, 'y') << false << true;
        // A 9-byte chunk cut off after 4 bytes by the close: the 4 are kept, the answer is not
        // complete.
        QTest::newRow("cut off in a chunk") << ok + "Transfer-Encoding: chunked\r\n\r\n9\r\npart" << true << 200
                                            << QByteArray("OK") << QByteArray("part") << false << false;
        // "zz" is not a hexadecimal size, so no body is taken and the reader reports a problem.
        QTest::newRow("bad chunk size") << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello" << false << 200
                                        << QByteArray("OK") << QByteArray() << false << false;
        // Without an HTTP status line the status stays 0.
        QTest::newRow("no HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << true << 0 << QByteArray()
                                 << QByteArray() << false << false;
        // A head that has grown to 70 KiB without its blank line is given up: no status, a
        // problem.
        QTest::newRow("a head without end") << ok + "X: " + QByteArray(70 * 1024, 'h') << false << 0 << QByteArray()
                                            << QByteArray() << false << false;
    }
    void answerReader()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closes);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        QFETCH(bool, complete);
        QFETCH(bool, full);
        // Whole, byte by byte, and in pieces of seven.
        for (const qsizetype piece : {answer.size(), qsizetype(1), qsizetype(7)}) {
            // The 40-byte limit the beyond-the-limit rows are built on.
            upload::AnswerReader r(40);
            // Feeding stops once the reader wants no more, so bytes past a complete or full body
            // never reach it.
            for (qsizetype at = 0; at < answer.size() && r.wantsMore(); at += piece)
                r.feed(QByteArrayView(answer.mid(at, piece)));
            if (closes)
                r.closed();
            QCOMPARE(r.status(), status);
            QCOMPARE(r.reason(), reason);
            QCOMPARE(r.body(), body);
            QCOMPARE(r.isComplete(), complete);
            QCOMPARE(r.isFull(), full);
            // The rows with an empty body that is neither complete nor full are the unreadable
            // ones; the 204 row has an empty body but is complete.
            const bool problem = body.isEmpty() && !complete && !full;  // the rows that can't be read
            QCOMPARE(!r.problem().isEmpty(), problem);
            // Only a reader still inside an answer that has not closed and has no problem asks for
            // more.
            QCOMPARE(r.wantsMore(), !complete && !full && !closes && !problem);
        }
    }

    // The rows give the rule: letters, digits and "*-._" stay, a blank becomes '+', every other
    // byte of the UTF-8 text becomes %XX, after "filesave=". So "é" gives "%C3%A9" and a typed
    // "%20" gives "%2520".
    void formBody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("reserved, blanks, line ends, non-ASCII")
            << QString("a+b & c=d %20 é\n\nline") << QByteArray("filesave=a%2Bb+%26+c%3Dd+%2520+%C3%A9%0A%0Aline");
        QTest::newRow("kept as they are") << QString("Az09*-._") << QByteArray("filesave=Az09*-._");
        QTest::newRow("the rest escaped") << QString("~'\"<>#?/\r\t") << QByteArray("filesave=%7E%27%22%3C%3E%23%3F%2F%0D%09");
        QTest::newRow("no-break space, emoji")
            << QString::fromUtf8("a\xC2\xA0\xF0\x9F\x98\x80") << QByteArray("filesave=a%C2%A0%F0%9F%98%80");
        QTest::newRow("empty") << QString() << QByteArray("filesave=");
    }
    // The second check decodes the body as a server does and expects the text back unchanged.
    void formBody()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, body);
        QCOMPARE(upload::formBody(text), body);
        QCOMPARE(fieldValue(body, "filesave"), text);
    }

    // Only an absolute http or https address with a host is openable; the scheme's letter case
    // does not matter, and a quote, blank or line end in it refuses it.
    void openableLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("open");
        QTest::newRow("https") << "https://up.example/b/1?x=2#y" << true;
        QTest::newRow("http") << "http://up.example/b/1" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://UP.EXAMPLE/" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://up.example/x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("quoted") << "\"https://up.example/q\"" << false;
        QTest::newRow("blank inside") << "https://up.example/a b" << false;
        QTest::newRow("line end inside") << "https://up.example/a\nb" << false;
        QTest::newRow("no host") << "https:///etc/passwd" << false;
        QTest::newRow("relative") << "//up.example/x" << false;
    }
    void openableLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, open);
        QCOMPARE(upload::isOpenableLink(link), open);
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("not set: the built-in one") << "" << upload::kBuiltInEndpoint << true;
        QTest::newRow("blank") << "  " << upload::kBuiltInEndpoint << true;
        QTest::newRow("https") << " https://books.example.org/vaxo/simple.py\n"
                               << "https://books.example.org/vaxo/simple.py" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/vaxo/simple.py"
                                           << "http://127.0.0.1:8080/vaxo/simple.py" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8080/vaxo/simple.py" << "http://[::1]:8080/vaxo/simple.py" << true;
        QTest::newRow("http to localhost") << "http://localhost/vaxo/simple.py" << "http://localhost/vaxo/simple.py" << true;
        QTest::newRow("http elsewhere") << "http://books.example.org/vaxo/simple.py"
                                        << "http://books.example.org/vaxo/simple.py" << false;
        QTest::newRow("http to a look-alike") << "http://127.0.0.1.example.org/vaxo/simple.py"
                                              << "http://127.0.0.1.example.org/vaxo/simple.py" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/vaxo/simple.py" << "ftp://127.0.0.1/vaxo/simple.py" << false;
        QTest::newRow("no address") << "vaxo/simple.py" << "vaxo/simple.py" << false;
    }
    void endpoint()
    {
        QFETCH(QString, environment);
        QFETCH(QString, endpoint);
        QFETCH(bool, allowed);
        QCOMPARE(upload::endpointFrom(environment), endpoint);
        // The address is parsed in strict mode before endpointProblem judges it.
        QCOMPARE(Upload::endpointProblem(QUrl(endpoint, QUrl::StrictMode)).isEmpty(), allowed);
    }

    // The editor's text arrives exactly, as the one field of one POST.
    void postsTheEditorText()
    {
        TestServer server;
        server.answer = "<a href=https://up.example/b/7 target=_blank>your book</a>";
        auto w = windowFor(server);
        QVERIFY(w);
        // The same reserved characters, blanks, line ends and non-ASCII as formBody's first row,
        // so a wrong escape shows as a changed field.
        const QString text = QString("a+b & c=d %20 é\n\nline");
        w->TextArea1->setText(text);
        w->uploadbutton->setEnabled(true);
        w->uploadbutton_Action(w->uploadbutton);
        QVERIFY(bookfixture::uploadDone(*w));

        QCOMPARE(server.requests.size(), 1);
        const TestServer::Request &r = server.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/vaxo/simple.py"));
        // The one content type whose body fieldValue decodes.
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(fieldValue(r.body, "filesave"), text);

        // The link cutLink takes from the answer, before " target".
        QCOMPARE(w->gurl, QString("https://up.example/b/7"));
        QVERIFY(w->showurl->isVisible());
        QVERIFY(w->showurl->isEnabled());
        QVERIFY(!w->uploadbutton->isEnabled());
        // "nope" is what the notifier speaks on a failed upload.
        QVERIFY(!Notifier::instance().spoken().contains("nope"));
    }

    // Answers of every kind; the menu command and the button run the same
    // upload.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("gurl");
        QTest::addColumn<QString>("title");
        // A link cutLink accepts, at the very start of each answer that has one.
        const QByteArray link = "<a href=https://up.example/b/9 target=_blank>b</a>";
        // The status does not stop the cut: a link in a 500 answer is taken.
        QTest::newRow("an error status with a body is cut as well")
            << QByteArray("500 Internal Server Error") << QByteArray() << link << "https://up.example/b/9" << "";
        // 300 KiB after the link: the client reads only 64 KiB, which still holds the link at the
        // start.
        QTest::newRow("a long answer is read up to 64 KiB")
            << QByteArray("200 OK") << QByteArray() << link + QByteArray(300 * 1024, 'x')
            << "https://up.example/b/9" << "";
        QTest::newRow("empty answer") << QByteArray("200 OK") << QByteArray() << QByteArray() << ""
                                      << "upload failed: the answer was empty";
        QTest::newRow("no link in the answer") << QByteArray("200 OK") << QByteArray() << QByteArray("thanks")
                                               << "" << "upload failed: the answer held no link";
        // The Location names port 1 on the loopback address; the link comes from the 307 answer's
        // own body, and the test expects one request only.
        QTest::newRow("a redirect is not followed")
            << QByteArray("307 Temporary Redirect") << QByteArray("Location: http://127.0.0.1:1/vaxo/simple.py\r\n")
            << QByteArray("<a href=https://up.example/moved target=x>") << "https://up.example/moved" << "";
        // Without a link the title names the status and its reason.
        QTest::newRow("a redirect without a link names its status")
            << QByteArray("307 Temporary Redirect") << QByteArray("Location: http://127.0.0.1:1/vaxo/simple.py\r\n")
            << QByteArray() << "" << "upload failed: the server answered 307 Temporary Redirect";
        QTest::newRow("an error without a link names its status")
            << QByteArray("503 Service Unavailable") << QByteArray() << QByteArray("<html>busy</html>") << ""
            << "upload failed: the server answered 503 Service Unavailable";
        QTest::newRow("a reason phrase is shown as text")
            << QByteArray("418 I\x07m a\x01teapot") << QByteArray() << QByteArray() << ""
            << "upload failed: the server answered 418 I m a teapot";
    }
    // Each row is run through the menu command rather than the button.
    void answers()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, answer);
        QFETCH(QString, gurl);
        QFETCH(QString, title);
        TestServer server;
        server.status = status;
        server.extraHeaders = headers;
        server.answer = answer;
        auto w = windowFor(server);
        QVERIFY(w);
        const QString before = w->windowTitle();
        QVERIFY(w->_stuffuniverse_Action());
        QVERIFY(bookfixture::uploadDone(*w));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(w->gurl, gurl);
        // "Vu-Up" shows only with a link to open (without one it stays
        // hidden, where it used to be shown all the same).
        QCOMPARE(w->showurl->isVisible(), !gurl.isEmpty());
        QVERIFY(w->showurl->isEnabled());
        QVERIFY(!w->uploadbutton->isEnabled());
        // "nope" is spoken exactly when a failure title is expected.
        QCOMPARE(Notifier::instance().spoken().contains("nope"), !title.isEmpty());
        // A successful upload leaves the window's title as it was.
        QCOMPARE(w->windowTitle(), title.isEmpty() ? before : title);
    }

    // A 1 MiB answer with a Content-Length: the body stops at the client's limit, and reaching the
    // limit, not the 10 s bound, ends the exchange.
    void clientReadsAtMost64KiB()
    {
        TestServer server;
        server.answer = QByteArray(1024 * 1024, 'y');
        const Upload::Result r = uploadNow(server.url(), "x", 10000);
        QCOMPARE(r.body.size(), Upload::kAnswerLimit);
        QVERIFY(!r.timedOut);
    }

    // A server that never ends its answer: the upload holds at most 64 KiB
    // of it and ends the exchange when that is reached, or at the bound
    // when it never is; the memory stays where it was (the client would
    // otherwise take all the server sends), and the server sees the client
    // hang up. The link is cut from what was held.
    void endlessAnswers_data()
    {
        // Each row names a StreamingServer mode, the upload's bound in ms, and the link and title
        // expected.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("boundMs");
        QTest::addColumn<QString>("gurl");
        QTest::addColumn<QString>("title");
        // The limit is reached within the bound, and the link at the start of the body is cut.
        QTest::newRow("chunked, as fast as it is taken")
            << int(StreamingServer::ChunkedFast) << Upload::kDefaultBoundMs << "https://up.example/endless" << "";
        // The limit ends it here too, though the announced length is never reached.
        QTest::newRow("a length never reached")
            << int(StreamingServer::LengthNeverReached) << Upload::kDefaultBoundMs << "https://up.example/endless"
            << "";
        // 3000 ms shows in the title as "3 s".
        QTest::newRow("chunked, slowly: the bound ends it")
            << int(StreamingServer::ChunkedSlow) << 3000 << "" << "upload failed: no answer within 3 s";
    }
    void endlessAnswers()
    {
        QFETCH(int, mode);
        QFETCH(int, boundMs);
        QFETCH(QString, gurl);
        QFETCH(QString, title);
        // The constructor returns only once the server's thread is listening.
        StreamingServer server{StreamingServer::Mode(mode)};
        auto w = bookfixture::openShown(kBook);
        w->uploadEndpoint = server.url();
        w->uploadBoundMs = boundMs;
        const QString before = w->windowTitle();
        // Needs the process status file; without it residentKiB() is 0 and the test fails here.
        const qint64 startKiB = residentKiB();
        QVERIFY(startKiB > 0);

        QElapsedTimer t;
        t.start();
        // The upload is started directly, not through a button.
        w->doupload();
        QVERIFY(bookfixture::uploadDone(*w));
        const qint64 elapsed = t.elapsed();
        // The bound, and a margin for a busy machine.
        QVERIFY2(elapsed < boundMs + 15000, qPrintable(QString::number(elapsed)));
        // Only the slow row must run the whole bound before it ends.
        if (mode == StreamingServer::ChunkedSlow)
            QVERIFY2(elapsed >= boundMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(w->gurl, gurl);
        QCOMPARE(w->windowTitle(), title.isEmpty() ? before : title);
        QCOMPARE(w->showurl->isVisible(), !gurl.isEmpty());  // "Vu-Up" only with a link

        // The client hangs up: nothing goes on reading after the upload.
        QVERIFY2(QTest::qWaitFor([&] { return server.open() == 0; }, testenv::kStateBound), "the client hung up");
        const qint64 sent = server.sent();
        // The larger of the sampled peak and the size now, less the size before the upload.
        const qint64 grownKiB = std::max(server.peakKiB(), residentKiB()) - startKiB;
        qInfo("the server sent %lld KiB; resident memory grew by %lld KiB at most, in %lld ms",
              sent / 1024, grownKiB, elapsed);
        // What the client took is what the socket buffers hold, not what
        // the server would send (before, it took all: 168 MB in 2.4 s).
        QVERIFY2(sent < 16 * 1024 * 1024, qPrintable(QString::number(sent)));
#if !defined(__SANITIZE_ADDRESS__)
        // (The address sanitizer keeps freed memory in quarantine, so the
        // resident size says nothing there.)
        QVERIFY2(grownKiB < 20 * 1024, qPrintable(QString::number(grownKiB)));
#endif
    }

    void oneChapterSendsTheChapter()
    {
        TestServer server;
        server.answer = "<a href=https://up.example/c target=x>";
        auto w = windowFor(server);
        QVERIFY(w);
        // Menu value 3 picks the chapter holding "The second.", as the next checks show.
        w->chaptermenu->setMenuValue(3);
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(bookfixture::switched(*w));
        const QString chapter = w->TextArea1->text();
        QVERIFY(chapter.contains("The second."));
        QVERIFY(!chapter.contains("The first."));
        w->doupload();
        QVERIFY(bookfixture::uploadDone(*w));
        QCOMPARE(server.requests.size(), 1);
        // What is sent is the editor's text after the switch: the one chapter, not the book.
        QCOMPARE(fieldValue(server.requests.first().body, "filesave"), chapter);
    }

    // A server that never answers: the upload ends at its bound, with its
    // words, and hangs up; the next upload sends the text of its own
    // command. (What is sent is the text of the command: the post reaches
    // this server only when the window's thread gets to send it within the
    // bound, which a busy machine may not give it; the test of the window
    // at work below shows it for certain.)
    void serverNeverAnswers()
    {
        TestServer server;
        server.silent = true;
        auto w = windowFor(server);
        QVERIFY(w);
        // A 5 s bound, which the title below shows as "5 s".
        w->uploadBoundMs = 5000;
        w->TextArea1->setText("the text as it was");
        QElapsedTimer t;
        t.start();
        w->uploadbutton_Action(w->uploadbutton);
        // Changed right after the command returns, before the post is sent or answered; the field
        // must still hold the text as it was.
        w->TextArea1->setText("changed after the command");
        QVERIFY(bookfixture::uploadDone(*w));
        const qint64 elapsed = t.elapsed();

        // Ended by the bound, and within 8 s of it.
        QVERIFY2(elapsed >= 5000, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 5000 + 8000, qPrintable(QString::number(elapsed)));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(fieldValue(server.requests.first().body, "filesave"), QString("the text as it was"));
        QCOMPARE(w->gurl, QString());
        QVERIFY(w->showurl->isHidden());  // no link: "Vu-Up" stays hidden
        QVERIFY(w->showurl->isEnabled());
        QVERIFY(!w->uploadbutton->isEnabled());
        QVERIFY(Notifier::instance().spoken().contains("nope"));
        QCOMPARE(w->windowTitle(), QString("upload failed: no answer within 5 s"));
        // Every connection the client made ended without an answer.
        QVERIFY(testenv::waitFor([&] { return server.hungUp == server.connections; }, testenv::kStateBound,
                                 "the client to hang up"));

        // The same window and server, now answering, for a second upload.
        server.silent = false;
        server.answer = "<a href=https://up.example/second target=x>";
        w->uploadBoundMs = Upload::kDefaultBoundMs;
        const qsizetype before = server.requests.size();
        w->doupload();
        QVERIFY(bookfixture::uploadDone(*w));
        QCOMPARE(server.requests.size(), before + 1);
        QCOMPARE(fieldValue(server.requests.last().body, "filesave"), QString("changed after the command"));
        QCOMPARE(w->gurl, QString("https://up.example/second"));
    }

    // The upload goes beside the window. The server answers 2 s after the
    // post, and not before the test has seen the window at work: a key
    // typed into the editor is taken, Output starts beside the upload, and
    // a click on Upload is refused in words. The answer then brings the
    // link, "Vu-Up" and the disabled Upload button; what was sent is the
    // text of the command.
    void windowFreeWhileItWaits()
    {
        TestServer server;
        server.answer = "<a href=https://up.example/b/2s target=_blank>your book</a>";
        // Both together: the answer needs release() and 2 s since the post, whichever comes last.
        server.delayMs = 2000;
        server.held = true;
        auto w = windowFor(server);
        QVERIFY(w);
        // An active window, so the key and mouse events given to the window system reach it.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        QVERIFY(bookfixture::settled(*w));
        QVERIFY(w->_EditEditText_Action());
        QVERIFY(testenv::waitFor([&] { return w->TextArea1->hasFocus(); }, testenv::kStateBound, "the editor's focus"));
        // The cursor at the end, so the typed "x" is appended after the text of the command.
        w->TextArea1->moveCursor(QTextCursor::End);
        const QString atCommand = w->TextArea1->text();
        // Shown and enabled, so a real click can reach the button.
        w->uploadbutton->setVisible(true);
        w->uploadbutton->setEnabled(true);
        int clicks = 0;
        // Counts clicks that reach the button, to know the mouse events below were handled.
        connect(w->uploadbutton, &QPushButton::clicked, this, [&] { ++clicks; });
        // Cleared, so the spoken words checked below are this test's alone.
        Notifier::instance().clearLog();
        QElapsedTimer sinceCommand;
        sinceCommand.start();

        w->uploadbutton_Action(w->uploadbutton);
        // Not idle when the command returns: the upload runs on without blocking it.
        QVERIFY(w->uploadState() != Upload::State::Idle);  // the command returned at once
        QVERIFY(testenv::waitFor([&] { return server.requests.size() == 1; }, testenv::kStateBound, "the post"));

        // A key, through the window system as the author's keys come.
        QWindow *win = w->windowHandle();
        // Sent through the window system's queue, the key is handled only while the window's
        // thread runs its event loop during the upload.
        QWindowSystemInterface::handleKeyEvent(win, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QWindowSystemInterface::handleKeyEvent(win, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
        QVERIFY(testenv::waitFor([&] { return w->TextArea1->text() == atCommand + "x"; }, testenv::kStateBound,
                                 "the key typed"));
        // Still awaiting the answer: the server is held.
        QCOMPARE(w->uploadState(), Upload::State::Answering);

        // Output and an upload go side by side.
        w->outputbutton->onAction();
        // Output starts while the upload waits, and no "output still running" is spoken.
        QVERIFY(w->outputRunning());
        QVERIFY(!Notifier::instance().spoken().contains("output still running"));

        // A click on Upload: a second upload is refused, in words.
        const QPointF at = w->uploadbutton->mapTo(w.get(), w->uploadbutton->rect().center());
        const QPointF global = win->mapToGlobal(at.toPoint());
        QWindowSystemInterface::handleMouseEvent(win, at, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(win, at, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
        QVERIFY(testenv::waitFor([&] { return clicks == 1; }, testenv::kStateBound, "the click"));
        QVERIFY(Notifier::instance().spoken().contains("upload still running"));
        QCOMPARE(w->windowTitle(), kUploadRefused);
        QCOMPARE(w->uploadState(), Upload::State::Answering);
        // The refused click sent no second post.
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!Notifier::instance().spoken().contains("nope"));
        QVERIFY(w->showurl->isHidden());

        // The answer, and what comes with it.
        server.release();
        QVERIFY(bookfixture::uploadDone(*w));
        QCOMPARE(server.answered, 1);
        // The answer came no sooner than the 2 s delay.
        QVERIFY(sinceCommand.elapsed() >= 2000);
        QCOMPARE(fieldValue(server.requests.first().body, "filesave"), atCommand);
        QCOMPARE(w->gurl, QString("https://up.example/b/2s"));
        QVERIFY(w->showurl->isVisible());
        QVERIFY(w->showurl->isEnabled());
        QVERIFY(!w->uploadbutton->isEnabled());
        QVERIFY(!Notifier::instance().spoken().contains("nope"));
        // The key typed during the upload is still in the editor.
        QCOMPARE(w->TextArea1->text(), atCommand + "x");
        // The Output started beside the upload also finishes.
        QVERIFY(bookfixture::outputDone(*w));
    }

    // Closing the window while an upload waits does not wait for it; the
    // window's going ends it: the connection is dropped, and nothing is
    // told to the window that is gone.
    void windowGoesWhileItWaits()
    {
        TestServer server;
        // Held, and never released before the window goes, so no answer can arrive while it
        // exists.
        server.held = true;
        server.answer = "<a href=https://up.example/late target=x>";
        auto w = windowFor(server);
        QVERIFY(w);
        w->doupload();
        QVERIFY(testenv::waitFor([&] { return server.requests.size() == 1; }, testenv::kStateBound, "the post"));
        Notifier::instance().clearLog();
        Prompts::clear();
        // Should closing ask whether to save, the scripted answer is taken.
        Prompts::scriptAnswer(1);  // do not save, should it ask
        w->close();
        QVERIFY(!w->isVisible());
        // Closing returns while the upload still waits.
        QVERIFY(w->uploadState() != Upload::State::Idle);  // not waited for
        // Destroying the window ends its upload: the server sees the connection dropped.
        w.reset();
        QVERIFY(testenv::waitFor([&] { return server.hungUp == 1; }, testenv::kStateBound, "the client to hang up"));
        // The waiting socket is gone or closed by now, so answerDue() writes nothing and answered
        // stays 0.
        server.release();
        QCOMPARE(server.answered, 0);
        QVERIFY(!Notifier::instance().spoken().contains("nope"));
    }

    // http to a host beyond the loopback names is refused before any connection, and the title
    // says why.
    void refusedEndpoint()
    {
        TestServer server;
        auto w = windowFor(server);
        QVERIFY(w);
        w->uploadEndpoint = "http://books.example.org/vaxo/simple.py";
        w->doupload();
        QVERIFY(bookfixture::uploadDone(*w));
        QCOMPARE(server.requests.size(), 0);
        QCOMPARE(w->gurl, QString());
        QVERIFY(Notifier::instance().spoken().contains("nope"));
        QCOMPARE(w->windowTitle(), QString("upload failed: the upload address must begin with https://"));
        QVERIFY(w->showurl->isHidden());  // no link: "Vu-Up" stays hidden
    }

    // An https endpoint that does not speak TLS: no handshake completes
    // and the text is never sent in the clear.
    void noTlsSendsNothing()
    {
        // TestServer speaks plain HTTP and records a request only once it sees a head ending in a
        // blank line, so requests stay at 0 unless the text went out in the clear.
        TestServer server;
        auto w = windowFor(server);
        QVERIFY(w);
        w->uploadEndpoint = server.url().replace("http://", "https://");
        // A 2 s bound so the failed handshake ends the test quickly.
        w->uploadBoundMs = 2000;
        w->doupload();
        QVERIFY(bookfixture::uploadDone(*w));
        QCOMPARE(w->gurl, QString());
        QVERIFY(Notifier::instance().spoken().contains("nope"));
        QVERIFY2(w->windowTitle().startsWith("upload failed: "), qPrintable(w->windowTitle()));
        QCOMPARE(server.requests.size(), 0);
    }

    // Only the https link is handed on to be opened; the others are held back.
    void showurl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://up.example/b/7" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void showurl()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        UrlCatcher catcher;
        // A handler for every scheme in the rows, so any attempt to open a link is caught and none
        // reaches a real program.
        for (const char *scheme : {"https", "http", "javascript", "file", "data"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        TestServer server;
        auto w = windowFor(server);
        QVERIFY(w);
        w->gurl = link;
        w->showurl->setVisible(true);
        w->showurl->setEnabled(true);
        w->showurl_Action(w->showurl);
        // Unset before the checks, since a failing QCOMPARE returns at once and would leave the
        // handlers set.
        for (const char *scheme : {"https", "http", "javascript", "file", "data"})
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(catcher.opened.first(), QUrl(link));
        // The title shows the link whether or not it was opened.
        QCOMPARE(w->windowTitle(), link);
        // The button is hidden again after it is used.
        QVERIFY(w->showurl->isHidden());
    }
};

VAXO_TEST_MAIN(TstUpload)
#include "tst_upload.moc"
