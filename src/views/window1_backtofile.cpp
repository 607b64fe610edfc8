// The back button of the library view: the editor layout, which puts the
// centre column back to the editor with both strips and hides the library.

#include "window/window1.h"

void Window1::backtofile_Action(BevelButton *)
{
    for (QWidget *c : {static_cast<QWidget *>(backtofile), static_cast<QWidget *>(bookshelf),
                       static_cast<QWidget *>(lbshelf)})
        c->setVisible(false);
    for (Canvas *c : bookonshelf)
        c->setVisible(false);
    for (QWidget *c : QList<QWidget *>{versionnumber, librarybutton, textbutton, htmlbutton, rawbutton, airbutton,
                                       Canvas1, Canvas2, findbox, findbutton, replacebox, replacebutton,
                                       previewbutton, TextArea1, outputbutton, savebutton, uploadbutton})
        c->setVisible(true);
    Listbox1->setVisible(false);
    for (QWidget *c : QList<QWidget *>{wordcount, HTMLViewer1, HTMLViewer2})
        c->setVisible(true);
    HTMLViewer3->setVisible(false);
    for (QWidget *c : QList<QWidget *>{nextbutton, prevbutton, tocbutton, chaptermenu, fivetabs1, fivetabs2,
                                       fivetabs3, fivetabs4, fivetabs5})
        c->setVisible(true);
}
