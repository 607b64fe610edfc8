// The typesetting run and the heading menu: create() reads the block table,
// the settings words and the heading menu, hands them to the typesetter
// (typesetter.h) and writes what comes back into the window: the page
// record, the heading menu's rows, the run's layout values, the slider's
// range; then it blanks the centre page and starts the PDF's load.

#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "editing/titleprotocol_editor.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "pdf/typesetter.h"
#include "qxm/blocktable.h"
#include "window/window1.h"

#include <QDateTime>
#include <QDebug>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// The page that replaces the book page over the editor once a PDF is made.
const QString kBlankPage = QStringLiteral("<html><body><img=vaxoempty.png></body></html>");

// One run at a time: a start while a run is under way is refused.
bool s_typesetting = false;

struct RunGuard {
    RunGuard() { s_typesetting = true; }
    ~RunGuard() { s_typesetting = false; }
};

}  // namespace

void Window1::create()
{
    create(outputBook());
}

void Window1::create(const BookPreview::BookRef &book)
{
    if (s_typesetting) {
        qWarning() << "typesetting: a run is under way; this start is refused";
        return;
    }
    RunGuard guard;

    // 1. The run's name, from the time it starts.
    const QString runName = typeset::runName(QDateTime::currentDateTime());

    // 2. The PDF folder on the Desktop; without it there is no run, and the
    // last PDF stays the last. The folder, the text copy and the PDF are as
    // private as the book.
    const FolderItem desktop = Places::desktop();
    const FolderItem folder = desktop.child(gmyfilename + QStringLiteral("-pdf"));
    const int fileBits = bookPermissions();
    textfile::Result made{false, {}};
    if (!folder.isNone()) {
        made = textfile::makeFolder(desktop.nativePath());
        if (made.ok)
            made = textfile::makeFolder(folder.nativePath(), textfile::folderPermissionsFor(fileBits));
    }
    if (!made.ok) {
        const QString where = folder.isNone() ? QStringLiteral("the Desktop") : folder.nativePath();
        qWarning().noquote() << "typesetting: cannot make the PDF folder" << where << made.error;
        const QString why = made.error.isEmpty() ? QStringLiteral("there is no Desktop folder") : made.error;
        Prompts::message(QStringLiteral("The PDF was not made: the folder %1 cannot be made (%2).").arg(where, why));
        return;
    }
    gdafilename = runName;

    // 3. The editor's text as it stands, beside the PDF, before the PDF.
    const textfile::Result backup = textfile::write(folder.child(gdafilename + QStringLiteral(".txt")).nativePath(),
                                                    TextArea1->text(), {fileBits});
    if (!backup.ok) {
        qWarning().noquote() << "typesetting: the text backup failed:" << backup.error;
        speak(QStringLiteral("tos is nil"));
    }

    // 4. The heading menu: its choice marks page 1; the run refills it.
    const int chosen = PopupMenu1->listIndex() + 1;
    {
        const QSignalBlocker quiet(PopupMenu1);
        PopupMenu1->setListIndex(-1);
        PopupMenu1->deleteAllRows();
    }

    // 5-13 and the rows, contents, furniture and the file: from the run's
    // book, whose table keeps the PDF's page numbers (the block table when
    // the book is the window's).
    BookPreview::release(std::exchange(m_pdfBook, book));
    BlockTable *table = blockTable();
    const bool shown = table->shows(book->rows);
    typeset::RunInput in;
    in.rows = book->rows.get();
    in.settingsWords = book->settingsWords;
    in.chosenHeading = chosen;
    in.imagesFolder = book->imagesFolder;
    in.eol = geol.isEmpty() ? QStringLiteral("\n") : geol;
    in.pdfFile = folder.child(gdafilename + QStringLiteral(".pdf")).nativePath();
    in.pdfPermissions = fileBits;
    typeset::RunResult r;
    {
        typeset::Typesetter setter;
        r = setter.run(in);
    }

    // The run's layout values.
    gmypagenumber = r.state.gmypagenumber;
    mytop = r.state.mytop;
    topmar = r.state.topmar;
    leftmar = r.state.leftmar;
    mywide = r.state.mywide;
    myhigh = r.state.myhigh;

    // The heading menu's rows, none chosen.
    {
        const QSignalBlocker quiet(PopupMenu1);
        for (const QString &heading : r.headings)
            PopupMenu1->addRow(heading);
        PopupMenu1->setListIndex(-1);
    }

    // The page record: columns 5, 10 and 11 of every typeset row, 10 and 11
    // also in the twin list for the rows it has (when the run's table is
    // the one the window shows).
    BlockTable *twin = twinTable();
    BlockTable::Rows &rows = *book->rows;
    const auto setCell = [&](int row, int column, const QString &value) {
        if (shown)
            table->setCell(row, column, value);
        else if (row < int(rows.size()))
            rows[size_t(row)][size_t(column)] = value;
    };
    for (int row = 0; row < int(r.records.size()); ++row) {
        const typeset::PageRecord &rec = r.records[size_t(row)];
        if (!rec.typeset)
            continue;
        const QString textPage = QString::number(rec.textPage);
        const QString height = typeset::plainNumber(rec.height);
        setCell(row, glbcpdfp, textPage);
        setCell(row, glbcpdfh, height);
        if (shown && row < twin->listCount()) {
            twin->setCell(row, glbcpdfp, textPage);
            twin->setCell(row, glbcpdfh, height);
        }
        setCell(row, glbclink5, QString::number(rec.page));
    }

    for (const QString &word : r.notices)
        speak(word);

    // The end of the run: the slider's range, the blank page over the
    // editor, and the PDF's load.
    pdfgotoslider->setMaximum(std::max(pdfgotoslider->minimum(), r.sliderMaximum));
    HTMLViewer3->loadPage(kBlankPage);
    timergoload->setMode(2);

    // What the author must know (settings refused, characters no font
    // holds) and what went wrong, once, now that the run is over.
    const QStringList told = r.told + r.errors;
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
        editorlines::setScrollPosition(TextArea1, 0);
        return;
    }

    // The chosen heading in the editor: the caret on it, all of it but its
    // last character red.
    const QString lf = QStringLiteral("\n");
    const QString editor = TextArea1->text();
    const QString s = textops::normalizeLineEnds(editor, lf);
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
        editorlines::setScrollPosition(TextArea1, editorlines::lineNumAtCharPos(TextArea1, pos));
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
