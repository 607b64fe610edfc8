// The book preview's cycle without a window: a host that writes down what
// the preview tells it, two previews that write down what they are asked,
// real timers and a real worker thread.
// The steps follow one another in their order for a first load, an edit
// and a page that does not change; a newer conversion supersedes one
// still under way for the previews, while a reader that waits for the
// older one gets that one's book.

#include "convert/bookpreview.h"
#include "kits/modetimer.h"
#include "kits/pagetemplate.h"
#include "kits/windowthread.h"
#include "testbooks.h"
#include "testenv.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include <atomic>

namespace {
const QString &kBook = testbooks::kByline;

struct Host {
    QStringList steps;

    // Hears the preview's steps.
    void listen(BookPreview *p, QObject *context)
    {
        QObject::connect(p, &BookPreview::indexed, context, [this](const chapters::BookIndex &b, const QString &text) {
            steps << "index of " + firstWords(text) + " (" + QString::number(b.index.sectionCount()) + " sections)";
        });
        QObject::connect(p, &BookPreview::settingUp, context, [this] { steps << "set-up"; });
        QObject::connect(p, &BookPreview::delivered, context,
                         [this](const qxm::ConvertResult &, const BookPreview::Book &book) {
                             steps << "rows of " + firstWords(book.text) + " (" + QString::number(book.rows->size())
                                          + ")";
                         });
        QObject::connect(p, &BookPreview::finished, context, [this] { steps << "finish"; });
        QObject::connect(p, &BookPreview::rendered, context,
                         [this](const render::Result &r) { steps << "render's rows of " + r.booktitle.trimmed(); });
        QObject::connect(p, &BookPreview::crossChecked, context, [this](const QString &errors) {
            steps << QStringLiteral("cross-check (%1)").arg(errors.isEmpty() ? "alike" : "differs");
        });
        QObject::connect(p, &BookPreview::beep, context, [this] { steps << "beep"; });
    }
    render::Input renderInput(const QString &text)
    {
        steps << "render of " + firstWords(text);
        render::Input in;
        in.text = text;
        in.pageTemplate = pageTemplateText();
        return in;
    }

    static QString firstWords(const QString &text) { return text.section('\n', 0, 0).trimmed(); }
};
}  // namespace

class TstBookPreview : public QObject {
    Q_OBJECT

    Host m_host;
    ModeTimer m_handOver{"timerghallload", 0, 100};
    ModeTimer m_check{"timerghall", 0, 100};
    WindowThread m_thread;
    std::unique_ptr<BookPreview> m_preview;
    // The page each preview was asked to show last.
    QString m_right, m_centre;

    // What a preview was asked to show: the page's kind (the conversion's,
    // with its yellow body, or the render's), whether its shape came with
    // it, whether it equals the page asked for before. The host's steps
    // and the previews' lines go into one list, in the order they came.
    QString asked(const QString &name, QString &shown, const QString &page, const BookPreview::Shape &shape,
                  const QString &source)
    {
        QString s = name + ": " + (page.contains("background:yellow") ? "conversion's page" : "render's page");
        if (!shape)
            s += " without its shape";
        if (source != m_preview->book()->text)
            s += " of another text";
        if (page == shown)
            s += " again";
        shown = page;
        return s;
    }

    void convert(const QString &text)
    {
        qxm::ConvertInput in;
        in.text = text;
        m_preview->convert(in, pageTemplateText());
    }

    bool settled()
    {
        return testenv::waitFor([&] { return m_preview->phase() == BookPreview::Phase::Settled; },
                                testenv::kStateBound, "the cross-check");
    }

private slots:
    void init()
    {
        m_right.clear();
        m_centre.clear();
        m_host.steps.clear();
        BookPreview::Parts parts;
        parts.renderInput = [this](const QString &text) { return m_host.renderInput(text); };
        parts.right = [this](const QString &page, const BookPreview::Shape &shape, const QString &source) {
            m_host.steps << asked("right", m_right, page, shape, source);
        };
        parts.centre = [this](const QString &page, const BookPreview::Shape &shape, const QString &source) {
            m_host.steps << asked("centre", m_centre, page, shape, source);
        };
        parts.handOverTimer = &m_handOver;
        parts.crossCheckTimer = &m_check;
        parts.thread = &m_thread;
        m_preview = std::make_unique<BookPreview>(std::move(parts));
        m_host.listen(m_preview.get(), m_preview.get());
    }

    void cleanup()
    {
        render::setRunHook({});
        m_handOver.setMode(0);
        m_check.setMode(0);
        m_preview.reset();
    }

