// The recovery copies under every order of their threads: a pause's copy
// (on the pause's worker), the window's keep and an end signal's keep of
// the text handed over, each stopped before each step (decide, write,
// place) and let go in every order the three can take (the write, which
// touches nothing the others share, runs on with the decision unless
// VAXO_ORDERS_ALL asks for every order of the three steps), with nothing
// standing before, with a copy standing, and with a save landing between a
// keep's decision and its placing. After every order: the newest text in
// one copy, which the note names; no second copy and no temporary file;
// and no lock released by a thread that does not hold it (the copies' lock
// stops the program then).
//
// An end signal beside a pause's copy: the signal's thread keeps the text
// handed over while the pause's worker writes (or while the pause's keep is
// held before its placing), and the window's newer text follows; one copy
// of the newest text stands after the run ends, and no temporary file.
//
// This test needs nothing of the window, so that the thread check (make
// test-tsan) builds it with the few units it runs under ThreadSanitizer.

#include "app/bookfile.h"
#include "app/bookfileowner.h"
#include "app/endsignals.h"
#include "app/recoverycopies.h"
#include "bookplace.h"
#include "testbooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {
using Keep = RecoveryCopies::Keep;
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadCheck = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadCheck = true;
#else
constexpr bool kThreadCheck = false;
#endif
#else
constexpr bool kThreadCheck = false;
#endif
using Step = RecoveryCopies::Step;

const QString &kBook = testbooks::kSaved;
// The bound of every wait: a state the program reaches by itself.
constexpr int kStateBound = 20000;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

bool waitFor(const std::function<bool()> &done, const char *what)
{
    QElapsedTimer since;
    since.start();
    while (!done()) {
        if (since.elapsed() > kStateBound) {
            qWarning() << "waited in vain for" << what;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The book's folder under HOME, with the book in it.
using bookplace::Place;
Place freshPlace()
{
    Place p = bookplace::fresh();
    writeBytes(p.folder + "/howto-40.qxm", kBook.toUtf8());
    return p;
}

const QString kHandedOver = kBook + "Handed over at the pause.";
const QString kWindow = kHandedOver + " Typed on.";

// The run the end signal ends (started by the test as a process of its
// own): the text handed over, a pause's copy under way, SIGTERM; the
// signal's thread keeps what was handed over, the window its newer text.
// With `held`, the pause's keep is held before its placing (its copy
// written aside and synced) from before the signal on, for good: past the
// signal's keep's return, to the run's end.
int endedRun(bool held)
{
    const Place p = freshPlace();
    BookFile file;
    file.load(p.names.book());
    file.setSavedText(kBook);
    RecoveryCopies &copies = file.copies();
    std::mutex mutex;
    std::condition_variable changed;
    bool atPlace = false;
    if (held) {
        RecoveryCopies::setStepHook([&](Keep kind, Step step) {
            if (kind != Keep::Pause || step != Step::Place)
                return;
            std::unique_lock<std::mutex> lock(mutex);
            atPlace = true;
            changed.notify_all();
            changed.wait(lock, [] { return false; });
        });
    }
    copies.handOver({kHandedOver, "\n", p.names, {p.home}, p.notes, {}});
    endsignals::watch({[&](int) { copies.keepUnsaved(kWindow, "\n", p.names, {p.home}, p.notes); },
                       [&](int) { copies.keepHandedOver(); }});
    copies.handOver({kHandedOver, "\n", p.names, {p.home}, p.notes, {}}, true);
    if (held) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return atPlace; });
    }
    ::kill(::getpid(), SIGTERM);
    return QCoreApplication::exec();
}

// One keep driven step by step: it runs a step once it is let go, and says
// when it stands before the next one or has ended.
struct Actor {
    Keep kind;
    int granted = 0;  // steps let go
    int reached = 0;  // steps it stands before or ran
    bool ended = false;
};

