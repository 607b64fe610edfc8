#pragma once
// Reads the library's cover pictures on worker threads, so neither the
// start-up nor the library view waits for them. Each picture read (or found
// unreadable: a null image) is handed back on the GUI thread with the
// canvas it belongs to. The workers only read files.
//
//     reader->start({{1, "/…/Fiction/Moby/Moby.jpg"}, ...});
//     connect(reader, &CoverReader::coverRead, ..., [](int canvas, const QImage &picture) { ... });

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class CoverReader : public QObject {
    Q_OBJECT
public:
    explicit CoverReader(QObject *parent = nullptr);
    ~CoverReader() override;

    // Reads the pictures of `covers` (canvas, file), dropping whatever an
    // earlier start has not handed back yet.
    void start(const QList<std::pair<int, QString>> &covers);
    // True from start until every picture has been handed back.
    bool isReading() const { return m_reading; }

signals:
    void coverRead(int canvas, const QImage &picture);
    void finished();

private:
    QFutureWatcher<QImage> m_watcher;
    QList<int> m_canvases;
    bool m_reading = false;
};
