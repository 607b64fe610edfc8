/*
 * Turns the book's text and line end into the chapter index, the tab labels and places, the links
 * page and navigation steps, all as plain values. buildIndex walks the sections for titles, tab
 * rows and link entries. indexBook wraps those entries in the page, drops the raw list and adds
 * tab labels, which come from double-line-end pieces rather than sections. The row helpers assume
 * menuRows' layout: the toggle row, then the titles, then the end row.
 */
#include "chapters/chaptermodel.h"

#include "kits/escape.h"
#include "kits/textops.h"
#include "qxm/picturerules.h"

namespace chapters {

namespace {
const QString kTab = QStringLiteral("-tab");
const QString kStab = QStringLiteral("-stab");

bool endsWithTab(const QString &title)
{
    return title.endsWith(kTab, Qt::CaseInsensitive) || title.endsWith(kStab, Qt::CaseInsensitive);
}

bool holdsTab(const QString &title)
{
    return textops::inStr(title, kTab) > 0 || textops::inStr(title, kStab) > 0;
}

bool isBlank(QChar c)
{
    // Only the space character is a blank; tabs and other whitespace count as word or title
    // characters.
    return c == u' ';
}

}  // namespace

int wordCount(const QString &text, const QString &eol)
{
    // A one-character line end is a separator as it stands; a longer one is first turned into
    // spaces, so with "\r\n" the text "a\r\nb" counts 2. An empty line end leaves only spaces as
    // separators.
    const QString t = eol.size() == 1 || eol.isEmpty() ? text : textops::replaceAll(text, eol, QStringLiteral(" "));
    const QChar end = eol.size() == 1 ? eol[0] : QChar(u' ');
    int words = 0;
    bool inWord = false;
    for (QChar c : t) {
        const bool separator = isBlank(c) || c == end;
        // A word is counted at each step from a separator into a non-separator, so runs of
        // separators never add words.
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    return words;
}

QStringList sections(const QString &text, const QString &eol)
{
    QString s = u' ' + textops::trim(text);
    const QString blankEnd = u' ' + eol;
    for (int pass = 0; pass < 3; ++pass)
        s = textops::replaceAll(s, blankEnd, eol);
    // Cut left to right: a title, ten line ends and another title give three parts, the middle one
    // empty.
    QStringList parts = textops::split(s, eol.repeated(5));
    for (QString &p : parts)
        p = textops::trim(p);
    return parts;
}

QString sectionTitle(const QString &section, const QString &eol)
{
    const QString t = textops::trim(section);
    // With an empty line end, the whole trimmed section is its title.
    const qsizetype at = eol.isEmpty() ? -1 : t.indexOf(eol);
    return at < 0 ? t : textops::trim(t.left(at));
}

QString countText(int words, int sections)
{
    return QStringLiteral("%1 words, in %2 sections").arg(words).arg(sections);
}

ChapterIndex buildIndex(const QString &text, const QString &eol)
{
    ChapterIndex index;
    index.words = wordCount(text, eol);
    const QStringList parts = sections(text, eol);
    index.titles.reserve(parts.size());
    int tabTitles = 0;
    for (qsizetype j = 0; j < parts.size(); ++j) {
        const QString title = sectionTitle(parts[j], eol);
        index.titles.append(title);
        // The counter advances only for tab titles, so the sixth and later ones are counted but
        // not stored. The stored row is j + 1 because row 0 is the toggle row.
        if (endsWithTab(title) && ++tabTitles <= kTabCount)
            index.tabRows[tabTitles - 1] = int(j) + 1;
        // Holding differs from ending: a title "x-tab y" adds a text here but no row above, so
        // tabTexts and tabRows can name different sections.
        if (holdsTab(title) && index.tabTexts.size() < kTabCount)
            index.tabTexts.append(parts[j]);
        index.linkList += linkEntry(int(j), title);
    }
    return index;
}

namespace {
bool holdsTabMarker(QStringView piece)
{
    return piece.contains(u"-tab", Qt::CaseInsensitive) || piece.contains(u"-stab", Qt::CaseInsensitive);
}

QString tabLabel(QStringView header)
{
    QString label = textops::trim(header.toString()).left(99);
    label = textops::replaceFirst(label, QStringLiteral("-tab"), QString());
    return textops::replaceFirst(label, QStringLiteral("-stab"), QString());
}
}  // namespace

QList<TabHeader> tabHeaders(const QString &text, const QString &eol)
{
    QList<TabHeader> headers;
    if (eol.isEmpty())
        return headers;
    // The pieces of E E + text, walked in place: piece 0 is the empty one
    // before the two E put in front, the text's own pieces are 1, 2, ...
    const QString e2 = eol + eol;
    // Starts at 1 for the empty piece before the two line ends put in front, so the text's first
    // piece never qualifies. For example, "A", six line ends, then "B-tab" gives the pieces A,
    // empty, empty and B-tab, and only B-tab (j = 4, with two empties before it) becomes a header.
    int emptyBefore = 1;
    qsizetype from = 0;
    for (int j = 1; headers.size() < kTabCount; ++j) {
        const qsizetype at = text.indexOf(e2, from);
        const qsizetype end = at < 0 ? text.size() : at;
        const QStringView piece = QStringView(text).mid(from, end - from);
        if (j >= 3 && emptyBefore >= 2 && holdsTabMarker(piece))
            headers.append({int(headers.size()) + 1, from, end, tabLabel(piece)});
        // A non-empty piece resets the run, so only empty pieces directly before a header count.
        emptyBefore = piece.isEmpty() ? emptyBefore + 1 : 0;
        if (at < 0)
            break;
        from = at + e2.size();
    }
    return headers;
}

TabLabels tabLabels(const QString &text, const QString &eol)
{
    TabLabels out;
    for (const TabHeader &h : tabHeaders(text, eol))
        out.labels.append(h.label);
    const QString e2 = eol + eol;
    // For example, "A" E E "B" gives two double line ends in E E + text, so 3 pieces.
    out.pieces = textops::count(e2 + text, e2) + 1;
    return out;
}

bool hasPieces(const QString &text, const QString &eol)
{
    // E E + text cut at every E E, left to right: its first piece is the
    // empty one before the first E E, and a second cut follows exactly
    // when the text holds E E.
    return !eol.isEmpty() && text.contains(eol + eol);
}

BookIndex indexBook(const QString &text, const QString &eol)
{
    BookIndex b;
    b.index = buildIndex(text, eol);
    b.menuRows = menuRows(b.index.titles);
    b.linksPage = linksPage(b.index.linkList, eol);
    // The page holds the list: a huge book's list is not carried twice.
    b.index.linkList = QString();
    b.tabs = tabLabels(text, eol);
    return b;
}

QStringList menuRows(const QStringList &titles, bool oneChapterMode)
{
    QStringList rows;
    rows.reserve(titles.size() + 2);
    rows.append(oneChapterMode ? kShowAllRow : kShowOneRow);
    rows.append(titles);
    rows.append(kEndRow);
    return rows;
}

QStringList slotTexts(const QStringList &before, const QStringList &titles)
{
    QStringList texts = before;
    // Pads with "-" up to 40 slots, or cuts a longer list to 40, before the titles overwrite the
    // first slots.
    texts.resize(kSlotCount, QStringLiteral("-"));
    for (int k = 0; k < kSlotCount && k < titles.size(); ++k)
        texts[k] = titles[k];
    return texts;
}

QString linkEntry(int j, const QString &title)
{
    // The fragment is the section index j, not the menu row. The title loses its picture user info
    // and is HTML-escaped before it goes in.
    return QStringLiteral("<p style=\"margin:0;padding:0;margin-top:8px;margin-left:60px;text-indent:-45px;\">"
                          "<a style=\"font:16px Arial;text-decoration:none;background-color:#EEEEEE;color:#333333;"
                          "padding:2px 6px 2px 6px;border-top:1px solid #CCCCCC;border-right:1px solid #333333;"
                          "border-bottom:1px solid #333333;border-left:1px solid #CCCCCC;\" href=#")
           + QString::number(j) + u'>' + escape::htmlText(picturerules::withoutPictureUserInfo(title));
}

QString linksClickScript()
{
    // Reports clicks through title changes, each followed by 'reset' so that the same message
    // twice still changes the title. Links whose '#' sits past the href's first two characters
    // proceed, other links are cancelled, and other clicks proceed.
    return QStringLiteral(
        "<script>document.onclick = function (e){document.title='.';document.title='reset';e = e || "
        "window.event;var element=e.target || e.srcElement;if (element.tagName == 'A') {var "
        "wherego=element.href;var wherefound=wherego.indexOf('#');if (wherefound > 1){document.title='internal "
        "link '+wherego;document.title='reset';return true}document.title=wherego+' external link cancelled -- "
        "get back to writing';document.title='reset';return false;}else {return true;}}</script>");
}

QString linksPage(const QString &linkList, const QString &eol)
{
    const QString e2 = eol + eol;
    QString page;
    page.reserve(linkList.size() + 1024);
    page += QStringLiteral("<body style=background:cornsilk><button style=float:right;font-size:18px; "
                           "onclick=\"docloser()\">x</button>");
    page += linkList;
    page += QStringLiteral("</body>");
    page += QStringLiteral("<script>function docloser(){document.title=\"do-closer\";document.title=\"reset\"}"
                           "</script>");
    page += e2 + linksClickScript() + e2;
    return page;
}

int titlePosition(const QString &text, const QString &title, const QString &eol)
{
    if (title.isEmpty() || eol.isEmpty())
        return -1;
    // Every case-insensitive occurrence is tried in turn, searching from one character past the
    // last one, until one meets both line rules.
    for (qsizetype at = text.indexOf(title, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(title, at + 1, Qt::CaseInsensitive)) {
        // The title fills its line: only blanks after it up to the line end.
        qsizetype after = at + title.size();
        while (after < text.size() && isBlank(text[after]))
            ++after;
        // A title at the very end of the text also fills its line.
        if (after < text.size() && QStringView(text).mid(after, eol.size()) != eol)
            continue;
        // Before it: any blanks, then four or more line ends.
        qsizetype before = at;
        while (before > 0 && isBlank(text[before - 1]))
            --before;
        int ends = 0;
        // Counting stops at four, so six line ends before a chapter title match as well, while two
        // (a paragraph break) do not. Blanks between those line ends are not skipped.
        while (ends < 4 && before >= eol.size() && QStringView(text).mid(before - eol.size(), eol.size()) == eol) {
            ++ends;
            before -= eol.size();
        }
        if (ends == 4)
            return int(at);
    }
    return -1;
}

QString anchorId(const QString &title, const QString &eol)
{
    return qxm::headingId(title, eol);
}

QString jumpScript(const QString &title, const QString &eol)
{
    const QString id = anchorId(title, eol);
    // Without '&', the id needs no attribute decoding and becomes a plain fragment.
    if (!id.contains(u'&'))
        return QStringLiteral("location.href=") + escape::jsString(u'#' + id);
    // The page writes the id into an attribute, where character references
    // ("&lt" among them) stand for characters: the page's parser reads the
    // attribute, so the fragment names the id the page holds.
    return QStringLiteral("location.href=\"#\"+new DOMParser().parseFromString(")
           + escape::jsString(QStringLiteral("<a id=\"") + qxm::attributeText(id) + QStringLiteral("\">"))
           + QStringLiteral(",\"text/html\").body.firstChild.id");
}

bool isTitleRow(int row, int rowCount)
{
    return row >= 1 && row <= rowCount - 2;
}

Target resolve(int value, int rowCount)
{
    if (value < 0 || value >= rowCount)
        return {};
    if (value == 0)
        return {Target::Toggle, 0};
    // With rowCount 2 there is no title row, so the end row leads nowhere.
    if (value == rowCount - 1)  // the end row stands for row 1
        return isTitleRow(1, rowCount) ? Target{Target::Row, 1} : Target{};
    return {Target::Row, value};
}

Step nextRow(int value, int rowCount)
{
    const int last = rowCount - 2;
    if (last < 1)
        return {};
    // With rowCount 5 (last title row 3), row 3 or the end row 4 gives row 1 with wrap; the toggle
    // row 0 or -1 gives row 1 without wrap.
    if (value >= last)
        return {1, true};
    if (value < 0)
        return {1, false};
    return {value + 1, false};
}

Step prevRow(int value, int rowCount)
{
    const int last = rowCount - 2;
    if (last < 1)
        return {};
    // From row 1, the toggle row, the end row or -1, it goes to the last title row; for example,
    // rowCount 5 gives 3.
    if (value <= 1 || value > last)
        return {last, false};
    return {value - 1, false};
}

int pdfPage(const QString &title, const std::vector<qxm::BlockRow> &rows, int textColumn, int linkColumn)
{
    const QString wanted = textops::trim(title);
    int page = 0;
    // Starts at 1 to skip row 0 and keeps scanning, so the last matching block wins.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (!textops::same(wanted, textops::trim(rows[i][textColumn])))
            continue;
        // The leading number of the cell, as the typesetter wrote it.
        const QString cell = textops::trim(rows[i][linkColumn]);
        qsizetype n = 0;
        // Only ASCII digits are taken from the start of the cell: "12a" gives 12, and a cell
        // starting with a letter gives 0.
        while (n < cell.size() && cell[n].isDigit() && cell[n].unicode() < 128)
            ++n;
        page = cell.left(n).toInt();
    }
    return page;
}

}  // namespace chapters
