// libFuzzer target for the converter core (built by fuzz_convert.sh with
// clang, AddressSanitizer and UndefinedBehaviorSanitizer; not a CTest test).
//
// Besides crashes and sanitizer reports it stops on a broken promise of
// the core: the fixed rows (lead, title, trailing block), row numbers,
// HTML for every row, equal rows from both modes, and element tags whose
// attributes are all the converter's own (book text never adds one).

#include "qxm/qxmconvert.h"
#include "kits/textops.h"
#include "window/window1state.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "broken: %s: %s\n", what, qPrintable(detail.left(400)));
    std::abort();
}

// Every element tag in html has only known attributes with double-quoted
// (or, for the chunk ids, bare) values; a '"' from the book would end a
// value early and show up here as a stray attribute.
void checkTags(const QString &html)
{
    static const QSet<QString> known = {"style", "class", "id", "href", "src", "alt"};
    qsizetype i = 0;
    const qsizetype n = html.size();
    while ((i = html.indexOf(u'<', i)) >= 0) {
        ++i;
        if (i < n && html[i] == u'/') {
            const qsizetype close = html.indexOf(u'>', i);
            if (close < 0)
                fail("unclosed end tag", html);
            i = close + 1;
            continue;
        }
        while (i < n && html[i].isLetterOrNumber())
            ++i;
        for (;;) {
            while (i < n && html[i] == u' ')
                ++i;
            if (i >= n)
                fail("unclosed tag", html);
            if (html[i] == u'>') {
                ++i;
                break;
            }
            if (html[i] == u'/' && i + 1 < n && html[i + 1] == u'>') {
                i += 2;
                break;
            }
            const qsizetype nameStart = i;
            while (i < n && (html[i].isLetter() || html[i] == u'-'))
                ++i;
            const QString name = html.mid(nameStart, i - nameStart);
            if (!known.contains(name) || i + 1 >= n || html[i] != u'=' || html[i + 1] != u'"')
                fail("unexpected attribute", html.mid(nameStart, 80));
            const qsizetype end = html.indexOf(u'"', i + 2);
            if (end < 0)
                fail("unclosed attribute value", html);
            i = end + 1;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    QDir().mkpath(folder->path() + "/vaxo-folder/images");
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(folder->path() + "/vaxo-folder/images/cat.png", "PNG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using S = Window1State;
    qxm::ConvertInput in;
    in.text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    in.eol = size > 0 && data[0] % 7 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    in.workingFolder = FolderItem(folder->path() + "/vaxo-folder");
    in.imagesFolder = size > 1 && data[1] % 2 ? FolderItem(folder->path() + "/vaxo-folder/images") : FolderItem();
    in.desktop = FolderItem(folder->path());
    const qxm::ConvertResult gui = qxm::convert(in);
    in.mode = qxm::Mode::Render;
    const qxm::ConvertResult render = qxm::convert(in);

    const auto &rows = gui.rows;
    if (rows.size() < 3 || rows.size() != gui.info.size())
        fail("fewer than three rows", in.text);
    if (render.rows != rows)
        fail("modes differ", in.text);
    if (rows.front()[S::glbctag] != QLatin1String("mtb") || !rows.front()[S::glbccell2].isEmpty())
        fail("lead row", in.text);
    const bool blank = textops::trim(in.text).isEmpty();
    if (rows[1][S::glbccell2].startsWith(u' ') == blank || gui.booktitle != rows[1][S::glbccell2])
        fail("title row", in.text);
    const qxm::BlockRow &last = rows.back();
    if (!last[S::glbccell2].isEmpty() || last[S::glbcbumper] != QLatin1String("!")
        || (!blank && last[S::glbctag] != QLatin1String("mte")))
        fail("trailing row", in.text);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i][S::glbcn] != QString::number(i).rightJustified(5, u'0'))
            fail("row number", rows[i][S::glbcn]);
        if (i > 0 && (rows[i][S::glbchtml].isEmpty() || rows[i][S::glbctag].size() != 3))
            fail("row without html or tag", rows[i][S::glbccell2]);
        if (rows[i][S::glbccell2].contains(u'<'))
            fail("unescaped <", rows[i][S::glbccell2]);
        checkTags(rows[i][S::glbchtml]);
    }
    return 0;
}
