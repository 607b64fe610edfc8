#pragma once
// Helpers of the e-book tests: the fixture books, whole-file comparison
// with a readable first difference, xmllint, and reading a written XML
// file back.

#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace ebooksupport {

inline QString fixture(const QString &name)
{
    return testenv::sourceDir() + QStringLiteral("/tests/export/fixtures/") + name;
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empty when equal; else where the texts first differ, line by line.
inline QString firstDifference(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return {};
    const QStringList a = actual.split(u'\n'), e = expected.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QString al = i < a.size() ? a[i] : QStringLiteral("<end of text>");
        const QString el = i < e.size() ? e[i] : QStringLiteral("<end of text>");
        if (al != el)
            return QStringLiteral("line %1:\n  got      %2\n  expected %3").arg(i + 1).arg(al.left(300), el.left(300));
    }
    return QStringLiteral("same lines, different bytes");
}

// xmllint --noout over the files: empty when all are well-formed, else
// what it said.
inline QString xmllintErrors(const QStringList &files)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--nonet")} + files);
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run (package libxml2-utils)");
    const QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    return p.exitCode() == 0 && said.isEmpty() ? QString() : said + QStringLiteral(" exit ") + QString::number(p.exitCode());
}

// The text of every element named `name` (with any prefix) in the XML text,
// in document order; and, with `attribute`, that attribute's value instead.
inline QStringList xmlValues(const QString &xml, const QString &name, const QString &attribute = {})
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != name)
            continue;
        if (attribute.isEmpty()) {
            out.append(r.readElementText());
        } else {
            for (const QXmlStreamAttribute &a : r.attributes())
                if (a.qualifiedName() == attribute)
                    out.append(a.value().toString());
        }
    }
    if (r.hasError())
        out.append(QStringLiteral("<xml error: ") + r.errorString() + u'>');
    return out;
}

// Every "&" of the text that starts no entity or character reference.
inline int strayAmpersands(const QString &text)
{
    static const QRegularExpression stray(
        QStringLiteral("&(?![A-Za-z][A-Za-z0-9]*;|#[0-9]+;|#x[0-9A-Fa-f]+;)"));
    return int(text.count(stray));
}

}  // namespace ebooksupport
