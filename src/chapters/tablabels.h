#pragma once
// The tab chapters' headers as the tab buttons see them, found in the
// editor's text. Values in, values out; no widgets.
//
// The text's line end is eol (E). Two E are put in front of the text and
// the result is cut at every two E into pieces; a piece whose two pieces
// before it are both empty stands after five or more blank lines and is a
// chapter header for the tab buttons. The first five such headers that
// hold "-tab" or "-stab" (letter case ignored) are the tab headers, and
// each one's label is the header trimmed, cut to 99 characters, with the
// first "-tab" and then the first "-stab" taken out.
//
//     for (const chapters::TabHeader &h : chapters::tabHeaders(text, eol))
//         label button h.tab with h.label;

#include <QList>
#include <QString>

namespace chapters {

struct TabHeader {
    int tab = 0;          // 1 to 5, in text order
    qsizetype start = 0;  // where the header piece begins in the text
    qsizetype end = 0;    // where it ends: at the next two E, or the text's end
    QString label;
};

// The tab headers of `text`, at most five.
QList<TabHeader> tabHeaders(const QString &text, const QString &eol);

// The label that a header piece gives its tab button.
QString tabLabel(const QString &header);

}  // namespace chapters
