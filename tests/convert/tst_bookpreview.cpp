// The book preview's cycle without a window: a host and two previews that
// write down what they are asked, real timers and a real worker thread.
// The steps follow one another in their order for a first load, an edit
// and a page that does not change; a newer conversion supersedes one
// still under way.

#include "convert/bookpreview.h"
#include "kits/modetimer.h"
#include "kits/pagetemplate.h"
#include "kits/windowthread.h"
#include "testenv.h"

#include <QTest>

namespace {
const QString six(6, '\n');
const QString kBook = " A Book\n\nby Someone" + six + "Chapter 1\n\nIt began.\n\nIt went on." + six
                      + "Chapter 2\n\nIt ended.\n";

class Host : public BookPreview::Host {
public:
    QStringList steps;
    BookPreview *preview = nullptr;

    void conversionSetUp() override { steps << "set-up"; }
    void conversionDelivered(qxm::ConvertResult &r, const QString &text) override
    {
        steps << "rows of " + firstWords(text) + " (" + QString::number(r.rows.size()) + ")";
    }
    void conversionFinished() override
    {
        steps << "finish";
        preview->render(m_lastText);
    }
    render::Input renderInput(const QString &text) override
    {
        steps << "render of " + firstWords(text);
        render::Input in;
        in.text = text;
        in.pageTemplate = pageTemplateText();
        return in;
    }
    void renderDelivered(render::Result &, const QString &text) override
    {
        steps << "render's rows of " + firstWords(text);
    }
    void crossCheck() override { steps << "cross-check"; }
    void beep() override { steps << "beep"; }

    static QString firstWords(const QString &text) { return text.section('\n', 0, 0).trimmed(); }
    QString m_lastText;
};
}  // namespace

class TstBookPreview : public QObject {
    Q_OBJECT

    QString m_page;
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
    QString asked(const QString &name, QString &shown, const QString &page, const BookPreview::Shape &shape)
    {
        QString s = name + ": " + (page.contains("background:yellow") ? "conversion's page" : "render's page");
        if (!shape)
            s += " without its shape";
        if (page == shown)
            s += " again";
        shown = page;
        return s;
    }

    void convert(const QString &text)
    {
        qxm::ConvertInput in;
        in.text = text;
        m_host.m_lastText = text;
        m_preview->convert(in, pageTemplateText());
    }

    bool crossChecked()
    {
        return testenv::waitFor([&] { return m_host.steps.contains("cross-check"); }, testenv::kStateBound,
                                "the cross-check");
    }

private slots:
    void init()
    {
        m_page.clear();
        m_right.clear();
        m_centre.clear();
        m_host.steps.clear();
        BookPreview::Parts parts;
        parts.host = &m_host;
        parts.page = &m_page;
        parts.right = [this](const QString &page, const BookPreview::Shape &shape) {
            m_host.steps << asked("right", m_right, page, shape);
        };
        parts.centre = [this](const QString &page, const BookPreview::Shape &shape) {
            m_host.steps << asked("centre", m_centre, page, shape);
        };
        parts.handOverTimer = &m_handOver;
        parts.crossCheckTimer = &m_check;
        parts.thread = &m_thread;
        m_preview = std::make_unique<BookPreview>(std::move(parts));
        m_host.preview = m_preview.get();
        connect(&m_handOver, &ModeTimer::action, m_preview.get(), &BookPreview::handOver);
        connect(&m_check, &ModeTimer::action, m_preview.get(), &BookPreview::crossCheck);
    }

    void cleanup()
    {
        m_handOver.setMode(0);
        m_check.setMode(0);
        m_preview.reset();
    }

    // First load, an edit, the same text again: each runs the whole cycle
    // in order; the page comes to the previews with its shape.
    void theCycleInOrder()
    {
        const QStringList cycle = {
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
            "cross-check",
        };
        // The window never waits: nothing has happened when convert returns.
        convert(kBook);
        QVERIFY(m_preview->converting());
        QVERIFY(m_host.steps.isEmpty());
        QVERIFY(crossChecked());
        QCOMPARE(m_host.steps, cycle);
        QVERIFY(!m_page.contains("background:yellow"));
        QVERIFY(m_preview->pageShape());

        // An edit: the same steps; the conversion's page differs from the
        // render's page shown before.
        m_host.steps.clear();
        convert(QString(kBook).replace("It ended.", "It ended well."));
        QVERIFY(crossChecked());
        QCOMPARE(m_host.steps, cycle);

        // The same text again: the pages asked for are the ones shown.
        m_host.steps.clear();
        convert(QString(kBook).replace("It ended.", "It ended well."));
        QVERIFY(crossChecked());
        QStringList again = cycle;
        again[6] = "right: render's page";
        again[7] = "centre: render's page again";
        QCOMPARE(m_host.steps, again);
    }

    // Two conversions in a row: only the second arrives; the save's work
    // waiting for the conversion runs after it.
    void theNewerConversionWins()
    {
        convert("Old Book\n\nold text\n");
        bool after = false;
        m_preview->whenConverted([&] { after = true; });
        convert(kBook);
        QVERIFY(!after);
        QVERIFY(crossChecked());
        QVERIFY(after);
        QCOMPARE(m_host.steps.filter("rows of"), (QStringList{"rows of A Book (13)", "render's rows of A Book"}));
        QVERIFY(m_page.contains("It went on."));
        QVERIFY(!m_page.contains("old text"));
    }

    // A road that needs the result at once (start-up) gets it delivered in
    // its own call.
    void finishingAConversionDeliversItNow()
    {
        convert(kBook);
        m_preview->finishConversion();
        QVERIFY(!m_preview->converting());
        QCOMPARE(m_host.steps.mid(0, 4),
                 (QStringList{"set-up", "rows of A Book (13)", "right: conversion's page", "finish"}));
        QVERIFY(m_page.contains("background:yellow"));
        QVERIFY(crossChecked());
        QCOMPARE(m_host.steps.filter("rows of A Book (13)").size(), 1);
    }
};

VAXO_TEST_MAIN(TstBookPreview)
#include "tst_bookpreview.moc"
