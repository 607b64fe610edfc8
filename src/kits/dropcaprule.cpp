#include "kits/dropcaprule.h"

#include <QChar>
#include <QList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

namespace dropcaprule {

namespace {

bool opensADrop(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        // The modifier letters drawn as an apostrophe or a turned or
        // reversed comma (ʼ ʻ ʽ: the okina, glottal stops) read as
        // punctuation: set large alone they look like a stray quotation mark.
        return c == u'\u00BF' || c == u'\u00A1' || c == u'"' || c == u'\'' || (c >= u'\u02BB' && c <= u'\u02BD');
    }
}

bool noBreakSpace(QChar c) { return c == u'\u00A0' || c == u'\u202F'; }

// A small kana, which belongs to the kana before it (き and ょ read as one
// syllable, きょ).
bool smallKana(QChar c)
{
    static const char16_t small[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E,
                                     0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5,
                                     0x30E7, 0x30EE, 0x30F5, 0x30F6};
    const char16_t u = c.unicode();
    return std::find(std::begin(small), std::end(small), u) != std::end(small) || (u >= 0x31F0 && u <= 0x31FF)
           || (u >= 0xFF67 && u <= 0xFF6F);
}

}  // namespace

Direction firstStrong(QStringView piece, int &isolates)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        char32_t c = piece.at(i).unicode();
        if (c < 0x41)
            continue;  // digits, blanks and punctuation: no strong direction
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++isolates;
            break;
        case QChar::DirPDI:
            isolates = std::max(0, isolates - 1);
            break;
        case QChar::DirL:
            if (isolates == 0)
                return Direction::LeftToRight;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0)
                return Direction::RightToLeft;
            break;
        default:
            break;
        }
    }
    return Direction::None;
}

bool rightToLeft(QStringView paragraph)
{
    int isolates = 0;
    return firstStrong(paragraph, isolates) == Direction::RightToLeft;
}

qsizetype opening(QStringView text)
{
    // Marks, each group with the no-break spaces after it ("«\u00A0‹\u00A0",
    // a quotation inside a quotation).
    qsizetype open = 0;
    for (qsizetype k = 0; k < text.size() && opensADrop(text.at(k)); open = k) {
        while (k < text.size() && opensADrop(text.at(k)))
            ++k;
        while (k < text.size() && noBreakSpace(text.at(k)))
            ++k;
    }
    if (open >= text.size() || text.at(open).isSpace())
        return 0;
    return open;
}

bool stands(char32_t c)
{
    const QChar::Direction d = QChar::direction(c);
    if (d == QChar::DirR || d == QChar::DirAL)
        return false;
    switch (QChar::script(c)) {
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Sinhala:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Tibetan:
    case QChar::Script_Myanmar:
    case QChar::Script_Khmer:
    case QChar::Script_Mongolian:
        return false;
    default:
        return true;
    }
}

bool emoji(QStringView grapheme)
{
    if (grapheme.isEmpty())
        return false;
    const QList<uint> chars = grapheme.toUcs4();
    const UChar32 c = UChar32(chars.first());
    if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
        return true;  // a picture of its own, a regional indicator of a flag
    // A character shown as text unless a selector, a keycap, a skin tone or
    // a joiner to another picture makes it a picture: ❤ with U+FE0F, 1 with
    // U+20E3, ☝ with a tone, 🏳 joined to 🌈.
    return u_hasBinaryProperty(c, UCHAR_EMOJI) && chars.size() > 1
           && std::any_of(chars.begin() + 1, chars.end(), [](uint k) {
                  return k == 0xFE0F || k == 0x20E3 || k == 0x200D || u_hasBinaryProperty(UChar32(k), UCHAR_EMOJI_MODIFIER);
              });
}

qsizetype firstLetter(QStringView paragraph, bool pictureLine)
{
    if (pictureLine || paragraph.isEmpty() || rightToLeft(paragraph))
        return 0;
    const qsizetype open = opening(paragraph);
    const QStringView from = paragraph.mid(open);
    if (from.isEmpty())
        return 0;
    // The first grapheme (a letter with its marks, an emoji sequence), with
    // the small kana after it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, from);
    qsizetype n = std::max<qsizetype>(1, graphemes.toNextBoundary());
    while (n < from.size() && smallKana(from.at(n)))
        n = std::max<qsizetype>(n + 1, graphemes.toNextBoundary());
    const char32_t c = from.at(0).isHighSurrogate() && n > 1 ? QChar::surrogateToUcs4(from.at(0), from.at(1)) : from.at(0).unicode();
    // Only a letter or a picture: a digit, a dash, a sign or a number form
    // set large reads as a letter that is not there, and so does a letter
    // drawn as an apostrophe with no letter after it.
    if (!(QChar::isLetter(c) && stands(c) && !(c < 0x10000 && opensADrop(QChar(c)))) && !emoji(from.left(n)))
        return 0;
    return open + n;
}

}  // namespace dropcaprule
