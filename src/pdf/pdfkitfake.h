#pragma once
// A PDF kit that writes no file: the same PdfKitWriter (state, layout,
// page breaks, events) over a device that records what would be drawn and
// every call of the kit's interface, with fixed font metrics: every
// character advances fontSize * charWidth (0.5), ascent 0.8 and descent 0.2
// of the size, so a line of 10-point text with no leading is 10 high.
//
// For the typesetter's tests: make the run's writer over a
// PdfKitFakeDevice (keep a pointer to it) or use PdfKitFake directly.

#include "pdf/pdfkitwriter.h"

#include <QMap>
#include <QStringList>
#include <QVector>

class PdfKitFakeDevice : public PdfKitDevice {
public:
    static constexpr double charWidth = 0.5;
    static constexpr double ascent = 0.8;
    static constexpr double descent = 0.2;

    PdfKitFakeDevice();

    // Pages here count from 1, as in the kit's interface.
    struct Call {
        QString op;
        QVariantList args;
        QString toString() const;  // "SetFont(Georgia, 1280, 10, true, 2)"
    };
    struct Text {
        int page;
        double x, baseline;
        QString font;  // the name the kit asked for
        bool bold, italic, embed;
        double size;
        quint32 colour;
        double wordSpacing;
        QString text;
        double width() const;  // including the word spacing
    };
    struct Shape {
        int page;
        bool circle;
        QRectF rect;  // a circle's bounding square
        bool fill;
        quint32 colour;
        double lineWidth;
    };
    struct Link {
        int page;
        QRectF rect;
        int targetPage;  // 0 for a web link
        QString uri;
        double border;
        quint32 colour;
    };
    struct Outline {
        QString title;
        int parent;
        int page;
        bool fit;
        double top;
        bool open;
    };
    struct Image {
        int page;
        QRectF rect;
        QString file;
        int frame;  // from 0
    };

    QVector<Call> calls;
    QVector<Text> texts;
    QVector<Shape> shapes;
    QVector<Link> links;
    QMap<QString, int> destinations;  // name -> page
    QVector<Outline> outlines;
    QVector<Image> images;
    QMap<int, QString> info;
    bool displayDocTitle = false;
    bool singlePage = false;
    bool thumbs = false;
    QVector<QSizeF> pages;
    QStringList saved;       // files CloseFile would have written
    QString failSaveWith;    // when set, save fails with this message

    // The calls as text, in order; with op set, only that operation's.
    QStringList callList(const QString &op = QString()) const;
    // The texts drawn on a page, top to bottom, one per run.
    QStringList pageTexts(int page) const;

    void newDocument() override;
    void setInfo(int key, const QString &text) override;
    void setDisplayDocTitle() override { displayDocTitle = true; }
    void setSinglePageLayout() override { singlePage = true; }
    void setThumbsPageMode() override { thumbs = true; }
    void save(const QString &file, int permissions) override;

    int addPage(double width, double height) override;
    int pageCount() const override { return int(pages.size()); }
    QSizeF pageSize(int page) const override;
    void beginPage(int page) override;
    void endPage() override { m_open = -1; }

    int loadFont(const QString &name, bool bold, bool italic, bool embed) override;
    const ftext::FontFace &face(int font) const override;

    void text(int font, double size, quint32 colour, double wordSpacing, double x, double baseline,
              const QString &text, const ftext::Glyph *glyphs, qsizetype count, bool rtl, bool rtlLine, bool endsLine,
              const Joined &joined) override;
    void rectangle(const QRectF &r, bool fill, quint32 colour, double lineWidth) override;
    void circle(const QPointF &centre, double radius, bool fill, quint32 colour,
                double lineWidth) override;
    void image(const QRectF &r, const QString &file, int frame, bool transparency) override;

    void nameDestination(const QString &name, const Target &target) override;
    void pageLink(const QRectF &r, const Target &target, double border, quint32 colour) override;
    void webLink(const QRectF &r, const QByteArray &uri, double border, quint32 colour) override;
    int outline(const QString &title, int parent, const Target &target, bool open) override;

    bool recordsCalls() const override { return true; }
    void recordCall(const QString &op, const QVariantList &args) override;

private:
    struct FontRec {
        QString name;
        bool bold, italic, embed;
    };
    void needOpen() const;
    QVector<FontRec> m_fonts;
    ftext::FontFace m_face;
    ftext::FontFace m_symbolFace;  // Zapf Dingbats
    int m_open = -1;
};

class PdfKitFake : public PdfKitWriter {
public:
    PdfKitFake();
    PdfKitFakeDevice &record() { return *m_record; }

private:
    PdfKitFakeDevice *m_record;
};
