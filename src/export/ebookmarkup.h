#pragma once
// The markup rules of the e-book pages (the XHTML book file and the mobi
// page): a block's HTML made well-formed XML, the ids those pages use and
// the form of their link targets. Pure; the block HTML of the converter
// goes in, tokens or text come out.
//
//     ebookmarkup::balanced("<span>_You</span></i> want")
//         -> "<span>_You</span> want"
//     ebookmarkup::balanced("<b>x <i>y</b> z &mdash;\x0b")
//         -> "<b>x <i>y</i></b><i> z &#8212;</i>"
//
//     ebookmarkup::IdMap ids;
//     ids.reserve("top");                 // the page's own fixed id
//     ids.claim("storms") -> "storms"     // first element with that id
//     ids.claim("storms") -> "storms-2"   // the next one
//     ids.target("storms") -> "storms"    // where "#storms" leads
//     ids.target("nowhere") -> ""         // a link to it goes
//
// Balancing a block is the one nesting rule of the pages (qxm/nesting.h):
// a close tag with no open element is dropped; a close tag that matches an
// outer open element first closes the inner ones, innermost first, and
// opens the inner inline ones again after it when it is inline itself; a
// link opened inside a link closes the outer one first (links cannot
// nest); the elements still open at the block's end are closed there,
// innermost first. Void elements (br, hr, img, ...) are written empty
// ("<br />") and never count. Text keeps its
// entities as numeric references (XML's own five stay), gets a stray "&",
// a "<" that starts no tag and every ">" escaped, and loses
// the characters XML cannot hold. Attribute values are read as the
// characters they stand for and written escaped again; a repeated
// attribute keeps its first value.

#include "qxm/pageids.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace ebookmarkup {

struct Attribute {
    QString name;
    QString value;  // the characters it stands for, references resolved
};

struct Token {
    enum Kind { Text, Start, End, Empty } kind = Text;
    QString text;  // Text: the text, ready for XML; else the element's name
    QList<Attribute> attributes;

    bool isStart(QStringView name) const { return kind == Start && text == name; }
    bool isEnd(QStringView name) const { return kind == End && text == name; }
    // The attribute's value; empty when it is missing (has() tells).
    QString value(QStringView name) const;
    bool has(QStringView name) const;
    void set(const QString &name, const QString &value);
    void remove(QStringView name);
};
using Tokens = std::vector<Token>;

// The block's HTML as it stands, in tokens; nothing balanced yet.
Tokens parsed(const QString &html);
// The tokens balanced by the rules above.
Tokens balancedTokens(Tokens tokens);
// The tokens as XML text.
QString xml(const Tokens &tokens);
// xml(balancedTokens(parsed(html))).
QString balanced(const QString &html);

// The e-book id of a converter id: ASCII letters, digits, "-", "_" and "."
// kept, characters XML cannot hold left out, any other character "_", and
// "id-" in front of one that would not start with a letter. Every result is an XML name and needs no escape in
// a URI; an empty converter id gives an empty one (no id).
//     "tom_&_jerry_&lt;2>" -> "tom___jerry__lt_2_"    "1984" -> "id-1984"
QString ebookId(const QString &converterId);

// One page's ids: each element with a converter id claims an e-book id,
// unique in the page; a link to a converter id leads to the first element
// that claimed it.
class IdMap {
public:
    // Takes an e-book id that no element may claim (the page's own ids).
    void reserve(const QString &ebookId);
    // The e-book id of the next element with this converter id: its
    // ebookId(), or that with "-2", "-3", ... while the id is taken.
    QString claim(const QString &converterId);
    // The e-book id a "#converterId" link leads to; empty when no element
    // claimed that converter id.
    QString target(const QString &converterId) const;

private:
    pageids::UniqueIds m_ids;
    QHash<QString, QString> m_first;  // converter id -> e-book id of its first element
};

}  // namespace ebookmarkup
