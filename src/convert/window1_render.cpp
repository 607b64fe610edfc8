// The background render and its hand-over to the previews, the
// cross-check of its rows against the block table in the twin list, and
// the handlers that keep the two lists side by side.

#include "qxm/blocktable.h"
#include "qxm/render.h"
#include "qxm/rendercheck.h"
#include "kits/desktopfile.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "window/window1.h"
#include "convert/bookpreview.h"


void Window1::Thread2_Run(WindowThread *)
{
    preview()->render(gforthread);
}

render::Input Window1::renderInput(const QString &text)
{
    render::Input in;
    in.text = text;
    in.eol = geol;
    in.pageTemplate = gta2text;
    in.workingFolder = gvaf;
    in.imagesFolder = gimagesfolder;
    in.desktop = Places::desktop();
    // The table's cells serve the render where its rows are the same.
    if (text == gtabletext) {
        const std::vector<qxm::BlockRow> &table = blockTable()->rows();
        in.tableText.reserve(qsizetype(table.size()));
        in.tableHtml.reserve(qsizetype(table.size()));
        for (const qxm::BlockRow &row : table) {
            in.tableText.append(row[qxm::glbccell2]);
            in.tableHtml.append(row[qxm::glbchtml]);
        }
    }
    return in;
}

void Window1::timerghallload_Action(ModeTimer *)
{
    preview()->handOver();
}

render::ThreadArrays Window1::threadArrays() const
{
    return {xglbcaddrow,   xglbcbumper,     xglbccell2,       xglbctag,  xglbcimagename,
            xglbcimageurl, xglbcimagewidth, xglbcimageheight, xglbchtml, xglbclink5};
}

void Window1::storeThreadArrays(render::ThreadArrays a)
{
    xglbcaddrow = std::move(a.addrow);
    xglbcbumper = std::move(a.bumper);
    xglbccell2 = std::move(a.cell2);
    xglbctag = std::move(a.tag);
    xglbcimagename = std::move(a.imagename);
    xglbcimageurl = std::move(a.imageurl);
    xglbcimagewidth = std::move(a.imagewidth);
    xglbcimageheight = std::move(a.imageheight);
    xglbchtml = std::move(a.html);
    xglbclink5 = std::move(a.link5);
}

BlockTable *Window1::twinTable()
{
    if (auto *t = qobject_cast<BlockTable *>(lbcc->model()))
        return t;
    auto *t = new BlockTable(this);
    t->setObjectName(QStringLiteral("lbcctable"));
    lbcc->setDataModel(t);
    return t;
}

void Window1::timerghall_Action(ModeTimer *)
{
    preview()->crossCheck();
}

void Window1::crossCheckRows()
{
    // Only a render of the text the block table holds can be compared with
    // it: after a conversion of a newer text, the arrays are of the old one
    // until its own render arrives (and arms the cross-check again).
    if (grenderedtext != gtabletext)
        return;

    const std::vector<qxm::BlockRow> &table = blockTable()->rows();
    const int rows = int(table.size());
    render::ThreadArrays arrays = threadArrays();
    render::extendArrays(arrays, rows);
    twinTable()->setRows(render::twinRows(arrays, rows));
    lbcc->setVisible(true);
    lbcc->setEnabled(true);
    const QString errors = render::errorList(table, arrays, geol);
    storeThreadArrays(std::move(arrays));
    if (errors.isEmpty())
        return;

    speak(QStringLiteral("oops"));
    if (writeDesktopFile(QStringLiteral("errorlist.txt"), errors + geol))
        speak(QStringLiteral("saved error list"));
}

void Window1::lbcc_Change(ListBox *)
{
    lbc->setScrollPosition(lbcc->scrollPosition());
}

void Window1::lbc_Change(ListBox *)
{
    lbcc->setScrollPosition(lbc->scrollPosition());
}

bool Window1::lbcc_MouseWheel(ListBox *, int, int, int, int)
{
    speak(QStringLiteral("wheel"));
    if (lbc->scrollPosition() != lbcc->scrollPosition())
        lbc->setScrollPosition(lbcc->scrollPosition());
    return false;
}

bool Window1::lbc_MouseWheel(ListBox *, int, int, int, int)
{
    speak(QStringLiteral("wheel"));
    if (lbcc->scrollPosition() != lbc->scrollPosition())
        lbcc->setScrollPosition(lbc->scrollPosition());
    return false;
}

bool Window1::lbc_KeyDown(ListBox *, const QString &key)
{
    // Right arrow: the next row; left arrow: the one before (before the
    // first row, none). The selection stays within the rows.
    const int step = key == QStringLiteral("\x1d") ? 1 : key == QStringLiteral("\x1c") ? -1 : 0;
    if (step == 0)
        return false;
    const int next = qBound(-1, lbc->listIndex() + step, lbc->listCount() - 1);
    lbc->setListIndex(next);
    return true;
}
