// The inline marks of qxm and the heading id rule.
//
// A mark opens right after a blank or a line end and closes right before a
// blank, a line end, ";", ",", ":" or "."; anywhere else it stays as
// written. The rule is the outcome of eight replace-all steps taken in
// order (blank+mark, mark+blank, eol+mark, mark+eol, mark+";", mark+",",
// mark+":", mark+"."): since no opening or closing begins or ends with a
// blank, a line end or one of those stops, and the only mark inside any of
// them (the quotes of the double quote's opening) stands between "=" and
// "c" or before ">", every mark character's fate depends on its original
// neighbours alone, and one left-to-right pass gives the same text.

#include "qxm/qxmsteps.h"
#include "qxm/qxmtext.h"

namespace qxm {

namespace {

struct Protected {
    QString sequence;
    QString placeholder;
};

struct Mark {
    QChar mark;
    QString opening;
    QString closing;
    std::vector<Protected> hide;  // hidden in this order
    std::vector<Protected> back;  // put back in this order
};

// (The question marks are split so that no trigraph is read.)
const QString trouble =
    QStringLiteral("<span style=\"color:red;font-size:20px\">?" "?trouble here?" "?</span>");

const std::vector<Mark> &marks()
{
    static const std::vector<Mark> all = [] {
        const Protected ast9{QStringLiteral(" ********* "), QStringLiteral(" spaceasterisk9space ")};
        const Protected ast6{QStringLiteral(" ****** "), QStringLiteral(" spaceasterisk6space ")};
        const Protected ast3{QStringLiteral(" *** "), QStringLiteral(" spaceasterisk3space ")};
        const Protected ast1{QStringLiteral(" * "), QStringLiteral(" spaceasteriskspace ")};
        const Protected kumquat{QStringLiteral(" ` "), QStringLiteral(" spacekumquaterspace ")};
        const Protected tilde{QStringLiteral(" ~ "), QStringLiteral(" spacetilldancerspace ")};
        const Protected tilde2{QStringLiteral(" ~ ~ "),
                               QStringLiteral(" spacetilldancerspacespacetilldancerspace ")};
        const Protected tilde2back{QStringLiteral(" ~ ~ ") + trouble, tilde2.placeholder};
        std::vector<Mark> m;
        m.push_back({u'"', QStringLiteral("&ldquo;<span style=\"color:purple\">"),
                     QStringLiteral("</span>&rdquo;"), {}, {}});
        m.push_back({u'_', QStringLiteral("<i><span style=\"color:green\">"),
                     QStringLiteral("</span></i>"), {}, {}});
        m.push_back({u'*', QStringLiteral("<b><span style=\"color:red\">"),
                     QStringLiteral("</span></b>"), {ast9, ast6, ast3, ast1}, {ast1, ast3, ast6, ast9}});
        m.push_back({u'`', QStringLiteral("<code><span style=\"color:orange\">"),
                     QStringLiteral("</span></code>"), {kumquat}, {kumquat}});
        m.push_back({u'~', QStringLiteral("<code><span style=\"color:magenta;font-size:20px\">"),
                     QStringLiteral("</span></code>"), {tilde2, tilde}, {tilde, tilde2back}});
        return m;
    }();
    return all;
}

bool closesBefore(QChar c)
{
    return c == u' ' || c == u';' || c == u',' || c == u':' || c == u'.';
}

// The eight steps of one mark, in one pass.
QString applyMark(const QString &t, const Mark &m, const QString &eol)
{
    QString out;
    out.reserve(t.size() + 8 * (m.opening.size() + m.closing.size()));
    const qsizetype n = t.size();
    const qsizetype el = eol.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c != m.mark) {
            out.append(c);
            continue;
        }
        const bool blankBefore = i > 0 && t[i - 1] == u' ';
        const bool eolBefore = el > 0 && i >= el && QStringView(t).mid(i - el, el) == eol;
        const bool eolAfter = el > 0 && QStringView(t).mid(i + 1).startsWith(eol);
        const bool blankAfter = i + 1 < n && t[i + 1] == u' ';
        const bool stopAfter = i + 1 < n && closesBefore(t[i + 1]);
        if (blankBefore)
            out.append(m.opening);
        else if (blankAfter)
            out.append(m.closing);
        else if (eolBefore)
            out.append(m.opening);
        else if (eolAfter || stopAfter)
            out.append(m.closing);
        else
            out.append(c);
    }
    return out;
}

}  // namespace

QString markPass(const QString &workingText, const QString &eol)
{
    return markPass(workingText, eol, true);
}

QString markPass(const QString &workingText, const QString &eol, bool placeholdersPossible)
{
    QString t = workingText;
    // A placeholder typed by the author comes out as its sequence, so the
    // putting back runs whenever one may stand in the text.
    const bool placeholders = placeholdersPossible && text::has(t, QStringLiteral("space"));
    for (const Mark &m : marks()) {
        const bool present = t.contains(m.mark);
        if (present) {
            for (const Protected &p : m.hide)
                t = textops::replaceAll(t, p.sequence, p.placeholder);
            t = applyMark(t, m, eol);
        }
        if (present || placeholders)
            for (const Protected &p : m.back)
                t = textops::replaceAll(t, p.placeholder, p.sequence);
    }
    return t;
}

namespace {

// The text without the HTML that the inline marks put in.
QString withoutMarkHtml(const QString &marked)
{
    const QString t = textops::replaceAll(marked, trouble, QString());
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const qsizetype close = t[i] == u'<' ? t.indexOf(u'>', i) : -1;
        if (close < 0) {
            out.append(t[i]);
            continue;
        }
        i = close;
    }
    return textops::replaceAll(textops::replaceAll(out, QStringLiteral("&ldquo;"), QString()),
                               QStringLiteral("&rdquo;"), QString());
}

}  // namespace

QString headingId(const QString &headingText, const QString &eol)
{
    // The editor's "<" and the block text's "&lt;" give the same id.
    QString t = textops::replaceAll(headingText, QStringLiteral("<"), QStringLiteral("&lt;"));
    t = withoutMarkHtml(markPass(u' ' + t + u' ', eol));
    t = textops::replaceAll(t, eol, QStringLiteral(" "));

    t = textops::trim(t).toLower();
    t = textops::trim(textops::replaceAll(t, QStringLiteral("#"), QString()));
    t.replace(u' ', u'_');
    for (QChar c : {u'.', u'\'', u';', u':', u',', u'!', u'?'})
        t.replace(c, u'_');
    for (int pass = 0; pass < 2; ++pass)
        t = textops::replaceAll(t, QStringLiteral("__"), QStringLiteral("_"));
    return t;
}

}  // namespace qxm
