#pragma once
// PdfKitWriter: the program's way to write PDF. One object makes one file:
// CreateNewPDF, pages with text, shapes, pictures, links and outline
// entries, then CloseFile. Units are points; with pcTopDown (the only page
// coordinates) y grows down from the page's top and (x, y) is a shape's
// top-left corner. Pages count from 1. Colours are R + 256*G + 65536*B.
//
// Text is Unicode (code page cpUnicode), set in the current font, size,
// fill colour and leading through the formatted-text engine
// (formattedtext.h); a character the font lacks comes from its fallback
// fonts, and one that no font holds prints as a stand-in glyph and is
// counted (Replaced()): WriteFText fills the text rectangle and, when
// the text needs more room, fires the page-break event and goes on at the
// top of the rectangle that the event left; GetFTextHeightEx gives the
// height that WriteFText would fill, so text written into a rectangle of
// its measured height never breaks the page. A text is laid out once:
// measuring it lays it out, and writing it in the same state and width
// places those lines.
//
// No exception leaves the kit: every failure (PoDoFo's, the file system's or
// a call that cannot be honoured) reaches the error event with a code and a
// message, and the call returns false or a negative number.
//
// Fonts: every font is embedded, as a subset. Helvetica (also for "Arial"),
// Times and ZapfDingbats are set in faces with their metrics (Liberation
// Sans and Serif, URW's dingbats); every other name is resolved through
// fontconfig to the system's best matching font file (Georgia, where it is
// not installed, in DejaVu Serif). A styled face falls back to its own
// family's upright face, then every face to DejaVu Sans, to a font for
// Chinese, Japanese and Korean, and to whatever installed font fontconfig
// finds holding a character.

#include "pdf/formattedtext.h"
#include "pdf/pdfkitdevice.h"

#include <QHash>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

class PdfKitWriter {
public:
    // Viewer preferences (SetViewerPreferences).
    static constexpr int vpDisplayDocTitle = 32;
    static constexpr int avNone = 0;
    // Document information keys (SetDocInfo).
    static constexpr int diAuthor = 0;
    static constexpr int diCreator = 1;
    static constexpr int diKeywords = 2;
    static constexpr int diProducer = 3;
    static constexpr int diSubject = 4;
    static constexpr int diTitle = 5;
    // Page layout, page mode and page coordinates.
    static constexpr int plSinglePage = 0;
    static constexpr int pmUseThumbs = 2;
    static constexpr int pcTopDown = 1;
    // Font styles: fsItalic is a bit, the weight sits above bit 20
    // (fsBold = 700 << 20); fsNormal is the plain style.
    static constexpr int fsNormal = 1280;
    static constexpr int fsItalic = 1;
    static constexpr int fsBold = 734003200;
    static constexpr int cpUnicode = 1200;
    // Text alignment.
    static constexpr int taLeft = 0;
    static constexpr int taCenter = 1;
    static constexpr int taRight = 2;
    static constexpr int taJustify = 3;
    // Destinations and fill modes.
    static constexpr int dtFit = 1;
    static constexpr int fmFill = 3;
    static constexpr int fmStroke = 4;
    // Colours.
    static constexpr quint32 PDF_RED = 255;
    static constexpr quint32 PDF_BLUE = 16711680;

    // Codes of the kit's own errors (PoDoFo's errors keep PoDoFo's codes).
    enum ErrorCode {
        errNoDocument = 1001,  // no CreateNewPDF, or the file is closed
        errNoPage = 1002,      // drawing without an open page
        errPageRange = 1003,   // a page number that does not exist
        errArgument = 1004,    // a value the kit cannot use
        errFont = 1005,        // no font for a name
        errImage = 1006,       // a picture that cannot be read or placed
        errHandle = 1007,      // an unknown destination or outline handle
        errWrite = 1008,       // the file could not be written
        errUnexpected = 1009,  // any other failure
    };
    // ErrType of the error event.
    enum ErrorType { etLibrary = 1, etKit = 2 };

