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
    // was made; loadPage() reads it itself), made from the text `source`,
    // from its top when asked.
    void loadBookPage(const QByteArray &page, Shape shape, const QString &source = QString(), bool fromTop = false);
    // The text the document shown was made from, as its page was given;
    // null while that is not known (a page given without it, a document
    // lost). A click on the document speaks of this text's blocks.
    const QString &shownSource() const { return m_doc.source; }

signals:
    // The view has been shown (it was hidden).
    void shown();

protected:
    void showEvent(QShowEvent *e) override;
    Update startUpdate(const GivenPage &page) override;
    void wholeLoadStarting(const GivenPage &page) override;
    void wholeLoadShown() override;
    void documentLost() override;

private:
    // What is known of a page: its shape and the text it was made from.
    struct Known {
        Shape shape;
        QString source;
    };
    Known knownOf(const QByteArray &page);
    void forgetGiven();
    void awaitTail(qint64 next);
    void applied(bool done, qint64 next);

    QByteArray m_givenText;  // the page last given, shared with the caller
    Known m_given;
    Known m_doc;      // of the document shown
    Known m_loading;  // of the page loading whole
    Known m_next;     // of the page an update under way makes
};
