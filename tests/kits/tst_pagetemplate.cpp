/*
 * Checks the text pageTemplateText returns: its line form, a few fixed lines, and the PNG picture
 * embedded in it as base64. The template stops at the opening body tag, so pages are built by
 * appending their own markup and closing tags, as the view tests do.
 */
#include "kits/pagetemplate.h"
#include "testenv.h"

#include <QImage>
#include <QRegularExpression>

class TstPageTemplate : public QObject {
    Q_OBJECT
private slots:
    void form()
    {
        const QString t = pageTemplateText();
        QVERIFY(t.endsWith(u'\r'));
        QVERIFY(!t.contains(u'\n'));
        // Since the text ends in CR, splitting leaves an empty last part after the final line.
        const QStringList lines = t.split(u'\r');
        QCOMPARE(lines.size(), 91);  // 90 lines, each ended by CR
        QCOMPARE(lines[0], QStringLiteral("<!doctype html><html lang=\"en-us\">"));
        QCOMPARE(lines[3], QStringLiteral("mytitle"));
        QCOMPARE(lines[13], QStringLiteral("p {text-indent:1.2em; text-align:justify; margin-left:1em; "
                                           "margin-right:1em;color:black;line-height:150%}}"));
        QCOMPARE(lines[80], QStringLiteral(".audiovideo}"));
        QCOMPARE(lines[89], QStringLiteral("<body style=width:98%;max-width:789px;margin:0;margin-left:auto;"
                                           "margin-right:auto;overflow-x:hidden;>"));
        QCOMPARE(t.count(QStringLiteral("<body style=width:98%;")), 1);
        // No closing tags and no script are allowed, because callers add the body content and
        // close the page themselves.
        QVERIFY(!t.contains(QStringLiteral("</body>")) && !t.contains(QStringLiteral("</html>")));
        QVERIFY(!t.contains(QStringLiteral("<script")));
        QVERIFY(t.contains(QStringLiteral(".gourdborder {background-color:transparent;")));
        for (QChar c : t)
            QVERIFY(c.unicode() < 128);
    }

    void picture()
    {
        const QString t = pageTemplateText();
        // The character class stops at the quote, so the capture is only the base64 run that
        // directly precedes "')".
        const QRegularExpression re(QStringLiteral("base64,([A-Za-z0-9+/=]+)'\\)"));
        const auto m = re.match(t);
        QVERIFY(m.hasMatch());
        const QByteArray png = QByteArray::fromBase64(m.captured(1).toLatin1());
        const QImage img = QImage::fromData(png, "PNG");
        QCOMPARE(img.size(), QSize(4000, 58));
        QVERIFY(img.hasAlphaChannel());
        // Everything but the picture is the fixed text: 3366 characters.
        QCOMPARE(t.size() - m.captured(1).size(), 3366);
    }
};

VAXO_TEST_MAIN(TstPageTemplate)
#include "tst_pagetemplate.moc"
