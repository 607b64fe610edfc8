#pragma once
// The view of the book page: a preview shows the book page, and the next
// book page replaces it in place where the two differ only in some chunks
// (qxm/pagepatch.h), keeping the reader's place; a page exactly as the one
// shown leaves the view as it is. The view keeps only the shape of the
// page it shows (where its chunks stand and a digest of each), never the
// page's text, to plan the next update.

#include "kits/htmlview.h"
#include "qxm/pagepatch.h"

#include <memory>

class BookPageView : public HtmlView {
    Q_OBJECT
public:
    using Shape = std::shared_ptr<const pagepatch::Shape>;
    explicit BookPageView(QWidget *parent = nullptr);

    // Shows a book page whose shape has been read already (where the page
    // was made); loadPage() reads it itself.
    void loadBookPage(const QString &page, Shape shape);

protected:
    Update startUpdate(const QString &page) override;
    void wholeLoadStarting(const QString &page) override;
    void wholeLoadShown() override;
    void documentLost() override;

private:
    Shape shapeOf(const QString &page);
    void awaitTail(qint64 next);
    void applied(bool done, qint64 next);

    QString m_givenText;  // the page whose shape was given, shared with the caller
    Shape m_givenShape;
    Shape m_docShape;      // of the document shown
    Shape m_loadingShape;  // of the page loading whole
    Shape m_nextShape;     // of the page an update under way makes
};
