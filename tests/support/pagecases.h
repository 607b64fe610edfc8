#pragma once
// Book pages before and after the edits an author makes, for the tests of
// the update in place: the sample book's page (its pictures in its own
// images folder) and the same book after one edit.

#include "kits/pagetemplate.h"
#include "testenv.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"

#include <QFile>
#include <QString>
#include <QtTest>

namespace pagecases {

inline QString sampleFolder()
{
    return testenv::sourceDir() + QStringLiteral("/sample/vaxo-folder");
}

inline QString sampleBook()
{
    QFile f(sampleFolder() + QStringLiteral("/howto-40.qxm"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no sample book at %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

// The book page of text: the conversion's own (yellow) or the render's.
inline QString pageOf(const QString &text, bool yellow)
{
    qxm::ConvertInput in;
    in.text = text;
    in.mode = yellow ? qxm::Mode::Gui : qxm::Mode::Render;
    in.workingFolder = FolderItem(sampleFolder());
    in.imagesFolder = FolderItem(sampleFolder() + QStringLiteral("/images"));
    const qxm::ConvertResult r = qxm::convert(in);
    return bookpage::assemble(pageTemplateText(), r.rows, r.info, r.titleId, QStringLiteral("\n"), yellow);
}

// text with `what` (which must be there) replaced by `with`.
inline QString edited(const QString &text, const QString &what, const QString &with)
{
    const qsizetype at = text.indexOf(what);
    if (at < 0)
        qFatal("the sample book holds no \"%s\"", qPrintable(what));
    return QString(text).replace(at, what.size(), with);
}

// text without the chapter that starts with `heading` (up to the next one).
inline QString withoutChapter(const QString &text, const QString &heading)
{
    const QString six(6, u'\n');
    const qsizetype from = text.indexOf(six + heading);
    const qsizetype to = text.indexOf(six, from + 6);
    if (from < 0 || to < 0)
        qFatal("the sample book holds no chapter \"%s\"", qPrintable(heading));
    return QString(text).remove(from, to - from);
}

struct Edit {
    const char *name;
    QString before, after;  // the book's text
    bool inPlace = true;    // false: the view must load the page whole
};

// The edits of an author's day, each from the sample book.
inline std::vector<Edit> edits()
{
    const QString book = sampleBook();
    const QString para = QStringLiteral("vaxo shows your book beside the editor");
    // An italic opened and never closed ends with its block: the chunks
    // after it are as they were, so the page changes in place.
    const QString open = edited(book, para, QStringLiteral("vaxo shows _your book beside the editor"));
    // A book whose last paragraphs stand outside any gourd (a lone empty
    // block closed the last one): the bottom paragraph follows them in
    // the body.
    const QString outside = book.trimmed() + QStringLiteral("\n\n\n\nAfter a lone empty block.\n");
    const QString wide =
        edited(book, QStringLiteral("Welcome to vaxo"), QStringLiteral("Welcome to vaxo \u00e9\u2014\u00fc \u4e16\u754c \U0001F4D6"));
    return {
        {"typing in a paragraph", book, edited(book, para, QStringLiteral("vaxo shows your whole book beside the editor"))},
        {"a new paragraph", book, edited(book, para, QStringLiteral("A new paragraph.\n\n") + para)},
        {"a paragraph deleted", book, edited(book, para + QStringLiteral(", as a reader will see it.\n\n"), QString())},
        {"a deleted chapter", book, withoutChapter(book, QStringLiteral("Chapter 2 -- Seeing your book"))},
        {"a new chapter", book,
         edited(book, QStringLiteral("\n\n\n\n\n\nChapter 2 -- Seeing your book"),
                QStringLiteral("\n\n\n\n\n\nChapter 1b -- Between\n\nA short chapter.\n\n\n\n\n\nChapter 2 -- Seeing your book"))},
        {"a changed heading", book,
         edited(book, QStringLiteral("Chapter 2 -- Seeing your book"), QStringLiteral("Chapter 2 -- Seeing the book"))},
        {"autotoc added", book, edited(book, para, QStringLiteral("autotoc\n\n") + para)},
        {"a picture line", book,
         edited(book, para, QStringLiteral("The window once more -- images/vaxo-window.png\n\n") + para)},
        {"a lone empty block", book, edited(book, para, QStringLiteral("\n\n") + para)},
        {"the last paragraph", book, book.trimmed() + QStringLiteral("\n\nThe very end.\n")},
        {"the last paragraph outside any gourd", outside, outside.trimmed() + QStringLiteral("\n\nThe very end.\n")},
        // The last gourd closes earlier: what stood in it stands in the body.
        {"the last gourd closed by a lone empty block", book, outside, false},
        {"two places at once", book,
         edited(edited(book, para, QStringLiteral("vaxo shows your book")),
                QStringLiteral("Welcome to vaxo"), QStringLiteral("Welcome, author, to vaxo"))},
        {"a new title", book, edited(book, QStringLiteral("how to write a book"), QStringLiteral("how to write books"))},
        {"typing before an italic left open", open,
         edited(open, QStringLiteral("Welcome to vaxo"), QStringLiteral("Welcome, author, to vaxo"))},
        {"an italic left open", book, open},
        {"typing after an italic left open", open,
         edited(open, QStringLiteral("3 seconds after you stop"), QStringLiteral("Three seconds after you stop"))},
        {"typing chapters after an italic left open", open,
         edited(open, QStringLiteral("Keep your pictures"), QStringLiteral("Keep all your pictures"))},
        // Letters of two, three and four bytes in UTF-8 before the change
        // and in it: the page's pieces stand where its bytes say.
        {"typing after letters outside ASCII", wide,
         edited(wide, para, QStringLiteral("vaxo shows your b\u00f6\u00f6k \u2014 \u65e5\u672c \U0001F600 beside the editor"))},
    };
}

}  // namespace pagecases
