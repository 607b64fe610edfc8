#pragma once
// The public-domain novel of the corpus turned into a qxm book: a title, an
// author line, every "Chapter N" a chapter after five blank lines, the
// wrapped lines of each paragraph joined.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace corpusbook {

inline QString defaultNovelPath()
{
    return QStringLiteral(VAXO_CORPUS "/pride-and-prejudice.txt");
}

struct Chapter {
    QString title;
    QStringList paragraphs;
};

// The chapters of a plain-text novel: a line "Chapter N" starts one, blank
// lines part the paragraphs, the wrapped lines of a paragraph are joined.
inline std::vector<Chapter> chaptersOf(const QString &novel)
{
    static const QRegularExpression chapterLine(QStringLiteral("^chapter \\d+$"),
                                                QRegularExpression::CaseInsensitiveOption);
    std::vector<Chapter> chapters;
    QString paragraph;
    auto endParagraph = [&] {
        if (!paragraph.isEmpty() && !chapters.empty())
            chapters.back().paragraphs.append(paragraph);
        paragraph.clear();
    };
    for (const QString &raw : novel.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("*** END")))
            break;
        if (chapterLine.match(line).hasMatch()) {
            endParagraph();
            chapters.push_back({line, {}});
        } else if (line.isEmpty()) {
            endParagraph();
        } else {
            if (!paragraph.isEmpty())
                paragraph += u' ';
            paragraph += line;
        }
    }
    endParagraph();
    return chapters;
}

inline QString qxmBook(const std::vector<Chapter> &chapters, int copies)
{
    QString book = QStringLiteral("Pride and Prejudice\n\nby Jane Austen");
    for (int c = 0; c < copies; ++c)
        for (const Chapter &ch : chapters) {
            book += QStringLiteral("\n\n\n\n\n\n") + ch.title;
            for (const QString &p : ch.paragraphs)
                book += QStringLiteral("\n\n") + p;
        }
    return book + u'\n';
}

// The novel at path as a qxm book (empty when it cannot be read).
inline QString readBook(const QString &path, int copies = 1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return qxmBook(chaptersOf(QString::fromUtf8(f.readAll())), copies);
}

// The book a benchmark measures: the novel named by argv[1] (or the
// corpus's), argv[2] copies of it (or one). Empty, with a message on
// stderr, when it cannot be read.
inline QString bookFromArguments(int argc, char **argv)
{
    const QString novel = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : defaultNovelPath();
    const int copies = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    const QString book = readBook(novel, copies);
    if (book.isEmpty())
        std::fprintf(stderr, "cannot read %s\n", qPrintable(novel));
    return book;
}

}  // namespace corpusbook
