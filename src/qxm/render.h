#pragma once
// The background render: the book converted a second time, off the GUI
// thread, from a snapshot of the editor text. It runs the converter core
// (the conversion's own rules, without the settings-word scan) over copies
// of everything it needs and returns a value; it touches no widget, no
// window state and no notifier. The GUI thread applies the result (the
// book preview, src/convert/bookpreview.h).
//
// What comes back:
// - rows: the per-row results, row k belonging to block row k, in the
//   block table's columns: row number, bumper, text, tag, the four image
//   cells, html; the link and PDF columns stay empty. The twin list shows
//   them as they are;
// - page: the book page, without the yellow body that marks the
//   conversion's own page, as UTF-8;
// - booktitle, the images-folder fallback and the notices to speak.

#include "qxm/qxmconvert.h"
#include "kits/folderitem.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace render {

struct Input {
    QString text;              // the editor text handed to the render
    QString eol = QStringLiteral("\n");
    QString pageTemplate;      // gta2text
    FolderItem workingFolder;  // gvaf
    FolderItem imagesFolder;   // gimagesfolder
    FolderItem desktop;
    // The block table's rows, when the table holds the text rendered: the
    // render's equal cells share their text, so a huge book is not held
    // twice while its page is made. The run reads the text and html
    // columns only (the typesetter writes others meanwhile).
    std::shared_ptr<const std::vector<qxm::BlockRow>> table;
    // Set (from any thread) when the render is no longer wanted: the run
    // ends after its conversion, before it makes its page.
    std::shared_ptr<const std::atomic<bool>> stop;
};

struct Result {
    bool stopped = false;  // ended early: no rows, no page
    std::vector<qxm::BlockRow> rows;
    QByteArray page;  // UTF-8
    QString booktitle;
    FolderItem imagesFolder;
    bool imagesFolderChanged = false;
    QStringList notices;
};

// The whole render. Never fails: any text gives at least three rows.
Result run(const Input &in);

// Makes mine share the text of theirs when the two are equal (a render of
// the text the block table holds then costs no second copy of it).
inline void shareEqual(QString &mine, const QString &theirs)
{
    if (mine.constData() != theirs.constData() && mine == theirs)
        mine = theirs;
}

// For tests: a function that every run calls first, on the worker, with
// its snapshot of the text, before it reads any folder (none when empty).
// It lets a test change the working folder between a conversion and its
// render, or hold a render back.
void setRunHook(std::function<void(const QString &text)> hook);

}  // namespace render
