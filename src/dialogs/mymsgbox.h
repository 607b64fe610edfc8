#pragma once
// The welcome dialog: a picture on the left, a yellow page with the
// welcome text on the right and an "ok" button. Modeless; one at a time.
// It closes on the button, on any key typed into its page, on a click on
// its picture and on its close box; closing destroys it, and the next
// request builds it afresh.

#include "dialogs/sidewindow.h"

#include <QPixmap>

class HtmlView;
namespace controls {
class BevelButton;
}

class mymsgbox : public QWidget, public SingleWindow<mymsgbox> {
    Q_OBJECT
public:
    // The open welcome dialog, or a new one (built and made visible).
    // While one is being built, the one under construction.
    static mymsgbox *instance();

    // Opens the dialog or brings it to the front.
    void Show();

    HtmlView *HTMLViewer1 = nullptr;
    controls::BevelButton *BevelButton1 = nullptr;

    // The welcome page: loaded into the viewer as it stands.
    static QString welcomePage();
    // The picture on the left (the resource "imagining-neo.jpg"), loaded on
    // first use and kept; null when it cannot be loaded.
    static QPixmap imaginingneo();

    void HTMLViewer1_Open(HtmlView *c);
    void BevelButton1_Open(controls::BevelButton *c);
    void BevelButton1_Action(controls::BevelButton *c);
    bool HTMLViewer1_KeyDown(HtmlView *c, const QString &key);
    bool Event_MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit mymsgbox(QWidget *parent);
    void Layout();
    void CreateControls();
    void watchViewer(QObject *o);
};
