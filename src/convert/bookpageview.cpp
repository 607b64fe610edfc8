#include "convert/bookpageview.h"

#include <QTimer>

BookPageView::BookPageView(QWidget *parent)
    : HtmlView(parent)
{
}

void BookPageView::loadBookPage(const QString &page, Shape shape)
{
    m_givenText = page;
    m_givenShape = std::move(shape);
    loadPage(page);
}

BookPageView::Shape BookPageView::shapeOf(const QString &page)
{
    // The text shares its characters with the page given: its shape is
    // known. Any other page is read here.
    const QString given = std::exchange(m_givenText, QString());
    Shape shape = std::exchange(m_givenShape, nullptr);
    if (shape && page.isSharedWith(given) && page.size() == given.size())
        return shape;
    std::optional<pagepatch::Shape> s = pagepatch::read(page);
    return s ? std::make_shared<const pagepatch::Shape>(std::move(*s)) : nullptr;
}

HtmlView::Update BookPageView::startUpdate(const QString &page)
{
    if (!m_docShape)
        return Update::No;
    Shape next = shapeOf(page);
    if (!next)
        return Update::No;
    if (pagepatch::samePage(*m_docShape, *next))
        return Update::Shown;
    const pagepatch::Plan plan = pagepatch::plan(*m_docShape, page, *next);
    if (!plan.inPlace)
        return Update::No;
    m_nextShape = std::move(next);
    const qint64 to = nextStamp();
    runChecked(pagepatch::script(plan, page, stamp(), to, isVisible()), [this, to](const QVariant &v) {
        const QString answer = v.toString();
        if (answer == QLatin1String("tail"))
            awaitTail(to);
        else
            applied(answer == QLatin1String("done"), to);
    });
    return Update::Started;
}

// The buttons far from the view get their numbers after the first frame:
// the update is done when the document says so.
void BookPageView::awaitTail(qint64 next)
{
    QTimer::singleShot(16, this, [this, next] {
        runChecked(pagepatch::tailDoneScript(), [this, next](const QVariant &v) {
            if (v.toBool())
                applied(true, next);
            else
                awaitTail(next);
        });
    });
}

void BookPageView::applied(bool done, qint64 next)
{
    if (done)
        m_docShape = std::move(m_nextShape);
    m_nextShape.reset();
    updateFinished(done, next);
}

void BookPageView::wholeLoadStarting(const QString &page)
{
    m_loadingShape = shapeOf(page);
}

void BookPageView::wholeLoadShown()
{
    m_docShape = std::move(m_loadingShape);
    m_loadingShape.reset();
}

void BookPageView::documentLost()
{
    m_docShape.reset();
    m_loadingShape.reset();
    m_nextShape.reset();
}
