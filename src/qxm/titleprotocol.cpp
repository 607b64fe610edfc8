/*
 * Reads the document-title messages that the program's pages send to the window, and builds the
 * small scripts the window answers with. leadingNumber parses a message's number prefix, which
 * leftPanelMessage and previewMessage both reuse; chunkJumpPosition turns a clicked chunk into an
 * editor offset. Every function works only on its arguments and shares no state.
 */
#include "qxm/titleprotocol.h"

#include "kits/escape.h"
#include "kits/textops.h"

#include <limits>

namespace titles {

namespace {
bool has(const QString &hay, const char *needle)
{
    return textops::inStr(hay, QLatin1String(needle)) > 0;
}
}  // namespace

QString blackPage()
{
    return QStringLiteral("<body style=background:black>");
}

int leadingNumber(const QString &title)
{
    qsizetype i = 0;
    while (i < title.size() && title[i] == u' ')
        ++i;
    bool negative = false;
    if (i < title.size() && (title[i] == u'-' || title[i] == u'+'))
        negative = title[i++] == u'-';
    // The limit is one past the int maximum so that "-2147483648" still negates to the int
    // minimum, while a positive value is clamped back to the maximum.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < title.size() && title[i] >= u'0' && title[i] <= u'9'; ++i)
        value = qMin(limit, value * 10 + (title[i].unicode() - u'0'));
    if (negative)
        return int(-value);
    return int(qMin(value, limit - 1));
}

LeftPanelMessage leftPanelMessage(const QString &title)
{
    LeftPanelMessage m;
    QString n = title;
    if (!textops::same(title, QStringLiteral("reset"))) {
        m.select = true;
        // Only the text from the first "#" counts, and every "#" is then dropped: "ch#12" gives n
        // "12" and row 13.
        const qsizetype hash = title.indexOf(u'#');
        if (hash >= 0)
            n = title.mid(hash);
        n.remove(u'#');
        m.status = title + QStringLiteral(">>>") + n;
        // The plus one is clamped so that a number at the int maximum does not overflow.
        m.row = int(qMin<qint64>(qint64(leadingNumber(n)) + 1, std::numeric_limits<int>::max()));
    }
    // This test also runs for "reset", where n is the whole title.
    m.closer = has(n, "do-closer");
    if (has(n, "go-to-tab-")) {
        m.goToTab = true;
        const QString tab = textops::replaceFirst(n, QStringLiteral("go-to-tab-"), QString());
        for (int k = 1; k <= 5; ++k) {
            if (tab == QString::number(k))
                m.tab = k;
        }
    }
    return m;
}

PreviewMessage previewMessage(const QString &title)
{
    PreviewMessage m;
    // The order decides: a title holding both "9999" and "external link" fades.
    if (has(title, "9999")) {
        m.action = PreviewMessage::Fade;
    } else if (has(title, "external link")) {
        m.action = PreviewMessage::ExternalLink;
    } else if (!has(title, "internal link")) {
        m.chunk = leadingNumber(title);
        if (m.chunk != 0)
            m.action = PreviewMessage::ChunkJump;
    }
    return m;
}

int chunkJumpPosition(const QString &text, const QString &eol, int chunk)
{
    if (chunk <= 1)
        return 0;
    const QString sep = eol + eol;
    // Pieces 0 .. chunk - 2 joined with their separators are the text up to
    // the end of piece chunk - 2.
    qsizetype start = 0;
    // For chunk 3 this loop skips one separator; the next one ends piece 1.
    for (int i = 0; i < chunk - 2; ++i) {
        const qsizetype next = text.indexOf(sep, start);
        if (next < 0)
            return -1;
        start = next + sep.size();
    }
    const qsizetype next = text.indexOf(sep, start);
    return int(textops::trim(text.left(next < 0 ? text.size() : next)).size());
}

QString debugAnchorId(const QString &rowText)
{
    QString id = textops::trim(rowText);
    id.replace(u' ', u'_');
    id = id.toLower();
    return textops::replaceFirst(id, QStringLiteral("&mdash;"), QStringLiteral("--"));
}

QString anchorJumpScript(const QString &id)
{
    return QStringLiteral("location.href=") + escape::jsString(u'#' + id);
}

double nextMagicMarkPosition(double position)
{
    const double next = position + 500;
    // The mark wraps once it passes 32000: 31800 gives 32300, which becomes 0.
    return next > 32000 ? 0 : next;
}

QString magicMarkScript(double position, const QString &eol)
{
    return QStringLiteral("document.getElementById('magicmark').style.top=\"")
           + QString::number(qint64(position)) + QStringLiteral("px\";") + eol
           + QStringLiteral("location.href=\"#magicmark\";") + eol;
}

}  // namespace titles
