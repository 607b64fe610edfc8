#include "pdf/pdfthumbnails.h"

#include "pdf/pdfpaging.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <cmath>
#include <functional>

namespace controls {

namespace {
constexpr int kMargin = 4;       // blank around a page picture
constexpr int kMinWidth = 8;     // the narrowest picture drawn
constexpr int kBoxRole = Qt::UserRole + 1;

// One page drawn to fit `box` (device pixels), keeping its proportions.
QImage renderPage(QPdfDocument *doc, int page, QSize box)
{
    const QSizeF points = doc->pagePointSize(page);
    QSize size = points.isEmpty() ? box : points.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize();
    return doc->render(page, size.expandedTo(QSize(1, 1)));
}
}  // namespace

// The rows of the column: one per page of the document. A row's picture
// is asked for by the view when it paints the row; the model renders the
// pictures asked for one at a time on its own worker thread, skipping rows
// that have left the view by their turn, and keeps the latest ones.
class PdfThumbnailModel : public QAbstractListModel {
public:
    explicit PdfThumbnailModel(QObject *parent)
        : QAbstractListModel(parent)
    {
        m_pool.setMaxThreadCount(1);
        m_cache.setMaxCost(PdfThumbnailViewControl::cacheLimit());
    }
    ~PdfThumbnailModel() override { m_pool.waitForDone(); }

    // Whether a row is in view now; rows out of view are not rendered.
    std::function<bool(int row)> inView;

    QPdfDocument *document() const { return m_doc; }
    void setDocument(QPdfDocument *doc)
    {
        if (doc == m_doc)
            return;
        beginResetModel();
        dropPictures();
        disconnect(m_docStatus);
        m_doc = doc;
        // A document that loads again or unloads (its destructor does)
        // takes its pictures with it, once the one being made is done.
        if (doc)
            m_docStatus = connect(doc, &QPdfDocument::statusChanged, this, [this] {
                beginResetModel();
                dropPictures();
                measure();
                endResetModel();
            });
        m_rendered = 0;
        measure();
        endResetModel();
    }

    // The width of a picture (screen pixels) and the screen's pixel ratio.
    void setWidth(int width, qreal ratio)
    {
        if (width == m_width && ratio == m_ratio)
            return;
        beginResetModel();
        dropPictures();
        m_width = width;
        m_ratio = ratio;
        measure();
        endResetModel();
    }

    QSize box() const { return m_box; }
    bool hasPicture(int row) const { return m_cache.contains(row); }
    int renderedCount() const { return m_rendered; }
    int cachedCount() const { return int(m_cache.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows)
            return {};
        const int row = index.row();
        switch (role) {
        case Qt::SizeHintRole:
            return m_box + QSize(2 * kMargin, 2 * kMargin);
        case kBoxRole:
            return m_box;
        case Qt::AccessibleTextRole:
            return QStringLiteral("page %1").arg(row + 1);
        case Qt::DecorationRole:
            if (const QImage *picture = m_cache.object(row))
                return *picture;
            // Asking for a picture that is not there starts its rendering.
            const_cast<PdfThumbnailModel *>(this)->want(row);
            return {};
        default:
            return {};
        }
    }

private:
    bool ready() const { return m_doc && m_doc->status() == QPdfDocument::Status::Ready; }

    // Rows and the picture box from the document: the first page's
    // proportions serve for every row (a book's pages share one size).
    void measure()
    {
        m_rows = ready() ? m_doc->pageCount() : 0;
        double aspect = std::sqrt(2.0);
        if (m_rows > 0) {
            const QSizeF first = m_doc->pagePointSize(0);
            if (!first.isEmpty())
                aspect = first.height() / first.width();
        }
        m_box = QSize(m_width, qMax(1, int(std::lround(m_width * aspect))));
    }

    // Waits for the picture being made and forgets every other.
    void dropPictures()
    {
        m_pool.waitForDone();
        ++m_generation;
        m_busy = false;
        m_wanted.clear();
        m_cache.clear();
    }

    void want(int row)
    {
        if (!m_wanted.contains(row))
            m_wanted.append(row);
        renderNext();
    }

    void renderNext()
    {
        if (m_busy || !ready())
            return;
        while (!m_wanted.isEmpty()) {
            const int row = m_wanted.takeFirst();
            if (row >= m_rows || m_cache.contains(row) || (inView && !inView(row)))
                continue;
            m_busy = true;
            QPdfDocument *doc = m_doc;
            const QSize pixels = (QSizeF(m_box) * m_ratio).toSize();
            const qreal ratio = m_ratio;
            const quint64 generation = m_generation;
            m_pool.start([this, doc, row, pixels, ratio, generation] {
                QImage picture = renderPage(doc, row, pixels);
                picture.setDevicePixelRatio(ratio);
                QMetaObject::invokeMethod(
                    this, [this, generation, row, picture] { rendered(generation, row, picture); },
                    Qt::QueuedConnection);
            });
            return;
        }
    }

