/*
 * The upload's pure side: the endpoint from the environment value, the form body, the request that
 * posts it, and the link cut from the server's answer and checked before the browser gets it.
 * AnswerReader is a state machine fed bytes as they arrive. Head parses the status line and
 * headers and picks how the body is delimited: Length, the chunk states or UntilClose. take() then
 * holds the body and stops at the limit. Every path ends in Done, which clears m_pending, and
 * after that feed() ignores what comes; closed() ends a body that runs until the connection
 * closes.
 */
#include "export/uploadcore.h"

#include <QUrl>

#include <algorithm>

namespace upload {

QString endpointFrom(const QString &environmentValue)
{
    const QString v = environmentValue.trimmed();
    // A blank value such as "  " trims to empty and so gives the built-in endpoint.
    return v.isEmpty() ? QString::fromLatin1(kBuiltInEndpoint) : v;
}

QByteArray formBody(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out("filesave=");
    // At worst every byte becomes three ("%XX"), so this reserve covers the whole body.
    out.reserve(out.size() + utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
            || c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // The high nibble, then the low one: a line feed, byte 0x0A, becomes "%0A".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QString cutLink(const QString &answer)
{
    const QString trimmed = answer.trimmed();
    if (trimmed.size() <= 8)
        return {};
    const QString rest = trimmed.mid(8);
    const qsizetype p = rest.indexOf(QLatin1String(" target"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return {};
    return rest.left(p + 1).trimmed();
}

bool isOpenableLink(const QString &link)
{
    // A blank or control character anywhere refuses the link outright, whatever QUrl would make of
    // it.
    for (const QChar c : link)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QString shownText(const QString &text, qsizetype length)
{
    QString out = text.left(length);
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return out;
}

QByteArray postRequest(const QUrl &url, const QByteArray &body)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 host is bracketed in the Host header: "::1" gives "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int standard = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != standard)
        host += ':' + QByteArray::number(url.port());
    return "POST " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// ---- the answer

namespace {
// Chunk-size lines and trailer lines are short; a longer one is no HTTP.
constexpr qsizetype kLongestLine = 4096;
// The answer's head is held up to this size, whatever the body's limit.
constexpr qsizetype kLongestHead = 64 * 1024;
}  // namespace

AnswerReader::AnswerReader(qsizetype limit)
    : m_limit(limit)
{
}

void AnswerReader::fail(const QString &problem)
{
    m_problem = problem;
    m_state = State::Done;
    m_pending.clear();
}

bool AnswerReader::line(QByteArray *out)
{
    const qsizetype end = m_pending.indexOf('\n');
    // Without a line feed the line waits for more bytes, unless it already exceeds kLongestLine.
    if (end < 0) {
        if (m_pending.size() > kLongestLine)
            fail(QStringLiteral("the answer is no HTTP"));
        return false;
    }
    *out = m_pending.left(end);
    if (out->endsWith('\r'))
        out->chop(1);
    m_pending.remove(0, end + 1);
    return true;
}

void AnswerReader::take(QByteArrayView bytes)
{
    const qsizetype room = m_limit - m_body.size();
    // Reaching exactly the limit also counts as full: with a 65536-byte limit, 65000 held and 1000
    // arriving, 536 are taken and the reader is done.
    if (bytes.size() < room) {
        m_body.append(bytes);
        return;
    }
    m_body.append(bytes.first(room));
    m_full = true;
    m_state = State::Done;
    m_pending.clear();
}

void AnswerReader::readHead()
{
    const qsizetype end = m_pending.indexOf("\r\n\r\n");
    // The head ends at the first blank line; until it comes, nothing of it is parsed.
    if (end < 0) {
        if (m_pending.size() > kLongestHead)
            fail(QStringLiteral("the answer's head is too long"));
        return;
    }
    const QList<QByteArray> lines = m_pending.left(end).split('\n');
    m_pending.remove(0, end + 4);
    const QByteArray first = lines.first().trimmed();
    bool number = false;
    // In "HTTP/1.1 200 OK" the status is the three characters from index 9, index 12 must be a
    // blank, and the reason starts at 13.
    const int status = first.mid(9, 3).toInt(&number);
    if (!first.startsWith("HTTP/1.") || first.size() < 12 || !number || status < 100 || status > 999
        || (first.size() > 12 && first[12] != ' ')) {
        fail(QStringLiteral("the answer is no HTTP"));
        return;
    }
    m_status = status;
    m_reason = first.mid(13).trimmed();
    // The state stays Head, so the loop in feed() reads the following head from what is left in
    // m_pending.
    if (status < 200)
        return;  // an interim answer: the real one follows

    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
        if (name == "transfer-encoding") {
            // Values are lowercased, so "Chunked" matches; chunked wins over a Content-Length in
            // the choice below.
            chunked = value.endsWith("chunked");
        } else if (name == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                fail(QStringLiteral("the answer's length is no number"));
                return;
            }
        }
    }
    // 204 and 304 never carry a body; a zero length ends the answer at its head.
    if (status == 204 || status == 304 || length == 0) {
        m_complete = true;
        m_state = State::Done;
    } else if (chunked) {
        m_state = State::ChunkSize;
    } else if (length > 0) {
        m_left = length;
        m_state = State::Length;
    } else {
        // Neither a length nor chunks: the body runs until the server closes.
        m_state = State::UntilClose;
    }
}

void AnswerReader::feed(QByteArrayView bytes)
{
    if (m_state == State::Done)
        return;
    m_pending.append(bytes);
    for (;;) {
        const State before = m_state;
        const qsizetype pendingBefore = m_pending.size();
        QByteArray l;
        switch (m_state) {
        case State::Head:
            readHead();
            break;
        case State::Length:
        case State::ChunkData: {
            // Takes what is here, up to what the length or chunk still needs; a remainder waits
            // for the next feed().
            const qsizetype n = qsizetype(std::min<qint64>(m_left, m_pending.size()));
            m_left -= n;
            const QByteArray part = m_pending.left(n);
            m_pending.remove(0, n);
            take(part);
            if (m_state == State::Done)
                return;
            if (m_left > 0)
                return;
            if (m_state == State::Length) {
                m_complete = true;
                m_state = State::Done;
                m_pending.clear();
                return;
            }
            m_state = State::ChunkEnd;
            break;
        }
        case State::ChunkSize:
            if (line(&l)) {
                bool ok = false;
                const qsizetype semicolon = l.indexOf(';');
                // The size is hexadecimal, and extensions after ';' are dropped: "1a;x=y" gives
                // 26.
                const qint64 size = (semicolon < 0 ? l : l.left(semicolon)).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    fail(QStringLiteral("the answer's chunks are no HTTP"));
                    return;
                }
                m_left = size;
                // A zero-size chunk is the last one; trailer lines follow until an empty one.
                m_state = size == 0 ? State::Trailer : State::ChunkData;
            }
            break;
        case State::ChunkEnd:
            if (line(&l)) {
                if (!l.isEmpty()) {
                    fail(QStringLiteral("the answer's chunks are no HTTP"));
                    return;
                }
                m_state = State::ChunkSize;
            }
            break;
        case State::Trailer:
            // A non-empty trailer line is consumed and ignored; m_pending shrank, so the loop goes
            // on.
            if (line(&l) && l.isEmpty()) {
                m_complete = true;
                m_state = State::Done;
                m_pending.clear();
            }
            break;
        case State::UntilClose: {
            // Everything here is body; later feed() calls come back to this state until the limit
            // or closed().
            const QByteArray part = m_pending;
            m_pending.clear();
            take(part);
            return;
        }
        case State::Done:
            return;
        }
        // Nothing more can be read from what is here yet.
        if (m_state == before && m_pending.size() == pendingBefore)
            return;
    }
}

void AnswerReader::closed()
{
    // A body cut short in the length or chunk states ends neither complete nor with a problem.
    if (m_state == State::UntilClose)
        m_complete = true;
    else if (m_state == State::Head && m_status == 0 && m_problem.isEmpty())
        m_problem = QStringLiteral("the connection closed before an answer came");
    m_state = State::Done;
    m_pending.clear();
}

}  // namespace upload
