/*
 * Builds the ordered visibility settings that the view commands apply to controls by name, and
 * turns a page's source into escaped text for the raw view. viewSteps starts from editorLayout
 * and, for the html and raw views, appends settings for names the layout already set, so the list
 * only comes out right when applied in order.
 */
#include "views/centreviews.h"

namespace views {

namespace {
// Appends one setting per name, all with the same visibility, in the order the names are given.
void add(QList<Visibility> &steps, bool visible, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        steps.append({QString::fromLatin1(n), visible});
}
}  // namespace

QList<Visibility> editorLayout()
{
    QList<Visibility> steps;
    add(steps, false, {"backtofile", "bookshelf", "lbshelf", "bookonshelf"});
    add(steps, true, {"versionnumber", "librarybutton", "textbutton", "htmlbutton", "rawbutton", "airbutton",
                      "Canvas1", "Canvas2", "findbox", "findbutton", "replacebox", "replacebutton", "previewbutton",
                      "TextArea1", "outputbutton", "savebutton", "uploadbutton"});
    add(steps, false, {"Listbox1"});
    add(steps, true, {"wordcount", "HTMLViewer1", "HTMLViewer2"});
    add(steps, false, {"HTMLViewer3"});
    add(steps, true, {"nextbutton", "prevbutton", "tocbutton", "chaptermenu", "fivetabs1", "fivetabs2", "fivetabs3",
                      "fivetabs4", "fivetabs5"});
    return steps;
}

QList<Visibility> viewSteps(View view)
{
    QList<Visibility> steps;
    add(steps, false, {"lbc"});
    steps += editorLayout();
    // These come after the editor layout because it showed TextArea1 and the three buttons and hid
    // HTMLViewer3; applied in order, these later settings win.
    if (view != View::Text) {
        add(steps, false, {"TextArea1", "outputbutton", "savebutton", "uploadbutton", "showurl"});
        add(steps, true, {"HTMLViewer3"});
    }
    return steps;
}

QString rawSource(const QString &page, const QString &eol)
{
    QString s = page;
    const QString three = eol.repeated(3);
    const QString script = QStringLiteral("<script");
    const QString scriptEnd = QStringLiteral("</script>");
    // Only the first script block gets the three line ends, before and after it. They are inserted
    // before escaping, so they stand in the text as plain line ends.
    if (const qsizetype at = s.indexOf(script); at >= 0)
        s.insert(at, three);
    if (const qsizetype at = s.indexOf(scriptEnd); at >= 0)
        s.insert(at + scriptEnd.size(), three);
    s.replace(u'<', QStringLiteral("&lt;"));
    // Each replace works on the last one's result: "<div" becomes "&lt;div", then "<br />&lt;div",
    // then "<br /><br />&lt;div". The added "<br />" tags are not escaped, so the later steps
    // leave them alone.
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<br />&lt;"));
    s.replace(QStringLiteral("&lt;div"), QStringLiteral("<br />&lt;div"));
    s.replace(QStringLiteral("&lt;button"), QStringLiteral("<br /><br /><br /><br /><br />&lt;button"));
    return s;
}

}  // namespace views
