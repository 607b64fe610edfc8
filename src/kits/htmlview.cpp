#include "kits/htmlview.h"

#include "kits/places.h"
#include "kits/textfile.h"

#include <QDebug>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <atomic>

namespace {
std::atomic<int> g_pageCounter{0};
}

HtmlView::HtmlView(QWidget *parent)
    : QWebEngineView(parent)
{
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString &t) {
        if (showsGeneratedPage())
            emit titleMessage(t);
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loaded = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = true;
        const QStringList scripts = std::exchange(m_pendingScripts, {});
        for (const QString &s : scripts)
            page()->runJavaScript(s);
        emit pageLoaded(ok);
    });
}

HtmlView::~HtmlView()
{
    removeFile();
}

void HtmlView::removeFile()
{
    if (!m_file.isEmpty())
        QFile::remove(m_file);
    m_file.clear();
}


bool HtmlView::showsGeneratedPage() const
{
    return m_generated && url().adjusted(QUrl::RemoveFragment) == m_pageUrl;
}

void HtmlView::loadPage(const QString &html)
{
    m_pageText = html;
    m_generated = true;
    m_pendingScripts.clear();
    const FolderItem tmp = Places::temporary();
    const QString file = tmp.isNone() ? QString()
                                      : tmp.child(QStringLiteral("page-%1.html").arg(++g_pageCounter))
                                            .nativePath();
    if (file.isEmpty() || !textfile::write(file, html).ok) {
        // No private folder to serve from: small pages still show.
        qDebug() << "htmlview: page served from memory";
        removeFile();
        m_pageUrl = QUrl(QStringLiteral("about:blank"));
        setHtml(html, m_pageUrl);
        return;
    }
    const QString old = m_file;
    m_file = file;
    m_pageUrl = QUrl::fromLocalFile(file);
    m_loaded = false;
    load(m_pageUrl);
    if (!old.isEmpty())
        QFile::remove(old);
}

void HtmlView::loadUrl(const QUrl &url)
{
    m_pageText.clear();
    m_generated = false;
    m_pendingScripts.clear();
    removeFile();
    load(url);
}

void HtmlView::runScript(const QString &script)
{
    if (!m_loaded)
        m_pendingScripts << script;
    else
        page()->runJavaScript(script);
}
