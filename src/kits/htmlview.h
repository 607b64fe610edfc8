#pragma once
// The program's HTML viewer over QWebEngineView. Pages the program
// generates are loaded with loadPage(); the view reports the page's title
// changes as title messages only while it shows such a page.

#include <QUrl>
#include <QWebEngineView>

class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);

    // Loads a page that the program generated. baseFolder, when given, is
    // the folder that relative picture names are looked up in.
    void loadPage(const QString &html, const QString &baseFolder = QString());
    // The text of the generated page shown last (empty after loadUrl).
    QString pageText() const { return m_pageText; }
    bool showsGeneratedPage() const { return m_generated; }

    // Loads any other address; its titles are not reported.
    void loadUrl(const QUrl &url);

    // Runs script in the page shown.
    void runScript(const QString &script);

signals:
    // A title that a generated page set.
    void titleMessage(const QString &title);

private:
    QString m_pageText;
    bool m_generated = false;
};
