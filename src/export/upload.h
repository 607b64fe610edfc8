#pragma once
// The upload client: one form post of the book text to the endpoint,
// waited for on the GUI thread with the user's input held back, at most a
// bound in all (connecting included). At most 64 KiB of the answer's body
// is held: the exchange ends when that is reached, whatever the server
// sends (chunked, endless, slow), so the memory stays where it was.
//
// The manuscript never travels in the clear: the endpoint must be https,
// or plain http to this machine (127.0.0.0/8, ::1, localhost). TLS errors
// end the upload; redirects are not followed, so the text goes to the one
// address it was meant for.
//
//     UploadClient client(upload::configuredEndpoint());
//     UploadClient::Result r = client.post(text);   // blocks up to 30 s
//     gurl = upload::cutLink(r.body);

#include "export/uploadcore.h"

#include <QString>
#include <QUrl>

namespace upload {
// The endpoint of this run: VAXO_UPLOAD_URL as it stood when first asked,
// else the built-in one.
QString configuredEndpoint();
}  // namespace upload

class UploadClient {
public:
    static constexpr int kDefaultBoundMs = 30000;
    static constexpr qsizetype kAnswerLimit = 64 * 1024;

    struct Result {
        QString body;       // the answer's body as UTF-8 text, empty when none came
        int status = 0;     // the HTTP status, 0 when none came
        QString reason;     // its reason phrase ("Temporary Redirect")
        bool timedOut = false;
        QString error;      // what went wrong; empty when an answer came
    };

    explicit UploadClient(const QString &endpoint, int boundMs = kDefaultBoundMs);

    // Why the endpoint may not carry the manuscript; empty when it may.
    static QString endpointProblem(const QUrl &url);

    // Posts text as the one form field "filesave" and waits for the
    // answer. Timers run meanwhile; the user's clicks and keys wait until
    // the upload is over.
    Result post(const QString &text) const;

private:
    QUrl m_endpoint;
    int m_boundMs;
};
