#pragma once
// The application object.

#include <QApplication>

class App : public QApplication {
    Q_OBJECT
public:
    App(int &argc, char **argv);

    // The application open sequence: take (construct) the main window,
    // show it, put the caret at the start, clear the focus.
    void Event_Open();

protected:
    bool event(QEvent *e) override;

private:
    void Event_OpenDocument(const QString &path);
};

namespace vaxo {
// Process set-up before the application object exists: the GStreamer media
// backend, and the WebEngine sandbox turned off when running as root
// (Chromium refuses to start as root otherwise).
void prepareEnvironment();
}  // namespace vaxo
