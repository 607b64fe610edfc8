#pragma once
// A paragraph's direction and its large first letter: one rule for the
// book page and the PDF, so both show the same characters large, or none.
//
//     dropcaprule::rightToLeft(u"\"1948\" הייתה")        -> true  (the first strong letter)
//     dropcaprule::firstLetter(u"«\u00A0Voilà")           -> 3     (guillemet, its space, V)
//     dropcaprule::firstLetter(u"«\u00A0‹\u00A0Oui")       -> 5     (a quotation inside one)
//     dropcaprule::firstLetter(u"ʻOkina")                  -> 2     (ʻ reads as punctuation)
//     dropcaprule::firstLetter(u"«\u2009Oui")              -> 0     (a thin space parts them)
//     dropcaprule::firstLetter(u"E\u0301crit")            -> 2     (the letter with its accent)
//     dropcaprule::firstLetter(u"“’Twas")                 -> 3
//     dropcaprule::firstLetter(u"(١) كان")                -> 0     (right to left)
//     dropcaprule::firstLetter(u"\"1948\" was")           -> 0     (a number is not torn)
//     dropcaprule::firstLetter(u"— Привет")               -> 0     (a dash is no letter)
//     dropcaprule::firstLetter(u"한국어")                  -> 1     (the syllable whole)
//     dropcaprule::firstLetter(u"http://x/a.jpg", true)   -> 0     (a picture line)

#include <QStringView>

namespace dropcaprule {

// Whether a paragraph reads right to left: its first letter of a strong
// direction (outside isolates: LRI, RLI, FSI up to their PDI) is a
// right-to-left one; left to right when it has none. The PDF sets each of
// its paragraphs in this direction; the pages give a block the direction
// of its text by it.
bool rightToLeft(QStringView paragraph);

// The same rule over a text read piece by piece: the direction of the
// first letter of a strong direction in piece, or None; isolates carries
// the isolates open from one piece to the next (0 at the start).
enum class Direction { None, LeftToRight, RightToLeft };
Direction firstStrong(QStringView piece, int &isolates);

// The number of characters of opening punctuation at the start of text
// that go into the drop capital with the letter after them: quotation
// marks (either way round: German and Swedish open with closing ones),
// brackets, the Spanish ¿ and ¡, straight quotes, the modifier letters
// drawn as an apostrophe or a comma (ʼ ʻ ʽ), and the no-break spaces
// (U+00A0, U+202F) after any of them; 0 when nothing follows them or a
// blank does.
qsizetype opening(QStringView text);

// Whether a paragraph whose first letter is c may get a drop capital: not
// where the large letter would be torn from the letters it joins or reads
// with, in a right-to-left script or in one whose letters join or stand in
// syllables (Arabic, Hebrew, the Indic scripts, Thai).
bool stands(char32_t c);

// Whether a grapheme is an emoji: a character shown as a picture of its
// own (a regional indicator of a flag too), or one shown as text that a
// variation selector, a keycap, a skin tone or a joiner after it makes a
// picture ("❤\uFE0F", "1\uFE0F\u20E3"); a digit, ©, ™ alone are text.
bool emoji(QStringView grapheme);

// How many characters at the start of a paragraph stand large: the
// opening punctuation and the first grapheme after it (a letter with its
// marks, an emoji sequence, a kana with the small kana after it); 0 when
// the paragraph gets no drop capital: it reads right to left, its first
// grapheme is neither a letter nor an emoji (a digit of any script, after
// punctuation too: "1948", ٢٠٢٤, (١); a dash, an ellipsis, a currency
// sign, a number form such as Ⅳ, ①, ½, any other sign or a blank), its
// letter does not stand large (stands), or it is a picture line.
qsizetype firstLetter(QStringView paragraph, bool pictureLine = false);

}  // namespace dropcaprule
