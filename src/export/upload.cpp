#include "export/upload.h"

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
constexpr qint64 kSlice = 16 * 1024;

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
}  // namespace

Upload::Upload(QObject *parent)
    : QObject(parent)
{
    m_bound.setSingleShot(true);
    m_bound.setTimerType(Qt::PreciseTimer);  // a coarse one may be 5 % off
    connect(&m_bound, &QTimer::timeout, this, [this] {
        m_result.timedOut = true;
        end();
    });
}

Upload::~Upload()
{
    stop();
}

QString Upload::endpointProblem(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the upload address is not a web address");
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopback(url.host()))
        return {};
    return QStringLiteral("the upload address must begin with https://");
}

bool Upload::start(const QString &endpoint, const QString &text, int boundMs)
{
    if (m_state != State::Idle)
        return false;
    m_result = {};
    m_boundMs = boundMs;
    m_state = State::Connecting;
    const QUrl url(endpoint, QUrl::StrictMode);
    m_result.error = endpointProblem(url);
    if (!m_result.error.isEmpty()) {
        end();
        return true;
    }

    // One socket that the upload reads itself: no more of the answer is
    // ever taken from the server than the answer's limit (a client library
    // that buffers a chunked answer on its own would take all it is sent).
    const bool tls = url.scheme() == QLatin1String("https");
    m_socket = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(kSlice);
    m_answer = std::make_unique<upload::AnswerReader>(kAnswerLimit);
    m_request = upload::postRequest(url, upload::formBody(text));

    QTcpSocket *socket = m_socket.get();
    connect(socket, &QIODevice::readyRead, this, &Upload::readAnswer);
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        readAnswer();
        if (m_state == State::Ended)
            return;
        m_answer->closed();
        end();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) {
            readAnswer();
            if (m_state == State::Ended)
                return;
            m_answer->closed();
        } else if (m_answer->status() == 0) {
            m_result.error = m_socket->errorString();
        }
        end();
    });
    const auto send = [this] {
        m_state = State::Answering;
        m_socket->write(m_request);
    };
    // One bound for the whole upload, connecting included.
    m_bound.start(m_boundMs);
    if (tls) {
        // The certificate and the host name are checked; any TLS error
        // ends the upload.
        auto *ssl = static_cast<QSslSocket *>(socket);
        connect(ssl, &QSslSocket::encrypted, this, send);
        ssl->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        connect(socket, &QAbstractSocket::connected, this, send);
        socket->connectToHost(url.host(), quint16(url.port(80)));
    }
    return true;
}

void Upload::readAnswer()
{
    if (m_state != State::Answering)
        return;
    while (m_answer->wantsMore() && m_socket->bytesAvailable() > 0)
        m_answer->feed(m_socket->read(kSlice));
    if (!m_answer->wantsMore())
        end();
}

void Upload::end()
{
    if (m_state == State::Idle || m_state == State::Ended)
        return;
    m_state = State::Ended;
    m_bound.stop();
    // The exchange ends here, whatever the server still sends. (This runs
    // inside the socket's own signals: it goes once they have returned.)
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    if (m_answer) {
        m_result.status = m_answer->status();
        m_result.reason = QString::fromLatin1(m_answer->reason());
        if (m_result.timedOut) {
            // No whole answer came in time.
            m_result.error = QStringLiteral("no answer within %1 s").arg(m_boundMs / 1000.0);
        } else {
            m_result.body = QString::fromUtf8(m_answer->body());
            if (m_result.status == 0 && m_result.error.isEmpty())
                m_result.error =
                    m_answer->problem().isEmpty() ? QStringLiteral("no answer came") : m_answer->problem();
        }
        m_answer.reset();
    }
    m_request.clear();
    // Told from the event loop, never inside start() or a socket's signal.
    QMetaObject::invokeMethod(this, &Upload::tell, Qt::QueuedConnection);
}

void Upload::tell()
{
    if (m_state != State::Ended)
        return;  // stopped meanwhile
    m_state = State::Idle;
    const Result result = std::exchange(m_result, {});
    emit finished(result);
}

void Upload::stop()
{
    m_bound.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.reset();
    }
    m_answer.reset();
    m_request.clear();
    m_result = {};
    m_state = State::Idle;
}
