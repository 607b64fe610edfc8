#include "kits/htmlview.h"

#include <QWebEnginePage>

HtmlView::HtmlView(QWidget *parent)
    : QWebEngineView(parent)
{
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString &t) {
        if (m_generated)
            emit titleMessage(t);
    });
}

void HtmlView::loadPage(const QString &html, const QString &baseFolder)
{
    m_pageText = html;
    m_generated = true;
    setHtml(html, baseFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(baseFolder + u'/'));
}

void HtmlView::loadUrl(const QUrl &url)
{
    m_pageText.clear();
    m_generated = false;
    load(url);
}

void HtmlView::runScript(const QString &script)
{
    page()->runJavaScript(script);
}
