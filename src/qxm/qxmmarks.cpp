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
//
// The pass first marks every mark that opens or closes with a token of
// its own (a noncharacter the author's text cannot use as such: one the
// text holds is kept behind an escape); the web pass reads that text, and
// then the tokens are written as HTML by the nesting rule (nesting.h): a
// closing mark with nothing open stays as its character, crossing marks
// nest (only their tags close and open again: each quotation mark stands
// once, where the author typed it), and a mark still open is closed with
// its block's HTML at the block's end. A block whose marks open and close
// in order gets exactly the HTML of the eight steps.

#include "kits/escape.h"
#include "qxm/nesting.h"
#include "qxm/picturerules.h"
#include "qxm/qxmsteps.h"
#include "qxm/qxmtext.h"

#include <algorithm>

namespace qxm {

namespace {

struct Protected {
    QString sequence;
    QString placeholder;
};

// A mark's opening is its lead and its opening tags, its closing its
// closing tags and its trail: the quotation marks of the double quote
// stand where the author typed it, the tags close and open again where
// marks cross.
struct Mark {
    QChar mark;
    QString lead;
    QString openTags;
    QString closeTags;
    QString trail;
    std::vector<Protected> hide;  // hidden in this order
    std::vector<Protected> back;  // put back in this order
    QString opening() const { return lead + openTags; }
    QString closing() const { return closeTags + trail; }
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
        m.push_back({u'"', QStringLiteral("&ldquo;"), QStringLiteral("<span style=\"color:purple\">"),
                     QStringLiteral("</span>"), QStringLiteral("&rdquo;"), {}, {}});
        m.push_back({u'_', {}, QStringLiteral("<i><span style=\"color:green\">"), QStringLiteral("</span></i>"), {},
                     {}, {}});
        m.push_back({u'*', {}, QStringLiteral("<b><span style=\"color:red\">"), QStringLiteral("</span></b>"), {},
                     {ast9, ast6, ast3, ast1}, {ast1, ast3, ast6, ast9}});
        m.push_back({u'`', {}, QStringLiteral("<code><span style=\"color:orange\">"),
                     QStringLiteral("</span></code>"), {}, {kumquat}, {kumquat}});
        m.push_back({u'~', {}, QStringLiteral("<code><span style=\"color:magenta;font-size:20px\">"),
                     QStringLiteral("</span></code>"), {}, {tilde2, tilde}, {tilde, tilde2back}});
        return m;
    }();
    return all;
}

bool closesBefore(QChar c)
{
    return c == u' ' || c == u';' || c == u',' || c == u':' || c == u'.';
}

// The tokens: mark k opens as kTokens + 2k and closes as kTokens + 2k + 1;
// kEscape keeps the character after it as it is.
constexpr char16_t kTokens = 0xFDD0;
constexpr char16_t kEscape = 0xFDDF;

bool reserved(QChar c)
{
    return c.unicode() >= kTokens && c.unicode() <= kEscape;
}

// The first token (or escape) at or after from; size() when none.
qsizetype nextReserved(QStringView t, qsizetype from)
{
    const char16_t *const p = t.utf16();
    while (from < t.size() && (p[from] < kTokens || p[from] > kEscape))
        ++from;
    return from;
}

int tokenMark(QChar c)
{
    return c.unicode() >= kTokens && c.unicode() < kTokens + 10 ? (c.unicode() - kTokens) / 2 : -1;
}

bool tokenOpens(QChar c)
{
    return (c.unicode() - kTokens) % 2 == 0;
}

// The eight steps of one mark, in one pass: each mark that opens or
// closes becomes its token.
QString applyMark(const QString &t, int k, const QString &eol)
{
    const QChar mark = marks()[size_t(k)].mark;
    const QChar opens(char16_t(kTokens + 2 * k));
    const QChar closes(char16_t(kTokens + 2 * k + 1));
    QString out;
    out.reserve(t.size());
    const qsizetype n = t.size();
    const qsizetype el = eol.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c != mark) {
            out.append(c);
            continue;
        }
        const bool blankBefore = i > 0 && t[i - 1] == u' ';
        const bool eolBefore = el > 0 && i >= el && QStringView(t).mid(i - el, el) == eol;
        const bool eolAfter = el > 0 && QStringView(t).mid(i + 1).startsWith(eol);
        const bool blankAfter = i + 1 < n && t[i + 1] == u' ';
        const bool stopAfter = i + 1 < n && closesBefore(t[i + 1]);
        if (blankBefore)
            out.append(opens);
        else if (blankAfter)
            out.append(closes);
        else if (eolBefore)
            out.append(opens);
        else if (eolAfter || stopAfter)
            out.append(closes);
        else
            out.append(c);
    }
    return out;
}

