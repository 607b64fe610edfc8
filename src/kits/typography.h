#pragma once
// Replacements over the words of a text, never over what only looks like
// words: the tags of HTML (their attribute values: an id, a link's
// address, a picture's source), its character references, and an
// address shown in the text. A heading's "--" becomes a dash, its "#"
// marks go, the e-book's " -- " becomes a dash; the address a link
// leads to, or that a page shows, stays as it was made.
//
//     typography::inText("A -- B at http://a--b.example/--x", "--", "\u2014")
//         -> "A \u2014 B at http://a--b.example/--x"
//     typography::inHtml("<a href=\"http://a--b.example/\">http://a--b.example/</a> -- x", "--", "&mdash;")
//         -> "<a href=\"http://a--b.example/\">http://a--b.example/</a> &mdash; x"
//     typography::inHtml("## A &#35; B", "#", "") -> " A &#35; B"
//
//     typography::inText("See http://a.example/my -- pic.jpg -- now", " -- ", " \u2014 ")
//         -> "See http://a.example/my -- pic.jpg \u2014 now"
//     typography::inHtml("<a href=\"http://a.example/my%20--%20p.jpg\">my -- p.jpg</a>", " -- ", " - ")
//         -> unchanged
//
// A word runs between white space (tags do not part words; a reference
// reads as its characters). An address is the word's part from its first
// "http:" or "https:" on (in any letter case), or a whole word that holds
// "://"; a web picture's address (pictureAddressSpan), words and blanks
// and all; and, in HTML, the text of a link to a web address that the
// address ends with (a picture's name shown as the link to it).
// Occurrences of `find` are replaced from the left, without overlap,
// where none of their characters lies in a tag, a reference or an
// address.

#include <QString>

#include <utility>

namespace typography {

// Where the address of a web picture stands in a text: from its first
// "http" to the first ".jpg" after it (in any letter case), whatever
// stands between, blanks and words included; the span [from, to), to just
// past the ".jpg"; (-1, -1) when the text holds none.
//     typography::pictureAddressSpan("See http://a.example/my -- p.JPG now") -> (4, 32)
std::pair<qsizetype, qsizetype> pictureAddressSpan(QStringView text);

QString inText(const QString &text, const QString &find, const QString &with);
QString inHtml(const QString &html, const QString &find, const QString &with);

// Index just past the element tag that opens at html[at] (a "<"), its
// double-quoted values skipped whole (they may hold ">" from the book);
// -1 when the tag never closes (the "<" is text).
//     typography::tagEnd("<a href=\"x>y\">t", 0) -> 14
qsizetype tagEnd(const QString &html, qsizetype at);

}  // namespace typography
