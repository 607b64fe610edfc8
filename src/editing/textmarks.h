#pragma once
// Marks shown over a document's text without being part of it: the find's
// orange and the replace's magenta. Putting a mark on is no change of the
// document: no edit, no step of its undo history (an undo after a replace
// and the find that follows it takes back the replace), and the text's own
// formats stay as they are. A mark is drawn by the text's layout, over the
// text's formats; it follows its characters while the text around it
// changes, typing at its edges does not widen it, and it ends with its
// characters (a whole new text ends every mark).
//
//     TextMarks::of(editor->document()).add(12, 15, found);  // shown at once
//
// What a character shows is its format merged with the formats of the
// marks over it, the later mark over the earlier; the block's layout holds
// them (QTextLayout::formats()).

#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextBlock;
class QTextDocument;

class TextMarks : public QObject {
    Q_OBJECT
public:
    // The marks of doc, made on first use (and owned by doc).
    static TextMarks &of(QTextDocument *doc);

    // Marks the characters [from, to) with format. A mark over exactly the
    // characters of an earlier one takes its place.
    void add(int from, int to, const QTextCharFormat &format);

    // The marks that stand (for tests and checks).
    int count() const { return int(m_marks.size()); }

private:
    explicit TextMarks(QTextDocument *doc);
    void onContentsChange(int position, int removed, int added);
    // Gives every block that holds a character of [from, to] the marks over it.
    void paint(int from, int to);
    void paintBlock(const QTextBlock &block);

    struct Mark {
        QTextCursor start;  // moves on with text typed at it
        QTextCursor end;    // stays before text typed at it
        QTextCharFormat format;
    };
    QTextDocument *m_doc;
    QList<Mark> m_marks;
    bool m_painting = false;
};
