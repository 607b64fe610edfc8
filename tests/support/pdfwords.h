#pragma once
// A typeset PDF read back with poppler, the way a reader meets it: the
// words of every page with their boxes (pdftotext -bbox), the text in
// content-stream order (pdftotext -raw), the pages that hold pictures
// (pdfimages -list).
//
//     pdfwords::Book book = pdfwords::read(pdf);
//     book.pages[n - 1].words   -> the words of page n with their boxes

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>


namespace pdfwords {

struct Word {
    QString text;
    QRectF box;  // points, y down from the page's top
};

struct Page {
    double width = 0, height = 0;
    QVector<Word> words;
};

struct Book {
    QVector<Page> pages;
    QSet<int> picturePages;  // from 1
    QString raw;             // pdftotext -raw, pages ended by form feeds
    QString error;           // a tool that failed
};

inline QString run(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString unescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

inline Book read(const QString &pdf)
{
    Book b;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &b.error);
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
            "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">(.*?)</word>"));
    const QStringList chunks = html.split(QStringLiteral("</page>"));
    for (const QString &chunk : chunks) {
        const QRegularExpressionMatch p = pageRe.match(chunk);
        if (!p.hasMatch())
            continue;
        Page page;
        page.width = p.captured(1).toDouble();
        page.height = p.captured(2).toDouble();
        auto it = wordRe.globalMatch(chunk, p.capturedEnd());
        while (it.hasNext()) {
            const QRegularExpressionMatch w = it.next();
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            const double x1 = w.captured(3).toDouble(), y1 = w.captured(4).toDouble();
            page.words << Word{unescape(w.captured(5)), QRectF(QPointF(x0, y0), QPointF(x1, y1))};
        }
        b.pages << page;
    }
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &b.error);
    for (const QString &line : images.split(u'\n').mid(2)) {
        const int page = line.simplified().section(u' ', 0, 0).toInt();
        if (page > 0)
            b.picturePages << page;
    }
    b.raw = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &b.error);
    return b;
}

}  // namespace pdfwords