    // First load, an edit, the same text again: each runs the whole cycle
    // in order; the page comes to the previews with its shape and the text
    // it was made from, and the phase follows the steps.
    void theCycleInOrder()
    {
        const QStringList cycle = {
            "index of A Book (3 sections)",
            "set-up",
            "rows of A Book (13)",
            "right: conversion's page",
            "finish",
            "render of A Book",
            "render's rows of A Book",
            "right: render's page",
            "centre: render's page",
            "beep",
            "right: render's page again",
            "centre: render's page again",
            "beep",
            "cross-check (alike)",
        };
        QCOMPARE(m_preview->phase(), BookPreview::Phase::Empty);
        QVERIFY(m_preview->page().isEmpty());
        QCOMPARE(m_preview->table()->listCount(), 0);

        // The window never waits: nothing has happened when convert returns.
        QList<BookPreview::Phase> phases;
        QObject watching;
        connect(&m_handOver, &ModeTimer::action, &watching, [&] { phases << m_preview->phase(); });
        connect(&m_check, &ModeTimer::action, &watching, [&] { phases << m_preview->phase(); });
        convert(kBook);
        QCOMPARE(m_preview->phase(), BookPreview::Phase::Converting);
        QVERIFY(m_host.steps.isEmpty());
        QVERIFY(testenv::waitFor([&] { return m_preview->phase() != BookPreview::Phase::Converting; },
                                 testenv::kStateBound, "the conversion"));
        QCOMPARE(m_preview->phase(), BookPreview::Phase::Rendering);
        QVERIFY(settled());
        QCOMPARE(m_host.steps, cycle);
        // (The timers' own steps ran after these watchers.)
        QCOMPARE(phases, (QList<BookPreview::Phase>{BookPreview::Phase::Checking, BookPreview::Phase::Settled}));
        QVERIFY(!m_preview->page().contains("background:yellow"));
        QVERIFY(m_preview->pageShape());
        QCOMPARE(m_preview->table()->listCount(), 13);
        QCOMPARE(m_preview->twin()->listCount(), 13);
        QCOMPARE(m_preview->renderedText(), kBook);

        // An edit: the same steps; the conversion's page differs from the
        // render's page shown before.
        m_host.steps.clear();
        convert(QString(kBook).replace("It ended.", "It ended well."));
        QVERIFY(settled());
        QCOMPARE(m_host.steps, cycle);

        // The same text again: the pages asked for are the ones shown.
        m_host.steps.clear();
        convert(QString(kBook).replace("It ended.", "It ended well."));
        QVERIFY(settled());
        QStringList again = cycle;
        again[7] = "right: render's page";
        again[8] = "centre: render's page again";
        QCOMPARE(m_host.steps, again);
    }

    // Two conversions in a row: only the second reaches the previews; the
    // work that waits for the conversions runs after it.
    void theNewerConversionWins()
    {
        convert("Old Book\n\nold text\n");
        bool after = false;
        m_preview->whenConverted([&] { after = true; });
        convert(kBook);
        QVERIFY(!after);
        QVERIFY(settled());
        QVERIFY(after);
        QCOMPARE(m_host.steps.filter("rows of"), (QStringList{"rows of A Book (13)", "render's rows of A Book"}));
        QVERIFY(m_preview->page().contains("It went on."));
        QVERIFY(!m_preview->page().contains("old text"));
        QCOMPARE(m_preview->book()->text, kBook);
    }

    // One book is made at a time: conversions asked while one is made
    // wait for it, and one superseded before it began (nobody waiting for
    // it) makes nothing. (Two or three huge books made side by side each
    // held their page, table and index at once.)
    void oneConversionAtATime()
    {
        QSemaphore hold;
        std::atomic<bool> held = false;
        QStringList made;  // written on the worker, read once it has ended
        QMutex madeLock;
        BookPreview::setMadeHook([&](const QString &text) {
            {
                const QMutexLocker lock(&madeLock);
                made << text.section('\n', 0, 0).trimmed();
            }
            if (text.startsWith("Old Book")) {
                held = true;
                hold.acquire();
            }
        });
        const auto unhook = qScopeGuard([&] {
            hold.release(8);
            BookPreview::setMadeHook({});
        });
        convert("Old Book\n\nold text\n");
        QVERIFY(testenv::waitFor([&] { return held.load(); }, testenv::kStateBound, "the old book made"));
        convert("Middle Book\n\nmiddle text\n");
        bool read = false;
        QVERIFY(m_preview->whenMade("Reader Book\n\nread\n", [&](const BookPreview::Book &) { read = true; }) ==
                false);
        convert("Reader Book\n\nread\n");
        QVERIFY(m_preview->whenMade("Reader Book\n\nread\n", [&](const BookPreview::Book &) { read = true; }));
        convert(kBook);
        // The books asked for meanwhile wait for the one being made.
        QTest::qWait(0);
        {
            const QMutexLocker lock(&madeLock);
            QCOMPARE(made, QStringList{"Old Book"});
        }
        hold.release();
        QVERIFY(settled());
        QVERIFY(testenv::waitFor([&] { return read; }, testenv::kStateBound, "the reader's book"));
        const QMutexLocker lock(&madeLock);
        QCOMPARE(made, (QStringList{"Old Book", "Reader Book", "A Book"}));
        QCOMPARE(m_preview->book()->text, kBook);
    }

