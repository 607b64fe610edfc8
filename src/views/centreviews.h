#pragma once
// The centre column's views as data: which controls each view command
// shows and hides, and the page source that the raw view shows. No
// widgets; the window applies the steps to its controls by name.
//
// The text view is the editor with all strips (the editor layout); the
// html view lays the book page over the editor, the raw view the page's
// source as plain text. There is no view property: the view is read off
// the controls.
//
//     if (v != views::View::Text) HTMLViewer3->loadPage(page for v);
//     for (const views::Visibility &s : views::viewSteps(v)) set s.control visible or hidden;

#include <QList>
#include <QString>

namespace views {

enum class View { Text, Html, Raw };

// One visibility setting: every control named `control` (all members of a
// control array share their name) becomes visible or hidden.
struct Visibility {
    QString control;
    bool visible = false;
};

// The editor layout: the settings, in order, that put the centre column
// back to the editor with both strips, the library's controls hidden.
QList<Visibility> editorLayout();

// Every setting of a view command, in order: the block table hidden, the
// editor layout, then for the html and raw views the editor and its three
// buttons and the upload link hidden and the centre preview shown.
QList<Visibility> viewSteps(View view);

// The raw view's page: the source of `page` as text, every tag on a line
// of its own, one empty line before each opening div and five before
// each opening button, three line ends around the first script block.
// Case is matched exactly (the page's own tags are lower case).
QString rawSource(const QString &page, const QString &eol);

}  // namespace views
