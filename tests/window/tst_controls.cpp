// The main window's controls as created: names, classes, design values,
// creation (stacking) order, timers, fixed texts, and the controls' own
// behaviour that other code relies on.

#include "bookfixture.h"
#include "editing/textreset.h"
#include "convert/bookpageview.h"
#include "kits/pagetemplate.h"
#include "kits/windowthread.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QWindow>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QTextBlock>
#include <QScrollBar>
#include <QSignalSpy>

#include <chrono>
#include <thread>

namespace {
// Every control name in creation order; "bookonshelf" stands for its 34
// members, which are created between lbshelf and librarybutton.
const char *const kOrder[] = {
    "TextArea1", "HTMLViewer1", "HTMLViewer2", "Timer1", "prevbutton", "chaptermenu", "nextbutton",
    "HTMLViewer3", "Listbox1", "wordcount", "Rectangle1", "findbox", "previewbutton", "bookshelf",
    "fivetabs1", "fivetabs3", "fivetabs4", "fivetabs5", "fivetabs2", "backtofile", "timerconvert",
    "findbutton", "savebutton", "uploadbutton", "showurl", "airbutton", "Canvas1", "Canvas2",
    "timerenabledfalse", "versionnumber", "lbshelf", "bookonshelf", "librarybutton", "textbutton",
    "htmlbutton", "rawbutton", "replacebox", "replacebutton", "timerenabledtrue", "tocbutton",
    "PopupMenu1", "timergoload", "timerdofurlplusagain", "outputbutton", "timerdofind", "lbsort",
    "sortbutton1", "sortbutton2", "sortbutton3", "timertabclose", "timertoquit", "css1", "css2", "css3",
    "lbc", "PDFThumbnailView", "ta2", "BevelButton3", "BevelButton2", "BevelButton4", "Canvas3",
    "PushButton1", "htmltop", "BevelButton1", "timerfolderpictures", "BevelButton5", "PDFView",
    "pdfrectangle", "pdfgototoc", "pdfgotohome", "pdfgotoprev", "pdfgotonext", "whichmode",
    "MoviePlayer1", "pdfgotoslider", "lbsorttext", "lbrenumber", "lbrenumberdone", "lbrenumberdoit",
    "embedcolon", "timermindmeld", "Thread2", "timerghall", "lbcc", "timerghallload"};

// Indexes of the 34 covers in the order they are created, as creationOrder reads them back. Cover
// 2 is made first, covers 23 and 14 come after 33, and covers 0 and 1 are made last. Each index
// from 0 to 33 appears once.
const int kCoverOrder[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19,
                           20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 23, 14, 0,  1};

// Looks a control up by object name among the content widget's direct children only. It returns
// null for a control that is nested deeper or that hangs off the window itself, as the timers do.
QWidget *widget(Window1 &w, const char *name)
{
    return w.content()->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Position of a widget among its siblings: later is drawn above.
int stackIndex(QWidget *w)
{
    // Qt paints later children of a parent over earlier ones, and raise() or lower() moves a child
    // within children(). The index therefore gives the drawing order. The widget must have a
    // parent widget.
    return int(w->parentWidget()->children().indexOf(w));
}

// Reads the caption of a PushButton or the text of a TextField. Any other class gives an empty
// string, so designValues compares captions only for rows whose expected caption is not empty.
QString captionOf(QObject *o)
{
    if (auto *b = qobject_cast<PushButton *>(o))
        return b->caption();
    if (auto *f = qobject_cast<TextField *>(o))
        return f->text();
    return QString();
}
}  // namespace

// Qt Test fixture: each private slot is one test function, and each slot ending in _data supplies
// the rows for the slot of the same name. Every test builds its own Window1 or control, so no
// state carries from one test to the next.
class TstControls : public QObject {
    Q_OBJECT
private slots:
    // kOrder holds 85 names. The loop expands the single "bookonshelf" entry into 34 entries, so
    // the expected list has 84 + 34 = 118 names, 85 of them distinct.
    void creationOrder()
    {
        Window1 w;
        QStringList expected;
        for (const char *n : kOrder) {
            if (qstrcmp(n, "bookonshelf") == 0) {
                for (int i = 0; i < 34; ++i)
                    expected << QStringLiteral("bookonshelf");
            } else {
                expected << QLatin1String(n);
            }
        }
        QStringList made;
        for (QObject *o : w.controlsInOrder())
            made << o->objectName();
        QCOMPARE(made, expected);
        QCOMPARE(made.size(), 118);
        QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), 85);

