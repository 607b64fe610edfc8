#pragma once
// The output side of the PDF kit. PdfKitWriter keeps the state, the
// formatted-text layout, the pages' bookkeeping and the events; a device
// turns what it decided into a file (PoDoFo) or into a record (the fake).
// Coordinates are points, top-down from the page's top-left corner; pages
// count from 0 here. A device reports failure by throwing PdfKitFailure
// (or the library's own error), which the writer turns into its error event.

#include "pdf/formattedtext.h"

#include <QByteArray>
#include <QVector>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantList>

struct PdfKitFailure {
    int code;
    QString message;
};

[[noreturn]] inline void throwPdfKitFailure(int code, const QString &message)
{
    throw PdfKitFailure{code, message};
}

class PdfKitDevice {
public:
    virtual ~PdfKitDevice() = default;

    // Where a link, a named destination or an outline entry leads: the whole
    // page (fit) or a point of it, top-down.
    struct Target {
        int page = 0;
        bool fit = true;
        double left = 0;
        double top = 0;
    };

    // Document. newDocument drops everything made so far.
    virtual void newDocument() = 0;
    virtual void setInfo(int key, const QString &text) = 0;
    virtual void setDisplayDocTitle() = 0;
    virtual void setSinglePageLayout() = 0;
    virtual void setThumbsPageMode() = 0;
    // Writes the whole file under a temporary name and renames it; with
    // permissions >= 0 the file gets those permission bits.
    virtual void save(const QString &file, int permissions) = 0;

    // Pages.
    virtual int addPage(double width, double height) = 0;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSize(int page) const = 0;
    virtual void beginPage(int page) = 0;  // one drawing session
    virtual void endPage() = 0;

    // Fonts: loads the font once and gives its id; the kit never asks twice
    // for the same name, style and embedding.
    virtual int loadFont(const QString &name, bool bold, bool italic, bool embed) = 0;
    virtual const ftext::FontFace &face(int font) const = 0;
    // The glyphs of a piece of a word (or of one blank) in the font, in line
    // order, shaped right to left when rtl. The default gives every
    // character one glyph of the face's charWidth.
    virtual ftext::Shaped shape(int font, const QString &word, bool rtl)
    {
        return ftext::simpleShape(face(font), word, rtl);
    }

    // Drawing on the open page: glyphs of the font from x on the baseline,
    // left to right; their clusters count in text, the characters they show
    // in reading order. Every blank glyph widens by wordSpacing. A
    // right-to-left run (rtl) reads from its last glyph; rtlLine: the run
    // stands on a line that reads right to left; endsLine: the run is the
    // line's last in reading order; joined: a word it shares with the runs
    // beside it.
    struct Joined {
        // A word of a left-to-right line that runs over several runs (a
        // large first letter and the rest of its word): the characters of
        // it that the runs before show (the run's first word ends it); a
        // large letter that is a word of its own, then a blank, where the
        // run opens with blanks (the run's first word after them goes with
        // it: "I am") ...
        QString before;
        // ... and whether the run's last word goes on in the next run.
        bool goesOn = false;
    };
    virtual void text(int font, double size, quint32 colour, double wordSpacing, double x, double baseline,
                      const QString &text, const ftext::Glyph *glyphs, qsizetype count, bool rtl, bool rtlLine, bool endsLine,
                      const Joined &joined) = 0;
    virtual void rectangle(const QRectF &r, bool fill, quint32 colour, double lineWidth) = 0;
    virtual void circle(const QPointF &centre, double radius, bool fill, quint32 colour,
                        double lineWidth) = 0;
    // Frame `frame` (from 0) of the picture file, fitted into r.
    virtual void image(const QRectF &r, const QString &file, int frame, bool transparency) = 0;

    // Navigation. Links go on the open page; a link's border is drawn with
    // the given width and colour (0 wide: none).
    virtual void nameDestination(const QString &name, const Target &target) = 0;
    virtual void pageLink(const QRectF &r, const Target &target, double border,
                          quint32 colour) = 0;
    virtual void webLink(const QRectF &r, const QByteArray &uri, double border,
                         quint32 colour) = 0;
    // An outline entry under parent (-1: top level); gives its id.
    virtual int outline(const QString &title, int parent, const Target &target, bool open) = 0;

    // The fake records every call of the kit's interface and its events.
    virtual bool recordsCalls() const { return false; }
    virtual void recordCall(const QString &op, const QVariantList &args)
    {
        Q_UNUSED(op);
        Q_UNUSED(args);
    }
};
