// The editor's lines as the chunk jump, the find, the spelling panel and
// the drop to a tab count them: wrapped paragraphs count once per line
// shown, also deep in a text whose paragraphs the editor has not shown
// yet, and the lines it puts above a character are the lines shown there.

#include "editing/titleprotocol_editor.h"
#include "testenv.h"
#include "window/controls.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// A text of numbered paragraphs, every third one long enough to wrap to
// several lines in a narrow area, at the editor's spacing.
QString wrappingText(int paragraphs)
{
    QStringList out;
    for (int i = 0; i < paragraphs; ++i) {
        QString p = QStringLiteral("Paragraph %1.").arg(i);
        if (i % 3 == 0)
            p += QStringLiteral(" It goes on and on, over the edge of the area, to a second line and a third.");
        out << p;
    }
    return out.join('\n');
}

// The area's top line: the paragraph, and the line in it.
std::pair<int, int> topLine(const TextArea &area)
{
    const QTextCursor c = area.cursorForPosition(QPoint(4, 4));
    const QTextLine l = c.block().layout()->lineForTextPosition(c.positionInBlock());
    return {c.blockNumber(), l.lineNumber()};
}

// The line `down` lines below the top one, walked line by line.
std::pair<int, int> lineBelowTop(const TextArea &area, int down)
{
    QTextCursor c = area.cursorForPosition(QPoint(4, 4));
    for (int i = 0; i < down; ++i)
        c.movePosition(QTextCursor::Down);
    const QTextLine l = c.block().layout()->lineForTextPosition(c.positionInBlock());
    return {c.blockNumber(), l.lineNumber()};
}

std::pair<int, int> lineOf(const TextArea &area, int position)
{
    const QTextBlock b = area.document()->findBlock(position);
    return {b.blockNumber(), b.layout()->lineForTextPosition(position - b.position()).lineNumber()};
}
}  // namespace

class TstEditorLines : public QObject {
    Q_OBJECT
    std::unique_ptr<TextArea> m_area;

    // A character deep in the text, in the last line of a wrapped
    // paragraph: far below anything the area has shown.
    int deepCharacter() const
    {
        const QTextBlock b = m_area->document()->findBlockByNumber(2400);
        return b.position() + b.length() - 3;
    }

private slots:
    void init()
    {
        m_area = std::make_unique<TextArea>();
        m_area->resize(220, 400);
        m_area->setLineSpacing(1.4);
        m_area->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_area.get(), testenv::kProgramBound));
        m_area->setText(wrappingText(3000));
        QApplication::processEvents();
    }
    void cleanup() { m_area.reset(); }

    // The line `above` lines before the character's stands at the top:
    // between them lie exactly that many lines as shown.
    void linesAbove_data()
    {
        QTest::addColumn<int>("above");
        for (int above : {0, 1, 4, 5, 9})
            QTest::addRow("%d above", above) << above;
    }
    void linesAbove()
    {
        QFETCH(int, above);
        const int at = deepCharacter();
        editorlines::showLinesAbove(m_area.get(), at, above);
        QApplication::processEvents();
        QVERIFY(lineOf(*m_area, at).second > 0);
        QCOMPARE(lineBelowTop(*m_area, above), lineOf(*m_area, at));
    }

    // Near the start there are not so many lines: the text shows from its
    // start. Below 0, the line that many lines after the character's
    // stands at the top.
    void linesAboveAtTheEdges()
    {
        const QTextBlock second = m_area->document()->findBlockByNumber(1);
        editorlines::showLinesAbove(m_area.get(), 3000, 2);
        editorlines::showLinesAbove(m_area.get(), second.position(), 50);
        QApplication::processEvents();
        QCOMPARE(topLine(*m_area), std::make_pair(0, 0));
        QCOMPARE(m_area->verticalScrollBar()->value(), 0);

        const int at = deepCharacter();
        editorlines::showLinesAbove(m_area.get(), at, -3);
        QApplication::processEvents();
        const std::pair<int, int> below = topLine(*m_area);
        editorlines::showLinesAbove(m_area.get(), at, 0);
        QApplication::processEvents();
        QCOMPARE(lineBelowTop(*m_area, 3), below);
    }

    // A line number given back scrolls to the line that holds the
    // character, and the top line reads back as that character's line.
    void lineNumberRoundTrip()
    {
        const int at = deepCharacter();
        editorlines::setScrollPosition(m_area.get(), editorlines::lineNumAtCharPos(m_area.get(), at));
        QApplication::processEvents();
        QCOMPARE(topLine(*m_area), lineOf(*m_area, at));
        QCOMPARE(editorlines::scrollPosition(m_area.get()), editorlines::lineNumAtCharPos(m_area.get(), at));
        editorlines::setScrollPosition(m_area.get(), -3);
        QApplication::processEvents();
        QCOMPARE(topLine(*m_area), std::make_pair(0, 0));
    }

    // A line carried over a new text with the same start: the same line
    // at the top, though the new text has not been laid out.
    void lineCarriedOverANewText()
    {
        const int at = deepCharacter();
        // The text above the character shown on the way down, so that its
        // paragraphs count all their lines.
        for (int v = 0; v < m_area->verticalScrollBar()->maximum() / 2; v += 20) {
            m_area->verticalScrollBar()->setValue(v);
            QApplication::processEvents();
        }
        const editorlines::Line line = editorlines::lineAtCharPos(m_area.get(), at);
        const std::pair<int, int> was = lineOf(*m_area, at);
        m_area->setText(m_area->text() + QStringLiteral("\nOne more at the end."));
        editorlines::setScrollPosition(m_area.get(), line);
        QApplication::processEvents();
        QCOMPARE(topLine(*m_area), was);
    }
};

VAXO_TEST_MAIN(TstEditorLines)
#include "tst_editorlines.moc"
