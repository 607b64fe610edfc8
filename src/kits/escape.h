#pragma once
// How book text enters other languages: HTML element content, a
// double-quoted HTML attribute value, a JavaScript string literal, XML
// text and attributes of the e-book package. One place for every escape,
// so no text of the author can end a tag, an attribute or a script it
// stands in.
//
//     "<p>" + escape::htmlText(t) + "</p>"
//     "<a id=\"" + escape::htmlAttribute(id) + "\">"
//     "location.href=" + escape::jsString("#" + id)
//     "<dc:title>" + escape::xmlText(title) + "</dc:title>"
//     "<title>" + escape::xhtmlText(gbooktitle) + "</title>"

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

// Text for XML element content or a double-quoted XML attribute value, well
// formed whatever it holds: "<", ">" and '"' escaped; "&" escaped unless it
// starts a reference XML itself knows (&amp; &lt; &gt; &quot; &apos; or a
// numeric reference to a character XML allows), so the converter's "&lt;"
// is not escaped twice; "&mdash;" written "&#8212;"; characters XML cannot
// hold at all (most control characters) left out.
QString xmlText(const QString &text);

// Block HTML for an XHTML file: every "&" that starts no entity or
// character reference written "&amp;"; nothing else changes.
QString strayAmpersands(const QString &html);

// Text for XHTML element content: "&" that starts no entity or character
// reference and "<" escaped; entities already in the text stay.
QString xhtmlText(const QString &text);

}  // namespace escape
