#pragma once
// How book text enters other languages: HTML element content, a
// double-quoted HTML attribute value, a JavaScript string literal. One
// place for every escape, so no text of the author can end a tag, an
// attribute or a script it stands in.
//
//     "<p>" + escape::htmlText(t) + "</p>"
//     "<a id=\"" + escape::htmlAttribute(id) + "\">"
//     "location.href=" + escape::jsString("#" + id)

#include <QString>

namespace escape {

// Text for HTML element content: "&" and "<" escaped.
QString htmlText(const QString &text);

// Text for HTML element content that must show exactly as written, also
// inside a text area: "&", "<" and ">" escaped.
QString htmlTextStrict(const QString &text);

// Text inside a double-quoted HTML attribute value: '"' written "&quot;"
// (an entity already in the text, such as "&lt;", stays as it is).
QString htmlAttribute(const QString &text);

// s as a double-quoted JavaScript string literal: backslash, quotes,
// control characters, the two Unicode line separators and "<" escaped, so
// book text can never end the string or the script it stands in.
QString jsString(const QString &s);

}  // namespace escape
