/*
 * A checkable menu action that speaks its text and checks itself; only when a main window exists
 * does it title it and merge the font family over the whole editor text.
 */
#include "editing/addfont.h"

#include "kits/notifier.h"
#include "window/window1.h"

#include <QTextCursor>

AddFont::AddFont(const QString &text, QObject *parent)
    : QAction(text, parent)
{
    setObjectName(QStringLiteral("AddFont"));
    setCheckable(true);
    setEnabled(true);
    connect(this, &QAction::triggered, this, &AddFont::Action);
}

void AddFont::Action()
{
    Window1 *w = Window1::existing();
    speak(text());
    setChecked(true);
    if (!w)
        return;
    w->setWindowTitle(text());
    QTextCursor c(w->TextArea1->document());
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontFamilies({text()});
    c.mergeCharFormat(f);
    c.clearSelection();
    // The collapsed cursor at the start hides the whole-document selection used for the merge.
    c.setPosition(0);
    w->TextArea1->setTextCursor(c);
}
