#pragma once
// The upload's texts: where it goes, what it sends and how the link is cut
// out of the answer. Pure functions; the client that sends is upload.h.
//
//     QByteArray body = upload::formBody(text);    // "filesave=..."
//     QString link = upload::cutLink(answer);       // "" when there is none
//     if (upload::isOpenableLink(link)) ...         // http or https only

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QUrl;

namespace upload {

// The endpoint built into the program. The reserved ".example" name never
// resolves: an author or a publisher points the program at a real server
// with VAXO_UPLOAD_URL.
inline constexpr char kBuiltInEndpoint[] = "https://upload.vaxo.example/vaxo/simple.py";
inline constexpr char kEndpointVariable[] = "VAXO_UPLOAD_URL";

// The endpoint for the value of VAXO_UPLOAD_URL at start-up (the whole
// address, path included): that value, trimmed, when it is set, else the
// built-in one.
QString endpointFrom(const QString &environmentValue);

// The form of one field "filesave" holding text, encoded as HTML forms do
// (application/x-www-form-urlencoded): the text's UTF-8 bytes, letters,
// digits and "*-._" as they are, blanks as "+", every other byte as %XX.
// Line ends travel as they stand.
QByteArray formBody(const QString &text);

// The link in the endpoint's answer `<a href=LINK target=...>`: the answer
// trimmed, its first eight characters dropped, cut after the first
// " target" (any case), trimmed again. Empty when the answer has eight
// characters or fewer or no " target".
QString cutLink(const QString &answer);

// Whether the link may be handed to the browser: an absolute http or https
// URL with a host that parses strictly; no blanks or control characters.
bool isOpenableLink(const QString &link);

// A text from the server as it may be shown in the title: control
// characters as blanks, at most `length` characters.
QString shownText(const QString &text, qsizetype length);

// The HTTP/1.1 request that posts body (form data) to url, asking the
// server to close the connection after its answer.
QByteArray postRequest(const QUrl &url, const QByteArray &body);

// Reads an HTTP/1.1 answer as it arrives, holding at most `limit` bytes of
// its body (and 64 KiB of its head): the status line, the headers, then the body
// as its length, its chunks or the closing connection delimit it. Interim
// answers (1xx) are passed over.
//
//     upload::AnswerReader answer;               // at most 64 KiB
//     while (answer.wantsMore() && socket has bytes)
//         answer.feed(socket.read(...));
//     if (socket closed) answer.closed();
//     answer.status(), answer.body(), answer.isFull()
class AnswerReader {
public:
    static constexpr qsizetype kDefaultLimit = 64 * 1024;
    explicit AnswerReader(qsizetype limit = kDefaultLimit);

    // Takes the next bytes of the answer; bytes after its end are not
    // looked at.
    void feed(QByteArrayView bytes);
    // The server closed the connection: a body that runs until then ends.
    void closed();

    // False once the answer is complete, the body reached the limit or the
    // answer was found malformed: whatever else comes is not wanted.
    bool wantsMore() const { return m_state != State::Done; }
    bool isComplete() const { return m_complete; }
    bool isFull() const { return m_full; }
    // Why the answer can't be read; empty when it can.
    QString problem() const { return m_problem; }
    int status() const { return m_status; }          // 0 until the status line came
    QByteArray reason() const { return m_reason; }   // "Temporary Redirect"
    const QByteArray &body() const { return m_body; }

private:
    enum class State { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };
    void readHead();
    void take(QByteArrayView bytes);
    void fail(const QString &problem);
    bool line(QByteArray *out);

    qsizetype m_limit;
    State m_state = State::Head;
    QByteArray m_pending;      // bytes not yet parsed (head, chunk lines)
    qint64 m_left = 0;         // of the length or the current chunk
    int m_status = 0;
    QByteArray m_reason;
    QByteArray m_body;
    bool m_complete = false;
    bool m_full = false;
    QString m_problem;
};

}  // namespace upload
