#pragma once
// The characters that Qt's text document takes for its own structure:
// U+2029 (paragraph separator) and U+FDD0, U+FDD1 (frame markers) become
// paragraph breaks, U+2028 (line separator) a break within a paragraph,
// and the document reads each back as a line end. A text that holds any
// of them goes into a document with a stand-in for each: four characters
// the text lacks (the noncharacters from U+FDD2 on, as a rule), one
// character for one, so that a position in the text is the same position
// in the document; read back, the stand-ins give the characters they
// stand for. A text without any of the four needs none and goes in as it
// is (not copied).
//
//     const QString standIns = keptchars::standInsFor(text);     // empty: none needed
//     const QString held = keptchars::toDocument(text, standIns);
//     keptchars::fromDocument(held, standIns) == text
//
// A line break the author types (Shift+Enter) is a U+2028 of the
// document's own: no stand-in, it reads back as a line end.

#include <QString>
#include <QStringView>

namespace keptchars {

// The name of the property that holds a document's stand-ins (none: the
// document needs none).
inline constexpr const char *kStandInsProperty = "vaxoStandIns";

// The four, in the order their stand-ins are given.
inline constexpr char16_t kKept[4] = {0x2028, 0x2029, 0xFDD0, 0xFDD1};

// Whether c is one of the four.
inline bool isKept(QChar c)
{
    // One test for most characters: the four lie at U+2028 and up.
    const char16_t u = c.unicode();
    return u >= 0x2028 && (u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1);
}

// Whether text holds any of the four.
bool holdsKept(QStringView text);

// Four stand-ins, in the order of kKept, none of them held by text or by
// `around` (the document's text, for a text put in among it): empty when
// text holds none of the four. Also empty for a text that holds every
// character a stand-in could be (some 63,000 of them): the four then go
// in as they are.
QString standInsFor(QStringView text, QStringView around = {});

// Whether text holds one of the stand-ins itself (it cannot go in with
// them: it would read back as what they stand for).
bool clashes(QStringView text, QStringView standIns);

// Each of the four made its stand-in, and back (empty stand-ins: the text
// as it is).
QString toDocument(QString text, QStringView standIns);
QString fromDocument(QString text, QStringView standIns);

}  // namespace keptchars