class Stepper {
public:
    explicit Stepper(std::vector<Keep> kinds)
    {
        for (Keep k : kinds)
            m_actors.push_back({k});
    }
    // The keep's thread, before each step: waits until the step is let go;
    // the steps not in `stops` run on with the one before them.
    void before(Keep kind, Step step, const QList<Step> &stops)
    {
        if (!stops.contains(step))
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        Actor &a = actor(kind);
        ++a.reached;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return a.granted >= a.reached; });
    }
    void ended(Keep kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        actor(kind).ended = true;
        m_changed.notify_all();
    }
    // Lets the actor's next step go, and waits until it stands before the
    // one after or has ended. False when it had ended already.
    bool step(Keep kind, const std::function<bool()> &endedOtherwise)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Actor &a = actor(kind);
        // It first stands before its first step.
        standing(lock, a, 1, endedOtherwise);
        if (a.ended)
            return false;
        ++a.granted;
        m_changed.notify_all();
        standing(lock, a, a.granted + 1, endedOtherwise);
        return true;
    }
    // Lets every step go.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Actor &a : m_actors)
            a.granted = 1000;
        m_changed.notify_all();
    }

private:
    Actor &actor(Keep kind)
    {
        for (Actor &a : m_actors) {
            if (a.kind == kind)
                return a;
        }
        qFatal("no such keep");
    }
    void standing(std::unique_lock<std::mutex> &lock, Actor &a, int reached, const std::function<bool()> &endedOtherwise)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStateBound);
        while (!(a.reached >= reached || a.ended)) {
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
            if (endedOtherwise && endedOtherwise())
                a.ended = true;
            if (std::chrono::steady_clock::now() > deadline)
                qFatal("a keep did not come to its next step");
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Actor> m_actors;
};

// Every order of the actors' steps (each actor's own steps in their
// order): sequences of the actors' names.
void orders(std::vector<int> left, std::vector<int> &now, std::vector<std::vector<int>> *all)
{
    bool any = false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] == 0)
            continue;
        any = true;
        --left[i];
        now.push_back(int(i));
        orders(left, now, all);
        now.pop_back();
        ++left[i];
    }
    if (!any)
        all->push_back(now);
}

QStringList recoveredIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files).filter(QRegularExpression("^howto-40--.*-recovered(-\\d+)?\\.qxm$"));
}

QStringList temporariesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".vaxo-");
}

// The lines of the note beside the book that name copies (a save's line
// there names none).
QStringList noteLines(const QString &folder)
{
    QStringList lines;
    for (const QString &line :
         QString::fromUtf8(bytesOf(folder + "/" + bookfile::recoveryNoteName())).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith("./"))
            lines << line;
    }
    return lines;
}

// Waits for the clock's next second (a copy dated then has a name of its own).
bool nextSecond()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return waitFor([&] { return QDateTime::currentSecsSinceEpoch() > now; }, "the clock's next second");
}

const QString kOlder = kBook + "An older text.";
const QString kNewer = kBook + "A newer text.";

// The run the system calls are traced in: a copy, then a second later a
// newer one in its place; a look at kMarker comes between the two.
const char *const kMarker = "vaxo-the-newer-keep-begins";
int keepRun()
{
    const Place p = freshPlace();
    BookFile file;
    file.load(p.names.book());
    file.setSavedText(kBook);
    if (file.copies().keepUnsaved(kOlder, "\n", p.names, {p.home}, p.notes).isEmpty() || !nextSecond())
        return 2;
    QFile marker(p.folder + "/" + kMarker);
    (void)marker.open(QIODevice::ReadOnly);  // an openat the trace shows
    return file.copies().keepUnsaved(kNewer, "\n", p.names, {p.home}, p.notes).isEmpty() ? 3 : 0;
}
}  // namespace