    // A writer over PoDoFo.
    PdfKitWriter();
    // A writer over another device (the fake, for tests).
    explicit PdfKitWriter(std::unique_ptr<PdfKitDevice> device);
    virtual ~PdfKitWriter();
    PdfKitWriter(const PdfKitWriter &) = delete;
    PdfKitWriter &operator=(const PdfKitWriter &) = delete;

    // ---- document ----
    // The file is written at CloseFile; with permissions >= 0 it gets
    // those permission bits (e.g. 0600), else the usual ones.
    bool CreateNewPDF(const QString &file, int permissions = -1);
    bool SetViewerPreferences(int preferences, int addValue);
    bool SetDocInfo(int key, const QString &text);
    bool CloseFile();

    // ---- pages ----
    bool SetPageWidth(double width);
    bool SetPageHeight(double height);
    bool SetPageLayout(int layout);
    bool SetPageMode(int mode);
    bool SetPageCoords(int coords);
    bool Append();             // adds a last page and opens it
    bool EditPage(int page);   // reopens page (from 1)
    bool EndPage();            // closes the open page
    double GetPageWidth() const;   // of the open page, else of new pages
    double GetPageHeight() const;
    int GetPageCount() const;

    // ---- text ----
    // The handle of the font (>= 0), -1 when it cannot be had.
    int SetFont(const QString &name, int style, double size, bool embed = false,
                int codePage = cpUnicode);
    bool SetLeading(double leading);
    bool SetLineWidth(double width);
    bool SetStrokeColor(quint32 colour);
    bool SetFillColor(quint32 colour);  // also the text colour
    bool SetTextRect(double x, double y, double width, double height);
    double GetFTextHeightEx(double width, int align, const QString &text);
    bool WriteFText(int align, const QString &text);
    // Where the last WriteFText ended: the y below its last line, on the page
    // then open (a later page when the text broke onto it).
    double LastTextBottom() const { return m_lastBottom; }
    // The ink of text: the boxes (baseline - ascent to baseline + descent,
    // first glyph to last) of the lines written on page (from 1), in the
    // order written; and the box that text would take in the current text
    // rectangle, without writing it (lines past its foot counted in place).
    QVector<QRectF> TextInk(int page) const;
    QRectF GetFTextInk(int align, const QString &text);
    // The height of the first line of text at width (0 for no text).
    double GetFTextLineHeight(double width, int align, const QString &text);
    // Whether the current font (with its fallbacks) holds every character
    // of text, so that none would print as a stand-in.
    bool Holds(const QString &text);
    // How wide text is at 1 point in the current font, set as one piece.
    double TextAdvance(const QString &text);
    // How many texts the kit has laid out (a text measured, its first line
    // measured and written in one state and width is laid out once).
    int LayoutsMade() const { return m_layouts; }
    // The characters written so far that no font holds, each with how often
    // it was written (as a stand-in glyph).
    QMap<QString, int> Replaced() const { return m_replaced; }

    // ---- navigation ----
    // Link areas are drawn without a border (width 0), whatever the line
    // width in force.
    // A handle (>= 1) for links and outline entries, 0 on failure. The name
    // is given to the first destination that carries it; an empty name
    // makes an unnamed destination.
    int CreateNamedDest(const QString &name, int page, int destType, double a = 0,
                        double b = 0, double c = 0, double d = 0);
    bool PageLink2(double x, double y, double width, double height, int destHandle);
    bool WebLinkAnsi(double x, double y, double width, double height, const QString &url);
    // An outline entry (parent -1: top level); its handle (>= 0), -1 on failure.
    int AddBookmarkEx(const QString &title, int parent, int destHandle, bool open);

