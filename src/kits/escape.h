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

// HTML text inside a double-quoted HTML attribute value: '"' written
// "&quot;" and ">" "&gt;", cleaned as htmlCleaned does (an entity already
// in the text, such as "&lt;", stays as it is).
QString htmlAttribute(const QString &text);

// HTML (its text and attribute values) as a strict parser reads it without
// error, every page alike: a character reference HTML knows (a named one
// with its ";", a numeric one to a character a page may hold) kept, so the
// page shows its character, "&#128;" to "&#159;" with the number of the
// Windows-1252 character HTML reads them as; a numeric reference to a
// control character (a carriage return too), a noncharacter or no
// character at all a blank; any other "&" written "&amp;", so it shows as
// typed; a control character or a noncharacter (shownAsBlank) a blank, so
// the words around it stay apart; a lone surrogate half left out.
//     "AT&T &AMP; R&D; &#0;\x0b." -> "AT&amp;T &AMP; R&amp;D;   ."
//     "don&#146;t &#13;"          -> "don&#8217;t  "
QString htmlCleaned(const QString &html);
// True when htmlCleaned would change nothing because the text holds no
// "&" and no character but printable ASCII (a quick test).
bool plainAscii(QStringView text);

// s as a double-quoted JavaScript string literal: backslash, quotes,
// control characters, the two Unicode line separators and "<" escaped, so
// book text can never end the string or the script it stands in.
QString jsString(const QString &s);

// Text for XML element content or a double-quoted XML attribute value, well
// formed whatever it holds: "<", ">" and '"' escaped; "&" escaped unless it
// starts a reference (as htmlCleaned reads them), so the converter's "&lt;"
// is not escaped twice: XML's own five and numeric ones stay, any other
// named one becomes the numbers of its characters ("&mdash;" "&#8212;"),
// one to a character every page writes as a blank a blank; such a
// character a blank; other characters XML cannot hold left out.
QString xmlText(const QString &text);

// The text between the tags of HTML made fit for an XML file that no DTD
// explains: every reference as xmlText writes it, an "&" that starts none
// "&amp;", "<" "&lt;", ">" "&gt;" (so no "]]>" can form, also where two
// pieces of text meet), a control character or a noncharacter a blank,
// other characters XML cannot hold left out.
//     "A &mdash; B &amp; C" -> "A &#8212; B &amp; C"
//     "AT&T ]]> x\x0by"    -> "AT&amp;T ]]&gt; x y"
QString xmlFromHtmlText(const QString &htmlText);

// An HTML attribute value as the characters it stands for: references
// read as htmlCleaned reads them (one to a control character, a
// noncharacter or no character a blank), anything else (a stray "&") kept.
//     "a&amp;b &lt;2 &mdash; AT&T &AMP;" -> "a&b <2 \u2014 AT&T &"
QString decodedReferences(const QString &htmlValue);

// Plain text inside a double-quoted XML attribute value: "&", "<", ">"
// and '"' escaped, a control character or a noncharacter a blank, other
// characters XML cannot hold left out.
//     "a&b <\"c\">" -> "a&amp;b &lt;&quot;c&quot;&gt;"
QString xmlAttributeValue(const QString &plain);

// A text as a menu item, a button or a menu row shows it: "&" doubled, so
// it stays literal instead of marking a mnemonic; and the text a caption
// was made from.
//     "Tom & Jerry" -> "Tom && Jerry"
QString caption(const QString &text);
QString fromCaption(const QString &caption);

// True for a character an XML 1.0 document may hold.
bool isXmlChar(char32_t c);

// True for a control character of the text: C0 but tab, line feed and
// carriage return, DEL and C1.
inline bool isControl(char32_t c)
{
    return (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0x7F && c <= 0x9F);
}
// True for a noncharacter: U+FDD0 to U+FDEF and the last two code points
// of every plane.
inline bool isNoncharacter(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || ((c & 0xFFFE) == 0xFFFE && c <= 0x10FFFF);
}
// True for a character that every page writes as a blank: a control
// character or a noncharacter (and so does a reference to one, or to no
// character at all).
inline bool shownAsBlank(char32_t c)
{
    return isControl(c) || isNoncharacter(c);
}

// An id as every page can hold it: each white space (the no-break space
// and the other spaces of Unicode included), control character,
// noncharacter and lone surrogate half "_".
//     "Evil\u00a0Book\tTwo" -> "Evil_Book_Two"
QString idText(const QString &text);

// A URI reference with every character a URI cannot hold percent-encoded
// (as UTF-8): blanks, controls, non-ASCII, '"', "<", ">", "\", "^", "`",
// "{", "|", "}", "[", "]", a "#" after the first and a "%" that starts no
// "%XX"; a reference already encoded stays as it is.
//     "http://h.org/a b?q=1#x#y" -> "http://h.org/a%20b?q=1#x%23y"
QString uriEncoded(const QString &reference);
// True when the reference starts with a scheme ("http:", "mailto:").
bool hasUriScheme(const QString &reference);

}  // namespace escape
