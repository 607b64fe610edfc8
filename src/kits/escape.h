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
//     "<title>" + escape::xmlFromHtmlText(gbooktitle) + "</title>"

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

// The text between the tags of HTML made fit for an XML file that no DTD
// explains: every named entity of HTML a numeric reference (XML's own five
// stay), an "&" that starts no reference "&amp;", "<" "&lt;", "]]>"
// "]]&gt;", characters XML cannot hold left out.
//     "A &mdash; B &amp; C" -> "A &#8212; B &amp; C"
//     "AT&T ]]> x\x0b"     -> "AT&amp;T ]]&gt; x"
QString xmlFromHtmlText(const QString &htmlText);

// An HTML attribute value as the characters it stands for: named and
// numeric references resolved, anything else (a stray "&") kept.
//     "a&amp;b &lt;2 &mdash; AT&T" -> "a&b <2 \u2014 AT&T"
QString decodedReferences(const QString &htmlValue);

// Plain text inside a double-quoted XML attribute value: "&", "<", ">"
// and '"' escaped, characters XML cannot hold left out.
//     "a&b <\"c\">" -> "a&amp;b &lt;&quot;c&quot;&gt;"
QString xmlAttributeValue(const QString &plain);

// True for a character an XML 1.0 document may hold.
bool isXmlChar(char32_t c);

}  // namespace escape
