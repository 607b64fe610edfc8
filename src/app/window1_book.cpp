// The book file: loading it into the editor at start-up, saving it.

#include "app/bookfile.h"
#include "editing/editorformat.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "window/window1.h"

#include <QDateTime>
#include <QDebug>
#include <QTextCursor>

QString Window1::editorText() const
{
    return textops::normalizeLineEnds(TextArea1->text(), geol.isEmpty() ? QStringLiteral("\n") : geol);
}

void Window1::loadBook()
{
    if (gvaf.isNone() || !gvaf.exists())
        return;
    gfilepath = gvaf.child(bookfile::bookFileName(gmyfilename, versionnumber->caption()));
    if (gfilepath.isNone()) {
        speak(QStringLiteral("fff is nil"));
        return;
    }
    if (!gfilepath.exists()) {
        const QString missing = QStringLiteral("today's book file doesn't seem to be there.");
        speak(missing);
        Prompts::message(missing);
        return;
    }
    QString fileText;
    const auto r = textfile::read(gfilepath.nativePath(), &fileText);
    if (!r.ok) {
        qDebug() << "load:" << gfilepath.nativePath() << r.error;
        speak(QStringLiteral("nil"));
        return;
    }

    const bookfile::LoadedBook book = bookfile::loadBook(fileText, geol);
    gchapters = book.chapters;
    gwhole = book.whole;
    gnumberofchapters = book.numberOfChapters;

    // The paragraphs go in one by one with their styles: the title and every
    // chapter head bold 30, the rest plain 18, all in Georgia.
    TextArea1->clear();
    QTextCursor c(TextArea1->document());
    c.beginEditBlock();
    for (const bookfile::StyledPiece &p : book.pieces)
        c.insertText(p.text, editing::editorCharFormat(p.heading));
    c.endEditBlock();
    TextArea1->applyLineSpacing();
    c.setPosition(0);
    TextArea1->setTextCursor(c);
    TextArea1->setVisible(true);
    gh2black = 0;
    gsavedtext = editorText();

    dotimer1action(QStringLiteral("open line 76"));
    doconvert();
}

namespace {
// A save that did not reach the disk is never reported as saved.
void failed(const QString &file, const QString &why)
{
    Prompts::message(QStringLiteral("The book could not be saved to \"%1\": %2").arg(file, why));
}

// One-chapter mode saves the whole book, never the one chapter shown.
QString textToSave(const Window1 &w)
{
    return w.gallorone == u"one" ? bookfile::chapterJoin(w.gchapters, w.geol) : w.editorText();
}
}  // namespace

bool Window1::dosave()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (gvaf.isNone()) {
        speak(QStringLiteral("gvaffis is nil"));
        failed(QStringLiteral("vaxo-folder"), QStringLiteral("no working folder was found."));
        return false;
    }
    if (!gvaf.exists()) {
        speak(QStringLiteral("gvaffis not exists"));
        failed(gvaf.nativePath(), QStringLiteral("the folder does not exist."));
        return false;
    }
    const QString version = versionnumber->caption();
    const FolderItem current = gvaf.child(bookfile::bookFileName(gmyfilename, version));
    const FolderItem dated = gvaf.child(bookfile::datedFileName(gmyfilename, version, now));

    const QString text = textToSave(*this);
    const QString content = bookfile::bookFileContent(text, geol);

    const auto datedWrite = textfile::write(dated.nativePath(), content);
    const auto currentWrite = textfile::write(current.nativePath(), content);
    if (!currentWrite.ok) {
        failed(current.nativePath(), currentWrite.error);
        return false;
    }
    if (!datedWrite.ok)
        Prompts::message(QStringLiteral("The dated copy \"%1\" could not be written: %2")
                             .arg(dated.nativePath(), datedWrite.error));
    speak(QStringLiteral("saved"));
    gsavedtext = text;

    dotimer1action(QStringLiteral("after save"));
    doconvert();

    const FolderItem desktop = Places::desktop();
    if (desktop.exists()) {
        const FolderItem copy = desktop.child(gmyfilename + QStringLiteral(".html"));
        const auto r = textfile::write(copy.nativePath(), bookfile::desktopCopy(ghall, geol));
        if (!r.ok)
            qDebug() << "save: Desktop copy not written:" << r.error;
    }
    return true;
}

void Window1::dosnowball()
{
    dosave();
}

void Window1::savebutton_Action(BevelButton *)
{
    dosave();
    dofinishsound();
}

bool Window1::_stuffsnowball_Action()
{
    dosnowball();
    return true;
}

void Window1::BevelButton4_Action(BevelButton *)
{
    if (!gfilepath.isNone()) {
        const auto r = textfile::write(gfilepath.nativePath(), bookfile::bookFileContent(textToSave(*this), geol));
        if (r.ok)
            speak(QStringLiteral("drop box save"));
        else
            failed(gfilepath.nativePath(), r.error);
    }
    speak(QStringLiteral("ok"));
}
