#include "qxm/render.h"

#include "kits/heap.h"
#include "qxm/bookpage.h"


#include <algorithm>
#include <mutex>

namespace render {

namespace {
std::mutex g_hookMutex;
std::function<void(const QString &)> g_runHook;

std::function<void(const QString &)> runHook()
{
    std::lock_guard lock(g_hookMutex);
    return g_runHook;
}
}  // namespace

void setRunHook(std::function<void(const QString &text)> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_runHook = std::move(hook);
}

Result run(const Input &in)
{
    if (const auto hook = runHook())
        hook(in.text);

    qxm::ConvertInput c;
    c.text = in.text;
    c.eol = in.eol;
    c.workingFolder = in.workingFolder;
    c.imagesFolder = in.imagesFolder;
    c.desktop = in.desktop;
    c.mode = qxm::Mode::Render;
    qxm::ConvertResult r = qxm::convert(c, in.stop.get());
    const size_t shared = in.table ? std::min(r.rows.size(), in.table->size()) : 0;
    for (size_t i = 0; i < shared; ++i) {
        const qxm::BlockRow &row = (*in.table)[i];
        shareEqual(r.rows[i][qxm::glbcn], row[qxm::glbcn]);
        shareEqual(r.rows[i][qxm::glbccell2], row[qxm::glbccell2]);
        shareEqual(r.rows[i][qxm::glbchtml], row[qxm::glbchtml]);
    }

    // What the shared cells held goes back to the system before the page
    // is made: a huge book's render never holds its rows twice.
    if (shared)
        heap::giveBackAfter(in.text.size());
    Result out;
    if (in.stop && in.stop->load()) {
        out.stopped = true;
        return out;
    }
    // The page's chunks run over this run's own rows, 1 to the last but one.
    out.page = bookpage::assemble(in.pageTemplate, r.rows, r.info, r.titleId, c.eol, false);
    // The link column stays empty (the converter never writes it; the PDF
    // typesetter writes only the block table's).
    out.rows = std::move(r.rows);
    out.booktitle = r.booktitle;
    out.imagesFolder = r.imagesFolder;
    out.imagesFolderChanged = r.imagesFolderChanged;
    out.notices = r.notices;
    return out;
}

}  // namespace render
