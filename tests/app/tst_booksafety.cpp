// The author's text survives: undo never goes back past the loaded text,
// an empty editor is not saved over a book without asking, a write the
// disk refuses is reported and leaves the book whole, a book file that is
// a link is neither read nor written through, a book that is not UTF-8 is
// read as Windows-1252 with its original bytes kept, saves keep the book's
// permission bits, a book that could not be read is never saved over, the
// Desktop copy's failures are told, and the characters Qt's text document
// takes for breaks of its own come back from the editor as they were.

#include "bookfixture.h"
#include "chapters/chapterview.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "filesizelimit.h"
#include "nopermissionoverride.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using bookfixture::bytesOf;
using bookfixture::closeAsks;
using bookfixture::writeBytes;

const QString six(6, '\n');
const QString &kBook = bookfixture::kSavedBook;

QString home() { return qEnvironmentVariable("HOME"); }
QString desktop() { return home() + "/Desktop"; }

int modeOf(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList datedCopies(const QString &folder)
{
    return QDir(folder).entryList({"howto-40--*.qxm"});
}

// The four characters Qt's text document makes breaks of its own, each
// with its name: line and paragraph separator, the two frame markers.
const QList<std::pair<QChar, const char *>> kKeptChars{
    {QChar(0x2028), "U+2028"}, {QChar(0x2029), "U+2029"}, {QChar(0xFDD0), "U+FDD0"}, {QChar(0xFDD1), "U+FDD1"}};
const QChar kLs(0x2028), kPs(0x2029), kF0(0xFDD0), kF1(0xFDD1);

// All four, in the title, a chapter head and a paragraph; rows: 1 the
// title, 2 "Chapter<FDD0>One", 3 "Chapter Two".
const QString kKeptBook = " My" + QString(kLs) + "Book\n\nJane Doe" + six + "Chapter" + kF0 + "One\n\nBefore" + kF0
                          + "after." + kLs + "Next" + kPs + "line" + kF1 + "end." + six + "Chapter Two\n\nIt ended.\n";
const QString kKeptChapter = "Chapter" + QString(kF0) + "One\n\nBefore" + kF0 + "after." + kLs + "Next" + kPs + "line"
                             + kF1 + "end.";

// The characters from `from` to `to`.
QString run(char16_t from, char16_t to)
{
    QString t;
    for (char32_t u = from; u <= to; ++u)
        t.append(QChar(char16_t(u)));
    return t;
}

// `book` with `text` put in after the first `anchor`.
QString insertedAfter(QString book, const QString &anchor, const QString &text)
{
    return book.insert(book.indexOf(anchor) + anchor.size(), text);
}

// The caret of the editor shown right after the first `anchor`.
void caretAfter(Window1 &w, const QString &anchor)
{
    const qsizetype at = w.TextArea1->text().indexOf(anchor);
    QVERIFY2(at >= 0, qPrintable(anchor));
    QTextCursor c(w.TextArea1->document());
    c.setPosition(int(at + anchor.size()));
    w.TextArea1->setTextCursor(c);
}

// Types `text` right after the first `anchor` (the editor's own edit).
void typeAfter(Window1 &w, const QString &anchor, const QString &text)
{
    caretAfter(w, anchor);
    QTextCursor c = w.TextArea1->textCursor();
    c.insertText(text);
}
}  // namespace

class TstBookSafety : public QObject {
    Q_OBJECT

    QString m_mount;

private slots:
    void cleanup()
    {
        if (!m_mount.isEmpty()) {
            umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
            m_mount.clear();
        }
        QFile::remove(home() + "/.config/user-dirs.dirs");
        QDir::setCurrent(home());
    }

    // Right after the load, undo has nothing to take back: the filling
    // and styling of the editor are not edits.
    void undoStopsAtTheLoadedText()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        QVERIFY(!w->TextArea1->document()->isUndoAvailable());
        const QString loaded = w->TextArea1->text();

        w->_EditEditText_Action();
        QTRY_VERIFY(w->TextArea1->hasFocus());
        auto *undo = w->findChild<QAction *>("EditUndo");
        QVERIFY(undo);
        undo->trigger();
        undo->trigger();
        QCOMPARE(w->TextArea1->text(), loaded);

        // An edit is undone back to the loaded text, and no further.
        QTest::keyClicks(w->TextArea1->shown(), "abc");
        QVERIFY(w->TextArea1->text() != loaded);
        for (int i = 0; i < 6; ++i)
            undo->trigger();
        QCOMPARE(w->TextArea1->text(), loaded);

