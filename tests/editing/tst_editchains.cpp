// Long chains of edits, as an author makes them, in either mode: pastes
// (keys, menu, drop) after undo and redo chains, cuts, typing, italic and
// bold, Replace and Find Again, a spelling correction, one chapter and
// back. None of them crashes the editor, and after every step the text
// the editor hands out (kept up as it changes) is the document's text
// read whole; a save at the end writes that text byte for byte.
//
// The randomized chain prints its seed when it fails; VAXO_CHAIN_SEED and
// VAXO_CHAIN_STEPS run it again with another seed or length.

#include "bookfixture.h"
#include "chapters/chapterview.h"
#include "corpusbook.h"
#include "editing/keptchars.h"
#include "editing/spellcheckerkit.h"
#include "editing/spellingwindow.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
using bookfixture::bytesOf;

const QChar kLs(0x2028), kPs(0x2029), kF0(0xFDD0), kF1(0xFDD1);

// The document's text as a reader takes it, read whole from the document
// (not from what the editor keeps up): every break a line end, the
// stand-ins of the four kept characters the characters they stand for.
QString documentText(const QTextDocument *d)
{
    QString raw = d->toRawText();
    for (QChar &c : raw) {
        if (c == kPs || c == kLs)
            c = u'\n';
    }
    return keptchars::fromDocument(std::move(raw), d->property(keptchars::kStandInsProperty).toString());
}

// A book of many chapters and paragraphs of every length, long enough that
// the editor lays out only part of it; with `kept`, the four characters
// kept apart stand in some paragraphs.
QString chainBook(bool kept)
{
    const QString novel = corpusbook::readBook(corpusbook::defaultNovelPath());
    QString book;
    if (!novel.isEmpty() && !kept) {
        book = " " + novel.trimmed() + "\n";
        return book;
    }
    book = " A Book of Chains\n\nJane Doe";
    QRandomGenerator words(7);
    static const char *const kWords[] = {"the", "author", "wrote", "a", "long", "line", "of", "words", "and",
                                         "then", "another", "paragraph", "came", "after", "it", "tset"};
    for (int chapter = 1; chapter <= 40; ++chapter) {
        book += QString(6, u'\n') + QStringLiteral("Chapter %1").arg(chapter);
        for (int p = 0; p < 12; ++p) {
            book += "\n\n";
            const int n = 3 + int(words.bounded(120));
            for (int w = 0; w < n; ++w) {
                if (w)
                    book += u' ';
                book += QString::fromLatin1(kWords[words.bounded(16)]);
            }
            if (kept && p % 5 == 1) {
                const QChar k[] = {kLs, kPs, kF0, kF1};
                book += QString(" kept") + k[(chapter + p) % 4] + "here.";
            }
            book += u'.';
        }
    }
    return book + "\n";
}

// One author's command on the window, by name: what the test and the
// random chain drive.
class Author {
public:
    Author(Window1 &w, quint32 seed) : m_w(w), m_random(seed) {}

    TextArea *area() { return m_w.TextArea1->shown(); }
    QString text() { return m_w.TextArea1->text(); }
    int length() { return int(text().size()); }
    int at(int from, int to) { return to <= from ? from : from + int(m_random.bounded(to - from)); }
    int anywhere() { return at(0, length() + 1); }

    void caret(int position, int anchor = -1)
    {
        QTextCursor c(area()->document());
        c.setPosition(std::clamp(anchor < 0 ? position : anchor, 0, length()));
        c.setPosition(std::clamp(position, 0, length()), QTextCursor::KeepAnchor);
        area()->setTextCursor(c);
    }
    void select(int from, int count) { caret(std::min(from + count, length()), from); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(area(), Qt::Key(key), modifiers);
    }
    void keys(const QString &typed) { QTest::keyClicks(area(), typed); }
    void command(const char *entry) { m_w.findChild<QAction *>(entry)->trigger(); }
    void copy() { key(Qt::Key_C, Qt::ControlModifier); }
    void cut() { key(Qt::Key_X, Qt::ControlModifier); }
    void pasteByKeys() { key(Qt::Key_V, Qt::ControlModifier); }
    void pasteByMenu() { command("EditPaste"); }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    // Text dropped at a place of the editor from another program.
    void drop(const QString &dropped, int position)
    {
        caret(position);
        area()->ensureCursorVisible();
        const QPoint p = area()->cursorRect().center();
        QMimeData mime;
        mime.setText(dropped);
        QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area()->viewport(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area()->viewport(), &move);
        QDropEvent drop(QPointF(p), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area()->viewport(), &drop);
    }
    // A passage copied from the book itself, of up to `most` characters.
    void copyPassage(int most)
    {
        const int from = at(0, std::max(1, length() - 1));
        select(from, at(1, most));
        copy();
    }
    void replaceAndFindAgain(const QString &find, const QString &by)
    {
        m_w.findbox->setText(find);
        m_w.replacebox->setText(by);
        caret(0);
        m_w.dofind();
        command("StuffReplaceandFindAgain");
        area()->setFocus();
    }
    void mark(bool bold)
    {
        // A word under the caret, or a selection.
        if (m_random.bounded(2))
            caret(anywhere());
        else
            select(anywhere(), at(1, 30));
        bold ? m_w.dobaseball() : m_w.doicecream();
        area()->setFocus();
    }
    // The spelling panel from the caret: its first misspelling corrected
    // with `by`, the panel closed again.
    bool correctSpelling(const QString &by)
    {
        caret(anywhere());
        if (!m_w._spellcheck_Action())
            return false;
        spelling::MainWindow *sw = spelling::MainWindow::existing();
        if (!sw)
            return false;
        SpellPanelKit *panel = sw->p;
        if (!panel->misspelling().isEmpty()) {
            panel->wordField()->setText(by);
            QTest::mouseClick(panel->correctButton(), Qt::LeftButton);
        }
        sw->close();
        area()->setFocus();
        return true;
    }
    bool oneChapter() { return m_w.chapterView().gallorone() == u"one"; }
    bool switchMode()
    {
        if (oneChapter()) {
            m_w.dooneorall(QStringLiteral("all"));
        } else {
            m_w.chaptermenu->setMenuValue(at(2, std::max(3, int(m_w.chapterView().gchapters().size()) - 2)));
            m_w.dooneorall(QStringLiteral("one"));
            if (!bookfixture::switched(m_w))
                return false;
        }
        area()->setFocus();
        return true;
    }

