#pragma once
// What the side windows (welcome, external link, gallery) share: one open
// window of a class at a time, and the design values they all take.

#include <QPointer>
#include <QWidget>

// The one open window of class T. T's constructor calls setOpen(this)
// first, so that its open events, which ask for the window, reach the one
// being built. Closing the window destroys it, and existing() then gives
// nullptr until the next one is built.
template <typename T>
class SingleWindow {
public:
    static T *existing() { return s_open.data(); }

protected:
    static void setOpen(T *window) { s_open = window; }

private:
    static inline QPointer<T> s_open;
};

namespace sidewindow {
// Title, content size (the window can be sized from 64 to 32000 pixels
// either way), background colour; closing the window destroys it.
void applyDesign(QWidget *w, const QString &title, const QSize &size, const QColor &background);
}  // namespace sidewindow