    void rendered(quint64 generation, int row, const QImage &picture)
    {
        if (generation != m_generation)
            return;
        m_busy = false;
        // A page that cannot be drawn keeps a null picture: it shows blank
        // and is not tried again.
        m_cache.insert(row, new QImage(picture));
        ++m_rendered;
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {Qt::DecorationRole});
        renderNext();
    }

    QPointer<QPdfDocument> m_doc;
    QMetaObject::Connection m_docStatus;
    int m_rows = 0;
    int m_width = 40;
    qreal m_ratio = 1.0;
    QSize m_box{40, 57};
    QList<int> m_wanted;  // rows asked for, oldest first
    bool m_busy = false;  // a picture is being made
    quint64 m_generation = 0;
    int m_rendered = 0;
    QCache<int, QImage> m_cache;
    QThreadPool m_pool;
};

namespace {
// A row: its page on the column's ground, framed; the page the view shows
// framed in the highlight colour. A page without its picture yet is blank.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->fillRect(option.rect, option.palette.base());
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        const QSize size = picture.isNull() ? index.data(kBoxRole).toSize()
                                            : (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
        QRect page(QPoint(0, 0), size);
        page.moveCenter(option.rect.center());
        p->fillRect(page, Qt::white);
        if (!picture.isNull())
            p->drawImage(page, picture);
        const bool current = option.state & QStyle::State_Selected;
        p->setPen(current ? QPen(option.palette.highlight(), 2) : QPen(QColor(160, 160, 160), 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(page.adjusted(-1, -1, 0, 0));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return index.data(Qt::SizeHintRole).toSize();
    }
};
}  // namespace

PdfThumbnailViewControl::PdfThumbnailViewControl(QWidget *parent)
    : QListView(parent)
    , m_model(new PdfThumbnailModel(this))
{
    setModel(m_model);
    setItemDelegate(new ThumbnailDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_model->inView = [this](int row) {
        const auto [first, last] = rowsInView();
        return row >= first && row <= last;
    };
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (m_view && i.isValid())
            pdfpaging::showPage(m_view, i.row());
    });
    fitPictures();
}

PdfThumbnailViewControl::~PdfThumbnailViewControl()
{
    setPdfView(nullptr);
}

void PdfThumbnailViewControl::setPdfView(QPdfView *view)
{
    disconnect(m_viewDocument);
    disconnect(m_viewPage);
    m_view = view;
    if (view) {
        m_viewDocument = connect(view, &QPdfView::documentChanged, this, &PdfThumbnailViewControl::setDocument);
        m_viewPage = connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
                             &PdfThumbnailViewControl::markPage);
    }
    setDocument(view ? view->document() : nullptr);
}

QPdfDocument *PdfThumbnailViewControl::document() const
{
    return m_model->document();
}

void PdfThumbnailViewControl::setDocument(QPdfDocument *d)
{
    m_model->setDocument(d);
    if (m_view)
        markPage(pdfpaging::shownPage(m_view));
}

QSize PdfThumbnailViewControl::thumbnailBox() const
{
    return m_model->box();
}

int PdfThumbnailViewControl::renderedCount() const
{
    return m_model->renderedCount();
}

int PdfThumbnailViewControl::cachedCount() const
{
    return m_model->cachedCount();
}

std::pair<int, int> PdfThumbnailViewControl::rowsInView() const
{
    const int rows = m_model->rowCount();
    if (rows == 0 || !isVisible())
        return {-1, -2};
    const int x = viewport()->width() / 2;
    const QModelIndex first = indexAt(QPoint(x, 0));
    const QModelIndex last = indexAt(QPoint(x, viewport()->height() - 1));
    return {first.isValid() ? first.row() : 0, last.isValid() ? last.row() : rows - 1};
}

bool PdfThumbnailViewControl::visibleRendered() const
{
    const auto [first, last] = rowsInView();
    for (int row = first; row <= last; ++row) {
        if (!m_model->hasPicture(row))
            return false;
    }
    return true;
}

void PdfThumbnailViewControl::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    fitPictures();
}

// The pictures take the column's width less the scroll bar, whether the
// bar shows or not, so that the bar coming and going never resizes them.
void PdfThumbnailViewControl::fitPictures()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int width = qMax(kMinWidth, this->width() - 2 * frameWidth() - bar - 2 * kMargin);
    m_model->setWidth(width, devicePixelRatioF());
    if (m_view)
        markPage(pdfpaging::shownPage(m_view));
}

void PdfThumbnailViewControl::markPage(int page)
{
    if (page < 0 || page >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex i = m_model->index(page);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

}  // namespace controls
