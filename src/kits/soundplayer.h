#pragma once
// The finish-sound player: our own short sound from the resources, played
// once each time it is told to, through Qt Multimedia (GStreamer backend).
// With no audio device it only counts and logs.

#include <QObject>
#include <QString>

class QMediaPlayer;
class QAudioOutput;

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr);

    // The sound resource by name ("beeper22"); set again after each play so
    // that it can play the next time.
    void setMovie(const QString &name);
    QString movie() const { return m_movie; }

    void play();
    int playCount() const { return m_plays; }

    // The file the named sound is played from (copied out of the resources
    // into the private temporary folder); empty when there is none.
    static QString soundFile(const QString &name);

signals:
    void played();

private:
    QString m_movie;
    int m_plays = 0;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};
