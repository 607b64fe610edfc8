// The HTML of one block: hard breaks, markers, list items, the element of
// every block tag, headings with their ids, tables, footnotes, the class
// attribute and note references.

#include "kits/dropcaprule.h"
#include "kits/escape.h"
#include "kits/typography.h"
#include "qxm/balance.h"
#include "qxm/pageids.h"
#include "qxm/picturerules.h"
#include "qxm/qxmsteps.h"
#include "qxm/qxmtext.h"

namespace qxm {

namespace {

using textops::replaceAll;

const QString br = QStringLiteral("<br />");

bool isList(const QString &tag)
{
    return tag == QLatin1String("bol") || tag.startsWith(QLatin1String("bl"));
}

bool losesMarker(const QString &tag)
{
    static const QStringList tags = {QStringLiteral("bol"), QStringLiteral("bdt"), QStringLiteral("bdd"),
                                     QStringLiteral("bct"), QStringLiteral("bcd")};
    return tags.contains(tag) || tag.startsWith(QLatin1String("bl"));
}

int headingLevel(const QString &tag)
{
    if (tag.size() == 3 && tag.startsWith(QLatin1String("bh")) && tag[2] >= u'1' && tag[2] <= u'6')
        return tag[2].unicode() - u'0';
    return 0;
}

// Hard breaks, leading markers, code markers and list items.
QString prepared(const QString &tag, const QString &workingText, const QString &eol)
{
    QString t = workingText.size() >= 2 ? workingText.mid(1, workingText.size() - 2) : QString();
    t = replaceAll(t, eol + u' ', br + eol + u' ');
    if (losesMarker(tag))
        t = t.mid(3);
    if (tag == QLatin1String("bct"))
        t = replaceAll(t, QStringLiteral(" ` "), QString());
    else if (tag == QLatin1String("bcd"))
        t = replaceAll(t, QStringLiteral(" ~ "), QString());
    if (isList(tag)) {
        t = replaceAll(t, br, QStringLiteral("</li>"));
        if (tag == QLatin1String("bol")) {
            t = replaceAll(t, eol + QStringLiteral(" # "), QStringLiteral("<li>"));
        } else {
            static const std::pair<QString, QString> items[] = {
                {QStringLiteral(" * "), QStringLiteral("<li style=\"list-style-type:disc\">")},
                {QStringLiteral(" o "), QStringLiteral("<li style=\"list-style-type:circle\">")},
                {QStringLiteral(" = "), QStringLiteral("<li style=\"list-style-type:square\">")},
                {QStringLiteral(" + "), QStringLiteral("<li style=\"list-style-type:circle;margin-left:2em\">")},
                {QStringLiteral(" - "), QStringLiteral("<li style=\"list-style-type:disc;margin-left:4em\">")},
                {QStringLiteral(" x "), QStringLiteral("<li style=\"list-style-type:none\">")},
            };
            for (const auto &[marker, item] : items)
                t = replaceAll(t, eol + marker, item);
        }
        // A line that starts no item is an item of its own without a
        // marker (a list holds nothing but items).
        t = replaceAll(t, QStringLiteral("</li>") + eol,
                       QStringLiteral("</li>") + eol + QStringLiteral("<li style=\"list-style-type:none\">"));
    }
    return t;
}

struct Wrap {
    const char *tag;
    const char *opening;
    const char *closing;
};

// The element of every block tag whose HTML is opening + text + closing
// (or, with a null closing, the opening alone).
const Wrap wraps[] = {
    {"pop", "<p style=\"font-family:default\">", "</p>"},
    {"pnp", "<p style=\"text-align:left;margin-left:50px;text-indent:-50px\">", "</p>"},
    {"pfc", "<p style=\"text-indent:0;color:magenta\">", "</p>"},
    {"bac", "<p style=\"text-align:center;text-indent:0;\">", "</p>"},
    {"bal", "<p style=\"text-align:left;text-indent:0;color:magenta\">", "</p>"},
    {"bak", "<p style=\"text-align:center;text-indent:0;color:gray\">", "</p>"},
    {"bar", "<p style=\"text-align:right;text-indent:0;color:lightblue\">", "</p>"},
    // Exactly five leading blanks: shown like six or more, blanks kept.
    {"bp5", "<pre><code style=\"color:purple;font-size:150%;font-family:fantasy\">", "</code></pre>"},
    {"bpo", "<pre><code style=\"color:purple;font-size:150%;font-family:fantasy\">", "</code></pre>"},
    {"bat", "<p style=\"text-align:right;color:green\">", "</p>"},
    {"bbq", "<blockquote style=\"font-family:default\"><p style=\"text-indent:0;text-align:left\">",
     "</p></blockquote>"},
    {"bbr", "<blockquote style=\"font-family:default\"><p style=\"text-indent:0;text-align:left\">",
     "</p></blockquote>"},
    // (A definition list holds a term and a definition: the other one of
    // each block stands empty.)
    {"bdt", "<dl><dt style=\"color:red;margin-left:2.4em;padding-bottom:1px;margin-bottom:1px\">",
     "</dt><dd></dd></dl>"},
    {"bdd", "<dl><dt></dt><dd style=\"color:green;margin-left:3em;\">", "</dd></dl>"},
    {"bol", "<ol style=\"font-family:default\"><li>", "</li></ol>"},
    {"bla", "<ul style=\"list-style-type:disc\"><li>", "</li></ul>"},
    {"blo", "<ul style=\"list-style-type:circle\"><li>", "</li></ul>"},
    {"ble", "<ul style=\"list-style-type:square\"><li>", "</li></ul>"},
    {"blp", "<ul style=\"list-style-type:circle\"><li>", "</li></ul>"},
    {"blm", "<ul style=\"list-style-type:disc\"><li>", "</li></ul>"},
    {"blx", "<ul style=\"list-style-type:none\"><li>", "</li></ul>"},
    {"bct", "<pre style=\"font-family:default\"><code>", "</code></pre>"},
    {"bcd", "<pre style=\"font-family:default\"><code>", "</code></pre>"},
    {"hr3", "<hr style=\"width:50%;text-align:center\" />", nullptr},
    {"hr6", "<hr style=\"width:75%;text-align:center\" />", nullptr},
    {"hr9", "<hr style=\"width:100%;text-align:center;page-break-after:always\" />", nullptr},
    {"mte", "<hr style=\"font-family:default\" />", nullptr},
    {"mtb", "<hr style=\"font-family:default\" />", nullptr},
};

const Wrap *wrapOf(const QString &tag)
{
    for (const Wrap &w : wraps)
        if (tag == QLatin1String(w.tag))
            return &w;
    return nullptr;
}

using typography::tagEnd;

// The characters of a block's HTML as a reader sees them, from html[at]
// on: element tags left out, character references read. Each piece (a
// run of plain text, or the characters of one reference) is handed to
// take with the stretch of the HTML it comes from ([begin, end)); take
// returns false to stop.
template <typename Take>
void eachShown(const QString &html, qsizetype at, Take take)
{
    for (qsizetype i = at; i < html.size();) {
        if (html[i] == u'<') {
            const qsizetype end = tagEnd(html, i);
            if (end >= 0) {
                i = end;
                continue;
            }
        }
        if (html[i] == u'&') {
            // A reference has at most 32 letters after its "&".
            qsizetype j = i + 1;
            while (j < html.size() && j - i <= 33 && (html[j].isLetterOrNumber() || html[j] == u'#'))
                ++j;
            if (j > i + 1 && j < html.size() && html[j] == u';') {
                if (!take(escape::decodedReferences(html.mid(i, j + 1 - i)), i, j + 1))
                    return;
                i = j + 1;
                continue;
            }
        }
        // A run of plain text, up to the next tag or reference, at most
        // some 64 characters (a surrogate pair whole).
        qsizetype j = i + 1;
        while (j < html.size() && j - i < 64 && html[j] != u'<' && html[j] != u'&')
            ++j;
        if (j < html.size() && html[j - 1].isHighSurrogate() && html[j].isLowSurrogate())
            ++j;
        if (!take(QStringView(html).mid(i, j - i), i, j))
            return;
        i = j;
    }
}

// The text a block's HTML shows, each character with the stretch of the
// HTML it comes from; the first `most` characters or a few more, or all.
struct Shown {
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> from;  // [begin, end) in the HTML, per character of text
    bool whole = true;                                  // the text to the block's end
};
Shown shownText(const QString &html, qsizetype most = -1)
{
    Shown s;
    eachShown(html, 0, [&s, most](QStringView piece, qsizetype begin, qsizetype end) {
        s.text += piece;
        const bool plain = end - begin == piece.size();
        for (qsizetype k = 0; k < piece.size(); ++k)
            s.from.push_back(plain ? std::pair{begin + k, begin + k + 1} : std::pair{begin, end});
        return most < 0 || s.text.size() < most;
    });
    s.whole = most < 0 || s.text.size() < most;
    return s;
}

// Whether a block reads right to left, by the rule that sets the PDF's
// paragraphs: its first letter of a strong direction is a right-to-left
// one.
bool readsRightToLeft(const QString &html)
{
    int isolates = 0;
    auto direction = dropcaprule::Direction::None;
    eachShown(html, 0, [&](QStringView piece, qsizetype, qsizetype) {
        direction = dropcaprule::firstStrong(piece, isolates);
        return direction == dropcaprule::Direction::None;
    });
    return direction == dropcaprule::Direction::RightToLeft;
}

// The element that carries the block's class reads right to left where
// the block's text does; a left-to-right block keeps the page's own
// direction.
QString withDirection(QString html, const QString &tag)
{
    if (!readsRightToLeft(html))
        return html;
    const QString classed = QStringLiteral("class=\"") + tag + u'"';
    const qsizetype at = html.indexOf(classed);
    if (at >= 0)
        html.insert(at + classed.size(), QLatin1String(" dir=\"rtl\""));
    return html;
}

// The first paragraph after a heading: its first letter stands large, by
// the rule of the PDF's drop capital (dropcaprule::firstLetter, on the
// text as shown). Every stretch of text of the large letter stands in a
// large span of its own, so the elements between them (a quotation
// mark's, an italic's) nest as they should; the elements it opens with
// stay in front of it.
QString firstParagraph(const QString &t, bool pictureLine)
{
    const QString open = QStringLiteral("<p style=\"text-indent:0;color:black;\">");
    // The first characters decide, unless they hold no letter of a strong
    // direction yet (the paragraph's direction is further on) or the large
    // letter may run on past them.
    Shown shown = shownText(t, 64);
    qsizetype large = dropcaprule::firstLetter(shown.text, pictureLine);
    int isolates = 0;
    if (!shown.whole
        && (dropcaprule::firstStrong(shown.text, isolates) == dropcaprule::Direction::None || large >= shown.text.size() - 1)) {
        shown = shownText(t);
        large = dropcaprule::firstLetter(shown.text, pictureLine);
    }
    if (large == 0)
        return open + t + QLatin1String("</p>");
    const qsizetype from = shown.from.front().first;
    const qsizetype to = shown.from[size_t(large - 1)].second;
    QString html;
    html.reserve(t.size() + 160);
    html.append(open).append(QStringView(t).left(from));
    for (qsizetype i = from; i < to;) {
        const qsizetype end = t[i] == u'<' ? tagEnd(t, i) : -1;
        if (end > 0) {
            html.append(QStringView(t).mid(i, end - i));
            i = end;
            continue;
        }
        qsizetype j = i + 1;
        while (j < to && t[j] != u'<')
            ++j;
        html.append(QLatin1String("<span style=\"font-size:5em;color:slategray;text-transform:uppercase;\">"))
            .append(QStringView(t).mid(i, j - i))
            .append(QLatin1String("</span>"));
        i = j;
    }
    return html.append(QStringView(t).mid(to)).append(QLatin1String("</p>"));
}

// A heading; the title and the chapter headers link back to the contents
// (the contents heading to the title) unless `backLink` is false.
QString heading(int level, const QString &t, const QString &id, const HeadingState &headings, bool backLink)
{
    // The "#" marks go and (but in the title) "--" is a dash, in the
    // heading's words: a tag, a reference and an address keep theirs.
    QString shown = textops::trim(typography::inHtml(t, QStringLiteral("#"), QString()));
    if (level > 1)
        shown = typography::inHtml(shown, QStringLiteral("--"), QStringLiteral("&mdash;"));
    const QString h = QStringLiteral("h") + QString::number(level);
    // Without an id the class still has its blank to stand in.
    QString html = u'<' + h + (id.isEmpty() ? QStringLiteral(" >") : QStringLiteral(" id=\"") + attributeText(id) + QStringLiteral("\">"));
    if (level <= 2 && backLink) {
        const QString target = (level == 2 && id == QLatin1String("table_of_contents"))
                                   ? headings.titleId
                                   : QStringLiteral("table_of_contents");
        html += QStringLiteral("<a href=\"") + idLink(target) + QStringLiteral("\">") + shown + QStringLiteral("</a>");
    } else {
        html += shown;
    }
    return html + QStringLiteral("</") + h + u'>';
}

// Tables: a row per line; " | " or three blanks part the cells.
QString table(const QString &t, const QString &eol)
{
    const QStringList lines = textops::split(replaceAll(t, br, QString()), eol);
    QStringList rows;
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        QString row = textops::trim(replaceAll(line, QStringLiteral("   "), QStringLiteral(" | ")));
        for (int pass = 0; pass < 3; ++pass)
            row = replaceAll(row, QStringLiteral("   "), QStringLiteral("  "));
        if (!row.startsWith(QLatin1String("| ")))
            row.prepend(QLatin1String("| "));
        if (!row.endsWith(QLatin1String(" |")))
            row.append(QLatin1String(" |"));
        const QStringList pieces = row.split(u'|');
        QString tr = QStringLiteral("<tr>");
        for (qsizetype k = 1; k + 1 < pieces.size(); ++k)
            tr += QStringLiteral("<td> ") + pieces[k] + QStringLiteral(" </td>");
        rows.append(tr + QStringLiteral("</tr>"));
    }
    return QStringLiteral("<table class=\"btb\" style=\"color:black\">") + eol + rows.join(eol) + eol
           + QStringLiteral("</table>");
}

// The label of a footnote body or a note reference as the author typed
// it, from the brackets of the block's text that are the `open`-th "["
// and the `close`-th "]" after it (the block's HTML shows the same
// brackets in the same order, its marks written as HTML): a mark that
// closes in a paragraph and stands as typed in its note gives both one
// label. Null when the text has no such brackets.
QString typedLabel(const QString &typed, qsizetype open, qsizetype close)
{
    qsizetype at = -1;
    for (qsizetype k = 0; k <= open; ++k)
        if ((at = typed.indexOf(u'[', at + 1)) < 0)
            return {};
    qsizetype end = -1;
    for (qsizetype k = 0; k <= close; ++k)
        if ((end = typed.indexOf(u']', end + 1)) < 0)
            return {};
    return end > at ? typed.mid(at + 1, end - at - 1) : QString();
}

// A footnote body: the red label leads to the reference's anchor, and so
// does the blue "^^^^" at its end. The label is the typed text's.
QString footnote(const QString &t, const QString &typed, QString &label)
{
    const qsizetype close = t.indexOf(u']');
    const QString head = close >= 0 ? t.left(close + 1) : QString();
    const QString rest = t.mid(head.size());
    const qsizetype typedClose = typed.indexOf(u']');
    label = close >= 0 && typedClose >= 0 ? typed.left(typedClose + 1) : head;
    label.remove(u'[').remove(u']');
    const QString trimmedHead = textops::trim(head);
    const QString shown = trimmedHead.size() >= 2 ? trimmedHead.mid(1, trimmedHead.size() - 2) : QString();
    const QString key = pageids::noteKey(label);
    const QString target = QStringLiteral("\" href=\"") + idLink(QStringLiteral("note-body-") + key)
                           + QStringLiteral("\"><span style=\"");
    const QString opening = QStringLiteral("<a id=\"") + attributeText(QStringLiteral("note-end-") + key) + target
                            + QStringLiteral("color:red;text-decoration:underline;\">[") + shown
                            + QStringLiteral("]</span></a>");
    const QString back = QStringLiteral("<a id=\"") + attributeText(QStringLiteral("back-end-") + key) + target
                         + QStringLiteral("color:blue;text-decoration:underline;\">^^^^</span></a>");
    return QStringLiteral("<p class=\"pfn\" style=\"margin-left:3.0em;text-indent:-1.6em;\">") + opening
           + u' ' + rest + u' ' + back + QStringLiteral("</p>");
}

// A bracket in the text of a block's HTML (not inside an element's tag):
// where it stands, and whether it is part of an address (a web link's
// text, or text from a "://" on, up to its first blank: a drop capital's
// tags may stand in its scheme), as the brackets of an IPv6 host are,
// whether the address makes a link or not.
struct Bracket {
    qsizetype at;
    QChar c;
    bool inAddress;
};
std::vector<Bracket> textBrackets(const QString &html)
{
    std::vector<Bracket> brackets;
    bool address = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype end = tagEnd(html, i);
            if (end < 0)
                break;
            const QStringView tag = QStringView(html).mid(i, end - i);
            if (tag.startsWith(QLatin1String("<a ")))
                address = !tag.contains(QLatin1String("href=\"#"));
            else if (tag.startsWith(QLatin1String("</a")))
                address = false;
            i = end - 1;
        } else if (c == u'[' || c == u']') {
            brackets.push_back({i, c, address});
        } else if (c == u':' && QStringView(html).mid(i + 1).startsWith(QLatin1String("//"))) {
            address = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            address = false;
        }
    }
    return brackets;
}

