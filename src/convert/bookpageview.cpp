#include "convert/bookpageview.h"

#include "kits/letgo.h"

#include <QShowEvent>
#include <QTimer>

BookPageView::BookPageView(QWidget *parent)
    : HtmlView(parent)
{
}

void BookPageView::loadBookPage(const QByteArray &page, Shape shape, const QString &source, bool fromTop)
{
    letgo::later(std::exchange(m_givenText, page));
    letgo::later(std::exchange(m_given, Known{std::move(shape), source}));
    if (fromTop)
        loadUtf8PageFromTop(page);
    else
        loadUtf8Page(page);
}

void BookPageView::showEvent(QShowEvent *e)
{
    HtmlView::showEvent(e);
    if (!e->spontaneous())
        emit shown();
}

BookPageView::Known BookPageView::knownOf(const QByteArray &page)
{
    // The text shares its characters with the page given: what was given
    // with it holds. Any other page is read here; its source is unknown.
    Known known = m_given;
    const bool isGiven = page.isSharedWith(m_givenText) && page.size() == m_givenText.size();
    if (!isGiven)
        known.source = QString();
    if (!isGiven || !known.shape) {
        std::optional<pagepatch::Shape> s = pagepatch::read(page);
        known.shape = s ? std::make_shared<const pagepatch::Shape>(std::move(*s)) : nullptr;
    }
    return known;
}

void BookPageView::forgetGiven()
{
    // The view holds no page past its use (a huge one goes on a worker).
    letgo::later(std::exchange(m_givenText, QByteArray()));
    letgo::later(std::exchange(m_given, Known{}));
}

HtmlView::Update BookPageView::startUpdate(const GivenPage &given)
{
    if (!m_doc.shape)
        return Update::No;
    // A book page comes as UTF-8 (shared with the one given); a page given
    // as text is made so here.
    const QByteArray page = given.toUtf8();
    Known next = knownOf(page);
    if (!next.shape)
        return Update::No;
    if (pagepatch::samePage(*m_doc.shape, *next.shape)) {
        forgetGiven();
        if (!next.source.isNull())
            m_doc.source = next.source;
        return Update::Shown;
    }
    const pagepatch::Plan plan = pagepatch::plan(*m_doc.shape, page, *next.shape);
    // A page that cannot go in place loads whole, with what was given.
    if (!plan.inPlace)
        return Update::No;
    forgetGiven();
    m_next = std::move(next);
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
        m_doc = std::move(m_next);
    m_next = {};
    updateFinished(done, next);
}

void BookPageView::wholeLoadStarting(const GivenPage &page)
{
    m_loading = knownOf(page.toUtf8());
    forgetGiven();
}

void BookPageView::wholeLoadShown()
{
    m_doc = std::exchange(m_loading, {});
}

void BookPageView::documentLost()
{
    m_doc = m_loading = m_next = {};
}
