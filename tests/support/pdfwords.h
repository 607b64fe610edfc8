#pragma once
// A typeset PDF read back with poppler, the way a reader meets it: the
// words of every page with their boxes (pdftotext -bbox), the text in
// content-stream order (pdftotext -raw), the pages that hold pictures
// (pdfimages -list) and where the pictures stand (pdftohtml -xml); and the
// checks of a book's pages on them.
//
//     pdfwords::Book book = pdfwords::read(pdf);
//     pdfwords::Report r = pdfwords::check(book, rows, bodyPages);
//     r.all()   -> every fault: words over words (margin marks included),
//                  pictures over words, words off the page or outside the
//                  text area, marks less than 9 points inside the page's
//                  edge, pages with neither text nor picture, the raw text
//                  out of order

#include "pdf/typesettext.h"
#include "qxm/qxmconvert.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <functional>

namespace pdfwords {

struct Word {
    QString text;
    QRectF box;  // points, y down from the page's top
};

struct Page {
    double width = 0, height = 0;
    QVector<Word> words;
    QVector<QRectF> pictures;  // points, y down, as pdftohtml rounds them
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

    // Where the pictures stand: pdftohtml's XML at a zoom of 1 (points).
    QTemporaryDir out;
    run(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-q"), QStringLiteral("-zoom"),
                                      QStringLiteral("1"), pdf, out.filePath(QStringLiteral("out"))}, &b.error);
    QFile xml(out.filePath(QStringLiteral("out.xml")));
    if (!xml.open(QIODevice::ReadOnly)) {
        b.error += QStringLiteral("pdftohtml wrote no XML");
        return b;
    }
    static const QRegularExpression pageXml(QStringLiteral("<page number=\"(\\d+)\""));
    static const QRegularExpression imageXml(QStringLiteral(
            "<image top=\"(-?\\d+)\" left=\"(-?\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\""));
    int page = 0;
    for (const QString &line : QString::fromUtf8(xml.readAll()).split(u'\n')) {
        if (const QRegularExpressionMatch m = pageXml.match(line); m.hasMatch())
            page = m.captured(1).toInt();
        if (const QRegularExpressionMatch m = imageXml.match(line); m.hasMatch() && page >= 1 && page <= b.pages.size())
            b.pages[page - 1].pictures << QRectF(m.captured(2).toDouble(), m.captured(1).toDouble(),
                                                  m.captured(3).toDouble(), m.captured(4).toDouble());
    }
    return b;
}

// The fonts of a PDF as pdffonts lists them.
struct Font {
    QString name;      // with its subset tag
    QString type;      // "CID TrueType", ...
    bool embedded = false;
    bool subset = false;
    bool unicode = false;  // has a ToUnicode map
};
inline QVector<Font> fonts(const QString &pdf, QString *error)
{
    QVector<Font> out;
    static const QRegularExpression row(QStringLiteral("^(\\S+) +(.+?) +(\\S+) +(yes|no) +(yes|no) +(yes|no) +\\d+ +\\d+$"));
    for (const QString &line : run(QStringLiteral("pdffonts"), {pdf}, error).split(u'\n').mid(2)) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (m.hasMatch())
            out << Font{m.captured(1), m.captured(2), m.captured(4) == u"yes", m.captured(5) == u"yes",
                        m.captured(6) == u"yes"};
    }
    return out;
}

// Two boxes that share more than a hair (poppler rounds to 1/1000 point).
inline bool intersect(const QRectF &a, const QRectF &b)
{
    constexpr double hair = 0.01;
    return a.left() < b.right() - hair && b.left() < a.right() - hair && a.top() < b.bottom() - hair
           && b.top() < a.bottom() - hair;
}

// "page N: 'a' [box] over 'b' [box]" for every pair of words of a page
// whose boxes intersect.
inline QStringList overlaps(const Book &book)
{
    QStringList out;
    for (int n = 0; n < book.pages.size(); ++n) {
        QVector<Word> words = book.pages[n].words;
        std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) { return a.box.top() < b.box.top(); });
        for (int i = 0; i < words.size(); ++i)
            for (int j = i + 1; j < words.size() && words[j].box.top() < words[i].box.bottom(); ++j)
                if (intersect(words[i].box, words[j].box)) {
                    auto show = [](const Word &w) {
                        return QStringLiteral("'%1' [%2 %3 %4 %5]").arg(w.text).arg(w.box.left()).arg(w.box.top())
                                .arg(w.box.right()).arg(w.box.bottom());
                    };
                    out << QStringLiteral("page %1: %2 over %3").arg(n + 1).arg(show(words[i]), show(words[j]));
                }
    }
    return out;
}

// Whether the raw text (content-stream order) reads the book's words in
// order: its tokens are the words of the book, each whole or cut in pieces
// where the font changes (a drop capital, set in capitals), with only noise
// between them (furniture and margin marks). "" when it does, else where it goes wrong.
inline QString rawOrderFault(const QString &raw, const QStringList &bookWords,
                             const std::function<bool(const QString &)> &noise)
{
    // The direction embeddings poppler puts around right-to-left text print
    // nothing: they are no part of the words.
    const QString text = QString(raw).remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int w = 0;
    QString rest = bookWords.value(0);
    for (int t = 0; t < tokens.size(); ++t) {
        const QString &token = tokens[t];
        // A whole word first, then noise, then a piece of the words: a word
        // cut where the font changes, or words run together where the blank
        // between them is narrow beside a large letter (a drop capital).
        const bool whole = w < bookWords.size() && rest.compare(token, Qt::CaseInsensitive) == 0;
        if (!whole && noise(token))
            continue;
        QString left = token;
        while (!left.isEmpty() && w < bookWords.size()) {
            if (rest.startsWith(left, Qt::CaseInsensitive)) {
                rest = rest.mid(left.size());
                left.clear();
            } else if (left.startsWith(rest, Qt::CaseInsensitive)) {
                left = left.mid(rest.size());
                rest.clear();
            } else {
                break;
            }
            if (rest.isEmpty())
                rest = bookWords.value(++w);
        }
        if (left.isEmpty())
            continue;
        return QStringLiteral("token %1 '%2' where the book has '%3' (word %4): ...%5")
                .arg(t).arg(token, rest).arg(w).arg(tokens.mid(std::max(0, t - 8), 16).join(u' '));
    }
    if (w < bookWords.size())
        return QStringLiteral("the raw text ends before word %1 '%2'").arg(w).arg(bookWords.at(w));
    return {};
}

