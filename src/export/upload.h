#pragma once
// The upload: one form post of the book text to the endpoint, made beside
// the window (the window never waits for it), at most a bound in all
// (connecting included); its result comes by finished(). At most 64 KiB of
// the answer's body is held: the exchange ends when that is reached,
// whatever the server sends (chunked, endless, slow), so the memory stays
// where it was.
//
// The manuscript never travels in the clear: the endpoint must be https,
// or plain http to this machine (127.0.0.0/8, ::1, localhost). TLS errors
// end the upload; redirects are not followed, so the text goes to the one
// address it was meant for.
//
// The upload goes by its state, one at a time:
//
//   state       what is under way                      what ends it
//   Idle        nothing                                start()
//   Connecting  the connection (and the TLS handshake)  connected: the post is sent
//   Answering   the post sent, the answer read          the answer whole, its limit,
//                                                       the connection closed, an error
//   Ended       nothing: the result is on its way       finished() (then Idle)
//
// The bound ends any state but Idle and Ended; stop() ends every one
// without telling anything.
//
//     Upload *u = new Upload(window);
//     connect(u, &Upload::finished, window, [](const Upload::Result &r) { gurl = upload::cutLink(r.body); });
//     u->start(upload::configuredEndpoint(), text);   // false: one is under way

#include "export/uploadcore.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QTcpSocket;

namespace upload {
// The endpoint of this run: VAXO_UPLOAD_URL as it stood when first asked,
// else the built-in one.
QString configuredEndpoint();
}  // namespace upload

class Upload : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultBoundMs = 30000;
    static constexpr qsizetype kAnswerLimit = 64 * 1024;

    enum class State { Idle, Connecting, Answering, Ended };

    struct Result {
        QString body;       // the answer's body as UTF-8 text, empty when none came
        int status = 0;     // the HTTP status, 0 when none came
        QString reason;     // its reason phrase ("Temporary Redirect")
        bool timedOut = false;
        QString error;      // what went wrong; empty when an answer came
    };

    explicit Upload(QObject *parent = nullptr);
    // Ends an exchange under way, telling nothing.
    ~Upload() override;

    State state() const { return m_state; }

    // Why the endpoint may not carry the manuscript; empty when it may.
    static QString endpointProblem(const QUrl &url);

    // Posts text as the one form field "filesave" to endpoint and returns at
    // once; the result comes by finished(), never inside this call, at most
    // boundMs later. False, and nothing started, while one is under way.
    bool start(const QString &endpoint, const QString &text, int boundMs = kDefaultBoundMs);

    // Ends the upload under way at once: the connection is dropped and
    // nothing is told (no finished()).
    void stop();

signals:
    // Once per upload started (the state is Idle again by then).
    void finished(const Upload::Result &result);

private:
    void readAnswer();
    void end();
    void tell();

    State m_state = State::Idle;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<upload::AnswerReader> m_answer;
    QByteArray m_request;
    QTimer m_bound;
    int m_boundMs = kDefaultBoundMs;
    Result m_result;
};
