#include "export/upload.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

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

    QNetworkAccessManager manager;
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.post(request, upload::formBody(text));
    reply->setReadBufferSize(kAnswerLimit);

    QByteArray answer;
    bool full = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        answer += reply->read(kAnswerLimit - answer.size());
        if (answer.size() >= kAnswerLimit && !full) {
            full = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // One bound for the whole upload, connecting included.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);  // a coarse one may be 5 % off
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        reply->abort();
    });
    bound.start(m_boundMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    bound.stop();

    if (result.timedOut)
        answer.clear();  // no whole answer came in time
    else if (!full)
        answer += reply->read(kAnswerLimit - answer.size());
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = QString::fromUtf8(answer);
    if (result.timedOut)
        result.error = QStringLiteral("no answer within %1 s").arg(m_boundMs / 1000.0);
    else if (result.status == 0 && !full)
        result.error = reply->errorString();
    delete reply;
    return result;
}