        // The covers' indexes in creation order.
        QList<int> covers;
        // Canvas1, Canvas2 and Canvas3 are also Canvas objects, so the name check keeps only the
        // covers in the list.
        for (QObject *o : w.controlsInOrder()) {
            if (auto *c = qobject_cast<Canvas *>(o); c && c->objectName() == u"bookonshelf")
                covers << c->index();
        }
        // Both the order of creation and each cover's own index must match kCoverOrder element for
        // element.
        QCOMPARE(covers, QList<int>(std::begin(kCoverOrder), std::end(kCoverOrder)));
    }

    // Keyboard focus follows the creation order: the tab buttons in the
    // order 1, 3, 4, 5, 2.
    void focusOrderOfTheTabButtons()
    {
        // The walk starts at fivetabs1 and follows the focus chain, which wraps around. The
        // 200-step bound ends the loop if fewer than five tab buttons are ever reached, and the
        // loop stops as soon as five are seen.
        Window1 w;
        QStringList seen;
        QWidget *f = w.fivetabs1;
        for (int i = 0; i < 200 && seen.size() < 5; ++i, f = f->nextInFocusChain()) {
            if (f->objectName().startsWith(QLatin1String("fivetabs")))
                seen << f->objectName();
        }
        QCOMPARE(seen, QStringList({"fivetabs1", "fivetabs3", "fivetabs4", "fivetabs5", "fivetabs2"}));
        // The two chapter-stepping buttons take no keyboard focus at all, so they never appear in
        // the chain.
        QCOMPARE(w.prevbutton->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.nextbutton->focusPolicy(), Qt::NoFocus);
    }

    // Every listed name must match exactly one object anywhere under the window, not only among
    // the content's children. A duplicate name on any nested object fails the test.
    void eachNameFindsItsMember()
    {
        Window1 w;
        // Every control but the covers is found by its name alone, and is
        // the member of that name.
        const std::pair<const char *, QObject *> members[] = {
            {"TextArea1", w.TextArea1},       {"lbc", w.lbc},           {"lbcc", w.lbcc},
            {"savebutton", w.savebutton},     {"timerconvert", w.timerconvert},
            {"MoviePlayer1", w.MoviePlayer1}, {"Thread2", w.Thread2},   {"PDFView", w.PDFView},
            {"PDFThumbnailView", w.PDFThumbnailView}, {"chaptermenu", w.chaptermenu},
            {"timerghallload", w.timerghallload}, {"Rectangle1", w.Rectangle1}};
        for (const auto &[name, member] : members) {
            // findChildren searches recursively from the window, so this catches names reused
            // deeper down as well as among siblings.
            const QList<QObject *> found = w.findChildren<QObject *>(QLatin1String(name));
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first(), member);
        }
        // A null entry would mean a member pointer that was never given its control.
        for (QObject *o : w.controlsInOrder())
            QVERIFY2(o, "a member without its control");
        // The control array: 34 distinct members, each with its index.
        QSet<Canvas *> distinct;
        // The array position and the cover's own index must agree for every one of the 34 entries.
        // The set below then proves that no two slots share one object.
        for (int i = 0; i < 34; ++i) {
            Canvas *c = w.bookonshelf[i];
            QVERIFY(c);
            QCOMPARE(c->index(), i);
            QCOMPARE(c->objectName(), QStringLiteral("bookonshelf"));
            distinct.insert(c);
        }
        QCOMPARE(distinct.size(), 34);
        // Exactly 34 objects in the whole window carry the cover name, so there are no extra
        // covers beyond the array.
        QCOMPARE(w.findChildren<Canvas *>(QStringLiteral("bookonshelf")).size(), 34);
    }

    // Each row gives a control name and its full class name as the meta-object reports it,
    // namespace included.
    void classes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cls");
        const std::pair<const char *, const char *> rows[] = {
            {"TextArea1", "controls::EditorStack"},    {"HTMLViewer1", "HtmlView"},
            {"HTMLViewer2", "BookPageView"},           {"HTMLViewer3", "BookPageView"},
            {"bookshelf", "HtmlView"},                 {"Timer1", "ModeTimer"},
            {"prevbutton", "controls::BevelButton"},   {"chaptermenu", "controls::BevelButton"},
            {"previewbutton", "controls::PushButton"}, {"findbutton", "controls::PushButton"},
            {"Listbox1", "controls::ListBox"},         {"lbc", "controls::ListBox"},
            {"lbcc", "controls::ListBox"},             {"wordcount", "controls::TextField"},
            {"Rectangle1", "controls::Rectangle"},     {"pdfrectangle", "controls::Rectangle"},
            {"Canvas1", "controls::Canvas"},           {"Canvas3", "controls::Canvas"},
            {"PopupMenu1", "controls::PopupMenu"},     {"pdfgotoslider", "controls::Slider"},
            {"PDFView", "controls::PdfViewControl"},   {"PDFThumbnailView", "controls::PdfThumbnailViewControl"},
            {"MoviePlayer1", "SoundPlayer"},           {"Thread2", "WindowThread"},
            {"css1", "controls::TextArea"},            {"ta2", "controls::TextArea"},
            {"htmltop", "controls::TextArea"},         {"lbsorttext", "controls::TextArea"},
            {"whichmode", "controls::TextField"},      {"embedcolon", "controls::TextField"},
            {"PushButton1", "controls::PushButton"},   {"BevelButton3", "controls::BevelButton"},
            {"pdfgototoc", "controls::PushButton"},    {"lbrenumberdoit", "controls::BevelButton"}};
        for (const auto &[n, c] : rows)
            QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(c);
    }
    void classes()
    {
        QFETCH(QString, name);
        QFETCH(QString, cls);
        Window1 w;
        // Looked up from the window rather than from the content, so this test also covers
        // controls that are not widgets, such as the timer, the sound player and the thread.
        QObject *o = w.findChild<QObject *>(name);
        QVERIFY(o);
        // className() returns the most derived class that has Q_OBJECT, with its namespace, such
        // as "controls::ListBox".
        QCOMPARE(QString::fromLatin1(o->metaObject()->className()), cls);
        // The PDF view control must still be a QPdfView underneath, whatever it adds.
        if (name == u"PDFView")
            QVERIFY(o->inherits("QPdfView"));
        if (name == u"TextArea1") {
            // The editor's place holds the book's and the chapter's editors.
            const auto *place = static_cast<controls::EditorStack *>(o);
            QVERIFY(place->book()->inherits("QPlainTextEdit") && place->chapter()->inherits("QPlainTextEdit"));
        }
    }

    // Caption or text, state at creation and text size of the strip and
    // panel controls.
    void designValues_data()
    {
        // Text size 0 stands for the application's default font; any other value is a pixel size.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("textSize");
        struct Row {
            const char *name, *caption;
            bool visible, enabled;
            double size;
        };
        const Row rows[] = {
            {"prevbutton", "<", true, false, 18},        {"chaptermenu", "chapters", true, false, 18},
            {"nextbutton", ">", true, false, 18},        {"backtofile", "back to editor", false, true, 18},
            {"savebutton", "Save", false, false, 18},    {"uploadbutton", "Upload", false, false, 18},
            {"showurl", "Vu-Up", false, false, 18},      {"airbutton", "^", true, false, 18},
            {"versionnumber", "v0.40", true, false, 18}, {"tocbutton", "autoc", false, false, 18},
            {"outputbutton", "Output", false, false, 18}, {"previewbutton", "O", true, false, 18},
            {"wordcount", "", true, true, 18},           {"findbox", "find", true, true, 18},
            {"replacebox", "replace", true, true, 18},   {"findbutton", "v", true, false, 18},
            {"replacebutton", "*", true, false, 18},     {"fivetabs1", "fivetabs1", false, false, 18},
            {"fivetabs2", "fivetabs2", false, false, 18}, {"fivetabs5", "fivetabs5", false, false, 18},
            {"librarybutton", "Library", true, false, 18}, {"textbutton", "Text", true, false, 18},
            {"htmlbutton", "HTML", true, false, 18},     {"rawbutton", "Raw", true, false, 18},
            {"sortbutton1", "cancel", false, false, 18}, {"sortbutton2", "save", false, false, 18},
            {"sortbutton3", "done", false, false, 18},   {"lbrenumberdone", "done", false, true, 18},
            {"lbrenumberdoit", "renumber", false, true, 18}, {"pdfgototoc", "toc", true, true, 0},
            {"pdfgotohome", "home", true, true, 0},      {"pdfgotoprev", "prev", true, true, 0},
            {"pdfgotonext", "next", true, true, 0},      {"BevelButton3", "*", false, false, 18},
            {"BevelButton2", "gallery", false, false, 18}, {"BevelButton4", "*", false, false, 18},
            {"PushButton1", "debug", false, false, 18},  {"BevelButton1", "lbc", false, false, 18},
            {"BevelButton5", "mmm", false, false, 18},   {"whichmode", "", false, false, 18},
            {"embedcolon", "", false, false, 18},        {"Listbox1", "", false, true, 18},
            {"lbsort", "", false, true, 18},             {"lbc", "", false, false, 18},
            {"lbrenumber", "", false, true, 18},         {"lbcc", "", false, false, 18},
            {"lbshelf", "", false, true, 18},            {"PopupMenu1", "", false, false, 18},
            {"PDFView", "", false, false, 0},            {"PDFThumbnailView", "", false, false, 0},
            {"pdfrectangle", "", false, false, 0},       {"pdfgotoslider", "", false, false, 0},
            {"HTMLViewer1", "", true, true, 0},          {"HTMLViewer2", "", true, true, 0},
            {"HTMLViewer3", "", false, true, 0},         {"bookshelf", "", false, true, 0},
            {"Rectangle1", "", true, true, 0},           {"Canvas1", "", true, true, 0},
            {"Canvas3", "", false, false, 0},            {"TextArea1", "", false, true, 18},
            {"css1", "", false, false, 18},              {"lbsorttext", "", false, false, 18}};
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.caption)
                                  << r.visible << r.enabled << r.size;
    }
    void designValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        QFETCH(double, textSize);
        Window1 w;
        // Looked up among all descendants of the content, but the next check requires the control
        // to be a direct child.
        QWidget *c = w.content()->findChild<QWidget *>(name);
        QVERIFY(c);
        QCOMPARE(c->parentWidget(), w.content());
        // isHidden() is used because the window is never shown in this test: isVisible() would be
        // false for every control, while isHidden() reflects the control's own visibility state.
        QCOMPARE(!c->isHidden(), visible);
        QCOMPARE(c->isEnabled(), enabled);
        // An empty caption in a row means the caption is not compared. This covers the text fields
        // and lists with no fixed text, as well as wordcount.
        if (!caption.isEmpty())
            QCOMPARE(captionOf(c), caption);
        QCOMPARE(controls::textSize(c), textSize);
        // A positive size must also be the font's pixel size, such as 18 pixels for the strip
        // buttons. Size 0 means the control keeps the font Qt would give a widget of its class.
        if (textSize > 0)
            QCOMPARE(c->font().pixelSize(), int(textSize));
        else
            QCOMPARE(c->font(), QApplication::font(c));
    }

    void designPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        // Each rectangle is the design place within the content widget: left, top, width and
        // height.
        const std::pair<const char *, QRect> rows[] = {
            {"prevbutton", {0, 32, 50, 20}},      {"chaptermenu", {45, 32, 129, 22}},
            {"nextbutton", {181, 32, 50, 20}},    {"previewbutton", {243, 136, 80, 20}},
            {"backtofile", {1872, 0, 120, 44}},   {"savebutton", {215, 200, 50, 30}},
            {"uploadbutton", {155, 154, 50, 30}}, {"showurl", {252, 236, 50, 30}},
            {"airbutton", {146, 89, 25, 30}},     {"versionnumber", {227, 278, 60, 22}},
            {"tocbutton", {62, 194, 85, 30}},     {"outputbutton", {155, 186, 50, 30}},
            {"Rectangle1", {0, 804, 968, 15}},    {"Canvas1", {0, 68, 20, 665}},
            {"Canvas2", {20, 89, 20, 665}},       {"lbc", {314, 40, 372, 732}},
            {"lbshelf", {125, 554, 500, 200}},    {"sortbutton1", {44, 109, 85, 30}},
            {"sortbutton2", {65, 130, 85, 30}},   {"sortbutton3", {85, 150, 85, 30}},
            {"lbrenumber", {0, 50, 40, 95}},      {"lbrenumberdone", {0, 168, 85, 30}},
            {"lbrenumberdoit", {0, 196, 85, 30}}, {"css1", {621, 68, 110, 26}},
            {"css2", {641, 88, 110, 26}},         {"css3", {637, 112, 110, 26}},
            {"ta2", {54, 735, 249, 37}},          {"htmltop", {235, 322, 100, 100}},
            {"whichmode", {45, 0, 113, 22}},      {"embedcolon", {78, 0, 113, 22}},
            {"BevelButton3", {0, 0, 66, 22}},     {"BevelButton2", {0, 0, 75, 22}},
            {"BevelButton4", {79, 0, 20, 22}},    {"Canvas3", {50, 0, 10, 10}},
            {"PushButton1", {112, 2, 80, 20}},    {"BevelButton1", {181, 0, 60, 22}},
            {"BevelButton5", {62, 0, 75, 22}},    {"PopupMenu1", {686, 25, 300, 25}},
            {"TextArea1", {182, 50, 322, 708}},   {"wordcount", {686, 828, 354, 22}},
            {"PDFView", {686, 100, 437, 540}},    {"PDFThumbnailView", {918, 100, 298, 415}}};
        for (const auto &[n, r] : rows)
            QTest::newRow(n) << QString::fromLatin1(n) << r;
    }
    void designPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        Window1 w;
        QWidget *c = w.content()->findChild<QWidget *>(name);
        QVERIFY(c);
        // geometry() is relative to the parent, which is the content widget and not the window
        // with its menu bar.
        QCOMPARE(c->geometry(), rect);
    }

    void windowFrame()
    {
        Window1 w;
        // Width() and Height() are the window's own design size, separate from the content's
        // minimum size checked below.
        QCOMPARE(w.Width(), 968);
        QCOMPARE(w.Height(), 850);
        QCOMPARE(w.windowTitle(), QStringLiteral("vaxo! --  a word processor for authors"));
        QCOMPARE(w.content()->palette().color(QPalette::Window), QColor(50, 100, 200));
        QVERIFY(w.content()->autoFillBackground());
        // The content's minimum is checked exactly. The window's height is checked only as a lower
        // bound, because the window also holds the menu bar above the content.
        QCOMPARE(w.content()->minimumSize(), QSize(300, 300));
        QCOMPARE(w.minimumWidth(), 300);
        QVERIFY(w.minimumHeight() >= 300);
        QVERIFY(qobject_cast<QMenuBar *>(w.menuWidget()));
    }

    void coversOfTheShelf()
    {
        Window1 w;
        // A sample of covers, giving each one's index, left and top position, and TabIndex. The
        // TabIndex is stored as a dynamic property, not as Qt's focus order.
        const struct {
            int index, left, top, tab;
        } some[] = {{2, 727, 703, 36}, {13, 765, 732, 47}, {15, 716, 715, 49}, {33, 743, 704, 67},
                    {23, 753, 715, 68}, {14, 753, 736, 69}, {0, 690, 728, 70}, {1, 766, 755, 71}};
        for (const auto &s : some) {
            Canvas *c = w.bookonshelf[s.index];
            // Every cover is 100 by 100 pixels; only its position differs.
            QCOMPARE(c->geometry(), QRect(s.left, s.top, 100, 100));
            QCOMPARE(c->property("TabIndex").toInt(), s.tab);
        }
        // Every cover starts hidden and enabled, with no tooltip, no backdrop and no focus. Each
        // must be stacked after the shelf page so that it draws over it.
        for (Canvas *c : w.bookonshelf) {
            QVERIFY(c->isHidden());
            QVERIFY(c->isEnabled());
            QVERIFY(c->toolTip().isEmpty());
            QVERIFY(c->backdrop().isNull());
            QCOMPARE(c->focusPolicy(), Qt::NoFocus);
            // Drawn above the shelf page.
            QVERIFY(stackIndex(c) > stackIndex(w.bookshelf));
        }
    }

    // Where controls overlap, the later one lies above; the twin list is
    // the one exception: it lies below the left panel.
    void stacking()
    {
        Window1 w;
        const std::pair<const char *, const char *> above[] = {
            {"HTMLViewer3", "TextArea1"},   {"Listbox1", "TextArea1"},      {"lbc", "TextArea1"},
            {"lbsorttext", "TextArea1"},    {"lbsort", "HTMLViewer1"},      {"PDFView", "HTMLViewer2"},
            {"PDFThumbnailView", "HTMLViewer2"}, {"pdfrectangle", "HTMLViewer2"},
            {"pdfgototoc", "pdfrectangle"}, {"pdfgotohome", "pdfrectangle"}, {"pdfgotoprev", "pdfrectangle"},
            {"pdfgotonext", "pdfrectangle"}, {"pdfgotoslider", "pdfrectangle"},
            {"pdfgotoslider", "pdfgotonext"}, {"lbshelf", "bookshelf"},   {"HTMLViewer1", "lbcc"}};
        // Each pair must hold as upper-over-lower in the content's child order. lbcc appears later
        // than HTMLViewer1 in kOrder, so the last pair holds only if the sibling order is changed
        // after creation.
        for (const auto &[upper, lower] : above) {
            QVERIFY2(stackIndex(widget(w, upper)) > stackIndex(widget(w, lower)),
                     qPrintable(QStringLiteral("%1 above %2").arg(upper, lower)));
        }
        // Every control is a direct child of the window's content: the
        // thumbnail view is no child of the block table.
        QCOMPARE(w.PDFThumbnailView->parentWidget(), w.content());
        QCOMPARE(w.BevelButton2->parentWidget(), w.content());
    }

    void timersAndThread()
    {
        Window1 w;
        // Each timer's name, mode and period in milliseconds. The two with mode 1 are the start-up
        // timers that startupTimersFireOnce watches; every other timer starts in mode 0.
        const struct {
            const char *name;
            int mode, period;
        } timers[] = {{"Timer1", 0, 9000},         {"timerconvert", 0, 1000},
                      {"timergoload", 0, 50},      {"timerdofurlplusagain", 0, 1000},
                      {"timerdofind", 0, 1000},    {"timertabclose", 0, 500},
                      {"timertoquit", 0, 3500},    {"timerfolderpictures", 0, 5000},
                      {"timermindmeld", 0, 100},   {"timerghall", 0, 100},
                      {"timerghallload", 0, 100},  {"timerenabledtrue", 1, 100},
                      {"timerenabledfalse", 1, 300}};
        for (const auto &t : timers) {
            auto *m = w.findChild<ModeTimer *>(QLatin1String(t.name));
            QVERIFY2(m, t.name);
            // Timers belong to the window itself, not to the content widget, so widget() and the
            // content lookups do not find them.
            QCOMPARE(m->parent(), &w);
            QCOMPARE(m->mode(), t.mode);
            QCOMPARE(m->period(), t.period);
        }
        QCOMPARE(w.Thread2->priority(), 5);
        QCOMPARE(w.Thread2->stackSize(), 0);
        QCOMPARE(w.MoviePlayer1->movie(), QStringLiteral("beeper22"));
        QCOMPARE(w.MoviePlayer1->playCount(), 0);
    }

    // The two start-up timers fire once each, the 100 ms one first; no
    // other timer fires.
    void startupTimersFireOnce()
    {
        Window1 w;
        QStringList fired;
        // Every timer is connected, including the 11 that start in mode 0, so any unexpected
        // firing lands in the list.
        for (ModeTimer *t : w.findChildren<ModeTimer *>()) {
            connect(t, &ModeTimer::action, this, [&fired](ModeTimer *m) { fired << m->objectName(); });
        }
        // QTRY waits until two firings have been seen, up to the program's bound. The extra 400 ms
        // afterwards gives a repeated firing time to show up: timerenabledfalse's 300 ms period
        // would fire again within that wait.
        QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 2, testenv::kProgramBound);
        testenv::wait(400);
        // The 100 ms timer must come before the 300 ms one, and each must appear only once. Both
        // read mode 0 afterwards, so neither runs again.
        QCOMPARE(fired, QStringList({QStringLiteral("timerenabledtrue"), QStringLiteral("timerenabledfalse")}));
        QCOMPARE(w.timerenabledtrue->mode(), 0);
        QCOMPARE(w.timerenabledfalse->mode(), 0);
    }

    // Opening runs every control's open event and leaves the controls that
    // are never shown hidden, also once the window is on screen.
    void neverShownStayHidden()
    {
        Window1 w;
        // Runs the open handlers without showing the window.
        w.openControls();
        // Canvas1_Open and Canvas2_Open took the pointer's position.
        QCOMPARE(w.g1lasty, w.MouseX());
        QCOMPARE(w.g2lasty, w.MouseX());
        w.show();
        // The window must really be exposed so that the visibility checks below hold on screen,
        // not only at creation.
        QVERIFY(QTest::qWaitForWindowExposed(&w, testenv::kProgramBound));
        const char *const hidden[] = {"lbshelf", "PopupMenu1", "lbc", "BevelButton1", "BevelButton2",
                                      "BevelButton3", "BevelButton4", "BevelButton5", "PushButton1",
                                      "Canvas3", "css1", "css2", "css3", "ta2", "htmltop",
                                      "whichmode", "embedcolon"};
        for (const char *n : hidden) {
            QWidget *c = widget(w, n);
            QVERIFY2(!c->isVisible(), n);
            // All of these controls must also be disabled, except lbshelf, which designValues
            // expects to be created enabled.
            QVERIFY2(!c->isEnabled() || qstrcmp(n, "lbshelf") == 0, n);
        }
        QVERIFY(w.HTMLViewer1->isVisible());
        QVERIFY(w.HTMLViewer2->isVisible());
        // The editor's place stays hidden even while the two HTML viewers show.
        QVERIFY(!w.TextArea1->isVisible());
    }

    void fixedTexts()
    {
        Window1 w;
        QCOMPARE(w.css1->text(), QStringLiteral("p {color:red}\r"));
        // "p {color:red}" is 13 characters, and the trailing carriage return makes 14. css2's
        // "gray" is one letter longer than "red", which gives 15.
        QCOMPARE(w.css1->text().size(), 14);
        QCOMPARE(w.css2->text(), QStringLiteral("p {color:gray}\r"));
        QCOMPARE(w.css2->text().size(), 15);
        QCOMPARE(w.css3->text(), QString());
        const QString top = w.htmltop->text();
        QCOMPARE(top.size(), 1302);
        // Splitting on carriage returns gives 34 pieces, so the text holds 33 carriage returns and
        // no line feeds at all.
        QCOMPARE(top.split(u'\r').size(), 34);
        QVERIFY(!top.contains(u'\n'));
        QVERIFY(top.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\"")));
        QVERIFY(top.contains(QStringLiteral("\rhowto -- one .html file\r")));
        QVERIFY(top.contains(QStringLiteral("\r<body>\r")));
        QVERIFY(top.endsWith(QStringLiteral("</div>")));
        // Every character is 7-bit ASCII.
        for (QChar c : top)
            QVERIFY(c.unicode() < 128);
        // ta2 shows the page template, every carriage return kept.
        QCOMPARE(w.ta2->text(), pageTemplateText());
    }

    void editorDesign()
    {
        Window1 w;
        QVERIFY(w.TextArea1->isHidden());
        // At creation the editor's place shows the book editor rather than the chapter editor.
        QCOMPARE(w.TextArea1->shown(), w.TextArea1->book());
        TextArea *t = w.TextArea1->book();
        QVERIFY(t->isReadOnly());
        QVERIFY(t->text().isEmpty());
        // A spacing of 1.4 becomes a block line height of 140.0, which is 1.4 times 100, in the
        // rich-text layout's proportional mode. The checks below confirm this for the first and
        // the last block.
        QCOMPARE(t->lineSpacing(), 1.4);
        QCOMPARE(t->palette().color(QPalette::Base), QColor(250, 200, 200));
        QCOMPARE(t->palette().color(QPalette::Text), QColor(0, 0, 0));
        QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(t->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(t->tabChangesFocus());
        // Text set by code keeps the spacing and every character.
        t->setText(QStringLiteral("a\u00a0b\nc"));
        QCOMPARE(t->text(), QStringLiteral("a\u00a0b\nc"));
        QCOMPARE(t->document()->begin().blockFormat().lineHeight(), 140.0);
        QCOMPARE(t->document()->lastBlock().blockFormat().lineHeight(), 140.0);
        // Tab moves the focus instead of typing a tab.
        t->setReadOnly(false);
        t->setText(QString());
        QTest::keyClick(t, Qt::Key_Tab);
        QVERIFY(!t->text().contains(u'\t'));
    }

    void listsAtDesign()
    {
        Window1 w;
        // lbc and lbcc are both single-column lists without headings. lbc draws grid lines of
        // value 2 in both directions, while lbcc draws none.
        QCOMPARE(w.lbc->columnCount(), 1);
        QVERIFY(!w.lbc->hasHeading());
        QCOMPARE(w.lbc->gridLinesHorizontal(), 2);
        QCOMPARE(w.lbc->gridLinesVertical(), 2);
        QCOMPARE(w.lbcc->columnCount(), 1);
        QVERIFY(!w.lbcc->hasHeading());
        QCOMPARE(w.lbcc->gridLinesHorizontal(), 0);
        QCOMPARE(w.lbcc->gridLinesVertical(), 0);
        QVERIFY(!w.lbc->columnsResizable());

        QVERIFY(w.Listbox1->hasHeading());
        QCOMPARE(w.Listbox1->columnCount(), 4);
        QCOMPARE(w.Listbox1->listCount(), 0);
        QCOMPARE(w.Listbox1->selectionType(), 0);

        QCOMPARE(w.lbshelf->columnCount(), 4);
        QVERIFY(w.lbshelf->hasHeading());
        // The shelf list's four headings, with widths of 30%, 30%, 20% and 20% in that order.
        QCOMPARE(w.lbshelf->heading(0), QStringLiteral("shelf"));
        QCOMPARE(w.lbshelf->heading(1), QStringLiteral("book"));
        QCOMPARE(w.lbshelf->heading(2), QStringLiteral("r"));
        QCOMPARE(w.lbshelf->heading(3), QStringLiteral("c"));
        QCOMPARE(w.lbshelf->listCount(), 0);
        QCOMPARE(w.lbshelf->columnWidths(), QStringLiteral("30%,30%,20%,20%"));

        // lbsort is the only list here that reorders by dragging. It starts with one row, whose
        // two cells are "00000" and "chapter", and requires a selection.
        QVERIFY(w.lbsort->dragReorder());
        QCOMPARE(w.lbsort->selectionType(), 1);
        QVERIFY(w.lbsort->requiresSelection());
        QCOMPARE(w.lbsort->listCount(), 1);
        QCOMPARE(w.lbsort->cell(0, 0), QStringLiteral("00000"));
        QCOMPARE(w.lbsort->cell(0, 1), QStringLiteral("chapter"));
        QVERIFY(!w.lbsort->hasHeading());
        for (ListBox *l : {w.Listbox1, w.lbc, w.lbrenumber, w.lbcc})
            QVERIFY(!l->dragReorder());
        QCOMPARE(w.lbrenumber->columnCount(), 4);

        // The chapter menu starts with menu value -2 and no rows, yet it is marked as having a
        // menu.
        QCOMPARE(w.chaptermenu->menuValue(), -2);
        QCOMPARE(w.chaptermenu->rowCount(), 0);
        QVERIFY(w.chaptermenu->hasMenu());
        QVERIFY(!w.prevbutton->hasMenu());
        QVERIFY(w.BevelButton3->hasMenu());

        // The PDF page slider runs from 1 to 100 and starts at 1. Without tracking, it reports its
        // value only when the handle is released.
        QCOMPARE(w.pdfgotoslider->minimum(), 1);
        QCOMPARE(w.pdfgotoslider->maximum(), 100);
        QCOMPARE(w.pdfgotoslider->value(), 1);
        QCOMPARE(w.pdfgotoslider->singleStep(), 1);
        QCOMPARE(w.pdfgotoslider->pageStep(), 20);
        QVERIFY(!w.pdfgotoslider->hasTracking());
        QCOMPARE(w.PopupMenu1->listCount(), 0);
        QCOMPARE(w.findbox->placeholderText(), QStringLiteral("find"));
        QCOMPARE(w.replacebox->placeholderText(), QStringLiteral("replace"));
        QVERIFY(w.wordcount->isReadOnly());
        QVERIFY(!w.wordcount->hasFrame());
        QCOMPARE(w.findbox->palette().color(QPalette::Base), QColor(100, 150, 250));
        QCOMPARE(w.replacebutton->toolTip(), QStringLiteral("find"));
        QCOMPARE(w.backtofile->palette().color(QPalette::ButtonText), QColor(218, 24, 13));
        QVERIFY(!w.backtofile->icon().isNull());
        QVERIFY(!w.Canvas3->backdrop().isNull());
        // The cast gives all four pointers one type, which a braced list needs in a range-for.
        // None of these buttons may be a default button that Enter would press.
        for (PushButton *b : {static_cast<PushButton *>(w.previewbutton), w.findbutton, w.replacebutton,
                              w.pdfgototoc})
            QVERIFY(!b->isDefault() && !b->autoDefault());
        QCOMPARE(w.pdfrectangle->borderWidth(), 1);
        QCOMPARE(w.Rectangle1->borderWidth(), 0);
        QCOMPARE(w.Rectangle1->fillColor(), QColor(255, 255, 255));
    }

    // A bevel button with a drop-down menu: a click shows its rows;
    // choosing one sets MenuValue and raises Action. Code setting MenuValue
    // raises nothing.
    void bevelMenu()
    {
        // A standalone bevel button, not taken from the window, so the test sets up its menu
        // itself.
        BevelButton b;
        b.setHasMenu(true);
        b.addRow(QStringLiteral("----- show one chapter instead -----"));
        b.addRow(QStringLiteral("Tom & Jerry"));
        b.setMenuValue(-2);
        int actions = 0;
        b.onAction = [&] { ++actions; };
        b.setMenuValue(1);
        QCOMPARE(actions, 0);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b, testenv::kProgramBound));
        // A click opens the drop-down menu, and shownMenu() hands it out so that the test can pick
        // a row.
        QTest::mouseClick(&b, Qt::LeftButton);
        QMenu *m = b.shownMenu();
        QVERIFY(m);
        QCOMPARE(m->actions().size(), 2);
        // Qt takes a single "&" in action text as a mnemonic marker, so the row's text doubles it
        // for display. rowText() still returns the text as it was added.
        QCOMPARE(m->actions().at(1)->text(), QStringLiteral("Tom && Jerry"));
        // Triggering the second action chooses row 1: it sets the menu value to 1 and raises
        // Action exactly once.
        m->actions().at(1)->trigger();
        QCOMPARE(b.menuValue(), 1);
        QCOMPARE(actions, 1);
        QCOMPARE(b.rowText(1), QStringLiteral("Tom & Jerry"));
        b.setCaption(QStringLiteral("R&D"));
        QCOMPARE(b.caption(), QStringLiteral("R&D"));
        // The caption keeps the single "&", while the text shown on the button doubles it for the
        // same reason.
        QCOMPARE(b.text(), QStringLiteral("R&&D"));
    }

    // The hover hooks fire on a disabled button too: the chrome enables
    // buttons only while the pointer is over them.
    void hoverOnDisabledButton()
    {
        Window1 w;
        w.show();
        // settled() waits for the window's start-up pass, which leaves the air button disabled
        // before the pointer comes near.
        QVERIFY(bookfixture::settled(w));  // the start-up pass has disabled it
        QVERIFY(!w.airbutton->isEnabled());
        int enter = 0, exit = 0;
        w.airbutton->onMouseEnter = [&] { ++enter; };
        w.airbutton->onMouseExit = [&] { ++exit; };
        QWindow *win = w.windowHandle();
        // The point is mapped into window coordinates because QTest::mouseMove on a QWindow takes
        // window positions. Point (5, 5) lies inside the button, which spans 146 to 170 across and
        // 89 to 118 down.
        QTest::mouseMove(win, w.airbutton->mapTo(&w, QPoint(5, 5)));
        QTRY_COMPARE(enter, 1);
        // Content point (400, 400) lies well outside the button, so the pointer leaves it and the
        // exit hook must fire once.
        QTest::mouseMove(win, w.content()->mapTo(&w, QPoint(400, 400)));
        QTRY_COMPARE(exit, 1);
    }

    // Text dragged from the editor onto the drop strip is never moved out
    // of the editor: the strip offers a copy at most and takes no drop.
    void dropStripNeverMovesText()
    {
        Window1 w;
        // The strip's open handler is run by hand, since openControls is not called in this test.
        w.Rectangle1_Open(w.Rectangle1);
        QMimeData data;
        data.setText(QStringLiteral("chapter text"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent delivers the event synchronously, so its accepted state and action can be read
        // right after the call.
        QCoreApplication::sendEvent(w.Rectangle1, &enter);
        QVERIFY(enter.isAccepted());
        // Offered both copy and move, the strip picks copy.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(w.Rectangle1, &drop);
        // The drop passes if it is either not a move or not accepted. Either way, the editor keeps
        // its text.
        QVERIFY(drop.dropAction() != Qt::MoveAction || !drop.isAccepted());
        // A move-only drag is refused outright.
        QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Rectangle1, &moveOnly);
        // With copy not on offer, the drag is not accepted at all.
        QVERIFY(!moveOnly.isAccepted());
    }

    // Each row gives a width list, a column count, the total pixels and the expected widths. "*"
    // shares out what the other entries leave, and a plain number is a pixel width.
    void columnWidths_data()
    {
        QTest::addColumn<QString>("widthList");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("widths");
        // The percentages other than the star add up to 90% of 1000, which is 900 pixels, so the
        // star gets the remaining 100.
        QTest::newRow("block table") << QStringLiteral("10%,3%,*,7%,8%,8%,8%,8%,20%,6%,6%,6%") << 12 << 1000
                                     << QList<int>{100, 30, 100, 70, 80, 80, 80, 80, 200, 60, 60, 60};
        // 25% of 235 is 58.75, which gives 58 pixels; the star takes the remaining 177.
        QTest::newRow("star takes the rest") << QStringLiteral("25%,*") << 2 << 235 << QList<int>{58, 177};
        QTest::newRow("shelf") << QStringLiteral("30%,30%,20%,20%") << 4 << 500 << QList<int>{150, 150, 100, 100};
        // With no list, 300 pixels is split evenly across four columns at 75 each.
        QTest::newRow("none given") << QString() << 4 << 300 << QList<int>{75, 75, 75, 75};
        // 50% of 200 gives 100 for the first column. The two columns with no entry share the
        // remaining 100 at 50 each.
        QTest::newRow("fewer than columns") << QStringLiteral("50%") << 3 << 200 << QList<int>{100, 50, 50};
        QTest::newRow("pixels") << QStringLiteral("40,*") << 2 << 100 << QList<int>{40, 60};
        // 80% plus 40% already exceeds the total, so the star gets 0 rather than a negative width.
        QTest::newRow("over full") << QStringLiteral("80%,40%,*") << 3 << 100 << QList<int>{80, 40, 0};
    }
    void columnWidths()
    {
        QFETCH(QString, widthList);
        QFETCH(int, columns);
        QFETCH(int, total);
        QFETCH(QList<int>, widths);
        QCOMPARE(controls::columnPixelWidths(widthList, columns, total), widths);
    }

    void keyTexts()
    {
        // Each named key maps to a one-character string holding the given character code.
        const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Home, 1},      {Qt::Key_PageUp, 11},
                                                {Qt::Key_PageDown, 12}, {Qt::Key_Left, 28},
                                                {Qt::Key_Right, 29},    {Qt::Key_Return, 13}};
        for (const auto &[key, code] : keys) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QCOMPARE(controls::keyText(&e), QString(QChar(code)));
        }
        // A key carrying event text returns that text unchanged.
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCOMPARE(controls::keyText(&a), QStringLiteral("a"));
    }

    // The line spacing is drawn: every line of a paragraph, and the first
    // line of the next, starts the spacing times a line's height below the
    // line before (the rich-text layout's proportional height).
    void lineSpacingIsDrawn()
    {
        // The area is made 120 pixels wide so that the long first paragraph wraps. The lambda
        // records the caret's vertical step for each move down, which covers the wrapped lines as
        // well as the paragraph breaks.
        const auto lineSteps = [](double spacing) {
            TextArea area;
            area.resize(120, 400);
            area.show();
            area.setLineSpacing(spacing);
            area.setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve\nnext\nlast"));
            QList<int> steps;
            QTextCursor c(area.document());
            int top = area.cursorRect(c).top();
            while (c.movePosition(QTextCursor::Down)) {
                const int next = area.cursorRect(c).top();
                steps << next - top;
                top = next;
            }
            return steps;
        };
        const QList<int> single = lineSteps(1.0), spaced = lineSteps(1.4);
        // At least four steps means at least five lines on screen, so the first paragraph spans at
        // least three of them.
        QVERIFY2(single.size() >= 4, "the first paragraph wraps");
        QCOMPARE(spaced.size(), single.size());
        // Each step at spacing 1.4 must be within 1.5 pixels of 1.4 times the matching step at
        // spacing 1.0. The 1.5 pixels allow for rounding to whole pixels.
        for (qsizetype i = 0; i < single.size(); ++i)
            QVERIFY2(qAbs(spaced[i] - 1.4 * single[i]) <= 1.5,
                     qPrintable(QStringLiteral("%1 against %2").arg(spaced[i]).arg(single[i])));
    }

    // The text an area reads is kept up as the document changes, never read
    // whole again, and reads as the document itself would: through typing,
    // deletions, replacements of the same length, formats alone (no
    // change), undo, and every break the document knows. A huge text
    // handed out and still held when the next edits come is copied beside
    // the window: the edits wait for the copy, the text handed out stays as
    // it was, and the text read then holds them all.
    void keptTextFollowsEdits_data()
    {
        // Each row gives the text to type, the line end the area uses when it reads text, and how
        // many copies of the text are inserted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<int>("copies");
        QTest::newRow("plain") << QStringLiteral("one\ntwo\n\nthree") << QStringLiteral("\n") << 1;
        QTest::newRow("every break the document knows")
            << QStringLiteral("a\rb\u2028c\u2029d\ufdd0e\ufdd1f\ng") << QStringLiteral("\n") << 1;
        QTest::newRow("another line end") << QStringLiteral("a\nb\rc") << QStringLiteral("\r") << 1;
        QTest::newRow("a two-character break") << QStringLiteral("a\r\nb") << QStringLiteral("\n") << 1;
        // This row's text is 25 characters long, so 30000 copies make 750,000 characters: the huge
        // case.
        QTest::newRow("huge, copied beside") << QStringLiteral("one two three\n\nfour five\n")
                                             << QStringLiteral("\n") << 30000;
    }
    void keptTextFollowsEdits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, lineEnd);
        QFETCH(int, copies);
        TextArea area;
        // The line end must be set before any text goes in; the separators are read back as this
        // string.
        area.setLineEnd(lineEnd);
        QTextCursor c(area.document());
        c.insertText(typed.repeated(copies));
        // What the document holds, read whole and made as the area reads it.
        const auto asRead = [&] {
            // toRawText() keeps the document's own paragraph and line separators. Replacing both
            // with the line end gives the text the area should report.
            QString raw = area.document()->toRawText();
            raw.replace(QChar::ParagraphSeparator, lineEnd).replace(QChar::LineSeparator, lineEnd);
            return raw;
        };
        QCOMPARE(area.text(), asRead());
        // The handed-out copy is held across the edits below, and must keep its old content.
        const QString handedOut = area.text();
        const QString before = handedOut;
        // characterCount() includes the final paragraph separator. For the "plain" row that is 14
        // + 1 = 15, so middle is 7, just before the second break.
        const int middle = area.document()->characterCount() / 2;
        c.setPosition(middle);
        // Insert two characters and then delete one, for a net gain of one "x".
        c.insertText("xy");                  // typing
        c.deletePreviousChar();              // a deletion
        // Characters at positions 1 and 2 are replaced by two others, so the length stays the
        // same.
        c.setPosition(1);
        c.setPosition(3, QTextCursor::KeepAnchor);
        c.insertText("QQ");                  // the same length, other characters
        QTextCharFormat red;
        red.setForeground(Qt::red);
        c.setPosition(0);
        c.setPosition(middle, QTextCursor::KeepAnchor);
        // Only the format changes here, so the text the area reads must not change.
        c.mergeCharFormat(red);              // formats alone
        QCOMPARE(area.text(), asRead());
        // The text handed out earlier is unaffected by all the edits.
        QCOMPARE(handedOut, before);
        // After the undo, the text still matches the document.
        area.undo();
        QCOMPARE(area.text(), asRead());
        c.movePosition(QTextCursor::End);
        c.insertText("end\n");
        QCOMPARE(area.text(), asRead());
    }

    // Text put in through the area keeps the characters Qt's document
    // takes for breaks of its own (the document shows one line a paragraph
    // and reads them back), through an edit, its undo, a swap of documents
    // and a text read again; a line break typed (Shift+Enter) reads as the line
    // end. A text put in among the document's takes the document's
    // stand-ins (made then when it had none) and is refused when it holds
    // one of them itself.
    void keptCharactersReadBack()
    {
        // Three line feeds make four blocks. The U+2029 inside the text is kept as a character and
        // does not split a block.
        const QString text = QStringLiteral("Title\u2028sub\n\nBefore\ufdd0after.\u2029x\ufdd1y\n");
        TextArea area;
        area.setText(text);
        QCOMPARE(area.text(), text);
        QCOMPARE(area.document()->blockCount(), 4);

        QTextCursor c(area.document());
        c.setPosition(int(text.indexOf("after")));
        area.setTextCursor(c);
        // Shift+Return inserts a line break within the paragraph, and the area reads it back as
        // its line end, "\n".
        QTest::keyClick(&area, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&area, "typed");
        QCOMPARE(area.text(), QString(text).insert(text.indexOf("after"), "\ntyped"));
        // Two undos take back the typed word and the line break, leaving the original text.
        area.undo();
        area.undo();
        QCOMPARE(area.text(), text);

        // Another document shown meanwhile, with its own text.
        const QString other = QStringLiteral("\ufdd2\u2028\ufdd3");
        // swapDocument returns the document it replaces, so held now owns the original and keeps
        // it alive while the other document is shown.
        std::unique_ptr<QTextDocument> held = area.swapDocument(area.newDocument());
        editing::textReset(&area, other);
        QCOMPARE(area.text(), other);
        // Swapping the original back returns the other document into held, and the original text
        // must read back unchanged.
        held = area.swapDocument(std::move(held));
        QCOMPARE(area.text(), text);

        // Among the text: with the document's stand-ins; refused when it
        // holds one of them; made for a document that has none.
        const std::optional<QString> in = area.textToInsert(QStringLiteral("\u2029!"));
        QVERIFY(in);
        QTextCursor(area.document()).insertText(*in);
        QCOMPARE(area.text(), "\u2029!" + text);
        const QString standIn = area.document()->toRawText().mid(2 + text.indexOf(QChar(0x2028)), 1);
        QVERIFY(standIn != QChar(0x2028));
        QVERIFY(!area.textToInsert("x" + standIn));
        // The document swapped out here is dropped at once, because the returned pointer is not
        // kept.
        area.swapDocument(area.newDocument());
        area.setText(QStringLiteral("plain\n"));
        const std::optional<QString> first = area.textToInsert(QStringLiteral("\ufdd1"));
        QVERIFY(first);
        QTextCursor(area.document()).insertText(*first);
        QCOMPARE(area.text(), QStringLiteral("\ufdd1plain\n"));

        // Read again, as the document would.
        area.swapDocument(std::move(held));
        const QString read = area.text();
        QCOMPARE(read, other);
        // Inserting an empty string leaves the text as it was.
        area.insertPlainText(QString());
        QCOMPARE(area.text(), other);
    }

    // A text taller than Qt's rich-text layout can count (2^25 pixels in
    // 26.6 fixed point; a book of 100,000 short chapters in the editor) is
    // laid out with a positive height, scrolls to its middle and its end,
    // and shows them, also after a change of width; that layout wrapped to
    // a negative height and showed nothing. Few lines, each made tall by
    // its spacing, pass the limit.
    void tallTextIsShownToItsEnd()
    {
        // A hang fails the test instead of blocking the run.
        std::thread([] {
            // A detached watchdog: three minutes after this test starts it ends the whole process
            // with qFatal, unless the process has already exited.
            std::this_thread::sleep_for(std::chrono::minutes(3));
            qFatal("the text area's layout did not end");
        }).detach();
        // Each line some 900 pixels, less than the view's height.
        TextArea area;
        // At 1200 pixels, the view is taller than a single line of about 900 pixels.
        area.resize(400, 1200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, testenv::kProgramBound));
        // Spacing 50 makes each line about 900 pixels tall. 60000 lines then come to around 54
        // million pixels, beyond the 2^25 limit of 33,554,432.
        area.setLineSpacing(50.0);
        const int count = 60000;
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("Line %1").arg(i);
        area.setText(lines.join('\n'));

        // The blocks laid out one under the other: their heights add up to
        // more than the limit, none is empty or negative.
        QAbstractTextDocumentLayout *layout = area.document()->documentLayout();
        qreal height = 0;
        // Each block's height must be positive, and the heights together must pass the limit.
        for (QTextBlock b = area.document()->begin(); b.isValid(); b = b.next()) {
            const QRectF box = layout->blockBoundingRect(b);
            QVERIFY(box.height() > 0);
            height += box.height();
        }
        QVERIFY2(height > 33554432.0, qPrintable(QString::number(height)));

        // Grabs the viewport and reports whether any pixel in the given rows differs from the base
        // colour. The rows are first clipped to the image.
        const auto inked = [&area](const QRect &band) {
            const QImage shot = area.viewport()->grab().toImage();
            const QColor base = area.palette().color(QPalette::Base);
            for (int y = qMax(0, band.top()); y <= qMin(shot.height() - 1, band.bottom()); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixelColor(x, y) != base)
                        return true;
            return false;
        };
        // The last line, where the area shows it: inside the view, drawn,
        // and found there by a click.
        const auto lastLineShown = [&] {
            QTextCursor end(area.document());
            end.movePosition(QTextCursor::End);
            const QRect caret = area.cursorRect(end);
            return area.viewport()->rect().contains(caret.center()) && inked(caret)
                   && area.cursorForPosition(caret.center()).block() == end.block();
        };
        QScrollBar *bar = area.verticalScrollBar();
        // Repeated at a narrower width, which rewraps the text and lays it out again.
        for (int width : {400, 300}) {
            area.resize(width, 1200);
            QApplication::processEvents();
            // The scroll bar must have a range; a height that had wrapped to a negative value
            // would leave it at 0.
            QVERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            QVERIFY2(lastLineShown(), qPrintable(QString::number(width)));
            // Half way down the bar: the middle of the text, drawn.
            bar->setValue(bar->maximum() / 2);
            QApplication::processEvents();
            const int top = area.cursorForPosition(QPoint(4, 4)).blockNumber();
            // Halfway down the bar, the top block must be within count / 100 = 600 of block 30000.
            QVERIFY2(qAbs(top - count / 2) < count / 100, qPrintable(QString::number(top)));
            QVERIFY(inked(area.viewport()->rect()));
        }
        // The end of the text can be reached, edited and seen.
        area.moveCursor(QTextCursor::End);
        area.insertPlainText(QStringLiteral(" and more"));
        QApplication::processEvents();
        QVERIFY(area.text().endsWith(QStringLiteral("Line %1 and more").arg(count - 1)));
        QVERIFY(lastLineShown());
    }
};

VAXO_TEST_MAIN(TstControls)
#include "tst_controls.moc"
