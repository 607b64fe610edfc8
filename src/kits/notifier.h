#pragma once
// The program's notice channel: short spoken words and the beep.
// Every notice goes to the debug log and into a bounded in-memory log that
// tests read. The voice (espeak-ng on a worker thread, played through Qt
// Multimedia) is best effort: with no voice or no audio device the program
// stays silent, and a call never blocks the caller.

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

class QThread;
class VoiceWorker;
class VoicePlayer;

class Notifier : public QObject {
    Q_OBJECT
public:
    struct Entry {
        enum Kind { Speak, Beep } kind;
        QString text;
    };

    static Notifier &instance();

    // Speaks word aloud (when a voice and audio exist) and logs it.
    void speak(const QString &word);
    // The system beep, logged as a beep.
    void beep();

    // The most recent notices, oldest first (at most logLimit()).
    std::deque<Entry> entries() const;
    // Only the spoken words, oldest first.
    QStringList spoken() const;
    int beeps() const;
    void clearLog();
    static constexpr int logLimit() { return 2000; }

    // True when words are synthesised and played.
    bool voiceOn() const { return m_voiceOn; }

    // The word as 16-bit mono PCM from espeak-ng (empty when there is no
    // voice); sampleRate receives its rate. Runs on the voice thread.
    static QByteArray synthesize(const QString &word, int *sampleRate);

    // Stops the voice thread; called when the application ends.
    void shutdown();

private:
    Notifier();
    ~Notifier() override;
    void record(Entry::Kind kind, const QString &text);

    mutable std::mutex m_mutex;
    std::deque<Entry> m_log;
    bool m_voiceOn = false;
    QThread *m_thread = nullptr;
    VoiceWorker *m_worker = nullptr;
    VoicePlayer *m_player = nullptr;
};

// Shorthands used all over the program.
inline void speak(const QString &word) { Notifier::instance().speak(word); }
inline void beep() { Notifier::instance().beep(); }
