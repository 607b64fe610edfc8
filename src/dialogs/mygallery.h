#pragma once
// The gallery window: one HTML viewer that shows a picture as the
// background of its page. One instance at a time, made and shown by the
// first use; closing it destroys it, and the next use makes it afresh.

#include "dialogs/sidewindow.h"

class HtmlView;

class mygallery : public QWidget, public SingleWindow<mygallery> {
    Q_OBJECT
public:
    // The open gallery, or a new one, shown.
    static mygallery *instance();

    HtmlView *galleryhtml() const { return m_galleryhtml; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    explicit mygallery(QWidget *parent);
    HtmlView *m_galleryhtml;
};