    // ---- shapes and pictures ----
    bool Rectangle(double x, double y, double width, double height, int fillMode);
    bool DrawCircle(double cx, double cy, double radius, int fillMode);
    // Picture options. With transparency off (the typesetter's choice) a
    // picture's alpha is laid over white; on, it becomes a soft mask.
    // SetSaveNewImageFormat and SetResolution are kept for the record only:
    // a JPEG goes in unchanged and other pictures at their own pixel size.
    bool SetSaveNewImageFormat(bool on);
    bool SetUseTransparency(bool on);
    bool SetResolution(int dpi);
    // Pixel size of the picture (first frame) without decoding it; bits per
    // pixel; jpeg is true for a JPEG file.
    bool ReadImageFormat(const QString &file, int &width, int &height, int &bits, bool &jpeg);
    // Image `index` (from 1) of the file in the rectangle; its handle (>= 0),
    // negative on failure.
    int InsertImageEx(double x, double y, double width, double height, const QString &file,
                      int index);

    // ---- events ----
    // Every failure, with a code and a message. The default writes one line
    // to the debug log. The result is not used.
    virtual int Event_Error(int errCode, const QString &errMessage, int errType);
    // Fired when formatted text does not fit its rectangle: the rest goes on
    // at the top of the text rectangle the handler leaves, on the page then
    // open. LastPosX/LastPosY give the end of the last line written. The
    // default ends the page, appends one and keeps the rectangle. The
    // result is not used.
    virtual int Event_PageBreak(double lastPosX, double lastPosY, bool pageBreak);

protected:
    PdfKitDevice &device() { return *m_dev; }

private:
    class Fonts;
    friend class Fonts;

    template <typename F>
    bool guard(F &&work);
    void fail(int code, const QString &message, int type);
    template <typename... A>
    void note(const char *op, const A &...args);
    void needDocument() const;
    void needPage() const;
    int fontFor(const QString &name, int style, bool embed);
    void ensureFont();
    QRectF textRect() const;
    // A text laid out at a width in the current state: its lines, each with
    // the place in the layout where it begins (to go on at another width).
    struct Laid {
        QString text;
        ftext::TextState state;
        double width = 0;
        int align = 0;
        std::unique_ptr<ftext::Layout> layout;
        std::vector<ftext::Line> lines;
        std::vector<ftext::Layout::Mark> starts;
        double height = 0;
    };
    // The text laid out at width: measuring lays a text out, and writing
    // the same text in the same state and width places those lines.
    const Laid &layOut(double width, int align, const QString &text);
    double measure(const char *op, double width, int align, const QString &text, bool firstLine);
    PdfKitDevice::Target target(int handle) const;
    void closeOpenPage();
    void drawLine(const ftext::Line &line, double left, double top);
    QRectF lineInk(const ftext::Line &line, double left, double top) const;

    std::unique_ptr<PdfKitDevice> m_dev;
    std::unique_ptr<Fonts> m_fonts;
    QString m_file;
    int m_filePermissions = -1;
    bool m_haveDocument = false;
    double m_pageWidth = 595;
    double m_pageHeight = 842;
    int m_open = -1;  // open page, from 0
    ftext::TextState m_text;
    double m_lineWidth = 1;
    quint32 m_stroke = 0;
    QRectF m_rect;
    bool m_rectSet = false;
    QVector<PdfKitDevice::Target> m_dests;  // handle - 1
    int m_outlines = 0;
    int m_images = 0;
    bool m_transparency = true;
    bool m_newImageFormat = true;
    int m_resolution = 0;
    struct FontKey {
        QString name;
        bool bold, italic, embed;
        bool operator==(const FontKey &o) const
        {
            return bold == o.bold && italic == o.italic && embed == o.embed && name == o.name;
        }
        friend size_t qHash(const FontKey &k, size_t seed = 0) { return qHash(k.name, seed) ^ (k.bold * 2 + k.italic * 4 + k.embed * 8); }
    };
    QHash<FontKey, int> m_fontIds;
    double m_lastBottom = 0;
    std::unique_ptr<Laid> m_laid;  // the text laid out last
    int m_layouts = 0;
    QHash<int, QVector<QRectF>> m_ink;  // by page, from 0
    QMap<QString, int> m_replaced;
};
