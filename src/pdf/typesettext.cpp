/*
 * Turns the book's settings words into page, size and leading values, and rewrites each block's
 * text into the kit's formatted text. rowText() always runs first: it normalises line ends, keeps
 * hard breaks and escapes the book text. Only after that do dropCap(), the list, quote and
 * code-marker rewrites and emDashes() add tags or change characters. The contents helpers build,
 * read back and shorten "page.........heading" entries and work out where they stand on a page.
 * Every function is free, with no state but the marker constants and the bullet table below.
 */
#include "pdf/typesettext.h"

#include "kits/dropcaprule.h"
#include "kits/escape.h"
#include "kits/textops.h"
#include "kits/typography.h"
#include "pdf/formattedtext.h"
#include "qxm/picturerules.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace typeset {

namespace {

// Marks each hard break (a line end followed by a blank) in rowText() while the other line ends
// turn into blanks; it is turned back into the line end and blank afterwards.
const QString kBreakToken = QStringLiteral("LiNeBrEaKdAnCiNg ");
const QString kBackQuoteMarker = QStringLiteral(" ` ");
const QString kTildeMarker = QStringLiteral(" ~ ");

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

bool startsWithNoCase(const QString &s, const QString &prefix)
{
    return s.startsWith(prefix, Qt::CaseInsensitive);
}

// A bullet marker and what its items become.
struct Bullet {
    const char *marker;
    char glyph;  // in Zapf Dingbats; 0: no glyph
    // For a marker without a glyph, a first item gets two tabs instead of this count.
    int tabs;    // before the glyph (for " x ": before a later item)
};
// Markers are all three characters long, which bulletList() relies on when it cuts off a leading
// marker with mid(3).
constexpr std::array<Bullet, 6> kBullets{{
    {" x ", 0, 1},
    {" * ", 'l', 1},
    {" o ", 'm', 1},
    {" = ", 'o', 1},
    {" + ", 'l', 4},
    {" - ", 'm', 7},
}};

QString bulletItem(const Bullet &b, bool first)
{
    // A glyphless marker (" x ") gives tabs only: two for the first item, b.tabs (1) for a later
    // one.
    if (!b.glyph)
        return QString(first ? 2 : b.tabs, QLatin1Char('\t'));
    // The glyph is set in Zapf Dingbats and the font goes back to Georgia, followed by one blank
    // for the first item or two for a later one.
    return QString(b.tabs, QLatin1Char('\t')) + QStringLiteral("\\FT[ZapfDingbats]") + QLatin1Char(b.glyph)
           + (first ? QStringLiteral("\\FT[Georgia] ") : QStringLiteral("\\FT[Georgia]  "));
}

}  // namespace

// ---- run -------------------------------------------------------------------

QString runName(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // mid(2) keeps a four-digit year's last two digits; every other field is zero-padded to two by
    // twoDigits().
    const QString year = QString::number(d.year());
    return QStringLiteral("vaxo--") + year.mid(2) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day())
           + QStringLiteral("--") + twoDigits(t.hour()) + u'-' + twoDigits(t.minute()) + u'-'
           + twoDigits(t.second());
}

double readNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    const qsizetype begin = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    bool digits = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && text.at(i).unicode() < 128 && text.at(i).isDigit()) {
            ++i;
            digits = true;
        }
    }
    // With no digit before or after the point (".", "-", "px"), the result is 0 and no conversion
    // is tried.
    if (!digits)
        return 0;
    qsizetype end = i;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        const qsizetype digitsAt = j;
        while (j < n && text.at(j).unicode() < 128 && text.at(j).isDigit())
            ++j;
        if (j > digitsAt)
            end = j;
    }
    bool ok = false;
    const double v = text.mid(begin, end - begin).toDouble(&ok);
    return ok ? v : 0;
}

// Fifteen significant digits in 'g' form print 10 as "10" and 10.5 as "10.5".
QString plainNumber(double v) { return QString::number(v, 'g', 15); }

