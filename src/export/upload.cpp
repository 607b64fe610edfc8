#include "export/upload.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace upload {
QString configuredEndpoint()
{
    static const QString endpoint = endpointFrom(qEnvironmentVariable(kEndpointVariable));
    return endpoint;
}
}  // namespace upload

namespace {
bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
}  // namespace

UploadClient::UploadClient(const QString &endpoint, int boundMs)
    : m_endpoint(endpoint, QUrl::StrictMode)
    , m_boundMs(boundMs)
{
}

QString UploadClient::endpointProblem(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the upload address is not a web address");
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopback(url.host()))
        return {};
    return QStringLiteral("the upload address must begin with https://");
}

UploadClient::Result UploadClient::post(const QString &text) const
{
    Result result;
    result.error = endpointProblem(m_endpoint);
    if (!result.error.isEmpty())
        return result;

    // One socket that this call reads itself: no more of the answer is
    // ever taken from the server than the answer's limit (a client library
    // that buffers a chunked answer on its own would take all it is sent).
    const bool tls = m_endpoint.scheme() == QLatin1String("https");
    std::unique_ptr<QTcpSocket> socket = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    constexpr qint64 kSlice = 16 * 1024;
    socket->setReadBufferSize(kSlice);
    upload::AnswerReader answer(kAnswerLimit);
    const QByteArray request = upload::postRequest(m_endpoint, upload::formBody(text));

    QEventLoop loop;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    const auto readAnswer = [&] {
        while (answer.wantsMore() && socket->bytesAvailable() > 0)
            answer.feed(socket->read(kSlice));
        if (!answer.wantsMore())
            end();
    };
    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, readAnswer);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
        readAnswer();
        answer.closed();
        end();
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) {
            readAnswer();
            answer.closed();
        } else if (answer.status() == 0) {
            result.error = socket->errorString();
        }
        end();
    });
    const auto send = [&] { socket->write(request); };
    // One bound for the whole upload, connecting included.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);  // a coarse one may be 5 % off
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        end();
    });
    bound.start(m_boundMs);
    if (tls) {
        // The certificate and the host name are checked; any TLS error
        // ends the upload.
        auto *ssl = static_cast<QSslSocket *>(socket.get());
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, send);
        ssl->connectToHostEncrypted(m_endpoint.host(), quint16(m_endpoint.port(443)));
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
        socket->connectToHost(m_endpoint.host(), quint16(m_endpoint.port(80)));
    }
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    bound.stop();
    // The exchange ends here, whatever the server still sends.
    socket->disconnect(&loop);
    socket->abort();

    result.status = answer.status();
    result.reason = QString::fromLatin1(answer.reason());
    if (result.timedOut) {
        result.error = QStringLiteral("no answer within %1 s").arg(m_boundMs / 1000.0);
        return result;  // no whole answer came in time
    }
    result.body = QString::fromUtf8(answer.body());
    if (result.status == 0 && result.error.isEmpty())
        result.error = answer.problem().isEmpty() ? QStringLiteral("no answer came") : answer.problem();
    return result;
}
