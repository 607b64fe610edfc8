/*
 * Runs shelf::readCover over cover files on Qt's thread pool and passes each picture on through
 * signals, with its canvas number. m_canvases stays parallel to the mapped paths, so result i
 * belongs to m_canvases[i].
 */
#include "views/coverreader.h"

#include "views/shelfcore.h"

#include <QtConcurrent/QtConcurrentMap>

CoverReader::CoverReader(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<QImage>::resultReadyAt, this, [this](int i) {
        // Results whose index falls outside the current canvas list are dropped.
        if (i >= 0 && i < m_canvases.size())
            emit coverRead(m_canvases[i], m_watcher.resultAt(i));
    });
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        m_reading = false;
        emit finished();
    });
}

CoverReader::~CoverReader()
{
    // Pictures not yet begun are not read; the ones being read finish on
    // their own and are dropped.
    m_watcher.disconnect(this);
    m_watcher.cancel();
}

void CoverReader::start(const QList<std::pair<int, QString>> &covers)
{
    m_watcher.cancel();
    QStringList paths;
    m_canvases.clear();
    for (const auto &[canvas, path] : covers) {
        m_canvases << canvas;
        paths << path;
    }
    m_reading = true;
    m_watcher.setFuture(QtConcurrent::mapped(paths, shelf::readCover));
}