        w->findChild<QAction *>("stuffsnowball")->trigger();
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 1);
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/" + dated[0])), kBook);
    }

    // Every path that puts a whole new text into the editor starts a new
    // undo history.
    void wholeTextReplacementsClearUndo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("one chapter") << "one";
        QTest::newRow("back to the whole book") << "all";
        QTest::newRow("sorter save") << "sorter";
    }
    void wholeTextReplacementsClearUndo()
    {
        QFETCH(QString, path);
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "An edit.");
        QVERIFY(w->TextArea1->document()->isUndoAvailable());
        if (path == "one") {
            w->dooneorall("one");
            QVERIFY(bookfixture::switched(*w));
        } else if (path == "all") {
            w->dooneorall("one");
            QVERIFY(bookfixture::switched(*w));
            bookfixture::typeAtEnd(*w, " More.");
            w->dooneorall("all");
        } else {
            w->dotabschaptersorter();
            QVERIFY(bookfixture::switched(*w));
            // The two chapters the other way round.
            QVERIFY(w->lbsort->listCount() >= 2);
            const QString first = w->lbsort->cell(0, 0), second = w->lbsort->cell(1, 0);
            w->lbsort->setCell(0, 0, second);
            w->lbsort->setCell(1, 0, first);
            w->sortbutton2_Action(w->sortbutton2);
        }
        QVERIFY(!w->TextArea1->document()->isUndoAvailable());
    }

    // A book holding the four characters Qt's document would make breaks
    // of its own (in a paragraph, in a heading, at the text's ends, beside
    // the characters the editor would first stand in for them) loads into
    // the editor as it is, one line a paragraph of the document, and a
    // save without an edit writes it back byte for byte.
    void keptCharactersLoadAndSave_data()
    {
        QTest::addColumn<QString>("book");
        for (const auto &[c, name] : kKeptChars) {
            QTest::addRow("%s in a paragraph", name) << " Title\n\nBefore" + QString(c) + "after." + six
                                                            + "Chapter 1\n\nText.\n";
            QTest::addRow("%s in a chapter head", name) << " Title\n\nAuthor" + six + "Chapter" + QString(c)
                                                              + "One\n\nText.\n";
        }
        QTest::newRow("all four, in the title and at the text's ends")
            << " " + QString(kLs) + "My" + kPs + "Book" + kF0 + "\n\nText" + kF1 + "\n";
        QTest::newRow("all four beside the first stand-ins") << insertedAfter(kKeptBook, "Jane", run(0xFDD2, 0xFDD9));
        QTest::newRow("all four beside every noncharacter and private use character")
            << insertedAfter(kKeptBook, "Jane", run(0xFDD2, 0xFDEF) + run(0xE000, 0xF8FF));
        QTest::newRow("stand-ins without the four") << insertedAfter(testbooks::kSaved, "It began", run(0xFDD2, 0xFDD9));
    }
    void keptCharactersLoadAndSave()
    {
        QFETCH(QString, book);
        const QString folder = bookfixture::prepare(book);
        auto w = bookfixture::open();
        QCOMPARE(w->TextArea1->text(), book);
        QCOMPARE(w->editorText(), book);
        QCOMPARE(w->TextArea1->document()->blockCount(), book.count(u'\n') + 1);
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), book.toUtf8());
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 1);
        QCOMPARE(bytesOf(folder + "/" + dated[0]), book.toUtf8());
        // Nothing changed: closing asks nothing.
        QVERIFY(bookfixture::savesDone(*w));
        Prompts::clear();
        w->close();
        QVERIFY(Prompts::shown().isEmpty());
    }

    // The four stay through the author's edits: an edit elsewhere, one
    // undone, a find and replace after them, and one-chapter mode in and
    // out (with edits in the chapter that holds them, around them); a line
    // break the author types (Shift+Enter) is saved as a line end.
    void keptCharactersThroughEdits_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        const QString &b = kKeptBook;
        QTest::newRow("an edit elsewhere") << b << "edit" << insertedAfter(b, "It ended.", " More.");
        QTest::newRow("an edit undone") << b << "undo" << b;
        QTest::newRow("Shift+Enter typed") << b << "shift-enter" << insertedAfter(b, "Before", "\n");
        QTest::newRow("find and replace after them") << b << "replace" << QString(b).replace("after.", "AFTER.");
        QTest::newRow("one chapter in and out") << b << "one" << b;
        QTest::newRow("one chapter, edits around them")
            << b << "one-edits" << insertedAfter(insertedAfter(b, "Next", " Y"), "Before", " X");
        QTest::newRow("one chapter, Shift+Enter typed") << b << "one-shift-enter" << insertedAfter(b, "line", "\n");
        // The book holds the first stand-in elsewhere, so that the book's
        // editor stands in with the next four: the one typed in the
        // chapter is one of them.
        const QString noncharacter = insertedAfter(b, "It ended", QString(QChar(0xFDD2)));
        QTest::newRow("one chapter, a stand-in of the book's typed")
            << noncharacter << "one-typed-FDD6" << insertedAfter(noncharacter, "Before", QString(QChar(0xFDD6)));
    }
    void keptCharactersThroughEdits()
    {
        QFETCH(QString, book);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        const QString folder = bookfixture::prepare(book);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        const auto shiftEnter = [&w](const QString &after) {
            caretAfter(*w, after);
            QTest::keyClick(w->TextArea1->shown(), Qt::Key_Return, Qt::ShiftModifier);
        };
        if (steps == "edit") {
            typeAfter(*w, "It ended.", " More.");
        } else if (steps == "undo") {
            typeAfter(*w, "Before", " EDIT");
            QVERIFY(w->editorText() != book);
            w->findChild<QAction *>("EditUndo")->trigger();
        } else if (steps == "shift-enter") {
            shiftEnter("Before");
        } else if (steps == "replace") {
            w->findbox->setText("after");
            w->replacebox->setText("AFTER");
            w->dofind();
            w->doreplace();
        } else {
            w->chaptermenu->setMenuValue(2);
            w->dooneorall("one");
            QVERIFY(bookfixture::switched(*w));
            QCOMPARE(w->TextArea1->text(), kKeptChapter);
            if (steps == "one-edits") {
                typeAfter(*w, "Before", " X");
                typeAfter(*w, "Next", " Y");
            } else if (steps == "one-shift-enter") {
                shiftEnter("line");
            } else if (steps == "one-typed-FDD6") {
                typeAfter(*w, "Before", QString(QChar(0xFDD6)));
            }
            w->dooneorall("all");
        }
        // The way back puts the book in as the join gives it, without the
        // last line end.
        QCOMPARE(w->editorText(), steps.startsWith("one") ? expected.chopped(1) : expected);
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), expected.toUtf8());
    }

    // The four go out to the clipboard and come back as themselves: a copy
    // from either editor gives the characters the book holds (a line break
    // typed with Shift+Enter as a line end), never a stand-in; a paste into
    // either editor, into one that stands in with the very character the
    // text holds, or into the find or replace field keeps each character
    // as it is, and the book is saved byte for byte.
    void keptCharactersThroughTheClipboard_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("from");      // "all", "one:<chapter row>" ("+shift-enter" types one first), or
                                                // "outside": another program's copy
        QTest::addColumn<QString>("selected");  // what is copied, as the book holds it
        QTest::addColumn<QString>("into");      // "all", "one:<chapter row>", "find", "replace"
        QTest::addColumn<QString>("after");     // where it is pasted (or what the replace replaces)
        QTest::addColumn<QString>("expected");  // the book saved
        const QString &b = kKeptBook;
        const QString four = kKeptChapter.mid(kKeptChapter.indexOf("Before"));
        QTest::newRow("the book's editor, into itself")
            << b << "all" << four << "all" << "It ended." << insertedAfter(b, "It ended.", four);
        QTest::newRow("the book's editor, into a chapter without them")
            << b << "all" << four << "one:3" << "It ended." << insertedAfter(b, "It ended.", four);
        QTest::newRow("a chapter's editor, into the book's")
            << b << "one:2" << four << "all" << "It ended." << insertedAfter(b, "It ended.", four);
        const QString broken = "Before\n" + four.mid(6);
        QTest::newRow("a line break typed with Shift+Enter")
            << b << "all+shift-enter" << broken << "all" << "It ended."
            << insertedAfter(insertedAfter(b, "Before", "\n"), "It ended.", broken);
        // The book holds the first stand-in itself (so its editor stands
        // in with the next ones); the chapter holding the four does not,
        // and its editor stands in with it.
        const QString noncharacter = QString(b).replace("It ended.", "It" + QString(QChar(0xFDD2)) + " ended" + kLs + ".");
        const QString own = "It" + QString(QChar(0xFDD2)) + " ended" + kLs + ".";
        QTest::newRow("the book's editor, into a chapter standing in with a character copied")
            << noncharacter << "all" << own << "one:2" << "line" + QString(kF1) + "end."
            << insertedAfter(noncharacter, "line" + QString(kF1) + "end.", own);
        QTest::newRow("another program's copy, into a chapter without them")
            << b << "outside" << four << "one:3" << "It ended." << insertedAfter(b, "It ended.", four);
        QTest::newRow("another program's copy, into a chapter standing in with a character copied")
            << noncharacter << "outside" << own << "one:2" << "line" + QString(kF1) + "end."
            << insertedAfter(noncharacter, "line" + QString(kF1) + "end.", own);
        QTest::newRow("the find field, then Find") << b << "all" << four << "find" << "" << b;
        QTest::newRow("the replace field, then Replace")
            << b << "all" << four << "replace" << "It ended." << QString(b).replace("It ended.", four);
    }
    void keptCharactersThroughTheClipboard()
    {
        QFETCH(QString, book);
        QFETCH(QString, from);
        QFETCH(QString, selected);
        QFETCH(QString, into);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        const QString folder = bookfixture::prepare(book);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        const auto showChapter = [&w](const QString &mode) {
            if (mode.startsWith("one:")) {
                w->chaptermenu->setMenuValue(mode.mid(4).toInt());
                w->dooneorall("one");
            } else if (w->chapterView().gallorone() == u"one") {
                w->dooneorall("all");
            }
            w->TextArea1->shown()->setFocus();
        };
        const auto command = [&w](const char *entry) { w->findChild<QAction *>(entry)->trigger(); };

        // The copy.
        const bool outside = from == "outside";
        QGuiApplication::clipboard()->setText(outside ? selected : QString());
        showChapter(outside ? "all" : from.section('+', 0, 0));
        if (from.endsWith("+shift-enter")) {
            caretAfter(*w, "Before");
            QTest::keyClick(w->TextArea1->shown(), Qt::Key_Return, Qt::ShiftModifier);
        }
        if (!outside) {
            const qsizetype at = w->TextArea1->text().indexOf(selected);
            QVERIFY2(at >= 0, qPrintable(w->TextArea1->text()));
            QTextCursor selection(w->TextArea1->document());
            selection.setPosition(int(at));
            selection.setPosition(int(at + selected.size()), QTextCursor::KeepAnchor);
            w->TextArea1->setTextCursor(selection);
            command("EditCopy");
        }
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, selected);
        for (const QChar c : copied)
            QVERIFY2(!(c.unicode() >= 0xFDD3 && c.unicode() <= 0xFDEF) && !(c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF),
                     qPrintable(QString::number(c.unicode(), 16)));

        // The paste.
        if (into == "find" || into == "replace") {
            showChapter("all");
            TextField *field = into == "find" ? w->findbox : w->replacebox;
            w->dofriendly();
            field->setFocus();
            field->clear();
            command("EditPaste");
            QCOMPARE(field->text(), selected);
            caretAfter(*w, "Jane");
            if (into == "find") {
                w->dofind();
                const QString text = w->TextArea1->text();
                QCOMPARE(w->TextArea1->textCursor().position(), int(text.indexOf(selected) + selected.size()));
            } else {
                w->findbox->setText(after);
                w->dofind();
                w->doreplace();
            }
        } else {
            showChapter(into);
            const QString before = w->TextArea1->text();
            caretAfter(*w, after);
            command("EditPaste");
            const QString pasted = insertedAfter(before, after, selected);
            QCOMPARE(w->TextArea1->text(), pasted);
            // Undone and done again whole, the document's stand-ins with it.
            command("EditUndo");
            QCOMPARE(w->TextArea1->text(), before);
            w->TextArea1->shown()->redo();
            QCOMPARE(w->TextArea1->text(), pasted);
        }
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), expected);
    }

    // Save and the save button ask before an empty editor replaces a book
    // that holds text; only "save empty" writes it.
    void emptyEditorAsksFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");  // 0 save empty, 1 cancel
        QTest::addColumn<QString>("editor");
        QTest::newRow("Ctrl+S, cancel") << "menu" << 1 << "";
        QTest::newRow("save button, cancel") << "button" << 1 << "";
        QTest::newRow("blanks only, cancel") << "menu" << 1 << "  \n\n\t \n";
        QTest::newRow("Ctrl+S, save empty") << "menu" << 0 << "";
    }
    void emptyEditorAsksFirst()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, editor);
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->TextArea1->setText(editor);
        Prompts::clear();
        Prompts::scriptAnswer(answer);
        if (command == "menu")
            w->findChild<QAction *>("stuffsnowball")->trigger();
        else
            w->savebutton_Action(w->savebutton);
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(Prompts::shown().size(), 1);
        QCOMPARE(Prompts::shown()[0].buttons, (QStringList{"save empty", "Cancel"}));
        QVERIFY(Prompts::shown()[0].message.contains(folder + "/howto-40.qxm"));
        if (answer == 1) {
            QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
            QVERIFY(datedCopies(folder).isEmpty());
        } else {
            QCOMPARE(bytesOf(folder + "/howto-40.qxm"), QByteArray(" \n"));
        }
        // A book that is empty already is saved without a question.
        Prompts::clear();
        if (answer == 0) {
            QVERIFY(bookfixture::save(*w));
            QVERIFY(Prompts::shown().isEmpty());
        }
    }

    // A save the disk refuses part-way: the system's reason is shown, the
    // book and no dated copy are touched, "saved" is not spoken, and the
    // close asks because the book is not saved.
    void refusedWriteLeavesTheBook()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        bookfixture::typeAtEnd(*w, "New words that must not be lost.");
        Notifier::instance().clearLog();
        Prompts::clear();
        bool saved = true;
        {
            FileSizeLimit full(0);
            saved = bookfixture::save(*w);
        }
        QVERIFY(!saved);
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
        QVERIFY(datedCopies(folder).isEmpty());
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        const QStringList shown = Prompts::shownMessages();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.last().contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(shown.join('|')));
        QVERIFY(shown.last().contains(folder + "/howto-40.qxm"));
        closeAsks(*w);
    }

    // The same on a real file system that is full.
    void fullDisk()
    {
        const QString folder = bookfixture::prepare(QString());
        const QByteArray where = QFile::encodeName(folder);
        if (mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            QSKIP(qPrintable("a small full file system needs a tmpfs mount, which needs root: "
                             + QString::fromLocal8Bit(strerror(errno))));
        m_mount = folder;
        writeBytes(folder + "/howto-40.qxm", kBook.toUtf8());
        auto w = bookfixture::open();
        w->show();
        bookfixture::typeAtEnd(*w, "New words that must not be lost.");
        // Fill the disk to the last byte.
        {
            QFile filler(folder + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'f');
            while (filler.write(block) == block.size()) {
            }
            const QByteArray byte(1, 'f');
            while (filler.write(byte) == 1) {
            }
        }
        Prompts::clear();
        QVERIFY(!bookfixture::save(*w));
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
        QVERIFY(datedCopies(folder).isEmpty());
        const QStringList shown = Prompts::shownMessages();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.last().contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(shown.join('|')));
        closeAsks(*w);

        // With room again, the same save goes through.
        QFile::remove(folder + "/filler");
        QVERIFY(bookfixture::save(*w));
        QVERIFY(bytesOf(folder + "/howto-40.qxm").contains("New words that must not be lost."));
    }

    // A book file that is a link (here to a private file elsewhere) or no
    // regular file is neither shown nor written through: start-up says so,
    // naming the file, and a save writes nothing.
    void linkedBookIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("link to a private file") << "link";
        QTest::newRow("folder") << "folder";
    }
    void linkedBookIsRefused()
    {
        QFETCH(QString, what);
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        const QString secret = home() + "/secret.txt";
        writeBytes(secret, "root:x:0:0:root:/root:/bin/bash\n");
        QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
        if (what == "link")
            QVERIFY(QFile::link(secret, book));
        else
            QVERIFY(QDir().mkdir(book));

        auto w = bookfixture::open();
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(!w->TextArea1->text().contains("root:x"));
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(book));
        QVERIFY(shown[0].contains(what == "link" ? "symbolic link" : "not a regular file"));

        w->TextArea1->setText("Typed after all.\n\nMore.");
        Prompts::clear();
        QVERIFY(!bookfixture::save(*w));
        QCOMPARE(bytesOf(secret), QByteArray("root:x:0:0:root:/root:/bin/bash\n"));
        QVERIFY(datedCopies(folder).isEmpty());
        QVERIFY(!QFile::exists(desktop() + "/howto.html"));
        QCOMPARE(Prompts::shownMessages().size(), 1);
    }

    // A book file that stands but cannot be read: start-up says so, naming
    // the file and the system's reason, and keeps the editor hidden; then
    // no save of the run writes over the book or beside it (Ctrl+S, the
    // save button, the close's "save", the quick save), each says why, and
    // the output run leaves the book as it was.
    void unreadableBookIsNeverSavedOver_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mode 0200") << "mode";
        QTest::newRow("I/O error") << "io";
    }
    void unreadableBookIsNeverSavedOver()
    {
        QFETCH(QString, how);
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        const QByteArray where = QFile::encodeName(book);
        std::optional<NoPermissionOverride> asAnyUser;
        std::unique_ptr<Window1> w;
        QString reason;
        if (how == "mode") {
            // Written by its owner, readable by nobody. Root reads any file;
            // without its override of file permissions this thread meets
            // the mode as every other user does, for the whole run (the
            // folder is the owner's to write, so saves could write).
            QCOMPARE(chmod(where.constData(), 0200), 0);
            asAnyUser.emplace();
            QVERIFY(asAnyUser->ok());
            w = bookfixture::open();
            reason = QString::fromLocal8Bit(strerror(EACCES));
        } else {
            // A real I/O error: this process's memory file bound over the
            // book. Its first page (address 0) is never mapped, so a read
            // of it fails in the kernel with EIO. Once the binding goes the
            // book stands again, as a disk or share that failed for a while
            // and came back.
            if (mount("/proc/self/mem", where.constData(), nullptr, MS_BIND, nullptr) != 0)
                QSKIP(qPrintable("a failing file needs a bind mount, which needs root: "
                                 + QString::fromLocal8Bit(strerror(errno))));
            m_mount = book;
            w = bookfixture::open();
            QCOMPARE(umount2(where.constData(), MNT_DETACH), 0);
            m_mount.clear();
            reason = QString::fromLocal8Bit(strerror(EIO));
        }
        QVERIFY(w->TextArea1->isHidden());
        QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(book) && shown[0].contains(reason), qPrintable(shown[0]));

        auto verifyNothingWritten = [&](const char *after) {
            asAnyUser.reset();
            QVERIFY2(bytesOf(book) == kBook.toUtf8(), after);
            QVERIFY2(QDir(folder).entryList(QDir::Files) == QStringList{"howto-40.qxm"}, after);
            QVERIFY2(!QFile::exists(desktop() + "/howto.html"), after);
            QVERIFY2(!Notifier::instance().spoken().contains("saved"), after);
            if (how == "mode") {
                asAnyUser.emplace();
                QVERIFY(asAnyUser->ok());
            }
        };
        auto verifyToldWhy = [&](const char *after) {
            const QStringList told = Prompts::shownMessages();
            QVERIFY2(!told.isEmpty(), after);
            QVERIFY2(told.last().contains(book) && told.last().contains("could not be read")
                         && told.last().contains(reason),
                     qPrintable(after + (": " + told.join('|'))));
        };

        Notifier::instance().clearLog();
        Prompts::clear();
        w->findChild<QAction *>("stuffsnowball")->trigger();
        QVERIFY(bookfixture::savesDone(*w));
        verifyNothingWritten("Ctrl+S");
        if (QTest::currentTestFailed())
            return;
        verifyToldWhy("Ctrl+S");
        if (QTest::currentTestFailed())
            return;

        // Text that came into the editor after all is not saved over it either.
        w->TextArea1->setText("Typed after all.\n\nMore.");
        Prompts::clear();
        w->savebutton_Action(w->savebutton);
        QVERIFY(bookfixture::savesDone(*w));
        verifyNothingWritten("the save button");
        if (QTest::currentTestFailed())
            return;
        verifyToldWhy("the save button");
        if (QTest::currentTestFailed())
            return;
        Prompts::clear();
        w->BevelButton4_Action(w->BevelButton4);
        QVERIFY(bookfixture::savesDone(*w));
        verifyNothingWritten("the quick save");
        if (QTest::currentTestFailed())
            return;
        verifyToldWhy("the quick save");
        if (QTest::currentTestFailed())
            return;
        Prompts::clear();
        Prompts::scriptAnswer(0);  // save
        w->close();
        verifyNothingWritten("closing with \"save\"");
        if (QTest::currentTestFailed())
            return;
        verifyToldWhy("closing with \"save\"");
        if (QTest::currentTestFailed())
            return;
        Prompts::clear();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        verifyNothingWritten("the output run");
    }

    // A failed Desktop copy is told like a failed dated copy, naming the
    // file and the reason; the book is saved all the same.
    void failedDesktopCopyIsTold()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        QVERIFY(QDir().mkdir(desktop() + "/howto.html"));  // no regular file
        bookfixture::typeAtEnd(*w, "More.");
        Notifier::instance().clearLog();
        Prompts::clear();
        QVERIFY(bookfixture::save(*w));
        QVERIFY(bytesOf(folder + "/howto-40.qxm").contains("More."));
        QVERIFY(Notifier::instance().spoken().contains("saved"));
        // The copy is written once the save's conversion has arrived.
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(bookfixture::savesDone(*w));
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("Desktop copy") && shown[0].contains(desktop() + "/howto.html")
                     && shown[0].contains("not a regular file"),
                 qPrintable(shown[0]));
        QVERIFY(QFileInfo(desktop() + "/howto.html").isDir());
    }

    // Without a Desktop folder the first save says once that the Desktop
    // copy was not written, and no save makes the folder.
    void noDesktopIsToldOnce()
    {
        // The working folder in Documents; the Desktop named by the user's
        // folder settings is not there.
        const QString folder = home() + "/Documents/vaxo-folder";
        QVERIFY(QDir().rename(bookfixture::prepare(kBook), folder));
        const QString gone = home() + "/Gone Desktop";
        testenv::writeFile(home() + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Gone Desktop\"\n");
        auto w = bookfixture::open();
        QVERIFY(!w->TextArea1->isHidden());
        QCOMPARE(w->gvaf.nativePath(), folder);
        QVERIFY(!QFileInfo::exists(gone));
        Prompts::clear();
        for (const char *more : {"More.", "And more."}) {
            bookfixture::typeAtEnd(*w, more);
            QVERIFY(bookfixture::save(*w));
            QVERIFY(bytesOf(folder + "/howto-40.qxm").contains(more));
            QVERIFY(bookfixture::converted(*w));
            QVERIFY(bookfixture::savesDone(*w));
        }
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("howto.html") && shown[0].contains(gone), qPrintable(shown[0]));
        QVERIFY(!QFileInfo::exists(gone));
    }

    // A Latin-1 book keeps its accented letters, the author is told once,
    // and the original bytes are kept beside the book before the first
    // save writes UTF-8.
    void latin1BookIsReadAsWindows1252()
    {
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        const QByteArray original = " Cr\xE8me br\xFBl\xE9\x65\n\nJos\xE9 \x93quoted\x94" "\n\n\n\n\n\n"
                                    "Chapter 1\n\n\xC0 la fa\xE7on de chez nous\x85\n";
        writeBytes(book, original);
        auto w = bookfixture::open();
        const QString expected = QString(" Cr") + QChar(0xE8) + "me br" + QChar(0xFB) + "l" + QChar(0xE9) + "e\n\nJos"
                                 + QChar(0xE9) + " " + QChar(0x201C) + "quoted" + QChar(0x201D) + six + "Chapter 1\n\n"
                                 + QChar(0xC0) + " la fa" + QChar(0xE7) + "on de chez nous" + QChar(0x2026) + "\n";
        QCOMPARE(w->TextArea1->text(), expected);
        QVERIFY(!w->TextArea1->text().contains(QChar(0xFFFD)));
        const QString copy = book + ".windows-1252";
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QVERIFY(Prompts::shownMessages()[0].contains(book));
        QVERIFY(Prompts::shownMessages()[0].contains(copy));
        QCOMPARE(bytesOf(copy), original);

        QVERIFY(bookfixture::save(*w));
        QCOMPARE(QString::fromUtf8(bytesOf(book)), expected);
        QCOMPARE(bytesOf(copy), original);

        // Now UTF-8: the next start says nothing.
        Prompts::clear();
        auto again = bookfixture::open();
        QCOMPARE(again->TextArea1->text(), expected);
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    // A UTF-8 book with a stray byte keeps every accent (the stray byte
    // alone is read as Windows-1252), and a UTF-16 book with a byte-order
    // mark is read as UTF-16: the author is told once how it was read
    // (with the count of stray bytes), the original bytes are kept beside
    // the book, and the save writes the same text as UTF-8.
    void mixedAndUtf16BooksAreRead_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("copy");
        const QString text = QString(" Caf") + QChar(0xE9) + " " + QChar(0x2014) + " na" + QChar(0xEF) + "ve\n\nAnn" + six
                             + "Chapter 1\n\n" + QChar(0xC0) + " la fa" + QChar(0xE7) + "on.\n";
        QByteArray stray = text.toUtf8();
        stray.replace("Ann", "Ann\xFF");  // one byte that is no UTF-8
        QString withStray = text;
        withStray.replace("Ann", QString("Ann") + QChar(0xFF));
        QTest::newRow("UTF-8 with a stray byte")
            << stray << withStray << QStringList{"UTF-8", "1 byte ", "Windows-1252"} << ".windows-1252";
        auto utf16 = [&](QSysInfo::Endian order) {
            QByteArray out = order == QSysInfo::LittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            for (const QChar c : text) {
                const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
                out.append(order == QSysInfo::LittleEndian ? lo : hi).append(order == QSysInfo::LittleEndian ? hi : lo);
            }
            return out;
        };
        QTest::newRow("UTF-16 LE with a mark")
            << utf16(QSysInfo::LittleEndian) << text << QStringList{"UTF-16", "little-endian"} << ".utf-16";
        QTest::newRow("UTF-16 BE with a mark")
            << utf16(QSysInfo::BigEndian) << text << QStringList{"UTF-16", "big-endian"} << ".utf-16";
    }
    void mixedAndUtf16BooksAreRead()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, expected);
        QFETCH(QStringList, told);
        QFETCH(QString, copy);
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        writeBytes(book, original);
        auto w = bookfixture::open();
        QCOMPARE(w->TextArea1->text(), expected);
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        for (const QString &words : told)
            QVERIFY2(shown[0].contains(words), qPrintable(words + " not in: " + shown[0]));
        QVERIFY2(shown[0].contains(book + copy), qPrintable(shown[0]));
        QCOMPARE(bytesOf(book + copy), original);

        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bytesOf(book), expected.toUtf8());
        QCOMPARE(bytesOf(book + copy), original);
        Prompts::clear();
        auto again = bookfixture::open();
        QCOMPARE(again->TextArea1->text(), expected);
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    // When the copy cannot be made at the load, no save writes over the
    // book until it can.
    void noSaveOverTheOriginalUntilItIsKept()
    {
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        const QByteArray original = " Caf\xE9\n\nAnn" "\n\n\n\n\n\n" "One\n\nTwo\n";
        writeBytes(book, original);
        std::unique_ptr<Window1> w;
        {
            FileSizeLimit full(0);
            w = bookfixture::open();
        }
        const QString copy = book + ".windows-1252";
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QVERIFY(Prompts::shownMessages()[0].contains("could not be kept"));

        // Still failing: the book is not touched.
        bookfixture::typeAtEnd(*w, "more");
        Prompts::clear();
        {
            FileSizeLimit full(0);
            QVERIFY(!bookfixture::save(*w));
        }
        QCOMPARE(bytesOf(book), original);
        QCOMPARE(Prompts::shownMessages().size(), 1);

        // With room again: first the copy, then the book.
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bytesOf(copy), original);
        QVERIFY(QString::fromUtf8(bytesOf(book)).startsWith(QString(" Caf") + QChar(0xE9)));
    }

    // A save keeps the book's permission bits, and its dated copy and the
    // Desktop copy get the same bits.
    void permissionsStay_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("read-only (root writes it)") << 0444;
    }
    void permissionsStay()
    {
        QFETCH(int, mode);
        if (!(mode & 0200) && geteuid() != 0)
            QSKIP("only root writes over a read-only book");
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        QCOMPARE(chmod(QFile::encodeName(book).constData(), mode_t(mode)), 0);
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "More.");
        QVERIFY(bookfixture::save(*w));
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(bookfixture::savesDone(*w));
        QVERIFY(bytesOf(book).contains("More."));
        QCOMPARE(modeOf(book), mode);
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 1);
        QCOMPARE(modeOf(folder + "/" + dated[0]), mode);
        QCOMPARE(modeOf(desktop() + "/howto.html"), mode);
    }
};

VAXO_TEST_MAIN(TstBookSafety)
#include "tst_booksafety.moc"
