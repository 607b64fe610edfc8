#pragma once
// A PDF's text as the readers people use give it back, and the typed words
// a reader does not give as typed. The readers: poppler (pdftotext, in the
// order of the page's content with -raw and in reading order without it;
// Evince and Okular), mutool (MuPDF), Qt's PDF module (pdfium, as in
// Chromium-based browsers and the program's own PDF view) and pdf.js
// (Firefox; npm's pdfjs-dist under node, installed into tools/pdfjs by
// `make deps`). A reader that is not installed gives no text and says why.
//
//   const pdfreaders::Text t = pdfreaders::read(pdfreaders::PdfJs, file);
//   if (!t.missing.isEmpty()) QSKIP(qPrintable(t.missing));
//   QCOMPARE(pdfreaders::notAsTyped(line.split(u' '), t.text), QStringList());

#include "testenv.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace pdfreaders {

enum Reader { PopplerRaw, PopplerReading, Mutool, QtPdf, PdfJs };
inline constexpr Reader kReaders[] = {PopplerRaw, PopplerReading, Mutool, QtPdf, PdfJs};

inline QString name(Reader r)
{
    switch (r) {
    case PopplerRaw: return QStringLiteral("pdftotext -raw");
    case PopplerReading: return QStringLiteral("pdftotext");
    case Mutool: return QStringLiteral("mutool");
    case QtPdf: return QStringLiteral("Qt PDF");
    case PdfJs: return QStringLiteral("pdf.js");
    }
    return {};
}

struct Text {
    QString text;     // the pages' text
    QString missing;  // why the reader gave none (not installed, failed)
};

// Where make deps puts pdf.js.
inline QString pdfJsDir() { return testenv::sourceDir() + QStringLiteral("/tools/pdfjs/node_modules/pdfjs-dist"); }

inline Text runTool(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {{}, QStringLiteral("%1 is not installed").arg(program)};
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(testenv::kProgramBound) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {{}, QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(p.readAllStandardError()))};
    return {QString::fromUtf8(p.readAllStandardOutput()), {}};
}

// The text of pages 1 to last (0: every page) of pdf as the reader gives it.
inline Text read(Reader reader, const QString &pdf, int last = 0)
{
    const QString lastPage = QString::number(last > 0 ? last : 1000000);
    switch (reader) {
    case PopplerRaw:
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-l"), lastPage, pdf, QStringLiteral("-")});
    case PopplerReading:
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), lastPage, pdf, QStringLiteral("-")});
    case Mutool:
        return runTool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                                                  QStringLiteral("-o"), QStringLiteral("-"), pdf,
                                                  last > 0 ? QStringLiteral("1-%1").arg(last) : QStringLiteral("1-N")});
    case QtPdf: {
        QPdfDocument doc;
        if (doc.load(pdf) != QPdfDocument::Error::None)
            return {{}, QStringLiteral("Qt's PDF module cannot load %1").arg(pdf)};
        QString out;
        const int pages = last > 0 ? std::min(last, doc.pageCount()) : doc.pageCount();
        for (int n = 0; n < pages; ++n)
            out += doc.getAllText(n).text() + QStringLiteral("\n\f");
        return {out, {}};
    }
    case PdfJs:
        if (!QFileInfo::exists(pdfJsDir() + QStringLiteral("/package.json")))
            return {{}, QStringLiteral("pdf.js is not installed (make deps puts it into tools/pdfjs)")};
        return runTool(QStringLiteral("node"), {testenv::sourceDir() + QStringLiteral("/tests/support/pdfjstext.mjs"), pdfJsDir(), pdf,
                                                QString::number(last)});
    }
    return {};
}

// The marks of direction a reader adds around what it turns (they print
// nothing): left-to-right and right-to-left marks, embeddings, overrides
// and isolates.
inline QString withoutDirectionMarks(QString text)
{
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.remove(marks);
}

// The typed words (each as the author typed it between blanks, with its
// punctuation) that the reader's text does not hold as a word of its own,
// as often as typed; the direction marks a reader adds don't count.
inline QStringList notAsTyped(const QStringList &typed, const QString &text)
{
    std::map<QString, int> given;
    for (const QString &w : withoutDirectionMarks(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        ++given[w];
    QStringList missing;
    for (const QString &w : typed) {
        const auto it = given.find(withoutDirectionMarks(w));
        if (it != given.end() && it->second > 0)
            --it->second;
        else
            missing << w;
    }
    return missing;
}

// Phrases looked for as Evince's Find looks for them (poppler's own search,
// tests/support/popplerfind.py, through python3-gi and
// gir1.2-poppler-0.18): for each, how often Find finds it and whether a
// line of poppler's text of a page holds it whole.
struct Found {
    int found = 0;
    bool shown = false;
};
struct Finds {
    std::vector<Found> phrases;  // one per phrase, in order
    QString missing;             // why there are none (not installed, failed)
};
inline Finds find(const QString &pdf, const QStringList &phrases, const QString &folder)
{
    const QString list = folder + QStringLiteral("/phrases.json");
    testenv::writeFile(list, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(phrases)).toJson()));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {testenv::sourceDir() + QStringLiteral("/tests/support/popplerfind.py"), pdf, list});
    if (!p.waitForFinished(testenv::kProgramBound) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {{}, QStringLiteral("poppler's Find (packages python3-gi, gir1.2-poppler-0.18): ")
                        + QString::fromUtf8(p.readAllStandardError())};
    Finds out;
    for (const QJsonValue v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        out.phrases.push_back({v[QLatin1String("found")].toInt(), v[QLatin1String("shown")].toBool()});
    if (out.phrases.size() != size_t(phrases.size()))
        return {{}, QStringLiteral("poppler's Find gave no answer for every phrase")};
    return out;
}

// How often a MuPDF viewer's search finds each phrase (mutool run with
// tests/support/mutoolfind.js), in order; empty with `missing` set when
// mutool is not installed or failed.
struct MutoolFinds {
    std::vector<int> found;
    QString missing;
};
inline MutoolFinds mutoolFind(const QString &pdf, const QStringList &phrases, const QString &folder)
{
    const QString list = folder + QStringLiteral("/mutoolphrases.json");
    testenv::writeFile(list, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(phrases)).toJson()));
    const Text t = runTool(QStringLiteral("mutool"), {QStringLiteral("run"), testenv::sourceDir() + QStringLiteral("/tests/support/mutoolfind.js"),
                                                      pdf, list});
    if (!t.missing.isEmpty())
        return {{}, t.missing};
    MutoolFinds out;
    for (const QJsonValue v : QJsonDocument::fromJson(t.text.toUtf8()).array())
        out.found.push_back(v.toInt());
    if (out.found.size() != size_t(phrases.size()))
        return {{}, QStringLiteral("mutool's search gave no answer for every phrase: ") + t.text.left(200)};
    return out;
}

}  // namespace pdfreaders