// The first "[...]" in the text of a block links to its footnote, and an
// anchor for the way back stands just above the block. Brackets inside
// tags (a heading's id, a link's address) and in an address of the text
// are not references. The label is the typed text's (typedLabel).
QString noteReference(const QString &html, const QString &typed, QString &label)
{
    const std::vector<Bracket> brackets = textBrackets(html);
    qsizetype open = -1, close = -1;
    for (const Bracket &b : brackets) {
        if (b.inAddress)
            continue;
        if (b.c == u'[' && open < 0) {
            open = b.at;
        } else if (b.c == u']' && open >= 0) {
            close = b.at;
            break;
        }
    }
    if (open < 0 || close < 0)
        return html;  // nothing to link to
    // Which "[" and which "]" of the text they are.
    qsizetype opens = 0, closes = 0;
    for (const Bracket &b : brackets) {
        opens += b.c == u'[' && b.at < open;
        closes += b.c == u']' && b.at < close;
    }
    const QString reference = html.mid(open, close - open + 1);
    label = typedLabel(typed, opens, closes);
    if (label.isNull())
        label = reference.mid(1, reference.size() - 2);
    const QString key = pageids::noteKey(label);
    QString out;
    out.reserve(html.size() + 200);
    out.append(picturerules::noteAnchorOpening)
        .append(attributeText(QStringLiteral("note-body-") + key))
        .append(QLatin1String("\">&nbsp;</p>"))
        .append(QStringView(html).left(open))
        .append(QLatin1String("<a href=\""))
        .append(idLink(QStringLiteral("note-end-") + key))
        .append(QLatin1String("\">"))
        .append(reference)
        .append(QLatin1String("</a>"))
        .append(QStringView(html).mid(close + 1));
    return out;
}

}  // namespace