Settings readSettings(const QStringList &words)
{
    static const QString keys[] = {QStringLiteral("font-size:"), QStringLiteral("fontsize:"),
                                   QStringLiteral("leading:"), QStringLiteral("page-size:")};
    Settings s;
    QString page, pageWord, leadingWord, sizeWord;
    const Settings defaults;
    auto points = [](double v) { return QString::number(v, 'g', 6); };
    // A value that reads as a number (0 when it does not), and whether the
    // text is a number at all.
    auto sizeValue = [](const QString &rest, bool *number) {
        const QString text = textops::trim(textops::replaceFirst(rest, QStringLiteral("px"), QString()));
        const double v = readNumber(text);
        *number = v != 0 || (!text.isEmpty() && (text.at(0).isDigit() || text.at(0) == u'.' || text.at(0) == u'-' || text.at(0) == u'+'));
        // A NaN or infinite reading, or one of 0 or less, comes back as 0, which the caller treats
        // as "not a size".
        return std::isfinite(v) && v > 0 ? v : 0.0;
    };
    for (const QString &word : words) {
        // A word is tested against all four keys, so one word can set more than one value; for
        // each key, the last matching word wins.
        for (int k = 0; k < 4; ++k) {
            const qsizetype at = word.indexOf(keys[k], 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            const QString rest = word.mid(at + keys[k].size());
            // The page word is only kept here and checked once, after every word is read, so only
            // the last "page-size:" counts.
            if (k == 3) {
                page = rest;
                pageWord = word.mid(at);
                continue;
            }
            bool number = false;
            const double v = sizeValue(rest, &number);
            if (v <= 0) {
                // Not a size: text is ignored, a number of 0 or less refused.
                if (number) {
                    const QString what = k == 2 ? QStringLiteral("leading") : QStringLiteral("size");
                    const double kept = k == 2 ? s.leading : s.fontSize;
                    // The refusal names the value that stays: the default, or one set by an
                    // earlier word.
                    const bool isDefault = kept == (k == 2 ? defaults.leading : defaults.fontSize);
                    s.refused << QStringLiteral("\"%1\" is no %2 above 0: the PDF keeps the %3.")
                                         .arg(word.mid(at), what,
                                              isDefault ? QStringLiteral("default %1 of %2").arg(what, points(kept))
                                                        : QStringLiteral("%1 of %2 set before").arg(what, points(kept)));
                }
                continue;
            }
            (k == 2 ? s.leading : s.fontSize) = v;
            (k == 2 ? leadingWord : sizeWord) = word.mid(at);
        }
    }
    const QString area = QStringLiteral("\"%1\" leaves a text area of %2 x %3 points (the page less margins of 50), %4: ");
    const QStringList pieces = page.split(u'*');
    if (!page.isEmpty()) {
        // Inches to points: "page-size:7*10" gives 504 x 720. A missing "*" leaves both sides 0,
        // which fits() refuses.
        const double w = pieces.size() >= 2 ? 72 * readNumber(pieces.at(0)) : 0;
        const double h = pieces.size() >= 2 ? 72 * readNumber(pieces.at(1)) : 0;
        auto fits = [](double v) { return v >= 72 && v <= 14400; };
        QString why;
        // The checks run in order (side range, then width, then height), and only the first
        // failure is reported. The height test uses the smaller of each set value and its default,
        // so a tall leading or size refuses itself below, not the page.
        if (!fits(w) || !fits(h))
            why = QStringLiteral("\"%1\" is no page of 1 to 200 inches a side, width*height: ").arg(pageWord);
        else if (w - 100 < 72)
            why = area.arg(pageWord, points(w - 100), points(h - 100), QStringLiteral("narrower than 72 points"));
        else if (h - 100 < lineHeight(std::min(s.leading, defaults.leading), std::min(s.fontSize, defaults.fontSize)))
            why = area.arg(pageWord, points(w - 100), points(h - 100), QStringLiteral("shorter than one line"));
        if (why.isEmpty()) {
            s.pageWide = w;
            s.pageHigh = h;
            s.pageSet = true;
        } else {
            s.refused << why + QStringLiteral("the PDF is set on the default page of %1 x %2 points.")
                                   .arg(points(defaults.pageWide), points(defaults.pageHigh));
        }
    }
    // These checks run against the page finally kept. On the default page, text area 620, a
    // leading above 620 or a size above about 516.7 (1.2 x size > 620) falls back to its default.
    const double high = s.pageHigh - 100;
    if (high < lineHeight(s.leading, 0)) {
        s.refused << QStringLiteral("\"%1\" leaves no room for one line in a text area %2 points high: the PDF is "
                                    "set with the default leading of %3.")
                             .arg(leadingWord, points(high), points(defaults.leading));
        s.leading = defaults.leading;
    }
    if (high < lineHeight(0, s.fontSize)) {
        s.refused << QStringLiteral("\"%1\" leaves no room for one line in a text area %2 points high: the PDF is "
                                    "set in the default size of %3.")
                             .arg(sizeWord, points(high), points(defaults.fontSize));
        s.fontSize = defaults.fontSize;
    }
    s.pageWord = pageWord;
    s.leadingWord = leadingWord;
    s.sizeWord = sizeWord;
    return s;
}

void refusePage(Settings &s, const QString &why)
{
    const Settings defaults;
    auto points = [](double v) { return QString::number(v, 'g', 6); };
    // The message is built from the refused page before the defaults overwrite it, so it still
    // quotes the refused text area.
    s.refused << QStringLiteral("\"%1\" leaves a text area of %2 x %3 points (the page less margins of 50), too "
                                "small for %4: the PDF is set on the default page of %5 x %6 points.")
                         .arg(s.pageWord, points(s.pageWide - 100), points(s.pageHigh - 100), why,
                              points(defaults.pageWide), points(defaults.pageHigh));
    s.pageWide = defaults.pageWide;
    s.pageHigh = defaults.pageHigh;
    s.pageSet = false;
}

void refuseSize(Settings &s, const QString &why)
{
    const Settings defaults;
    s.refused << QStringLiteral("\"%1\" leaves no room for %2: the PDF is set in the default size of %3.")
                         .arg(s.sizeWord, why, QString::number(defaults.fontSize, 'g', 6));
    s.fontSize = defaults.fontSize;
}

int ContentsPlaces::perPage(double pageHigh, double from) const
{
    // The last entry's frame must end at least 50 points above the foot. The +1 counts the entry
    // at `from` itself: 720 high with defaults gives room 549, floor(549/16)+1 = 35.
    const double room = pageHigh - 50 - box - from;
    if (room < 0)
        return 0;
    return std::min(kTocPerPage, int(std::floor(room / step + 1e-9)) + 1);
}

ContentsPlaces contentsPlaces(double lineHigh, double titleBottom)
{
    ContentsPlaces c;
    // Entries taller than 16 points step by their own height, and the frame grows by the same
    // excess: lineHigh 24 gives step 24 and box 28.
    c.step = std::max(16.0, lineHigh);
    c.box = 20 + (c.step - 16);
    // The first entry stays at least 6 points below the title's ink.
    c.first = std::max(ContentsPlaces::kFurtherPages, titleBottom + 6);
    return c;
}

QString shortened(const QString &text, const std::function<bool(const QString &)> &fits)
{
    if (fits(text))
        return text;
    // Whole characters only: a surrogate pair or a letter with its marks
    // stays together.
    QList<qsizetype> ends;
    // ends holds the end offset of each grapheme, so the cut count n is in whole characters and
    // never splits a surrogate pair or a mark from its letter.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        ends << at;
    const QString ellipsis(QChar(0x2026));
    // cut(0) is the ellipsis alone, which is what comes back when no start fits.
    auto cut = [&](qsizetype n) {
        QString t = n > 0 ? text.left(ends.at(n - 1)) : QString();
        while (t.endsWith(u' '))
            t.chop(1);
        return t + ellipsis;
    };
    // A binary search over the grapheme count that assumes a longer start never fits when a
    // shorter one does not. Rounding mid up makes each pass shrink the range, so the loop ends.
    qsizetype low = 0, high = ends.size();  // cut(low) fits or low is 0
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(cut(mid)))
            low = mid;
        else
            high = mid - 1;
    }
    return cut(low);
}