// The words the body prints, in book order: the text of every row that is
// written, "<" as itself and "--" as the em dash it is set as.
inline QStringList bookWords(const std::vector<qxm::BlockRow> &rows)
{
    QStringList out;
    for (size_t r = 1; r + 1 < rows.size(); ++r) {
        if (!typeset::writesText(rows[r][qxm::glbctag]))
            continue;
        QString text = rows[r][qxm::glbccell2];
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("--"), QString(QChar(0x2014)));
        text.replace(QChar(0xA0), u' ');  // poppler gives a no-break space as a blank
        out << text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    return out;
}

// "page N: picture [box] over 'word' [box]" for every word whose box
// meets a picture's (pdftohtml rounds a picture to whole points: it counts
// from 1 point inside).
inline QStringList picturesOverWords(const Book &book)
{
    QStringList out;
    for (int n = 0; n < book.pages.size(); ++n)
        for (const QRectF &picture : book.pages[n].pictures)
            for (const Word &w : book.pages[n].words)
                if (intersect(picture.adjusted(1, 1, -1, -1), w.box))
                    out << QStringLiteral("page %1: picture [%2 %3 %4 %5] over '%6' [%7 %8 %9 %10]")
                                   .arg(n + 1).arg(picture.left()).arg(picture.top()).arg(picture.right())
                                   .arg(picture.bottom()).arg(w.text).arg(w.box.left()).arg(w.box.top())
                                   .arg(w.box.right()).arg(w.box.bottom());
    return out;
}

struct Report {
    QStringList overlaps;     // words over words
    QStringList pictures;     // pictures over words
    QStringList offPage;      // furniture or marks not wholly on the page
    QStringList outsideArea;  // body words outside the text area
    QList<int> blankPages;    // body pages with neither text nor picture
    QString orderFault;       // the raw text of the body pages out of order

    QStringList all() const
    {
        QStringList out = overlaps + pictures + offPage + outsideArea;
        for (int n : blankPages)
            out << QStringLiteral("page %1 holds neither text nor a picture").arg(n);
        if (!orderFault.isEmpty())
            out << QStringLiteral("raw text: ") + orderFault;
        return out;
    }
};

// The pages of a typeset book (pages 1 to bodyPages hold the body, with
// margins of 50 and bands of 30 at head and foot) as a reader sees them.
inline Report check(const Book &book, const std::vector<qxm::BlockRow> &rows, int bodyPages)
{
    Report r;
    r.overlaps = overlaps(book);
    r.pictures = picturesOverWords(book);
    QSet<QString> tags;
    for (const qxm::BlockRow &row : rows)
        tags << row[qxm::glbctag];
    constexpr double band = 30, margin = 50, slack = 0.5;
    for (int n = 1; n <= bodyPages && n <= book.pages.size(); ++n) {
        const Page &page = book.pages[n - 1];
        const QRectF paper(0, 0, page.width, page.height);
        const QRectF area = QRectF(margin, margin, page.width - 2 * margin, page.height - 2 * margin)
                                    .adjusted(-slack, -slack, slack, slack);
        int body = 0;
        for (const Word &w : page.words) {
            const bool furniture = w.box.bottom() <= band + slack || w.box.top() >= page.height - band - slack;
            const bool mark = w.text == u"::" || (tags.contains(w.text) && w.box.right() <= margin + slack);
            if (furniture || mark) {
                // A mark stays 9 points inside the edge, where a trim leaves it.
                const QRectF inside = mark && !furniture ? paper.adjusted(9 - slack, 9 - slack, slack - 9, slack - 9) : paper;
                if (!inside.contains(w.box))
                    r.offPage << QStringLiteral("page %1: '%2' [%3 %4 %5 %6] off the page or less than 9 points inside it")
                                         .arg(n).arg(w.text).arg(w.box.left()).arg(w.box.top()).arg(w.box.right())
                                         .arg(w.box.bottom());
            } else if (!area.contains(w.box)) {
                r.outsideArea << QStringLiteral("page %1: body word '%2' outside the text area").arg(n).arg(w.text);
            } else {
                ++body;
            }
        }
        if (body == 0 && !book.picturePages.contains(n))
            r.blankPages << n;
    }
    // Besides the body, a body page shows its furniture and margin marks.
    static const QRegularExpression furniture(QStringLiteral("^(p#\\d+|\\d+|c|<|>)$"));
    auto noise = [&](const QString &token) {
        return token == u"::" || tags.contains(token) || furniture.match(token).hasMatch();
    };
    r.orderFault = rawOrderFault(book.raw.section(u'\f', 0, bodyPages - 1), bookWords(rows), noise);
    return r;
}

}  // namespace pdfwords
