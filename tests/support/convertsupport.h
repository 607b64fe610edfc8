#pragma once
// Helpers of the converter tests.

#include "qxm/qxmconvert.h"

#include <QStringList>

namespace convertsupport {

// The input of a conversion of text; a working folder, when given, also
// gives the images folder (its "images" child).
inline qxm::ConvertInput inputFor(const QString &text, qxm::Mode mode = qxm::Mode::Gui,
                                  const QString &workingFolder = QString())
{
    qxm::ConvertInput in;
    in.text = text;
    in.mode = mode;
    if (!workingFolder.isEmpty()) {
        in.workingFolder = FolderItem(workingFolder);
        in.imagesFolder = FolderItem(workingFolder + QStringLiteral("/images"));
    }
    return in;
}

inline qxm::ConvertResult convertText(const QString &text)
{
    return qxm::convert(inputFor(text));
}

// One column of every row.
inline QStringList column(const qxm::ConvertResult &r, int col)
{
    QStringList out;
    for (const qxm::BlockRow &row : r.rows)
        out.append(row[col]);
    return out;
}

}  // namespace convertsupport