    QRandomGenerator &random() { return m_random; }

private:
    Window1 &m_w;
    QRandomGenerator m_random;
};

// Whether the editor hands out the document's text; says where they part.
bool handsOutTheDocument(Window1 &w, const QString &step)
{
    const QString handed = w.TextArea1->text();
    const QString read = documentText(w.TextArea1->document());
    if (handed == read)
        return true;
    qsizetype at = 0;
    while (at < handed.size() && at < read.size() && handed[at] == read[at])
        ++at;
    qWarning().noquote() << "after" << step << ": the text handed out parts from the document at" << at << "of"
                         << handed.size() << "/" << read.size() << ":" << handed.mid(at, 40).toUtf8().toPercentEncoding()
                         << "|" << read.mid(at, 40).toUtf8().toPercentEncoding();
    return false;
}

// What a save writes of the editor's text in whole-book mode.
QString savedForm(const QString &text)
{
    QString t = text;
    t.remove(u'\t');
    return " " + QString(t).trimmed() + "\n";
}
}  // namespace

class TstEditChains : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        Prompts::clear();
        Prompts::setScripted(true);
    }

    // Chains that end in a paste, each round at other places: pastes after
    // undo and redo chains (the author's own round: copy, paste, undo,
    // redo, undo, paste elsewhere; three rounds, one more paste), by keys,
    // by the menu and by a drop, in either mode, with and without the four
    // kept characters in the book and in what is pasted.
    void pastesAfterUndoChains_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("round");  // the commands of one round, in order
        const QString author = "copy paste undo redo undo paste";
        for (const char *mode : {"all", "one"}) {
            for (const bool kept : {false, true}) {
                const QString m = QString::fromLatin1(mode) + (kept ? ", kept characters" : "");
                QTest::newRow(qPrintable(m + ": copy, paste, undo, redo, undo, paste")) << mode << kept << author;
                QTest::newRow(qPrintable(m + ": without the redo")) << mode << kept << "copy paste undo undo paste";
                QTest::newRow(qPrintable(m + ": by the menu")) << mode << kept << "copy menu undo redo undo menu";
                QTest::newRow(qPrintable(m + ": drops")) << mode << kept << "copy drop undo redo undo drop";
                QTest::newRow(qPrintable(m + ": cut, paste, undo chains"))
                    << mode << kept << "cut paste undo undo redo redo undo paste";
            }
        }
    }
    void pastesAfterUndoChains()
    {
        QFETCH(QString, mode);
        QFETCH(bool, kept);
        QFETCH(QString, round);
        const QString folder = bookfixture::prepare(chainBook(kept));
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        Author a(*w, 11);
        if (mode == "one")
            QVERIFY(a.switchMode());
        const QString held = kept ? QString("held") + kLs + "and" + kF0 + "here" : QString();
        for (int r = 0; r <= 3; ++r) {
            // The fourth round is the one more paste.
            const QStringList steps = r < 3 ? round.split(' ') : QStringList{"paste"};
            for (const QString &step : steps) {
                if (step == "copy" || step == "cut") {
                    a.select(a.at(0, std::max(1, a.length() - 500)), a.at(50, 400));
                    step == "copy" ? a.copy() : a.cut();
                    if (!held.isEmpty())
                        QGuiApplication::clipboard()->setText(QGuiApplication::clipboard()->text() + held);
                } else if (step == "paste" || step == "menu") {
                    a.caret(a.anywhere());
                    step == "paste" ? a.pasteByKeys() : a.pasteByMenu();
                } else if (step == "drop") {
                    a.drop(QGuiApplication::clipboard()->text(), a.anywhere());
                } else if (step == "undo") {
                    a.undo();
                } else if (step == "redo") {
                    a.redo();
                }
                QVERIFY(handsOutTheDocument(*w, step));
            }
        }
        if (mode == "one")
            QVERIFY(a.switchMode());
        QVERIFY(handsOutTheDocument(*w, "back to the whole book"));
        const QString text = w->TextArea1->text();
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), savedForm(text));
    }

    // Some thousands of the author's commands at random places, over both
    // modes, seeded: after every one the text handed out is the document's,
    // and a save at the end writes it.
    void randomChainOfEdits()
    {
        bool seeded = false;
        const quint32 seed = qEnvironmentVariableIntValue("VAXO_CHAIN_SEED", &seeded);
        const quint32 used = seeded ? seed : QRandomGenerator::global()->generate();
        const int steps = qEnvironmentVariableIsSet("VAXO_CHAIN_STEPS") ? qEnvironmentVariableIntValue("VAXO_CHAIN_STEPS")
                                                                         : 3000;
        qInfo().noquote() << "the chain's seed:" << used << "(VAXO_CHAIN_SEED)";
        const QString folder = bookfixture::prepare(chainBook(true));
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        Author a(*w, used);
        QRandomGenerator &r = a.random();
        const QString held = QString("a") + kLs + "b" + kPs + "c" + kF0 + "d" + kF1 + "e";
        QString lastStep;
        for (int i = 0; i < steps; ++i) {
            const int pick = int(r.bounded(100));
            QString step;
            if (pick < 18) {
                step = "typing";
                a.caret(a.anywhere());
                a.keys(r.bounded(4) ? QStringLiteral("words typed ") : QStringLiteral("x"));
                if (r.bounded(3) == 0)
                    a.key(Qt::Key_Return);
                if (r.bounded(5) == 0)
                    a.key(Qt::Key_Backspace);
            } else if (pick < 26) {
                step = "a small copy and paste";
                a.copyPassage(40);
                if (r.bounded(3) == 0)
                    QGuiApplication::clipboard()->setText(QGuiApplication::clipboard()->text() + held);
                a.caret(a.anywhere());
                r.bounded(2) ? a.pasteByKeys() : a.pasteByMenu();
            } else if (pick < 31) {
                step = "a big copy and paste";
                a.copyPassage(20000);
                a.caret(a.anywhere());
                a.pasteByKeys();
            } else if (pick < 35) {
                step = "cut and paste";
                a.select(a.anywhere(), a.at(1, 600));
                a.cut();
                a.caret(a.anywhere());
                a.pasteByKeys();
            } else if (pick < 38) {
                step = "a drop";
                a.drop(r.bounded(2) ? held : QStringLiteral("dropped words"), a.anywhere());
            } else if (pick < 58) {
                step = "undo chain";
                for (int k = a.at(1, 6); k > 0; --k)
                    a.undo();
            } else if (pick < 70) {
                step = "redo chain";
                for (int k = a.at(1, 6); k > 0; --k)
                    a.redo();
            } else if (pick < 74) {
                step = "undo, then paste";
                a.undo();
                a.caret(a.anywhere());
                a.pasteByKeys();
            } else if (pick < 80) {
                step = r.bounded(2) ? "bold" : "italic";
                a.mark(step == "bold");
            } else if (pick < 84) {
                step = "Replace and Find Again";
                a.replaceAndFindAgain(QStringLiteral("the"), r.bounded(2) ? QStringLiteral("THE") : held);
            } else if (pick < 86) {
                step = "a spelling correction";
                QVERIFY2(a.correctSpelling(r.bounded(2) ? QStringLiteral("test") : held),
                         qPrintable(QString("seed %1, step %2").arg(used).arg(i)));
            } else if (pick < 88) {
                step = "select and delete";
                a.select(a.anywhere(), a.at(1, 300));
                a.key(Qt::Key_Delete);
            } else if (pick < 90) {
                step = "one chapter or back";
                QVERIFY2(a.switchMode(), qPrintable(QString("seed %1, step %2").arg(used).arg(i)));
            } else {
                step = "caret moves";
                a.caret(a.anywhere());
                a.key(r.bounded(2) ? Qt::Key_PageDown : Qt::Key_End, r.bounded(2) ? Qt::ControlModifier : Qt::NoModifier);
            }
            lastStep = QStringLiteral("step %1 (%2), seed %3").arg(i).arg(step).arg(used);
            QVERIFY2(handsOutTheDocument(*w, lastStep), qPrintable(lastStep));
        }
        if (a.oneChapter())
            QVERIFY(a.switchMode());
        QVERIFY2(handsOutTheDocument(*w, "back to the whole book"), qPrintable(lastStep));
        const QString text = w->TextArea1->text();
        QVERIFY(bookfixture::save(*w));
        QVERIFY2(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")) == savedForm(text),
                 qPrintable(QString("seed %1: the book saved is not the editor's text").arg(used)));
    }
};

VAXO_TEST_MAIN(TstEditChains)
#include "tst_editchains.moc"
