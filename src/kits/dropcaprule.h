#pragma once
// Where a paragraph's drop capital begins and whether it has one: one rule
// for the book page and the PDF.
//
//     dropcaprule::opening(u"«\u00A0Voilà")  -> 2   (the guillemet and its space go with the V)
//     dropcaprule::opening(u"(1)")           -> 1
//     dropcaprule::opening(u"\" x")          -> 0   (no letter after the quote)
//     dropcaprule::stands(U'V')              -> true
//     dropcaprule::stands(U'م')              -> false  (right to left, joined)
//     dropcaprule::stands(U'न')              -> false  (set in syllables)

#include <QStringView>

namespace dropcaprule {

// The number of characters of opening punctuation at the start of text
// that go into the drop capital with the letter after them: quotation
// marks (either way round: German and Swedish open with closing ones),
// brackets, the Spanish ¿ and ¡, straight quotes, and a no-break space
// after them; 0 when no letter follows them.
qsizetype opening(QStringView text);

// Whether a paragraph whose first letter is c gets a drop capital: not
// where the large letter would be torn from the letters it joins or reads
// with, in a right-to-left script or in one whose letters join or stand in
// syllables (Arabic, Hebrew, the Indic scripts, Thai).
bool stands(char32_t c);

}  // namespace dropcaprule
