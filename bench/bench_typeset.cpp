// The typesetter on a whole book: the corpus novel converted once, then
// typeset to a PDF file several times (the median is reported), the same
// for the book twice over, once for each bad settings word put in front of
// the book, and the whole runs of the window, made beside it (create(): the
// text backup, the PDF, the page record written back into the block table;
// Output: the PDF and the e-books), with the longest the window was held
// during each. Compare with
// bench_pdfkit, which writes the same paragraphs through the kit alone.
// Without a novel named, a right-to-left book as long as the corpus book
// is typeset too, its PDF's size beside its time.
//
//   bench_typeset [novel.txt] [runs] [keep.pdf]
//
// With a third argument the PDF whose pages were read back is kept there.

#include "benchhome.h"
#include "benchstall.h"
#include "benchwindow.h"
#include "corpusbook.h"
#include "pdfwords.h"
#include "pdf/typesetter.h"
#include "qxm/qxmconvert.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

struct Figures {
    qint64 medianMs = 0;
    qint64 bestMs = 0;
    int pages = 0;
    int rows = 0;
    qint64 bytes = 0;
    int errors = 0;
    int told = 0;  // settings refused, stand-in characters
};

// A book converted, and the typesetting run of its rows into file.
struct Prepared {
    qxm::ConvertResult converted;
    typeset::RunInput run;
    Prepared(const QString &book, const QString &file)
    {
        qxm::ConvertInput in;
        in.text = book;
        converted = qxm::convert(in);
        run.rows = &converted.rows;
        run.settingsWords = converted.gembeddedcolon;
        run.pdfFile = file;
    }
    Prepared(const Prepared &) = delete;  // run points into converted
};

Figures measure(const QString &book, const QString &file, int runs)
{
    const Prepared p(book, file);
    const typeset::RunInput &run = p.run;

    Figures f;
    f.rows = int(p.converted.rows.size());
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        typeset::Typesetter setter;
        const typeset::RunResult r = setter.run(run);
        times.push_back(timer.elapsed());
        f.pages = r.state.gmypagenumber;
        f.errors = int(r.errors.size());
        f.told = int(r.told.size());
    }
    std::sort(times.begin(), times.end());
    f.medianMs = times[times.size() / 2];
    f.bestMs = times.front();
    f.bytes = QFileInfo(file).size();
    return f;
}

// The blanks between the words of the justified lines of the body pages
// (lines that run from the text area's left edge, or its tab indent, to its
// right edge), as poppler places the words: each gap in points, sorted.
std::vector<double> justifiedGaps(const pdfwords::Book &book, int bodyPages)
{
    std::vector<double> gaps;
    for (int n = 0; n < bodyPages && n < book.pages.size(); ++n) {
        const pdfwords::Page &page = book.pages[n];
        std::map<long, std::vector<QRectF>> lines;  // by the words' top, in tenths of a point
        for (const pdfwords::Word &w : page.words)
            if (w.box.left() >= 49.5 && w.box.right() <= page.width - 49.5 && w.box.top() >= 49.5
                && w.box.bottom() <= page.height - 49.5)
                lines[std::lround(w.box.top() * 10)].push_back(w.box);
        for (auto &[top, boxes] : lines) {
            std::sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
            if (boxes.size() < 2 || std::fabs(boxes.back().right() - (page.width - 50)) > 0.5 || boxes.front().left() > 50 + 24.5)
                continue;
            for (size_t i = 1; i < boxes.size(); ++i)
                gaps.push_back(boxes[i].left() - boxes[i - 1].right());
        }
    }
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

// The corpus book typeset once more and read back: true when its pages
// have no fault.
bool checkPages(const QString &book, const QString &file)
{
    const Prepared p(book, file);
    typeset::Typesetter setter;
    const typeset::RunResult r = setter.run(p.run);
    const pdfwords::Book read = pdfwords::read(file);
    if (!read.error.isEmpty()) {
        std::printf("pages read back        %s\n", qPrintable(read.error));
        return false;
    }
    const int bodyPages = r.state.mypagecount - 1;
    const pdfwords::Report report = pdfwords::check(read, p.converted.rows, bodyPages);
    std::printf("pages read back        %d body pages: %lld overlapping word pairs, %lld blank pages, "
                "%lld words off the page, %lld body words outside the text area; raw text %s\n",
                bodyPages, static_cast<long long>(report.overlaps.size()), static_cast<long long>(report.blankPages.size()),
                static_cast<long long>(report.offPage.size()), static_cast<long long>(report.outsideArea.size()),
                report.orderFault.isEmpty() ? "in book order" : qPrintable(report.orderFault));
    for (const QString &fault : report.all().mid(0, 5))
        std::printf("    %s\n", qPrintable(fault));
    const std::vector<double> gaps = justifiedGaps(read, bodyPages);
    if (!gaps.empty())
        std::printf("justified word gaps    %zu gaps: median %.2f pt, p99 %.2f pt, max %.2f pt\n", gaps.size(),
                    gaps[gaps.size() / 2], gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)], gaps.back());
    return report.all().isEmpty();
}

