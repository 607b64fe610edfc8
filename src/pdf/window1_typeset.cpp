// The typesetting run and the heading menu: create() starts the output
// run's PDF alone (export/outputrun.h makes it beside the window), and
// showTypesetting() writes what comes back into the window: the page
// record, the heading menu's rows, the run's layout values, the slider's
// range; then it blanks the centre page and starts the PDF's load.

#include "convert/bookpageview.h"
#include "editing/titleprotocol_editor.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "kits/textops.h"
#include "pdf/typesetter.h"
#include "qxm/blocktable.h"
#include "window/window1.h"

#include <QDebug>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {
// The page that replaces the book page over the editor once a PDF is made.
const QString kBlankPage = QStringLiteral("<html><body><img=vaxoempty.png></body></html>");
}  // namespace

void Window1::create()
{
    // The heading menu's typesetting: the PDF alone.
    startOutput(false);
}

void Window1::showTypesetting(const BookSession::OutputMade &made)
{
    const outputrun::Result &r = made.result;
    const typeset::RunResult &pdf = r.pdf;
    gdafilename = made.runName;
    if (!r.backupError.isEmpty())
        speak(QStringLiteral("tos is nil"));

    // The run's book: its table keeps the PDF's page numbers (the block
    // table when the book is the one the window shows). The book kept
    // before is let go.
    releaseBook(std::exchange(m_pdfBook, made.book));
    BlockTable *table = blockTable();
    const bool shown = table->shows(made.book->rows);

    // The run's layout values.
    gmypagenumber = pdf.state.gmypagenumber;
    mytop = pdf.state.mytop;
    topmar = pdf.state.topmar;
    leftmar = pdf.state.leftmar;
    mywide = pdf.state.mywide;
    myhigh = pdf.state.myhigh;

    // The heading menu's rows, none chosen.
    {
        const QSignalBlocker quiet(PopupMenu1);
        PopupMenu1->setRows(pdf.headings);
        PopupMenu1->setListIndex(-1);
    }

    // The page record: columns 5, 10 and 11 of every typeset row, 10 and 11
    // also in the twin list for the rows it has (when the run's table is
    // the one the window shows).
    // (Written all at once, each table telling its views once, from texts
    // the run made: a huge book has tens of thousands of cells.)
    BlockTable *twin = twinTable();
    BlockTable::Rows &rows = *made.book->rows;
    std::vector<BlockTable::CellWrite> cells, twinCells;
    cells.reserve(shown ? 3 * r.record.size() : 0);
    twinCells.reserve(shown ? 2 * r.record.size() : 0);
    for (const outputrun::Result::RecordCells &rec : r.record) {
        const int row = rec.row;
        if (shown) {
            cells.push_back({row, glbcpdfp, rec.textPage});
            cells.push_back({row, glbcpdfh, rec.height});
            cells.push_back({row, glbclink5, rec.page});
            if (row < twin->listCount()) {
                twinCells.push_back({row, glbcpdfp, rec.textPage});
                twinCells.push_back({row, glbcpdfh, rec.height});
            }
        } else if (row < int(rows.size())) {
            rows[size_t(row)][size_t(glbcpdfp)] = rec.textPage;
            rows[size_t(row)][size_t(glbcpdfh)] = rec.height;
            rows[size_t(row)][size_t(glbclink5)] = rec.page;
        }
    }
    table->setCells(cells);
    twin->setCells(twinCells);

    for (const QString &word : pdf.notices)
        speak(word);

    // The end of the run: the slider's range, the blank page over the
    // editor, and the PDF's load.
    pdfgotoslider->setMaximum(std::max(pdfgotoslider->minimum(), pdf.sliderMaximum));
    HTMLViewer3->loadPage(kBlankPage);
    timergoload->setMode(2);

    // What the author must know (settings refused, characters no font
    // holds) and what went wrong, once, now that every product is written.
    const QStringList told = pdf.told + pdf.errors;
    if (!told.isEmpty())
        Prompts::message(told.join(geol.isEmpty() ? QStringLiteral("\n") : geol));
}

void Window1::PopupMenu1_Open(PopupMenu *) {}

void Window1::PopupMenu1_Change(PopupMenu *c)
{
    const int index = c->listIndex();
    if (index < 0) {
        if (c->listCount() > 0) {
            const QSignalBlocker quiet(c);
            c->setListIndex(0);
        }
        return;
    }
    setWindowTitle(c->itemText(index));
    if (index == 0) {
        editorlines::setScrollPosition(TextArea1->shown(), 0);
        return;
    }

    // The chosen heading in the editor: the caret on it, all of it but its
    // last character red.
    const QString lf = QStringLiteral("\n");
    const QString editor = TextArea1->text();
    const QString s = textops::normalizeFileLineEnds(editor, lf);
    if (s != editor) {
        TextArea1->setText(s);
        speak(QStringLiteral("replaced line endings 3"));
    }
    QString f = windowTitle();
    const int dashes = textops::inStr(f, QStringLiteral(" -- "));
    if (dashes > 0)
        f = f.left(dashes - 1);
    if (f.endsWith(u' '))
        f.chop(1);
    const QString four = lf.repeated(4);
    int pos = textops::inStr(s, four + u' ' + f);
    if (pos == 0)
        pos = textops::inStr(s, four + f);
    if (pos > 0) {
        QTextCursor cursor = TextArea1->textCursor();
        cursor.setPosition(std::min<int>(pos + 4, int(s.size())));
        TextArea1->setTextCursor(cursor);
        editorlines::setScrollPosition(TextArea1->shown(), editorlines::lineNumAtCharPos(TextArea1->shown(), pos));
        const int end = std::min<int>(pos + 4 + std::max(0, int(f.size()) - 1), int(s.size()));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        cursor.mergeCharFormat(red);
        cursor.setPosition(cursor.anchor());
        TextArea1->setTextCursor(cursor);
    }
    create();
}
