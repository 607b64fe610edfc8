/*
 * Checks a fresh Window1State's starting values, that the twelve column indexes run 0 to 11 in
 * their listed order, and that Window1::existing() points at a live window only while it is in
 * scope and is null before and after.
 */
#include "chapters/chapterview.h"
#include "testenv.h"
#include "window/window1.h"

#include <QVariant>

class TstState : public QObject {
    Q_OBJECT
private slots:
    void valuesAtConstruction()
    {
        const Window1State s;
        QCOMPARE(s.galwaysshowbuttons, 1);
        QCOMPARE(s.gbackdroppicturenumber, 1);
        QCOMPARE(s.glasts, QStringLiteral("\"xxxxx\""));
        // The stored text is five x characters wrapped in double quotes, so its length is 7.
        QCOMPARE(s.glasts.size(), 7);
        // gsaveit starts with six slots, each of them an empty string.
        QCOMPARE(s.gsaveit.size(), 6);
        for (const QString &t : s.gsaveit)
            QVERIFY(t.isEmpty());
        QCOMPARE(s.gediton, 0);
        QCOMPARE(s.gskipdoresize, 0);
        QCOMPARE(s.gh1black, 0);
        QCOMPARE(s.gh2black, 0);
        QVERIFY(!s.mygalleryisvisible);
        QVERIFY(s.geol.isEmpty() && s.gmyfilename.isEmpty());
        QVERIFY(s.gvaf.isNone() && s.gimagesfolder.isNone() && s.gfilepath.isNone());
        QCOMPARE(s.leftmar, 0.0);
        QCOMPARE(s.gmypagenumber, 0);
    }

    void columnIndexes()
    {
        const int cols[] = {Window1State::glbcn, Window1State::glbcbumper, Window1State::glbccell2,
                            Window1State::glbctag, Window1State::glbchtml, Window1State::glbclink5,
                            Window1State::glbcimagewidth, Window1State::glbcimageheight,
                            Window1State::glbcimagename, Window1State::glbcimageurl,
                            Window1State::glbcpdfp, Window1State::glbcpdfh};
        // Each constant must equal its position in cols, so reordering or inserting a column
        // breaks this.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(cols[i], i);
    }

    void singleInstance()
    {
        // Nothing may be registered before the block, so an earlier test that left a window alive
        // fails here.
        QVERIFY(!Window1::existing());
        {
            Window1 w;
            QCOMPARE(Window1::existing(), &w);
            QCOMPARE(w.windowTitle(), QStringLiteral("vaxo! --  a word processor for authors"));
            QCOMPARE(w.chapterView().gallorone(), QStringLiteral("all"));
            QCOMPARE(w.chapterView().gshownchapter(), -1);
            QVERIFY(w.chapterView().gchapters().isEmpty() && w.chapterView().gwhole().isEmpty());
        }
        QVERIFY(!Window1::existing());
    }
};

VAXO_TEST_MAIN(TstState)
#include "tst_state.moc"
