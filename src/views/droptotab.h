#pragma once
// Drop to tab over values: the selected text of the editor moves, as a
// paragraph of its own, to the start of the first paragraph under tab
// chapter N's header, and leaves its old place. No widgets.
//
// The header is the N-th tab header of the text (chapters/chaptermodel.h,
// the rule that labelled tab button N), and it must still carry the tab's
// label; an earlier heading that merely begins with the same words never
// takes the text. The moved text is the selection trimmed of blanks, tabs
// and line ends at both ends (inner line ends stay); the white space
// trimmed off stays behind, except where the moved text starts a paragraph:
// then the blanks between it and the rest of the paragraph go with it, so
// the rest does not begin with a blank. Where the moved text leaves a gap, the line
// ends on both sides of the gap become one run as long as the longer of
// the two, so removing text never makes a new section or chapter break
// and a paragraph taken out leaves one paragraph break; without line ends
// on both sides, two blanks meeting at the gap become one. The result is
// the editor's new text: one blank, the text trimmed, one line end.
//
//     const views::DropPlan plan = views::planDrop(text, start, length, 3, label, eol);
//     if (plan.outcome == views::DropPlan::Moved)
//         put plan.text into the editor;

#include <QString>

namespace views {

struct DropPlan {
    enum Outcome {
        NothingSelected,  // the selection holds nothing but white space
        Refused,          // the selection takes in the header, the break under it or the drop point
        NoLabel,          // tab N has no label (no tab chapter N was found yet)
        NotFound,         // the text holds no N-th tab header with this label
        Moved,
    } outcome = NothingSelected;
    QString moved;  // the selected text, trimmed
    QString text;   // Moved: the editor's new text
};

// `text` is the editor's text with line ends `eol`; the selection is
// `selLength` characters from `selStart` (0-based); `tab` is 1 to 5 and
// `label` that tab button's label.
DropPlan planDrop(const QString &text, qsizetype selStart, qsizetype selLength, int tab, const QString &label,
                  const QString &eol);

// What the author is told when a drop found no header to move the text
// under (outcome NoLabel or NotFound): "not moved: " and why; empty for the
// other outcomes.
QString notMoved(DropPlan::Outcome outcome, int tab);

// The two texts on either side of a removed piece, joined as described
// above.
QString joinAtGap(const QString &before, const QString &after, const QString &eol);

}  // namespace views
