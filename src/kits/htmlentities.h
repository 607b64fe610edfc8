#pragma once
// The named character references of HTML, those written with their ";":
// the one or two characters each stands for; and the character a numeric
// reference stands for.
//
//     htmlentities::codes(u"mdash")          -> {0x2014, 0}
//     htmlentities::codes(u"AMP")            -> {0x26, 0}
//     htmlentities::codes(u"NotEqualTilde")  -> {0x2242, 0x338}
//     htmlentities::codes(u"MDASH")          -> {0, 0}   (names are case-sensitive)
//     htmlentities::numeric(146)             -> 0x2019   ("&#146;" shows "’")

#include <QStringView>

namespace htmlentities {

struct Codes {
    char32_t first = 0;  // 0: no reference of that name
    char32_t second = 0; // 0: one character
    bool known() const { return first != 0; }
};

// The characters of the reference "&" + name + ";".
Codes codes(QStringView name);

// The character that "&#" + code + ";" shows, as HTML reads it: 128 to
// 159 the Windows-1252 characters, but for the five that table leaves out
// (129, 141, 143, 144, 157: the control character itself); any other
// code as it is.
char32_t numeric(char32_t code);

}  // namespace htmlentities