    // A newer conversion stops the render of the older text under way:
    // that render's page and rows never come.
    void aNewerConversionStopsTheRender()
    {
        QSemaphore hold;
        std::atomic<bool> held = false;
        render::setRunHook([&](const QString &text) {
            if (text.startsWith("Old Book")) {
                held = true;
                hold.acquire();
            }
        });
        convert("Old Book\n\nold text\n\nmore\n");
        QVERIFY(testenv::waitFor([&] { return held.load(); }, testenv::kStateBound, "the old text's render"));
        convert(kBook);
        hold.release();
        QVERIFY(settled());
        QCOMPARE(m_host.steps.filter("render's rows of"), QStringList{"render's rows of A Book"});
        QVERIFY(m_preview->page().contains("It went on."));
    }

    // A reader of a text gets the book of that text: the one kept, the one
    // under way, or one that a newer conversion has superseded for the
    // previews (a save's Desktop copy, then an edit's tick). Finishing the
    // conversions (closing) delivers them all.
    void aReaderGetsTheBookOfItsText_data()
    {
        QTest::addColumn<bool>("finishAtOnce");
        QTest::newRow("as the conversions arrive") << false;
        QTest::newRow("finished at once") << true;
    }
    void aReaderGetsTheBookOfItsText()
    {
        QFETCH(bool, finishAtOnce);
        const QString saved = QString(kBook).replace("It ended.", "It ended, saved.");
        const QString newer = QString(saved).replace("It began.", "It began, unsaved.");
        convert(saved);
        QStringList read;
        const auto reader = [&](const QString &who) {
            return [&, who](const BookPreview::Book &b) {
                read << who + (b.page.contains("ended, saved.") ? " saved" : " other")
                            + (b.page.contains("unsaved") ? " unsaved" : "") + " "
                            + QString::number(b.rows->size());
            };
        };
        QVERIFY(m_preview->whenMade(saved, reader("copy")));
        QVERIFY(!m_preview->whenMade("a text never converted", reader("nobody")));
        convert(newer);
        QVERIFY(m_preview->whenMade(newer, reader("tick")));
        if (finishAtOnce)
            m_preview->finishConversion();
        else
            QVERIFY(testenv::waitFor([&] { return !m_preview->converting() && read.size() == 2; },
                                     testenv::kStateBound, "the conversions"));
        // (Each in its own time: the two workers may end in either order.)
        read.sort();
        QCOMPARE(read, (QStringList{"copy saved 13", "tick saved unsaved 13"}));
        // The previews and the table have the newer text only.
        QCOMPARE(m_host.steps.filter("rows of"), (QStringList{"rows of A Book (13)"}));
        QCOMPARE(m_host.steps.filter("conversion's page").size(), 1);
        QVERIFY(m_preview->page().contains("unsaved"));
        // The book kept is read at once.
        QVERIFY(m_preview->whenMade(newer, reader("again")));
        QCOMPARE(read.last(), "again saved unsaved 13");
        QVERIFY(settled());
    }

    // A reader of the index of a text goes on once the conversion of that
    // text (or the newer one that superseded it) has handed its index over,
    // after the page; at once when no conversion of the text is under way.
    void anIndexReaderGoesOnOnceItsIndexIsIn()
    {
        const QString saved = QString(kBook).replace("It ended.", "It ended, saved.");
        const QString newer = QString(saved).replace("It began.", "It began, unsaved.");
        m_preview->whenIndexed("a text never converted", [&] { m_host.steps << "index reader of nothing"; });
        QCOMPARE(m_host.steps, QStringList{"index reader of nothing"});
        m_host.steps.clear();
        convert(saved);
        m_preview->whenIndexed(saved, [&] { m_host.steps << "index reader of saved"; });
        convert(newer);
        m_preview->whenIndexed(newer, [&] { m_host.steps << "index reader of newer"; });
        QVERIFY(m_host.steps.isEmpty());
        QVERIFY(testenv::waitFor([&] { return !m_preview->converting(); }, testenv::kStateBound, "the conversion"));
        QCOMPARE(m_host.steps.mid(0, 8),
                 (QStringList{"index of A Book (3 sections)", "set-up", "rows of A Book (13)", "right: conversion's page",
                              "finish", "render of A Book", "index reader of saved", "index reader of newer"}));
        // Its index is the one handed over last: at once.
        m_preview->whenIndexed(newer, [&] { m_host.steps << "index reader again"; });
        QCOMPARE(m_host.steps.last(), "index reader again");
        QVERIFY(settled());
    }

    // A road that needs the result at once (start-up) gets it delivered in
    // its own call.
    void finishingAConversionDeliversItNow()
    {
        convert(kBook);
        m_preview->finishConversion();
        QVERIFY(!m_preview->converting());
        QCOMPARE(m_host.steps.mid(0, 5), (QStringList{"index of A Book (3 sections)", "set-up", "rows of A Book (13)",
                                                      "right: conversion's page", "finish"}));
        QVERIFY(m_preview->page().contains("background:yellow"));
        QVERIFY(settled());
        QCOMPARE(m_host.steps.filter("rows of A Book (13)").size(), 1);
    }
};

VAXO_TEST_MAIN(TstBookPreview)
#include "tst_bookpreview.moc"