// A text that holds a token character already keeps it behind an escape.
QString escaped(const QString &t)
{
    QString out;
    out.reserve(t.size() + 8);
    for (const QChar c : t) {
        if (reserved(c))
            out.append(QChar(kEscape));
        out.append(c);
    }
    return out;
}

struct OpenMark {
    int mark;
    nesting::Kind kind = nesting::Kind::Inline;
};

// Where marks cross, only the tags close and open again; the mark's own
// close writes its trail, also when its tags were never opened again.
struct MarkSink {
    QString &out;
    void close(const OpenMark &m) { out.append(marks()[size_t(m.mark)].closeTags); }
    void closeTarget(const OpenMark &m) { out.append(marks()[size_t(m.mark)].closing()); }
    void dropTarget(const OpenMark &m) { out.append(marks()[size_t(m.mark)].trail); }
    void reopen(const OpenMark &m) { out.append(marks()[size_t(m.mark)].openTags); }
};

}  // namespace

QString markTokens(const QString &workingText, const QString &eol, bool placeholdersPossible)
{
    QString t = workingText;
    if (nextReserved(t, 0) < t.size())
        t = escaped(t);
    // A placeholder typed by the author comes out as its sequence, so the
    // putting back runs whenever one may stand in the text.
    const bool placeholders = placeholdersPossible && text::has(t, QStringLiteral("space"));
    for (int k = 0; k < int(marks().size()); ++k) {
        const Mark &m = marks()[size_t(k)];
        const bool present = t.contains(m.mark);
        if (present) {
            for (const Protected &p : m.hide)
                t = textops::replaceAll(t, p.sequence, p.placeholder);
            t = applyMark(t, k, eol);
        }
        if (present || placeholders)
            for (const Protected &p : m.back)
                t = textops::replaceAll(t, p.placeholder, p.sequence);
    }
    return t;
}

QString resolveMarks(const QString &marked)
{
    const qsizetype first = nextReserved(marked, 0);
    if (first == marked.size())
        return marked;
    QString out;
    out.reserve(marked.size() + 256);
    MarkSink sink{out};
    nesting::Open<OpenMark> open;
    // The text between tokens goes in as a whole; marks opened again are
    // written where its first character that is not a blank stands.
    auto text = [&](qsizetype from, qsizetype to) {
        qsizetype blanks = from;
        while (blanks < to && marked[blanks] == u' ')
            ++blanks;
        out.append(QStringView(marked).mid(from, blanks - from));
        if (blanks < to) {
            open.flush(sink);
            out.append(QStringView(marked).mid(blanks, to - blanks));
        }
    };
    qsizetype from = 0;
    for (qsizetype i = first; i < marked.size(); i = nextReserved(marked, i + 1)) {
        const QChar c = marked[i];
        text(from, i);
        from = i + 1;
        if (c.unicode() == kEscape) {
            if (i + 1 < marked.size()) {
                open.flush(sink);
                out.append(marked[++i]);
                from = i + 1;
            }
            continue;
        }
        const int k = tokenMark(c);
        if (tokenOpens(c)) {
            open.start(OpenMark{k}, sink);
            out.append(marks()[size_t(k)].opening());
        } else if (!open.end([k](const OpenMark &m) { return m.mark == k; }, sink)) {
            open.flush(sink);
            out.append(marks()[size_t(k)].mark);
        }
    }
    text(from, marked.size());
    // A mark still open stays open here: the block's HTML closes it at the
    // block's end (or where its cell or item ends), by the same rule.
    return out;
}

