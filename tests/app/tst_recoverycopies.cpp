// The recovery copies under every order of their threads: a pause's copy
// (on the pause's worker), the window's keep and an end signal's keep of
// the text handed over, each stopped before each step (decide, write,
// place) and let go in every order the three can take, with nothing
// standing before, with a copy standing, and with a save landing between a
// keep's decision and its placing. After every order: the newest text in
// one copy, which the note names; no second copy and no temporary file;
// and no lock released by a thread that does not hold it (the copies' lock
// stops the program then).

#include "app/bookfile.h"
#include "app/bookfileowner.h"
#include "app/recoverycopies.h"
#include "bookfixture.h"
#include "testbooks.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {
using bookfixture::bytesOf;
using Keep = RecoveryCopies::Keep;
using Step = RecoveryCopies::Step;

const QString &kBook = testbooks::kSaved;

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
    // The keep's thread, before each step: waits until the step is let go.
    void before(Keep kind)
    {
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testenv::kStateBound);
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
        // Three steps each: decide, write, place.
        orders({3, 3, 3}, now, &all);
        // The save lands right after the decision of one keep (each in
        // turn), before that keep places.
        const int landings = before == "save" ? 3 : 1;
        // VAXO_ORDERS_EVERY=N: every Nth order only (a slow build).
        const int every = std::max(1, qEnvironmentVariableIntValue("VAXO_ORDERS_EVERY"));
        const QString home = qEnvironmentVariable("HOME");
        const QString folder = home + "/Desktop/vaxo-folder";
        const QString notes = home + "/.config";
        const BookFile::Names names{folder, "howto", "v0.40"};
        const QString handedOver = kBook + "Handed over at the pause.";
        const QString window = handedOver + " Typed on.";
        int runs = 0;
        for (size_t o = 0; o < all.size(); o += size_t(every)) {
            for (int landing = 0; landing < landings; ++landing) {
                const QString at = QString("order %1 (%2), landing after %3").arg(o).arg([&] {
                    QString s;
                    for (int i : all[o])
                        s += "PWS"[i];
                    return s;
                }()).arg(landing);
                QDir(home + "/Desktop").removeRecursively();
                QDir(notes).removeRecursively();
                QVERIFY(QDir().mkpath(folder));
                bookfixture::writeBytes(folder + "/howto-40.qxm", kBook.toUtf8());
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
                RecoveryCopies::setStepHook([&](Keep kind, Step) { stepper.before(kind); });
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
                        QVERIFY2(testenv::waitFor(
                                     [&] {
                                         QCoreApplication::processEvents();
                                         return landed;
                                     },
                                     testenv::kStateBound, "the save"),
                                 qPrintable(at));
                    }
                }
                stepper.release();
                windowKeep.join();
                signalKeep.join();
                copies.waitForPauseCopies();
                RecoveryCopies::setStepHook({});
                if (before == "save" && !landed)
                    QVERIFY2(testenv::waitFor(
                                 [&] {
                                     QCoreApplication::processEvents();
                                     return landed;
                                 },
                                 testenv::kStateBound, "the save"),
                             qPrintable(at));
                file->finish();
                copies.waitForPauseCopies();

                // One copy, of the newest text, named by the note; nothing
                // else left.
                const QStringList kept = recoveredIn(folder);
                QVERIFY2(kept.size() == 1, qPrintable(at + ": " + kept.join(", ")));
                QVERIFY2(bytesOf(folder + "/" + kept[0]) == (window + "\n").toUtf8(), qPrintable(at));
                QVERIFY2(bytesOf(folder + "/" + bookfile::recoveryNoteName()) == (kept[0] + "\n").toUtf8(),
                         qPrintable(at));
                QVERIFY2(temporariesIn(folder).isEmpty(), qPrintable(at + ": " + temporariesIn(folder).join(", ")));
                QCOMPARE(bytesOf(names.book()), ((before == "save" ? handedOver + "\n" : kBook)).toUtf8());
                file.reset();
                ++runs;
            }
        }
        qInfo().noquote() << runs << "orders";
    }
};

int main(int argc, char **argv)
{
    TstRecoveryCopies tc;
    return vaxoTestMain(argc, argv, &tc);
}

#include "tst_recoverycopies.moc"
