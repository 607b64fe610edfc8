/*
 * Records every speak and beep in the debug log and in a mutex-guarded log cut to logLimit()
 * entries. When the constructor finds a voice wanted, speak also queues the word to a VoiceWorker
 * on a low-priority thread, which synthesises PCM with espeak-ng and posts it to a VoicePlayer on
 * the constructing thread. The player plays one clip at a time through a QAudioSink and starts the
 * next once the sink goes idle or stops.
 */
#include "kits/notifier.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QDebug>
#include <QMediaDevices>
#include <QThread>

#include <atomic>
#include <espeak-ng/speak_lib.h>

namespace {
// espeak-ng keeps global state: one synthesis at a time.
std::mutex g_espeakMutex;
// Set by the first synthesize call only; -1 is kept, so a failed initialisation is never retried.
int g_espeakState = 0;  // 0 untried, 1 ready, -1 unavailable
int g_espeakRate = 22050;

// espeak calls this during espeak_Synth for each chunk; user_data is the caller's QByteArray,
// which gets two bytes per sample. Returning 0 lets synthesis go on.
int collectPcm(short *wav, int samples, espeak_EVENT *events)
{
    if (wav && samples > 0 && events && events->user_data)
        static_cast<QByteArray *>(events->user_data)
            ->append(reinterpret_cast<const char *>(wav), samples * int(sizeof(short)));
    return 0;
}
}  // namespace

QByteArray Notifier::synthesize(const QString &word, int *sampleRate)
{
    std::lock_guard lock(g_espeakMutex);
    if (g_espeakState == 0) {
        // Synchronous output makes espeak_Synth return only after all samples have gone through
        // collectPcm; the result is the sample rate.
        g_espeakRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (g_espeakRate <= 0) {
            g_espeakState = -1;
            qDebug() << "notifier: no voice available";
        } else {
            espeak_SetSynthCallback(&collectPcm);
            espeak_SetVoiceByName("en");
            g_espeakState = 1;
        }
    }
    if (sampleRate)
        *sampleRate = g_espeakRate;
    QByteArray pcm;
    if (g_espeakState != 1)
        return pcm;
    const QByteArray utf8 = word.toUtf8();
    // The length counts the terminating null; &pcm reaches collectPcm as user_data.
    espeak_Synth(utf8.constData(), size_t(utf8.size() + 1), 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                 nullptr, &pcm);
    return pcm;
}

// Synthesises words into 16-bit mono PCM on its own thread.
class VoiceWorker : public QObject {
    Q_OBJECT
public:
    std::atomic<int> pending{0};

public slots:
    void say(const QString &word)
    {
        // Decremented before synthesising, so speak may post another word while this one is being
        // made.
        --pending;
        int rate = 0;
        const QByteArray pcm = Notifier::synthesize(word, &rate);
        if (!pcm.isEmpty())
            emit pcmReady(pcm, rate);
    }

signals:
    void pcmReady(const QByteArray &pcm, int sampleRate);
};

// Plays synthesised words one after the other on the GUI thread.
class VoicePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void play(const QByteArray &pcm, int sampleRate)
    {
        // With nine clips waiting the oldest is dropped before the push, so the queue never
        // exceeds nine.
        if (m_queue.size() > 8)
            m_queue.pop_front();
        m_queue.push_back({pcm, sampleRate});
        if (!m_sink)
            next();
    }

private:
    void next()
    {
        if (m_sink) {
            m_sink->deleteLater();
            m_sink = nullptr;
        }
        if (m_buffer) {
            m_buffer->deleteLater();
            m_buffer = nullptr;
        }
        if (m_queue.empty())
            return;
        auto [pcm, rate] = m_queue.front();
        m_queue.pop_front();
        QAudioFormat fmt;
        fmt.setSampleRate(rate);
        fmt.setChannelCount(1);
        fmt.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice dev = QMediaDevices::defaultAudioOutput();
        // Without a device for 16-bit mono at this rate, every waiting clip is dropped and
        // playback stays stopped until play is called again.
        if (dev.isNull() || !dev.isFormatSupported(fmt)) {
            m_queue.clear();
            return;
        }
        m_buffer = new QBuffer(this);
        m_buffer->setData(pcm);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(dev, fmt, this);
        // Idle means the buffer ran out; the queued call lets next delete this sink only after its
        // signal has returned.
        connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::IdleState || s == QAudio::StoppedState)
                QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
        });
        m_sink->start(m_buffer);
    }

    std::deque<std::pair<QByteArray, int>> m_queue;
    QAudioSink *m_sink = nullptr;
    QBuffer *m_buffer = nullptr;
};

Notifier &Notifier::instance()
{
    static Notifier *n = new Notifier;  // lives for the whole process
    return *n;
}

Notifier::Notifier()
{
    // The voice runs only where sound can be heard; VAXO_VOICE=0 turns it off.
    const bool wanted = qEnvironmentVariable("VAXO_VOICE", "1") != u"0";
    // Needs a QApplication and a default output; otherwise m_voiceOn stays false and speak only
    // logs.
    if (wanted && qobject_cast<QApplication *>(QCoreApplication::instance())
        && !QMediaDevices::defaultAudioOutput().isNull()) {
        m_voiceOn = true;
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("voice"));
        m_worker = new VoiceWorker;
        m_worker->moveToThread(m_thread);
        m_player = new VoicePlayer;
        connect(m_worker, &VoiceWorker::pcmReady, m_player, &VoicePlayer::play, Qt::QueuedConnection);
        m_thread->start(QThread::LowPriority);
        // Ties shutdown to the application's end; instance() itself never deletes the object.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &Notifier::shutdown);
    }
}

Notifier::~Notifier()
{
    shutdown();
}

void Notifier::shutdown()
{
    if (!m_thread)
        return;
    m_thread->quit();
    // Up to two seconds for a word being synthesised to finish before the worker is deleted.
    m_thread->wait(2000);
    delete m_worker;
    delete m_thread;
    delete m_player;
    m_worker = nullptr;
    m_thread = nullptr;
    m_player = nullptr;
    m_voiceOn = false;
}

void Notifier::record(Entry::Kind kind, const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back({kind, text});
    // Beyond 2000 entries the oldest go first: the 2001st push drops the first entry.
    while (m_log.size() > size_t(logLimit()))
        m_log.pop_front();
}

void Notifier::speak(const QString &word)
{
    qDebug().noquote() << "speak:" << word;
    record(Entry::Speak, word);
    // At most four words wait for synthesis; later ones are only logged until the worker catches
    // up.
    if (m_voiceOn && m_worker && m_worker->pending.load() < 4) {
        ++m_worker->pending;
        QMetaObject::invokeMethod(m_worker, "say", Qt::QueuedConnection, Q_ARG(QString, word));
    }
}

void Notifier::beep()
{
    qDebug().noquote() << "beep";
    record(Entry::Beep, QString());
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

std::deque<Notifier::Entry> Notifier::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

QStringList Notifier::spoken() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const Entry &e : m_log)
        if (e.kind == Entry::Speak)
            out << e.text;
    return out;
}

int Notifier::beeps() const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Entry &e : m_log)
        n += e.kind == Entry::Beep;
    return n;
}

void Notifier::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

#include "notifier.moc"
