#pragma once
// HTML made to nest by the one rule of nesting.h, in place: the text,
// the attribute values and every tag the rule does not change stay byte
// for byte, so HTML that nests already comes back as it was.
//
//     qxm::balancedHtml("<i>a <a href=\"#x\">b</i> c</a>")
//         -> "<i>a <a href=\"#x\">b</a></i><a href=\"#x\"> c</a>"
//     qxm::balancedHtml("<p class=\"bat\"><div>box</div></p>")
//         -> "<p class=\"bat\"></p><div>box</div>"
//     qxm::balancedHtml("x</b> <span>y") -> "x <span>y</span>"
//
// A "<" that starts no tag is text; the contents of a script or style
// element are text; "<x ... />" and the void elements (br, hr, img...)
// hold nothing. An inline element opened again keeps its attributes but
// its id, which only the first may carry.

#include <QString>

namespace qxm {

QString balancedHtml(const QString &html);
// The same appended to into (a part of a page, without a copy of its own).
void appendBalanced(QString &into, QStringView html);

// The head of the tag that starts at html[at] (a "<"): its kind, its name
// in lower case (ASCII letters, digits and "-", "_", ":", ".", a letter
// first) and where the name ends; a close tag also where it ends. None
// when no tag starts there (a "<" of the text, a tag never closed).
struct TagHead {
    enum Kind { None, Start, End } kind = None;
    QString name;
    qsizetype nameEnd = 0;
    qsizetype end = 0;  // a close tag's: just past its ">"
};
TagHead tagHead(const QString &html, qsizetype at);

// html with `with`, a block (a division), for every occurrence of word
// (letter case ignored) outside its tags; tags and their attribute values
// keep the word. The block takes the word's place where the elements
// around it may hold a block; else the word goes and the block stands
// right after the outermost element around it that may hold only
// phrasing content (a paragraph, a heading, pre, a link or an inline
// element), once for every occurrence.
//     ("<h2><a href=\"#t\">Contents autotoc</a></h2>", "autotoc", "<div>B</div>")
//         -> "<h2><a href=\"#t\">Contents </a></h2><div>B</div>"
//     ("<ul><li>autotoc</li></ul>", ...) -> "<ul><li><div>B</div></li></ul>"
QString replacedAsBlock(const QString &html, const QString &word, const QString &with);

}  // namespace qxm