// ---- a block's text --------------------------------------------------------

QString bookText(const QString &cell)
{
    // The picture's user info is removed before "&lt;" is decoded, and a cell without "&" skips
    // the replace.
    QString out = picturerules::withoutPictureUserInfo(cell);
    if (out.contains(u'&'))
        out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    return out;
}

QString rowText(const QString &block, const QString &tag, const QString &bumper, const QString &eol)
{
    // The line and paragraph separators the book may hold are characters
    // on the pages; on a PDF page they part the words as a line end does.
    QString t = eol.isEmpty() ? block : textops::normalizeLineEnds(block, eol);
    if (!eol.isEmpty()) {
        // Normalising first means a hard break is found however the block's lines ended.
        t = textops::replaceAll(t, eol + u' ', kBreakToken);
        // Code-block tags ("bc…") keep every line end; all other blocks join their lines with
        // blanks.
        if (!tag.startsWith(QLatin1String("bc")))
            t = textops::replaceAll(t, eol, QStringLiteral(" "));
    }
    // The text is escaped only after "&lt;" becomes "<", so a "<" the author wrote prints as text
    // and never acts as a tag.
    t = ftext::escape(bookText(t));
    t += eol;
    // Example, tag "pop" and eol "\n": "a\n b\nc" becomes "\ta\n b c\n", with the hard break kept
    // and the plain line end turned into a blank.
    if (tag == u"pop" && !t.isEmpty() && t != eol)
        t.prepend(u'\t');
    // A block that is empty, or holds only its line end, gives "" even when it has a bumper.
    if (t.isEmpty() || t == eol)
        return QString();
    if (bumper == u"!")
        t.prepend(eol);
    if (t.contains(kBreakToken, Qt::CaseInsensitive))
        t = textops::replaceAll(t, kBreakToken, eol + u' ');
    return t;
}

