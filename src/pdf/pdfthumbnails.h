#pragma once
// The PDF thumbnail column ("PdfThumbnailViewControl"): one column of page
// pictures of a PDF view's document on a white ground, the page the view
// shows marked, a click on a picture turning the view to that page.
//
// The column is lazy: a picture is rendered only when its row comes into
// view, on a worker thread, one page at a time, the rows still in view
// first; rows scrolled out of view before their turn are not rendered.
// At most cacheLimit() pictures are kept, so a long book costs no more
// than a short one. Until its picture is ready a row shows a blank page.
//
//   thumbnails->setPdfView(view);   // follows the view's document and page
//
// A document must not be deleted while a picture of it is being rendered;
// the column waits for that picture when the document unloads (its
// destructor does so), when another document is set and when the column
// itself goes.

#include <QListView>
#include <QPointer>

class QPdfDocument;
class QPdfView;

namespace controls {

class PdfThumbnailModel;

class PdfThumbnailViewControl : public QListView {
    Q_OBJECT
public:
    explicit PdfThumbnailViewControl(QWidget *parent = nullptr);
    ~PdfThumbnailViewControl() override;

    // The view whose document the column shows and whose page it marks;
    // nullptr for none (the column then shows no document).
    void setPdfView(QPdfView *view);
    QPdfView *pdfView() const { return m_view; }

    // The document shown: the view's, or one set directly.
    QPdfDocument *document() const;
    void setDocument(QPdfDocument *d);

    // The size of one page picture, in pixels of the screen.
    QSize thumbnailBox() const;
    // Pictures rendered since the document was set, and those kept now.
    int renderedCount() const;
    int cachedCount() const;
    static constexpr int cacheLimit() { return 64; }
    // The rows in view (first and last; -1 and -2 when there are none),
    // and whether every one of them has its picture.
    std::pair<int, int> rowsInView() const;
    bool visibleRendered() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitPictures();
    void markPage(int page);

    PdfThumbnailModel *m_model;
    QPointer<QPdfView> m_view;
    QMetaObject::Connection m_viewDocument, m_viewPage;
};

}  // namespace controls
