#pragma once
// An item of the Fonts menu: choosing it speaks the font's name, writes it
// into the window title and sets the whole editor text in that font.

#include <QAction>

class AddFont : public QAction {
    Q_OBJECT
public:
    AddFont(const QString &text, QObject *parent);

    // What choosing the item does.
    void Action();
};