// A right-to-left novel at least bytes long in UTF-8, as a plain-text
// novel: the chapters of the right-to-left test books (Persian, Arabic,
// Hebrew, Urdu) in turn, each a "Chapter N", without their vowel points
// (as novels are printed). Empty when a book cannot be read.
QString rightToLeftNovel(qsizetype bytes)
{
    std::vector<QStringList> chapters;
    for (const char *name : {"persian", "arabic", "hebrew", "urdu"}) {
        QFile f(QStringLiteral(VAXO_RTL_BOOKS "/%1.txt").arg(QLatin1String(name)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        text.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
        // The title page, then the chapter: its title, then its paragraphs.
        QStringList paragraphs;
        for (const QString &p : text.section(QStringLiteral("\n\n\n\n\n\n"), 1).split(QStringLiteral("\n\n")).mid(1))
            if (!p.trimmed().isEmpty())
                paragraphs << QString(p).replace(u'\n', u' ').trimmed();
        chapters.push_back(paragraphs);
    }
    QString novel;
    for (int n = 0; novel.toUtf8().size() < bytes;)
        for (const QStringList &paragraphs : chapters)
            novel += QStringLiteral("Chapter %1\n\n").arg(++n) + paragraphs.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n");
    return novel;
}

void report(const char *what, const Figures &f)
{
    std::printf("%-22s %6lld ms median (best %lld)  %5d pages  %6d rows  %9lld bytes  %d errors  %d told\n", what,
                static_cast<long long>(f.medianMs), static_cast<long long>(f.bestMs), f.pages, f.rows,
                static_cast<long long>(f.bytes), f.errors, f.told);
}

}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    const QString novel = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : corpusbook::defaultNovelPath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString once = corpusbook::readBook(novel, 1);
    if (once.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(novel));
        return 1;
    }
    const QString twice = corpusbook::readBook(novel, 2);
    QTemporaryDir dir;

    const Figures one = measure(once, dir.filePath("once.pdf"), runs);
    report("corpus book", one);
    const Figures two = measure(twice, dir.filePath("twice.pdf"), runs);
    report("corpus book twice", two);
    std::printf("twice / once            %.2f (linear: 2.00)\n", double(two.medianMs) / std::max<qint64>(1, one.medianMs));
    std::printf("target                  < 1000 ms for the corpus book on 2 cores\n");
    if (argc < 2 || !argv[1][0]) {
        // A right-to-left book of the same length: its time and its PDF's
        // size (a novel named instead of the corpus's has no such row).
        const QString novel = rightToLeftNovel(once.toUtf8().size());
        if (novel.isEmpty()) {
            std::fprintf(stderr, "cannot read the right-to-left books in %s\n", VAXO_RTL_BOOKS);
            return 1;
        }
        const Figures rtl = measure(corpusbook::qxmBook(corpusbook::chaptersOf(novel), 1), dir.filePath("rtl.pdf"), runs);
        report("right-to-left book", rtl);
        if (rtl.errors != 0)
            return 1;
    }
    const bool pagesOk = checkPages(once, dir.filePath("check.pdf"));
    if (argc > 3)
        QFile::copy(dir.filePath("check.pdf"), QString::fromLocal8Bit(argv[3]));
    std::printf("\n");

    // Bad settings: the book with one bad word in its second paragraph.
    for (const char *word : {"font-size:-3", "leading:abc", "page-size:7", "page-size:1*99999", "leading:5000",
                             "page-size:2*3", "page-size:1*1"}) {
        QString book = once;
        book.insert(book.indexOf(QStringLiteral("\n\n")) + 2, QString::fromLatin1(word) + QStringLiteral("\n\n"));
        report(word, measure(book, dir.filePath("bad.pdf"), 1));
    }

    // The window's run on the corpus book, as the output command starts it.
    QFile f(home.workingFolder() + QStringLiteral("/howto-40.qxm"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write((u' ' + once).toUtf8());
    f.close();
    Window1 w;
    w.open();
    // Each run goes beside the window: its time from the command until it
    // has told its end, and the longest the window was held meanwhile (a
    // 5 ms timer's largest gap).
    auto windowRun = [&](const char *what, const std::function<void()> &command) {
        std::vector<qint64> times;
        std::vector<double> holds;
        for (int i = 0; i < runs; ++i) {
            StallWatch stalls;
            stalls.start();
            QElapsedTimer timer;
            timer.start();
            command();
            benchwindow::waitFor([&] { return !w.outputRunning(); }, 600000, 1);
            times.push_back(timer.elapsed());
            stalls.stop();
            holds.push_back(stalls.longest());
            w.timergoload->setMode(0);
        }
        std::sort(times.begin(), times.end());
        std::sort(holds.begin(), holds.end());
        std::printf("%-22s %6lld ms median (best %lld)  %5d pages; the window held %.0f ms at the longest "
                    "(median of the runs' longest)\n",
                    what, static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()),
                    w.gmypagenumber, holds[holds.size() / 2]);
    };
    std::printf("\n");
    windowRun("window create()", [&] { w.create(); });
    windowRun("window Output", [&] { w.dopdf(); });
    return one.errors == 0 && two.errors == 0 && pagesOk ? 0 : 1;
}