BlockHtml blockHtml(const QString &tag, const QString &blockText, const QString &workingText,
                    const QString &eol, HeadingState &headings, bool pictureLine)
{
    BlockHtml b;
    QString t = prepared(tag, workingText, eol);

    // Only the author's text can hold what HTML cannot (a stray "&", a
    // control character): the rest of the block's HTML is the converter's.
    const bool clean = escape::plainAscii(blockText);
    auto cleaned = [clean](const QString &html) { return clean ? html : escape::htmlCleaned(html); };

    if (tag == QLatin1String("pfn")) {
        b.html = balancedHtml(cleaned(withDirection(footnote(t, blockText, b.info.noteLabel), tag)));
        return b;
    }

    // The block tag becomes the class of the first element; the first
    // bracket of the text refers to a note.
    auto finished = [&](QString html) {
        if (tag != QLatin1String("btb")) {
            const qsizetype blank = html.indexOf(u' ');
            if (blank >= 0)
                html.replace(blank, 1, QStringLiteral(" class=\"") + tag + QStringLiteral("\" "));
        }
        html = withDirection(std::move(html), tag);
        b.info.noteReference.clear();
        return noteReference(html, blockText, b.info.noteReference);
    };

    if (const int level = headingLevel(tag)) {
        b.info.headingId = headingId(blockText, eol);
        if (level == 1)
            headings.titleId = b.info.headingId;
        b.html = finished(heading(level, t, b.info.headingId, headings, true));
        // Links do not nest: a heading that holds a link of its own (a web
        // address, a note reference) does not link back to the contents.
        if (level <= 2 && b.html.count(QLatin1String("<a ")) > 1)
            b.html = finished(heading(level, t, b.info.headingId, headings, false));
    } else if (tag == QLatin1String("btb")) {
        b.html = finished(table(t, eol));
    } else if (tag == QLatin1String("pfp")) {
        b.html = finished(firstParagraph(t, pictureLine));
    } else if (const Wrap *w = wrapOf(tag)) {
        if (tag == QLatin1String("bbq") || tag == QLatin1String("bbr")) {
            for (const QString &gone : {br, QStringLiteral(" > "), QStringLiteral(" : ")})
                t = replaceAll(t, gone, QString());
        }
        QString html = QLatin1String(w->opening);
        if (w->closing)
            html.append(t).append(QLatin1String(w->closing));
        b.html = finished(std::move(html));
    } else {
        b.html = finished(QStringLiteral("???"));
    }
    b.html = balancedHtml(cleaned(b.html));
    return b;
}

}  // namespace qxm
