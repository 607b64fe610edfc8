#pragma once
// The css tints of the book page, without widgets. A tint appends a style
// element that colours the paragraphs (and the chunk of block 10); the
// first tint of a page takes out its first "</body>" and "</html>" so the
// element stands inside the document, later ones take out the next pair.
// Tints accumulate: the element appended last wins.
//
//     ghall = csstint::tint(ghall, 2);       // gray
//     ghall = csstint::untint(ghall);        // black again, nothing taken out
//     captions = csstint::captions(2);      // "css1", "css2 active", "css3"

#include <QString>
#include <QStringList>

namespace csstint {

// The style element of tint n (1 red, 2 gray, 3 blue; 0 black).
QString styleElement(int n);

// The page with its first "</body>" and first "</html>" removed (each only
// when there) and the style element of tint n (1 to 3) appended.
QString tint(const QString &page, int n);

// The page with the black style element appended; nothing removed.
QString untint(const QString &page);

// The captions of the three tint items when tint `active` (1 to 3; 0 for
// none) was chosen last.
QStringList captions(int active);

}  // namespace csstint