class TstRecoveryCopies : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { RecoveryCopies::setStepHook({}); }

    // Every order of the three keeps' steps, in three settings.
    void everyOrderKeepsTheNewestTextOnce_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("no copy") << "";
        QTest::newRow("a copy stands") << "copy";
        QTest::newRow("a save lands between decide and place") << "save";
    }
    void everyOrderKeepsTheNewestTextOnce()
    {
        QFETCH(QString, before);
        const std::vector<Keep> kinds{Keep::Pause, Keep::Window, Keep::HandedOver};
        std::vector<std::vector<int>> all;
        std::vector<int> now;
        // Three steps each (decide, write, place), or two.
        const bool everyStep = qEnvironmentVariableIntValue("VAXO_ORDERS_ALL") > 0;
        const int steps = everyStep ? 3 : 2;
        orders({steps, steps, steps}, now, &all);
        // The save lands right after the decision of one keep (each in
        // turn), before that keep places.
        const int landings = before == "save" ? 3 : 1;
        const Place place = freshPlace();
        const QString &home = place.home, &folder = place.folder, &notes = place.notes;
        const BookFile::Names &names = place.names;
        const QString &handedOver = kHandedOver, &window = kWindow;
        int runs = 0;
        for (size_t o = 0; o < all.size(); ++o) {
            for (int landing = 0; landing < landings; ++landing) {
                const QString at = QString("order %1 (%2), landing after %3").arg(o).arg([&] {
                    QString s;
                    for (int i : all[o])
                        s += "PWS"[i];
                    return s;
                }()).arg(landing);
                freshPlace();
                auto file = std::make_unique<BookFile>();
                file->load(names.book());
                file->setSavedText(kBook);
                RecoveryCopies &copies = file->copies();
                if (before == "copy") {
                    copies.handOver({kBook + "An older pause.", "\n", names, {home}, notes, {}}, true);
                    copies.waitForPauseCopies();
                    QVERIFY(!copies.pauseCopy().isEmpty());
                }
                Stepper stepper(kinds);
                // The write (which touches nothing the others share) runs
                // on with the decision unless every order is asked for; the
                // sync with the write, the folder's sync, the note and the
                // removal of a copy replaced with the placing.
                const QList<Step> stops = everyStep ? QList<Step>{Step::Decide, Step::Write, Step::Place}
                                                    : QList<Step>{Step::Decide, Step::Place};
                RecoveryCopies::setStepHook([&](Keep kind, Step step) { stepper.before(kind, step, stops); });
                // The pause's text is handed over (the end signal keeps the
                // same text); a save of it asked for now lands when its
                // turn comes; the window's text is newer than both.
                copies.handOver({handedOver, "\n", names, {home}, notes, {}}, true);
                bool landed = false;
                if (before == "save")
                    file->save({handedOver, "\n", names, QDateTime::currentDateTime()},
                               [&](const BookFile::Saved &s) { landed = s.ok; });
                std::thread windowKeep([&] {
                    copies.keepUnsaved(window, "\n", names, {home}, notes);
                    stepper.ended(Keep::Window);
                });
                std::thread signalKeep([&] {
                    copies.keepHandedOver();
                    stepper.ended(Keep::HandedOver);
                });
                const auto pauseEnded = [&] { return !copies.pauseCopyPending(); };
                std::vector<int> decided(3, 0);
                for (int who : all[o]) {
                    const bool ran = stepper.step(kinds[size_t(who)], who == 0 ? pauseEnded : std::function<bool()>());
                    // After the decision of the keep whose turn it is, the save lands.
                    if (before == "save" && who == landing && ran && ++decided[size_t(who)] == 1) {
                        QVERIFY2(waitFor([&] { return landed; }, "the save"), qPrintable(at));
                    }
                }
                stepper.release();
                windowKeep.join();
                signalKeep.join();
                copies.waitForPauseCopies();
                RecoveryCopies::setStepHook({});
                if (before == "save")
                    QVERIFY2(waitFor([&] { return landed; }, "the save"), qPrintable(at));
                file->finish();
                copies.waitForPauseCopies();

                // One copy, of the newest text, named by the note; nothing
                // else left.
                const QStringList kept = recoveredIn(folder);
                QVERIFY2(kept.size() == 1, qPrintable(at + ": " + kept.join(", ")));
                QVERIFY2(bytesOf(folder + "/" + kept[0]) == (window + "\n").toUtf8(), qPrintable(at));
                QVERIFY2(RecoveryCopies::noted(folder) == QStringList{folder + "/" + kept[0]}, qPrintable(at));
                QVERIFY2(noteLines(folder).size() == 1, qPrintable(at));
                QVERIFY2(temporariesIn(folder).isEmpty(), qPrintable(at + ": " + temporariesIn(folder).join(", ")));
                QCOMPARE(bytesOf(names.book()), ((before == "save" ? handedOver + "\n" : kBook)).toUtf8());
                file.reset();
                ++runs;
            }
        }
        qInfo().noquote() << runs << "orders";
    }

    // A copy that takes the place of another: the other stays until the new
    // copy's bytes, its name and its folder are on the disk and the note
    // names the new copy, and goes then (the steps as the hooks see the
    // files).
    void replacedCopyStaysUntilTheNewCopyIsSynced()
    {
        const Place p = freshPlace();
        auto file = std::make_unique<BookFile>();
        file->load(p.names.book());
        file->setSavedText(kBook);
        RecoveryCopies &copies = file->copies();
        const QString older = copies.keepUnsaved(kOlder, "\n", p.names, {p.home}, p.notes);
        QVERIFY(!older.isEmpty());
        QVERIFY(nextSecond());
        struct Seen {
            Step step;
            bool olderStands, newerInPlace;
            QStringList noted;
        };
        QList<Seen> seen;
        RecoveryCopies::setStepHook([&](Keep, Step step) {
            seen << Seen{step, bytesOf(older) == (kOlder + "\n").toUtf8(), recoveredIn(p.folder).size() == 2,
                         RecoveryCopies::noted(p.folder)};
        });
        const QString newer = copies.keepUnsaved(kNewer, "\n", p.names, {p.home}, p.notes);
        RecoveryCopies::setStepHook({});
        QVERIFY(!newer.isEmpty() && newer != older);
        const QList<Step> steps{Step::Decide, Step::Write, Step::Sync, Step::Place, Step::Settle, Step::Note, Step::Unlink};
        QCOMPARE(seen.size(), steps.size());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString at = QString("step %1").arg(i);
            QVERIFY2(seen[i].step == steps[i], qPrintable(at));
            QVERIFY2(seen[i].olderStands, qPrintable(at));
            // In place once placed; named once noted.
            QVERIFY2(seen[i].newerInPlace == (steps[i] >= Step::Settle), qPrintable(at));
            QVERIFY2(seen[i].noted == QStringList{steps[i] == Step::Unlink ? newer : older},
                     qPrintable(at + ": " + seen[i].noted.join(", ")));
        }
        QVERIFY(!QFileInfo::exists(older));
        QCOMPARE(bytesOf(newer), (kNewer + "\n").toUtf8());
        QCOMPARE(RecoveryCopies::noted(p.folder), QStringList{newer});
        QCOMPARE(noteLines(p.folder).size(), 1);
        QVERIFY(temporariesIn(p.folder).isEmpty());
    }

    // The same as the system sees it (strace): the new copy's bytes synced,
    // then its rename, then its folder synced; the note's new text synced,
    // renamed, its folder synced; only then the older copy unlinked, and
    // the folder synced again. The order is printed.
    void keepSyncsBeforeItRemoves()
    {
        if (kThreadCheck)
            QSKIP("not under ThreadSanitizer: a test that starts a process and then threads dies there (its fork "
                  "handling); the order of calls is checked in the plain build");
        if (QStandardPaths::findExecutable("strace").isEmpty())
            QSKIP("strace is not installed (tools/deps.txt)");
        const Place p = freshPlace();
        const QString trace = p.home + "/keep.strace";
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VAXO_KEEP_RUN", "1");
        run.setProcessEnvironment(env);
        run.start("strace", {"-f", "-o", trace, "-e", "trace=openat,close,rename,renameat,renameat2,fsync,fdatasync,unlink,unlinkat",
                             QCoreApplication::applicationFilePath()});
        QVERIFY(run.waitForFinished(kStateBound * 3));
        if (run.exitCode() != 0 && bytesOf(trace).isEmpty())
            QSKIP(qPrintable("strace cannot trace here: " + QString::fromUtf8(run.readAllStandardError())));
        QCOMPARE(run.exitCode(), 0);
        // The calls after the marker, each with the path it concerns.
        QStringList calls;
        QMap<QString, QString> fds;  // fd → path
        bool begun = false;
        const QRegularExpression call("^(?:\\d+\\s+)?(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)");
        const QRegularExpression quoted("\"([^\"]*)\"");
        for (const QString &line : QString::fromUtf8(bytesOf(trace)).split('\n')) {
            const QRegularExpressionMatch m = call.match(line);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1), args = m.captured(2), result = m.captured(3);
            QStringList paths;
            for (auto q = quoted.globalMatch(args); q.hasNext();)
                paths << q.next().captured(1);
            if (name == "openat") {
                if (!paths.isEmpty() && paths[0].endsWith(kMarker))
                    begun = true;
                if (result.toInt() >= 0 && !paths.isEmpty())
                    fds.insert(result, paths[0]);
                continue;
            }
            const QString fd = args.section(',', 0, 0).trimmed();
            if (name == "close") {
                fds.remove(fd);
                continue;
            }
            if (!begun || result.toInt() < 0)
                continue;
            const auto shortName = [&](const QString &path) {
                return path == p.folder ? QString("<folder>") : QFileInfo(path).fileName();
            };
            if (name == "fsync" || name == "fdatasync")
                calls << "fsync " + shortName(fds.value(fd));
            else if (name.startsWith("rename"))
                calls << "rename " + shortName(paths.value(0)) + " -> " + shortName(paths.value(1));
            else if (name.startsWith("unlink"))
                calls << "unlink " + shortName(paths.value(0));
        }
        qInfo().noquote() << "the newer keep's calls:\n  " + calls.join("\n  ");
        const QString newer = recoveredIn(p.folder).value(0);
        const auto index = [&](const QRegularExpression &what, qsizetype from) {
            for (qsizetype i = from; i < calls.size(); ++i) {
                if (what.match(calls[i]).hasMatch())
                    return i;
            }
            return qsizetype(-1);
        };
        const auto exactly = [](const QString &text) {
            return QRegularExpression("^" + QRegularExpression::escape(text) + "$");
        };
        const QString hidden = "\\.howto-40--.*-recovered\\.qxm\\.vaxo-\\d+-t\\d+-\\w{6}";
        const qsizetype dataSynced = index(QRegularExpression("^fsync " + hidden + "$"), 0);
        const qsizetype renamed = index(QRegularExpression("^rename " + hidden + " -> " + QRegularExpression::escape(newer) + "$"), 0);
        const qsizetype folderSynced = index(exactly("fsync <folder>"), renamed + 1);
        const QString noteTemp = "\\." + QRegularExpression::escape(bookfile::recoveryNoteName()) + "\\.vaxo-\\d+-\\w{6}";
        const qsizetype noteSynced = index(QRegularExpression("^fsync " + noteTemp + "$"), folderSynced + 1);
        const qsizetype noteRenamed = index(QRegularExpression("^rename " + noteTemp + " -> " + QRegularExpression::escape(bookfile::recoveryNoteName()) + "$"), noteSynced + 1);
        const qsizetype noteFolderSynced = index(exactly("fsync <folder>"), noteRenamed + 1);
        const qsizetype unlinked = index(QRegularExpression("^unlink howto-40--.*-recovered\\.qxm$"), 0);
        const qsizetype unlinkSynced = index(exactly("fsync <folder>"), unlinked + 1);
        const QString order = calls.join(" | ");
        QVERIFY2(dataSynced >= 0 && renamed > dataSynced, qPrintable(order));
        QVERIFY2(folderSynced > renamed, qPrintable(order));
        QVERIFY2(noteSynced > folderSynced && noteRenamed > noteSynced && noteFolderSynced > noteRenamed, qPrintable(order));
        QVERIFY2(unlinked > noteFolderSynced && unlinkSynced > unlinked, qPrintable(order));
        QVERIFY2(!calls[unlinked].contains(newer), qPrintable(order));
    }

    // A pause's keep and an end signal's keep of the same text handed over
    // (one ticket), and a save of that text, in every order of their steps
    // (the keeps stopped before their decision, their placing and their
    // note; the save before its book is put in place): no copy is left
    // once the save has landed, for the book holds the text.
    void pauseSignalAndSaveLeaveNoCopyOfTheBook()
    {
        const std::vector<Keep> kinds{Keep::Pause, Keep::HandedOver};
        const QList<Step> stops{Step::Decide, Step::Place, Step::Note};
        std::vector<std::vector<int>> all;
        std::vector<int> now;
        orders({3, 3, 1}, now, &all);
        const Place place = freshPlace();
        int runs = 0;
        for (const std::vector<int> &order : all) {
            QString at = "order ";
            for (int i : order)
                at += "PSL"[i];
            freshPlace();
            auto file = std::make_unique<BookFile>();
            file->load(place.names.book());
            file->setSavedText(kBook);
            RecoveryCopies &copies = file->copies();
            Stepper stepper(kinds);
            RecoveryCopies::setStepHook([&](Keep kind, Step step) { stepper.before(kind, step, stops); });
            std::mutex saveMutex;
            std::condition_variable saveMayLand;
            bool go = false;
            BookFile::setBeforePlaceHook([&](const QString &) {
                std::unique_lock<std::mutex> lock(saveMutex);
                saveMayLand.wait(lock, [&] { return go; });
            });
            copies.handOver({kHandedOver, "\n", place.names, {place.home}, place.notes, {}}, true);
            bool landed = false;
            file->save({kHandedOver, "\n", place.names, QDateTime::currentDateTime()},
                       [&](const BookFile::Saved &s) { landed = s.ok; });
            std::thread signalKeep([&] {
                copies.keepHandedOver();
                stepper.ended(Keep::HandedOver);
            });
            const auto pauseEnded = [&] { return !copies.pauseCopyPending(); };
            for (int who : order) {
                if (who == 2) {
                    {
                        std::lock_guard<std::mutex> lock(saveMutex);
                        go = true;
                    }
                    saveMayLand.notify_all();
                    QVERIFY2(waitFor([&] { return landed; }, "the save"), qPrintable(at));
                } else {
                    stepper.step(kinds[size_t(who)], who == 0 ? pauseEnded : std::function<bool()>());
                }
            }
            stepper.release();
            signalKeep.join();
            copies.waitForPauseCopies();
            RecoveryCopies::setStepHook({});
            BookFile::setBeforePlaceHook({});
            file->finish();
            copies.waitForPauseCopies();
            QVERIFY2(recoveredIn(place.folder).isEmpty(), qPrintable(at + ": " + recoveredIn(place.folder).join(", ")));
            QVERIFY2(noteLines(place.folder).isEmpty(), qPrintable(at + ": " + noteLines(place.folder).join(", ")));
            QVERIFY2(temporariesIn(place.folder).isEmpty(), qPrintable(at + ": " + temporariesIn(place.folder).join(", ")));
            QCOMPARE(bytesOf(place.names.book()), (kHandedOver + "\n").toUtf8());
            file.reset();
            ++runs;
        }
        qInfo().noquote() << runs << "orders";
    }

    // An end signal beside a pause's keep under way: one copy of the
    // window's text stands once the run has ended, named by the note, and
    // no temporary file is left; also when the pause's keep is held before
    // its placing for good (the signal's keep does not wait for a copy
    // that waits aside: it takes its file away).
    void endSignalBesideAPause_data()
    {
        QTest::addColumn<QString>("pause");
        QTest::newRow("the pause's keep under way") << "free";
        QTest::newRow("held before its placing to the run's end") << "held";
    }
    void endSignalBesideAPause()
    {
        QFETCH(QString, pause);
        const Place p = freshPlace();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VAXO_ENDED_RUN", pause);
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(run.waitForFinished(kStateBound * 3));
        const QByteArray said = run.readAllStandardError();
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);  // ended by the signal
        QVERIFY2(!said.contains("ThreadSanitizer"), said.constData());
        const QStringList kept = recoveredIn(p.folder);
        QVERIFY2(kept.size() == 1, qPrintable(kept.join(", ")));
        QCOMPARE(bytesOf(p.folder + "/" + kept[0]), (kWindow + "\n").toUtf8());
        QCOMPARE(RecoveryCopies::noted(p.folder), QStringList{p.folder + "/" + kept[0]});
        QVERIFY2(temporariesIn(p.folder).isEmpty(), qPrintable(temporariesIn(p.folder).join(", ")));
        QCOMPARE(bytesOf(p.names.book()), kBook.toUtf8());
    }
};

int main(int argc, char **argv)
{
    // A HOME of its own, kept by the run the test starts.
    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("VAXO_ENDED_RUN") && qEnvironmentVariableIsEmpty("VAXO_KEEP_RUN")) {
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toUtf8());
    }
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("VAXO_ENDED_RUN"))
        return endedRun(qEnvironmentVariable("VAXO_ENDED_RUN") == "held");
    if (!qEnvironmentVariableIsEmpty("VAXO_KEEP_RUN"))
        return keepRun();
    TstRecoveryCopies tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_recoverycopies.moc"
