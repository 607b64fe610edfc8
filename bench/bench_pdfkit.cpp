// The PDF kit on a whole book: every paragraph of the novel measured and
// written as a justified paragraph, Georgia 10 on a leading of 30, in a
// 404-point column on 504 x 720 pages, the way the typesetter writes body
// text (a page break before a block that does not fit, the page-break event
// inside one). Reports the time, the pages and the file's size.
//
//   bench_pdfkit [book.txt] [out.pdf]

#include "pdf/pdfkitwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class Writer : public PdfKitWriter {
public:
    int errors = 0;
    int events = 0;
    int Event_Error(int errCode, const QString &errMessage, int) override
    {
        ++errors;
        std::fprintf(stderr, "%d: %s\n", errCode, qPrintable(errMessage));
        return 0;
    }
    int Event_PageBreak(double, double, bool) override
    {
        ++events;
        EndPage();
        Append();
        SetTextRect(50, 50, GetPageWidth() - 100, GetPageHeight() - 100);
        return 0;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(VAXO_CORPUS "/pride-and-prejudice.txt");
    QTemporaryDir dir;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("bench.pdf");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
        return 1;
    }
    // Paragraphs at empty lines, their lines joined, "--" as the em dash.
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList paragraphs;
    for (QString p : text.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")), Qt::SkipEmptyParts)) {
        p = p.simplified();
        if (p.isEmpty())
            continue;
        p.replace(QStringLiteral("--"), QString(QChar(0x2014)));
        paragraphs << QStringLiteral("\t") + p + QStringLiteral("\n");
    }

    QElapsedTimer timer;
    timer.start();
    Writer w;
    w.CreateNewPDF(out);
    w.SetPageWidth(504);
    w.SetPageHeight(720);
    w.SetPageCoords(PdfKitWriter::pcTopDown);
    w.Append();
    const double wide = w.GetPageWidth() - 100;
    double top = 10;
    for (const QString &p : paragraphs) {
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 10, true, PdfKitWriter::cpUnicode);
        w.SetLeading(30);
        const double high = w.GetFTextHeightEx(wide, PdfKitWriter::taJustify, p);
        if (w.GetPageHeight() - 100 < top + high) {
            w.EndPage();
            w.Append();
            top = 10;
        }
        w.SetTextRect(50, 50 + top, wide, high);
        w.WriteFText(PdfKitWriter::taJustify, p);
        top += high + 2;
    }
    const qint64 laidOut = timer.elapsed();
    const int pages = w.GetPageCount();
    w.CloseFile();
    const qint64 total = timer.elapsed();

    std::printf("paragraphs      %lld\n", static_cast<long long>(paragraphs.size()));
    std::printf("pages           %d (page-break events %d, errors %d)\n", pages, w.events, w.errors);
    std::printf("layout + write  %lld ms\n", static_cast<long long>(laidOut));
    std::printf("close (file)    %lld ms\n", static_cast<long long>(total - laidOut));
    std::printf("total           %lld ms (target < 2000 ms)\n", static_cast<long long>(total));
    std::printf("file size       %lld bytes\n", static_cast<long long>(QFileInfo(out).size()));
    return w.errors == 0 ? 0 : 1;
}