QString dropCap(const QString &text, double fontSize, double leading, const DropCapFonts &fonts, bool pictureLine)
{
    if (text.isEmpty())
        return text;
    // The line ends a bumper puts in front stay in front. The first
    // character as printed, by the pages' rule: the opening punctuation and
    // the first grapheme after it, or none.
    qsizetype lead = 0;
    // Line ends a bumper added stay in front of the drop's tags, since the rule is applied only to
    // the paragraph after them.
    while (lead < text.size() && (text.at(lead) == u'\n' || text.at(lead) == u'\r'))
        ++lead;
    const QStringView paragraph = QStringView(text).mid(lead);
    // firstLetter() gives the length of opening punctuation plus first grapheme, and opening() the
    // punctuation alone; their difference n is the grapheme that is enlarged.
    const qsizetype large = dropcaprule::firstLetter(paragraph, pictureLine);
    if (large == 0)
        return text;
    const qsizetype open = dropcaprule::opening(paragraph);
    const QString opening = text.mid(lead, open);
    const QString from = paragraph.mid(open).toString();
    const qsizetype n = large - open;
    const QString first = from.left(n);
    QString after = from.mid(n);
    const char32_t c = first.toUcs4().value(0);
    QString shown = first;
    double size = 45;
    if (dropcaprule::emoji(first)) {
        // A sequence the fonts cannot join stands as pictures side by side:
        // it is set smaller, no wider than its first picture at the drop's
        // size, but never down to the body's size (twice it at the least).
        if (fonts.width) {
            const double whole = fonts.width(first);
            const double one = fonts.width(QString::fromUcs4(&c, 1));
            // The 0.1% margin treats a sequence a font joins into one picture as whole. Example,
            // body size 10 and whole twice one: max(22.5, 20) gives 22.5; three side by side gives
            // max(15, 20) = 20.
            if (one > 0 && whole > one * 1.001)
                size = std::max(45 * one / whole, std::min(45.0, 2 * fontSize));
        }
    } else if (QChar::script(c) != QChar::Script_Georgian) {
        // Title case where a font holds it; a typographic ligature (ﬀ ﬁ ﬂ
        // ﬃ ﬄ ﬅ ﬆ) gives its first letter in title case, its other letters
        // go on after it. Nothing else is taken apart: a Hangul syllable
        // or ĳ stays whole.
        const QString cluster = QString::fromUcs4(&c, 1);
        const QString marks = first.mid(cluster.size());
        QString title, rest;
        // u_totitle() works on the first code point only, so the marks after it are added back
        // unchanged.
        if (const char32_t t = char32_t(u_totitle(UChar32(c))); t != c) {
            title = QString::fromUcs4(&t, 1);
        } else if (c >= 0xFB00 && c <= 0xFB06) {
            const QString letters = cluster.normalized(QString::NormalizationForm_KD);
            title = letters.left(1).toUpper();
            rest = letters.mid(1);
        }
        // Where the font cannot show the title form, the letter as typed is kept.
        if (!title.isEmpty() && (!fonts.held || fonts.held(title + marks))) {
            shown = title + marks;
            after = rest + after;
        }
    }
    // Only the opening punctuation and the letter get the drop's colour and size; then colour,
    // body size and leading are set back for the rest.
    return text.left(lead) + QStringLiteral("\\FC[200]\\FS[") + plainNumber(size) + u']' + opening + shown + QStringLiteral("\\FC[0]\\FS[")
           + plainNumber(fontSize) + QStringLiteral("]\\LD[") + plainNumber(leading) + u']' + after;
}

QString numberList(const QString &text)
{
    QString t = text;
    for (int k = 1; k <= 20; ++k) {
        // Each pass replaces the first " # " still left, so items are numbered in text order; the
        // blank in front of the marker goes with it.
        const qsizetype at = t.indexOf(QLatin1String(" # "));
        if (at < 0)
            break;
        t.replace(at, 3, QString::number(k) + QStringLiteral(". "));
    }
    return t;
}

