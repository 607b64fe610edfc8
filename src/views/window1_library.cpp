// The library view: the bookshelf page over the whole window with the
// working folder's book covers standing on its shelves. The shelves and
// covers are read once, at the end of start-up; the view lays them out for
// the window's size each time it opens and after every completed resize; a
// dragged cover snaps to the nearest shelf row when it is let go.

#include "convert/bookpageview.h"
#include "export/upload.h"
#include "kits/notifier.h"
#include "views/coverreader.h"
#include "views/shelfcore.h"
#include "views/undershelf.h"
#include "window/window1.h"

#include <QPainter>
#include <QPointer>

#include <utility>

namespace {
void dropFocus(Window1 &w)
{
    if (QWidget *f = w.focusWidget())
        f->clearFocus();
}

// The controls the bookshelf put away, to be shown again with the editor.
class UnderShelf : public QObject {
public:
    explicit UnderShelf(Window1 *w)
        : QObject(w)
    {
        setObjectName(QStringLiteral("underShelf"));
    }
    QList<QPointer<QWidget>> hidden;
};

UnderShelf *underShelf(Window1 &w)
{
    auto *u = w.findChild<UnderShelf *>(QStringLiteral("underShelf"), Qt::FindDirectChildrenOnly);
    return u ? u : new UnderShelf(&w);
}
}  // namespace

namespace views {
void hideUnderShelf(Window1 &w)
{
    UnderShelf *u = underShelf(w);
    for (QWidget *c : {static_cast<QWidget *>(w.PDFView), static_cast<QWidget *>(w.PDFThumbnailView),
                       static_cast<QWidget *>(w.pdfrectangle), static_cast<QWidget *>(w.pdfgotohome),
                       static_cast<QWidget *>(w.pdfgototoc), static_cast<QWidget *>(w.pdfgotoprev),
                       static_cast<QWidget *>(w.pdfgotonext), static_cast<QWidget *>(w.pdfgotoslider),
                       static_cast<QWidget *>(w.lbcc)}) {
        if (c->isHidden())
            continue;
        c->setVisible(false);
        u->hidden.append(c);
    }
}

void bringBackFromShelf(Window1 &w)
{
    UnderShelf *u = underShelf(w);
    for (const QPointer<QWidget> &c : std::exchange(u->hidden, {})) {
        if (c)
            c->setVisible(true);
    }
}
}  // namespace views

