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
// A word runs between white space (tags do not part words; a reference
// reads as its characters). An address is the word's part from its first
// "http:" or "https:" on (in any letter case), or a whole word that holds
// "://". Occurrences of `find` are replaced from the left, without
// overlap, where none of their characters lies in a tag, a reference or
// an address.

#include <QString>

namespace typography {

QString inText(const QString &text, const QString &find, const QString &with);
QString inHtml(const QString &html, const QString &find, const QString &with);

// Index just past the element tag that opens at html[at] (a "<"), its
// double-quoted values skipped whole (they may hold ">" from the book);
// -1 when the tag never closes (the "<" is text).
//     typography::tagEnd("<a href=\"x>y\">t", 0) -> 14
qsizetype tagEnd(const QString &html, qsizetype at);

}  // namespace typography
