/*
 * Plays a named WAV from the resources by copying it into the private temporary folder and
 * pointing a player, created on first use, at that copy. play() counts the call and emits played()
 * before anything else, so both happen even when no sound can play.
 */
#include "kits/soundplayer.h"

#include "kits/places.h"
#include "kits/textfile.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

SoundPlayer::SoundPlayer(QObject *parent)
    : QObject(parent)
{
}

void SoundPlayer::setMovie(const QString &name)
{
    m_movie = name;
}

QString SoundPlayer::soundFile(const QString &name)
{
    // For the name "beeper22" this is ":/resources/sounds/beeper22.wav".
    const QString res = QStringLiteral(":/resources/sounds/") + name + QStringLiteral(".wav");
    QFile in(res);
    const FolderItem tmp = Places::temporary();
    if (tmp.isNone() || !in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = in.readAll();
    const QString out = tmp.child(name + QStringLiteral(".wav")).nativePath();
    QFile existing(out);
    // A copy with the same bytes is reused, so repeated plays do not write the file again.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return out;
    if (!textfile::writeBytes(out, data).ok)
        return {};
    return out;
}

void SoundPlayer::play()
{
    ++m_plays;
    qDebug().noquote() << "sound:" << m_movie;
    emit played();
    // With VAXO_VOICE unset the default "1" applies; only "0" turns sound off.
    if (m_movie.isEmpty() || QMediaDevices::defaultAudioOutput().isNull()
        || qEnvironmentVariable("VAXO_VOICE", "1") == u"0")
        return;
    const QString file = soundFile(m_movie);
    if (file.isEmpty())
        return;
    // Both objects are children of this player, so they are deleted with it.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
    }
    // Stopping first means a sound that is still playing starts over from the new source.
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
}