// The shelf fill, the last step of start-up.
void Window1::dofilllibrary()
{
    // 1: every canvas hidden, in the window's top-left corner.
    for (Canvas *c : bookonshelf) {
        c->setVisible(false);
        c->move(0, 0);
    }

    // 2-3: the shelves and books, listed; the covers' tags.
    const shelf::Scan scan = shelf::scan(gvaf.nativePath());
    for (const QStringList &row : scan.rows) {
        lbshelf->addRow(QString());
        const int last = lbshelf->listCount() - 1;
        for (int column = 0; column < row.size(); ++column)
            lbshelf->setCell(last, column, row[column]);
    }
    for (const QString &word : scan.notices)
        speak(word);
    for (const shelf::Cover &cover : scan.covers)
        bookonshelf[cover.canvas]->setToolTip(cover.tag);

    // The pictures: only the last cover of each canvas is read; each keeps
    // its canvas's tag and place whether or not it can be read.
    QList<std::pair<int, QString>> pictures;
    const auto paths = scan.finalPaths();
    for (int k = 1; k <= shelf::kCanvases; ++k) {
        if (!paths[k].isEmpty())
            pictures.append({k, paths[k]});
    }
    if (!m_coverReader) {
        m_coverReader = new CoverReader(this);
        connect(m_coverReader, &CoverReader::coverRead, this, [this](int canvas, const QImage &picture) {
            bookonshelf[canvas]->setBackdrop(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
        });
    }
    m_coverReader->start(pictures);

    // 4: the canvases repaint.
    for (int k = 1; k <= shelf::kCanvases; ++k)
        bookonshelf[k]->update();
}

bool Window1::coversLoading() const
{
    return m_coverReader && m_coverReader->isReading();
}

void Window1::dotabslibrary()
{
    lbc->setVisible(false);
    librarybutton->setEnabled(false);
    if (!bookshelf->isHidden()) {
        // Leaving: the editor layout, as the back button gives it.
        backtofile_Action(backtofile);
        dropFocus(*this);
        return;
    }
    const QString first = chaptermenu->rowText(1);
    backtofile->setCaption(chaptermenu->rowCount() > 1 ? QStringLiteral("back to \"") + first + u'"'
                                                       : QStringLiteral("back to editor"));
    bookshelf->setVisible(true);
    backtofile->setVisible(true);
    views::hideUnderShelf(*this);
    const QList<QWidget *> hidden = {
        lbsort,        sortbutton1,   sortbutton2,  sortbutton3,    lbsorttext,  airbutton,  Canvas1,
        Canvas2,       findbox,       findbutton,   replacebox,     replacebutton, previewbutton,
        TextArea1,     outputbutton,  savebutton,   uploadbutton,   showurl,     Listbox1,   wordcount,
        HTMLViewer1,   HTMLViewer2,   HTMLViewer3,  nextbutton,     prevbutton,  tocbutton,  chaptermenu,
        fivetabs1,     fivetabs2,     fivetabs3,    fivetabs4,      fivetabs5,   librarybutton,
        textbutton,    htmlbutton,    rawbutton};
    for (QWidget *c : hidden)
        c->setVisible(false);
    dorefreshlibrary();
    dropFocus(*this);
}

// Lays every cover out for the bookshelf's size: on the row of its shelf,
// in the column of its number; canvases without a book at row 0, left of
// the view.
void Window1::dorefreshlibrary()
{
    if (bookshelf->isHidden())
        return;
    const QRect shelfRect = bookshelf->geometry();
    for (int i = 1; i <= shelf::kCanvases; ++i) {
        Canvas *c = bookonshelf[i];
        const shelf::CoverPlace p =
            shelf::placeCover(c->toolTip(), shelfRect.width(), shelfRect.height(), shelfRect.y());
        grow0top = p.rowTops[0];
        grow1top = p.rowTops[1];
        grow2top = p.rowTops[2];
        grow3top = p.rowTops[3];
        grow4top = p.rowTops[4];
        grow5top = p.rowTops[5];
        c->setGeometry(p.left, p.top.value_or(c->y()), qMax(0, p.width), qMax(0, p.height));
        if (c->isHidden())
            c->setVisible(true);
    }
}

void Window1::librarybutton_Action(BevelButton *)
{
    dotabslibrary();
}

bool Window1::_TabsLibrary_Action()
{
    dotabslibrary();
    return true;
}

void Window1::bookshelf_Open(HtmlView *c)
{
    c->loadPage(shelf::bookshelfPage(versionnumber->caption(), upload::configuredEndpoint()));
}

void Window1::lbshelf_Open(ListBox *c)
{
    // No column sorts by its heading (the list never sorts); the shelf
    // column to the left, the others centred.
    c->setSortingEnabled(false);
    c->setColumnAlignment(0, Qt::AlignLeft);
    for (int column = 1; column <= 3; ++column)
        c->setColumnAlignment(column, Qt::AlignHCenter);
}

bool Window1::lbshelf_MouseDown(ListBox *, int, int)
{
    for (int k = 1; k <= shelf::kCanvases; ++k)
        bookonshelf[k]->update();
    return false;
}

void Window1::bookonshelf_Open(Canvas *) {}

bool Window1::bookonshelf_MouseDown(Canvas *, int, int)
{
    return true;
}

// The cover follows the pointer (in window coordinates), 50 pixels up and
// left of it, without bounds.
void Window1::bookonshelf_MouseDrag(Canvas *c, int x, int y)
{
    const QPoint pointer = c->pos() + QPoint(x, y);
    c->move(pointer.x() - 50, pointer.y() - 50);
}

// Let go: the cover's top snaps to the nearest shelf row; its left stays.
void Window1::bookonshelf_MouseUp(Canvas *c, int, int)
{
    const shelf::RowTops tops = {grow0top, grow1top, grow2top, grow3top, grow4top, grow5top};
    const int row = shelf::snapRow(c->y(), tops);
    if (row >= 0)
        c->move(c->x(), tops[row]);
}

// The picture stretched over the whole canvas, then the tag twice: red near
// the top, blue below it.
void Window1::bookonshelf_Paint(Canvas *c, QPainter &g, const QRect &)
{
    if (!c->backdrop().isNull())
        g.drawPixmap(c->rect(), c->backdrop());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    g.setFont(font);
    const QString tag = c->toolTip();
    g.setPen(QColor(153, 2, 2));
    g.drawText(3, 20, tag);
    g.setPen(QColor(2, 80, 153));
    g.drawText(3, 50, tag);
}