QString markedPlain(QStringView marked)
{
    QString out;
    out.reserve(marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        if (c.unicode() == kEscape && i + 1 < marked.size())
            out.append(marked[++i]);
        else if (const int k = tokenMark(c); k >= 0)
            out.append(marks()[size_t(k)].mark);
        else
            out.append(c);
    }
    return out;
}

std::vector<qsizetype> markCloses(QStringView marked)
{
    // A close ends a mark when one of its kind is open (resolveMarks):
    // marks are all inline, so a count per mark tells.
    std::vector<int> open(marks().size());
    std::vector<qsizetype> closes;
    for (qsizetype i = nextReserved(marked, 0); i < marked.size(); i = nextReserved(marked, i + 1)) {
        const QChar c = marked[i];
        const int k = tokenMark(c);
        if (c.unicode() == kEscape)
            ++i;
        else if (k < 0)
            continue;
        else if (tokenOpens(c))
            ++open[size_t(k)];
        else if (open[size_t(k)] > 0) {
            --open[size_t(k)];
            closes.push_back(i);
        }
    }
    return closes;
}

bool closesMark(QChar c)
{
    return tokenMark(c) >= 0 && !tokenOpens(c);
}

QString markPass(const QString &workingText, const QString &eol)
{
    return markPass(workingText, eol, true);
}

QString markPass(const QString &workingText, const QString &eol, bool placeholdersPossible)
{
    return resolveMarks(markTokens(workingText, eol, placeholdersPossible));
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

namespace {

// The heading id rule's last steps: lower case, no "#" (when `hashes`
// goes), no white space, control character or noncharacter, the
// sentence's punctuation "_", runs of "_" shrunk.
QString idOf(QString t, bool hashes)
{
    t = textops::trim(t).toLower();
    if (hashes)
        t = textops::trim(textops::replaceAll(t, QStringLiteral("#"), QString()));
    // No white space, no control character, no noncharacter: an id holds
    // none of them.
    t = escape::idText(t);
    for (QChar c : {u'.', u'\'', u';', u':', u',', u'!', u'?'})
        t.replace(c, u'_');
    for (int pass = 0; pass < 2; ++pass)
        t = textops::replaceAll(t, QStringLiteral("__"), QStringLiteral("_"));
    return t;
}

}  // namespace

QString headingId(const QString &headingText, const QString &eol)
{
    // The editor's "<" and the block text's "&lt;" give the same id; a web
    // picture's user info is no part of it, as it is of no page.
    const QString t = textops::replaceAll(picturerules::withoutPictureUserInfo(headingText), QStringLiteral("<"),
                                          QStringLiteral("&lt;"));
    const QString id =
        idOf(textops::replaceAll(withoutMarkHtml(markPass(u' ' + t + u' ', eol)), eol, QStringLiteral(" ")), true);
    if (!id.isEmpty())
        return id;
    // A heading of marks alone ("#", "_", a double quote: a scene break)
    // has its id made of them, as a heading of "~" or "…" has; its level's
    // marks (" ### ") are none of them.
    QString marks = textops::trim(textops::replaceAll(t, eol, QStringLiteral(" ")));
    qsizetype level = 0;
    while (level < marks.size() && marks[level] == u'#')
        ++level;
    if (level > 0 && level < marks.size() && marks[level].isSpace())
        marks = marks.mid(level);
    marks = idOf(marks, false);
    return marks.isEmpty() ? QStringLiteral("heading") : marks;
}

}  // namespace qxm
