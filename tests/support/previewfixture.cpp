/*
 * Test helpers that build a long book text, open the main window on it with every start-up preview
 * load done, and read where an element stands in a preview. openLoaded prepares and opens the
 * book, then waits through waitForRenderLoads, whose three conditions must all hold before a test
 * measures positions with elementTop.
 */
#include "previewfixture.h"
#include "convert/bookpageview.h"

#include "bookfixture.h"
#include "webtest.h"

#include <QTest>

namespace previewfixture {

QString longBook(int chapters, int paragraphs)
{
    // Six line feeds part the title block from each chapter heading, as in the other test books,
    // and paragraphs are parted by one blank line.
    const QString six(6, '\n');
    QString book = " The Long Book\n\nA. Writer";
    for (int c = 1; c <= chapters; ++c) {
        book += six + "Chapter " + QString::number(c);
        for (int p = 1; p <= paragraphs; ++p)
            book += "\n\nParagraph " + QString::number(p) + " of chapter " + QString::number(c)
                    + " runs on for a while, so that the page needs some room to show it all.";
    }
    return book + "\n";
}

bool waitForRenderLoads(Window1 &w)
{
    return QTest::qWaitFor([&] { return w.timerghall->mode() == 0 && w.lbcc->isVisible(); }, testenv::kProgramBound)
           && webtest::waitLoaded(w.HTMLViewer2) && webtest::waitLoaded(w.HTMLViewer3);
}

std::unique_ptr<Window1> openLoaded(const QString &book)
{
    bookfixture::prepare(book);
    auto w = bookfixture::open();
    w->resize(1300, 900);
    w->show();
    // A null return leaves the test failed through qFail, so a caller must stop when it gets null.
    if (!QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound) || !waitForRenderLoads(*w)) {
        QTest::qFail("the previews did not load", __FILE__, __LINE__);
        return nullptr;
    }
    return w;
}

double elementTop(HtmlView *view, const QString &id)
{
    return webtest::evaluate(view, "document.getElementById('" + id + "').getBoundingClientRect().top").toDouble();
}

}  // namespace previewfixture
