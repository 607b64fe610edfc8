#pragma once
// The Nu HTML checker (vnu.jar, which `make deps` puts into tools/vnu from
// npm; Debian's Java runs it) over HTML pages, all in one run: the errors
// it finds in each, those of the page template's style sheet aside (the
// template's CSS is as it is; every other error counts, the CSS of a
// style attribute too).
//
//     const QString why = nuchecker::missing();
//     if (!why.isEmpty()) QSKIP(qPrintable(why));
//     QString failed;
//     const QStringList errors = nuchecker::pageErrors({{"howto5.html", text}, ...}, failed);

#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>
#include <vector>

namespace nuchecker {

inline QString jar()
{
    return testenv::sourceDir() + QStringLiteral("/tools/vnu/node_modules/vnu-jar/build/dist/vnu.jar");
}

// Why the checker cannot run here; empty when it can.
inline QString missing()
{
    if (!QFileInfo::exists(jar()))
        return QStringLiteral("the Nu HTML checker is not installed (make deps puts vnu-jar into tools/vnu)");
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
        return QStringLiteral("no Java to run the Nu HTML checker (package default-jre-headless)");
    return {};
}

struct Result {
    QString failed;                   // the checker did not run, or said what it could not read
    std::vector<QStringList> errors;  // per file: "line: message"
};

// The line (from 1) on which the style sheet of the page's head ends, as
// the checker counts lines (a carriage return, a line feed or both end
// one); 0 when it has none.
inline int styleSheetEnd(const QString &page)
{
    const qsizetype end = page.indexOf(QLatin1String("</style>"), 0, Qt::CaseInsensitive);
    if (end < 0)
        return 0;
    int line = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (page[i] == u'\n' || (page[i] == u'\r' && (i + 1 >= page.size() || page[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

// The checker over the files, each an HTML page (UTF-8).
inline Result check(const QStringList &files)
{
    Result r;
    r.errors.resize(size_t(files.size()));
    if (files.isEmpty())
        return r;
    std::vector<int> templateEnd;
    for (const QString &f : files) {
        QFile file(f);
        templateEnd.push_back(file.open(QIODevice::ReadOnly) ? styleSheetEnd(QString::fromUtf8(file.readAll())) : 0);
    }
    QProcess p;
    p.start(QStringLiteral("java"), QStringList{QStringLiteral("-Xss16m"), QStringLiteral("-jar"), jar(),
                                                QStringLiteral("--format"), QStringLiteral("json"),
                                                QStringLiteral("--errors-only")}
                                        + files);
    if (!p.waitForFinished(590000)) {
        r.failed = QStringLiteral("the Nu HTML checker did not finish: ") + p.errorString();
        return r;
    }
    const QByteArray said = p.readAllStandardError() + p.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(said.mid(said.indexOf('{')));
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("messages"))) {
        r.failed = QStringLiteral("the Nu HTML checker said: ") + QString::fromUtf8(said.left(2000));
        return r;
    }
    for (const QJsonValue &v : doc.object()[QStringLiteral("messages")].toArray()) {
        const QJsonObject m = v.toObject();
        const QString type = m[QStringLiteral("type")].toString();
        if (type != QStringLiteral("error") && type != QStringLiteral("non-document-error"))
            continue;
        const QString message = m[QStringLiteral("message")].toString();
        const QString url = m[QStringLiteral("url")].toString();
        const int line = m[QStringLiteral("lastLine")].toInt();
        const QString path = QFileInfo(QUrl(url).toLocalFile()).absoluteFilePath();
        qsizetype k = 0;
        while (k < files.size() && QFileInfo(files[k]).absoluteFilePath() != path)
            ++k;
        if (k == files.size()) {
            r.failed += url + QStringLiteral(": ") + message + u'\n';
            continue;
        }
        // The template's style sheet: its CSS is the template's own.
        if (message.startsWith(QLatin1String("CSS:")) && line <= templateEnd[size_t(k)])
            continue;
        r.errors[size_t(k)].append(QString::number(line) + QStringLiteral(": ") + message + QStringLiteral(" [")
                                   + m[QStringLiteral("extract")].toString().left(120) + u']');
    }
    return r;
}

// The pages (a name and a text each) checked as files: every error as
// "name: line: message"; `failed` says when the checker did not run.
inline QStringList pageErrors(const std::vector<std::pair<QString, QString>> &pages, QString &failed)
{
    QTemporaryDir dir;
    QStringList files;
    for (const auto &[name, text] : pages) {
        files.append(dir.filePath(QString::number(files.size()) + QStringLiteral(".html")));
        testenv::writeFile(files.last(), text);
    }
    const Result r = check(files);
    failed = r.failed;
    QStringList errors;
    for (size_t k = 0; k < pages.size(); ++k)
        for (const QString &e : r.errors[k])
            errors.append(pages[k].first + QStringLiteral(": ") + e);
    return errors;
}

}  // namespace nuchecker
