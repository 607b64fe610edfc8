#pragma once
// The PDF typesetter: the block table of the last conversion in, one PDF
// out, with headings, lists, quotes, pictures, margin marks, contents
// pages, an outline and the page furniture; plus the page record (on which
// page every typeset row ended) that the window writes back into the block
// table. No widget and no window state: the window's create() hands it the
// rows and the settings words and takes the result back.
//
//     typeset::RunInput in;
//     in.rows = &blockTable()->rows();    in.settingsWords = gembeddedcolon;
//     in.chosenHeading = PopupMenu1->listIndex() + 1;
//     in.imagesFolder = gimagesfolder;    in.eol = geol;
//     in.pdfFile = <folder>/<run name>.pdf;
//     typeset::Typesetter setter;         // over PoDoFo; tests give a fake device
//     typeset::RunResult r = setter.run(in);
//     // r.records -> columns 5, 10 and 11; r.headings -> the heading menu;
//     // r.notices -> spoken; r.told and r.errors -> shown once; r.sliderMaximum.
//
// Pages are 504 x 720 points unless the settings words say otherwise, with
// margins of 50; every row is measured, moved to a new page when it does
// not fit (or after two empty blocks: a new chapter; a block taller than a
// whole page starts where it stands and breaks across pages), framed,
// tagged in the margin and written; a picture stands below its row's text;
// the book ends with its contents pages. A settings word that leaves no
// room for text is refused, and characters that no font holds print as a
// stand-in: both are told once (r.told). The run never
// yields to the event loop and never shows anything; every kit error is
// logged and its message kept (once) in r.errors.

#include "kits/folderitem.h"
#include "pdf/pdfkitwriter.h"
#include "pdf/typesetresult.h"
#include "pdf/typesettext.h"
#include "qxm/qxmconvert.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace typeset {

struct RunInput {
    const std::vector<qxm::BlockRow> *rows = nullptr;  // the block table (not copied)
    QStringList settingsWords;  // gembeddedcolon of the last conversion
    int chosenHeading = 0;      // the heading menu's chosen row + 1, 0 for none
    FolderItem imagesFolder;    // where pictures are looked for
    QString eol = QStringLiteral("\n");
    QString pdfFile;            // the PDF to write
    int pdfPermissions = -1;    // its permission bits (-1: the usual ones)
    // Told the page number whenever the rows reach a new page (on the
    // run's thread).
    std::function<void(int page)> onPage;
    // When it holds, the run stops before the next row, or the next step of
    // its finishing, and puts no PDF in place (nor in place of another).
    const std::atomic<bool> *stop = nullptr;
};

// For tests: called on the run's thread as the run reaches a stage of its
// end: "finish" (the rows are set; the contents, furniture and file
// follow) and "place" (the PDF is whole under its hidden name and goes in
// its place next).
void setStageHook(std::function<void(const QString &stage)> hook);

// The run's document: the kit's writer with the run's error and page-break
// events.
class MyPdfKitWriter : public PdfKitWriter {
public:
    MyPdfKitWriter(std::unique_ptr<PdfKitDevice> device, RunState &state, QStringList &errors);
    // Logs "code: message" and keeps the message (once) for the author.
    int Event_Error(int errCode, const QString &errMessage, int errType) override;
    // A new page; the rest of the text goes on inside its margins.
    int Event_PageBreak(double lastPosX, double lastPosY, bool pageBreak) override;

private:
    RunState &m_state;
    QStringList &m_errors;
};

class Typesetter {
public:
    // Over PoDoFo, or over the given device (the recording fake in tests).
    // One object makes one PDF.
    explicit Typesetter(std::unique_ptr<PdfKitDevice> device = {});
    ~Typesetter();

    // The whole run: begin, every row, finish; the PDF is written under a
    // hidden name beside its own (".<name>.vaxo-<process>-XXXXXX") and put
    // in its place once whole, unless the run was stopped meanwhile.
    RunResult run(const RunInput &in);

    // The run in its stages, for tests: the document with page 1 open and
    // the geometry set; one row of the block table; the rows from 1 to the
    // row count - 2; the contents pages, page bookmarks, furniture, heading
    // boxes and the file.
    void begin(const RunInput &in);
    void typesetRow(int row);
    void typesetRows();
    void finish();
    RunResult result() const;

    RunState &state() { return m_state; }
    MyPdfKitWriter &writer() { return *m_pdf; }

private:
    const qxm::BlockRow &row(int r) const;
    int rowCount() const;
    // Whether the run was asked to stop (and is stopped from then on).
    bool stopAsked();
    // Puts the PDF written at `written` in the place of `pdf`, or removes
    // it when the run was stopped.
    void place(const QString &written, const QString &pdf);
    void bodyFont();
    void headingFont(const QString &tag);
    void newPage();
    void headingRow(const QString &tag, const QString &block);
    void placePicture(int r, double textBottom);
    void marginMarker();
    void drawMarks(int page);
    void contentsTitlePage();
    void pageBookmarks();
    void furnish(int page);
    void contentsEntries();
    QVector<int> headingRows() const;
    // The contents entries of the heading rows, as the row loop will make
    // them (the page not yet known: 0).
    QStringList headingEntries() const;
    // Whether the book's text (formatted: kit text with its tags) stands
    // on one line of width in the current font (set with align).
    bool oneLine(double width, const QString &text, bool formatted = false, int align = PdfKitWriter::taLeft);
    // Where the contents entries stand: as far apart as the tallest of
    // entries (each as the contents show it) reaches, in the faces set on it.
    ContentsPlaces contentsPlacesFor(double pageWide, double fontSize, double leading, const QStringList &entries);
    void refuseWhatOverprints(Settings &settings);
    void headingBoxes();
    int pageDest(int page) const;

    std::unique_ptr<PdfKitDevice> m_device;  // until begin() hands it to the writer
    RunInput m_in;
    RunState m_state;
    std::vector<PageRecord> m_records;
    QStringList m_headings;
    QStringList m_notices;
    QStringList m_told;
    QStringList m_errors;
    int m_sliderMaximum = 0;
    bool m_stopped = false;

    // A margin mark (a row's tag, the "::" marker): kept while the rows are
    // set and drawn by the furniture pass after the page's text, so that a
    // page reads body first. It goes at its place, or beside it in the
    // margin when the place would cover text.
    struct Mark {
        int page = 0;
        QRectF place;
        QRectF beside;  // empty: no other place
        int align = 0;
        QString text;
        QString font;
        int style = 0;
        double size = 0;
    };
    std::vector<Mark> m_marks;
    size_t m_nextMark = 0;  // the first mark not drawn yet
    // The pictures placed, by page (from 1): no mark goes over one.
    QHash<int, QVector<QRectF>> m_pictures;
    // The open page was begun for a block that does not fit but draws
    // nothing: the next chapter break takes it instead of another page.
    bool m_pageWaits = false;
    // Where the row's block began: its page and its top on that page.
    int m_boxPage = 0;
    double m_boxTop = 0;
    // Last, so that it goes first: its events write into the state above.
    std::unique_ptr<MyPdfKitWriter> m_pdf;
};

}  // namespace typeset