QString bulletList(const QString &text, const QString &eol)
{
    QString t = text;
    // Later items, those after a line end, are rewritten first; only then is a marker at the very
    // start given the first-item form.
    for (const Bullet &b : kBullets)
        t = textops::replaceAll(t, eol + QLatin1String(b.marker), eol + bulletItem(b, false));
    for (const Bullet &b : kBullets) {
        if (startsWithNoCase(t, QLatin1String(b.marker))) {
            // A start matches without regard to case (" X " too); the marker table's order decides
            // which form a leading marker takes.
            t = bulletItem(b, true) + t.mid(3);
            break;
        }
    }
    return t;
}

QString quoteText(const QString &text, const QString &eol)
{
    // Each " : " after a line end keeps its line but leaves one blank in front; each " > " after a
    // line end takes the line end with it, so the line runs on from the one before.
    QString t = textops::replaceAll(text, eol + QStringLiteral(" : "), eol + u' ');
    if (t.startsWith(QLatin1String(" : ")))
        t = u' ' + t.mid(3);
    t = textops::replaceAll(t, eol + QStringLiteral(" > "), QStringLiteral(" "));
    if (t.startsWith(QLatin1String(" > ")))
        t = t.mid(3);
    return t;
}

QString stripCodeMarkers(const QString &text)
{
    // Each marker is removed with its blanks on both sides, so the text around it closes up.
    QString t = textops::replaceAll(text, kBackQuoteMarker, QString());
    t = textops::replaceAll(t, kTildeMarker, QString());
    if (t.startsWith(kBackQuoteMarker))
        t = t.mid(3);
    if (t.startsWith(kTildeMarker))
        t = t.mid(3);
    return t;
}

QString emDashes(const QString &text)
{
    return typography::inText(text, QStringLiteral("--"), QString(QChar(0x2014)));
}

int alignmentFor(const QString &tag, int current)
{
    // Any tag not listed returns current unchanged.
    if (tag == u"hr3" || tag == u"hr6" || tag == u"hr9" || tag == u"bak" || tag == u"bac")
        return 1;
    if (tag == u"bar")
        return 2;
    if (tag == u"pop" || tag == u"pfp")
        return 3;
    return current;
}

bool hasMarginTag(const QString &tag)
{
    // "bat", "mte" and "mtb" neither print text nor get a margin tag; "bh1" and "bh2" print text
    // but get no margin tag.
    return tag != u"mtb" && tag != u"mte" && tag != u"bh1" && tag != u"bh2" && tag != u"bat";
}

bool writesText(const QString &tag) { return tag != u"bat" && tag != u"mte" && tag != u"mtb"; }

// ---- headings and contents ------------------------------------------------

QString destinationName(const QString &headingText)
{
    QString name = textops::trim(bookText(headingText));
    // Only the blank character is replaced, so equal heading texts give equal names.
    name.replace(u' ', u'_');
    return name;
}

QString tocEntry(int page, const QString &headingText)
{
    return QString::number(page) + QStringLiteral(".........") + bookText(headingText);
}

int tocEntryPage(const QString &entry)
{
    // The page is read from the text before the first "..."; dots in the heading do not count.
    // "12.........Intro" gives 12. An entry without dots is read whole with its dots removed,
    // which gives 0 for text such as "Intro".
    const qsizetype dots = entry.indexOf(QLatin1String("..."));
    QString page = dots < 0 ? entry : entry.left(dots + 3);
    page.remove(u'.');
    return int(readNumber(textops::trim(page)));
}

QString tocEntryShown(const QString &entry)
{
    QString t = entry;
    // Dots at the start of a heading run into the nine and are shortened with them: a page number
    // followed by twelve dots shows three after two passes.
    for (int pass = 0; pass < 2; ++pass)
        t.replace(QStringLiteral("......"), QStringLiteral("..."));
    return t;
}

QString webLinkOf(const QString &url)
{
    const QString line = textops::trim(url);
    // A ".jpg" picture's address runs to its ".jpg", blanks and all, as
    // the pages take it; any other picture's is the line's first word.
    QString address = picturerules::webPictureAddress(line);
    // With no blank, indexOf() gives -1 and left(-1) keeps the whole line.
    if (address.isEmpty())
        address = line.left(line.indexOf(u' '));
    // References in the address are decoded before linkTarget() decides where the link leads or
    // whether there is one.
    return picturerules::linkTarget(escape::decodedReferences(address));
}

}  // namespace typeset
