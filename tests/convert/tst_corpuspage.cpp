// The corpus's novel as the book, in the real preview and in howto5.html
// as a browser shows them: no paragraph inside a mark that an earlier
// block opened (by the computed style of each paragraph and by its
// ancestors), and every chunk holds what its block's HTML alone makes.

#include "convert/bookpageview.h"
#include "corpusbook.h"
#include "export/html5writer.h"
#include "previewfixture.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"
#include "webtest.h"
#include "window/window1.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QTemporaryDir>

namespace {

// Counts, over every paragraph of every chunk: those inside a mark
// element (b, i, code, em, strong, span) and those whose computed style is
// bold or italic (no paragraph of a block is either by itself); and the
// chunks whose elements differ from their block's HTML parsed alone.
const char *const kCheck = R"JS(
(function(){
  var blocks = window.vaxoBlocks || [];
  var total = 0, inMarks = 0, styled = 0, unlike = [];
  document.querySelectorAll('div[id^="chunk"]').forEach(function(c) {
    var n = parseInt(c.id.slice(5), 10);
    c.querySelectorAll('p').forEach(function(p) {
      total++;
      for (var up = p.parentElement; up; up = up.parentElement)
        if (/^(B|I|CODE|EM|STRONG|SPAN)$/.test(up.tagName)) { inMarks++; break; }
      var s = getComputedStyle(p);
      if (parseInt(s.fontWeight, 10) >= 600 || s.fontStyle === 'italic') styled++;
    });
    if (typeof blocks[n] === 'string') {
      var alone = document.createElement('div');
      alone.innerHTML = blocks[n];
      var shown = c.cloneNode(true);
      while (shown.attributes.length) shown.removeAttribute(shown.attributes[0].name);
      if (!alone.isEqualNode(shown)) unlike.push(n);
    }
  });
  return JSON.stringify({paragraphs: total, inMarks: inMarks, styled: styled, unlike: unlike.slice(0, 10),
                         unlikeCount: unlike.length});
})()
)JS";

QJsonObject check(QWebEngineView *view, const std::vector<qxm::BlockRow> &rows)
{
    QJsonArray blocks;
    for (const qxm::BlockRow &row : rows) {
        const QString &html = row[qxm::glbchtml];
        blocks.append(html.contains("autotoc", Qt::CaseInsensitive) ? QJsonValue() : QJsonValue(html));
    }
    webtest::evaluate(view, "window.vaxoBlocks=" + QString::fromUtf8(QJsonDocument(blocks).toJson(QJsonDocument::Compact))
                                + ";1");
    return QJsonDocument::fromJson(webtest::evaluate(view, kCheck).toString().toUtf8()).object();
}

}  // namespace

class TstCorpusPage : public QObject {
    Q_OBJECT
private slots:
    void noMarkRunsOn()
    {
        const QString book = corpusbook::readBook(corpusbook::defaultNovelPath());
        if (book.isEmpty())
            QSKIP(qPrintable("the corpus's novel is not at " + corpusbook::defaultNovelPath() + " (set VAXO_CORPUS_DIR)"));
        const std::unique_ptr<Window1> w = previewfixture::openLoaded(book);
        QVERIFY(w);
        const std::vector<qxm::BlockRow> &rows = w->blockTable()->rows();
        QVERIFY(rows.size() > 2000);

        const QJsonObject preview = check(w->HTMLViewer2, rows);
        qInfo().noquote() << "the preview:" << QJsonDocument(preview).toJson(QJsonDocument::Compact);
        QVERIFY(preview["paragraphs"].toInt() > 2000);
        QCOMPARE(preview["inMarks"].toInt(), 0);
        QCOMPARE(preview["styled"].toInt(), 0);
        QCOMPARE(preview["unlikeCount"].toInt(), 0);

        // howto5.html as the output run writes it, opened from its file.
        QTemporaryDir dir;
        const QString path = dir.filePath("howto5.html");
        testenv::writeFile(path, html5writer::desktopPage(w->ghall(), qxm::imagesFolderUrl(w->gimagesfolder)));
        QWebEngineView page;
        page.resize(1000, 800);
        page.show();
        QSignalSpy loaded(&page, &QWebEngineView::loadFinished);
        page.load(QUrl::fromLocalFile(path));
        QVERIFY(loaded.wait(testenv::kLargePageBound));
        QCOMPARE(loaded.first().first().toBool(), true);
        const QJsonObject desktop = check(&page, rows);
        qInfo().noquote() << "howto5.html:" << QJsonDocument(desktop).toJson(QJsonDocument::Compact);
        QCOMPARE(desktop["paragraphs"].toInt(), preview["paragraphs"].toInt());
        QCOMPARE(desktop["inMarks"].toInt(), 0);
        QCOMPARE(desktop["styled"].toInt(), 0);
        QCOMPARE(desktop["unlikeCount"].toInt(), 0);
    }
};

VAXO_TEST_MAIN(TstCorpusPage)
#include "tst_corpuspage.moc"
