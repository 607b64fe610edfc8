#pragma once
// The ids of one page, unique: the page's own ids and the notes' come
// first, a heading's id yields to them and to the headings before it.
//
//     pageids::UniqueIds ids(pageids::bookPageId);
//     ids.claim("storms")   -> "storms"
//     ids.claim("storms")   -> "storms-2"
//     ids.claim("chunk12")  -> "chunk12-2"   (the page's chunk 12 has it)
//
//     pageids::makeUnique(result);   // the last step of qxm::convert
//
// makeUnique gives every note and heading of a converted book its final
// id and changes the rows' HTML, the RowInfo and the title id to match:
// - each footnote body, in book order, keeps "note-end-", "back-end-" and
//   "note-body-" followed by its key, or the key with "-2", "-3"... when
//   an earlier note has one of them;
// - a note reference leads to the first footnote body of its label after
//   it (the last one before it when none follows), and its anchor, the way
//   back from that body, is "note-body-" and the body's key (a second
//   reference to the same body gets an anchor of its own); a reference
//   with no body of its label is no link, and the links of a body that no
//   reference leads to lead nowhere, so they go (the ids stay);
// - the headings then take their ids in book order.

#include "qxm/qxmconvert.h"

#include <QSet>
#include <QString>

#include <functional>

namespace pageids {

class UniqueIds {
public:
    // reserved: ids that are taken from the start (none when empty).
    explicit UniqueIds(std::function<bool(const QString &)> reserved = {}) : m_reserved(std::move(reserved)) {}
    void reserve(const QString &id) { m_taken.insert(id); }
    bool taken(const QString &id) const { return m_taken.contains(id) || (m_reserved && m_reserved(id)); }
    // id, or id with "-2", "-3"... while that is taken; claimed from now
    // on. An empty id stays empty and claims nothing.
    QString claim(const QString &id);

private:
    std::function<bool(const QString &)> m_reserved;
    QSet<QString> m_taken;
};

// The ids the book page gives its own elements: "magicmark", the page
// template's "mycss", the e-book page's "top", and "button", "chunk" or
// "roomtospare" followed by digits.
bool bookPageId(const QString &id);

// The key of a note's ids from its label as the block HTML shows it: the
// label's text without its tags, its character references read, every
// white space, control character or noncharacter "_" (escape::idText).
QString noteKey(const QString &label);

// Every id of the converted book unique, as told above.
void makeUnique(qxm::ConvertResult &result);

}  // namespace pageids
