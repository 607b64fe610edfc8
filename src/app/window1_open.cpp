// The main window's open event: the start-up sequence.

#include "app/bookfile.h"
#include "app/workingfolder.h"
#include "app/tempfile.h"
#include "dialogs/drops.h"
#include "dialogs/filetypes.h"
#include "editing/addfont.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "window/window1.h"

#include <QDebug>
#include <QFontDatabase>
#include <QMenuBar>

namespace {
const QString kProfileFile = QStringLiteral("vaxo-profile.txt");
const QString kPrefsFile = QStringLiteral("vaxo-preferences.txt");
}  // namespace

void Window1::Event_Open()
{
    // 1-3: the page template, the book's name, the line end.
    gta2text = pageTemplateText();
    gmyfilename = QStringLiteral("howto");
    geol = QStringLiteral("\n");
    m_session->setEol(geol);
    if (geol != u"\n")
        speak(QStringLiteral("check end of line"));

    // 4: the window takes dropped pictures, then files of the accepted kinds.
    drops::AcceptPictureDrop(this);
    drops::AcceptFileDrop(this, FileTypes1::All());

    // 5-6: the profile check and the temporary file, in our private folder.
    const FolderItem tmp = Places::temporary();
    if (tmp.exists()) {
        if (!tmp.child(kProfileFile).exists())
            speak(QStringLiteral("the profile does not exist."));
        if (tempfile::exists())
            speak(QStringLiteral("temp exists"));
        tempfile::write(geol);
    }

    // 7: the working folder.
    const startup::FolderSearch found = startup::findWorkingFolder(
        Places::desktop(), Places::currentDirectory(), Places::documents(), Places::home());
    if (!found.message.isEmpty())
        Prompts::message(found.message);
    if (found.chosen.isNone())
        return;

    // 8: the working folder and the profile file.
    gvaf = found.chosen;
    if (tmp.exists()) {
        const auto r = textfile::write(tmp.child(kProfileFile).nativePath(),
                                       startup::profileText(found, geol));
        if (!r.ok)
            qDebug() << "start-up: profile not written:" << r.error;
    }

    // 9: the images folder, whether or not it exists.
    if (gvaf.exists())
        gimagesfolder = gvaf.child(QStringLiteral("images"));

    // 10: the preferences file grows by one line per start.
    gprefsdir = Places::preferences();
    if (gprefsdir.exists()) {
        gprefsfile = gprefsdir.child(kPrefsFile);
        const auto r = textfile::appendLine(gprefsfile.nativePath(),
                                            QStringLiteral("hello world! this is vaxo-preferences.txt"), geol);
        if (!r.ok)
            qDebug() << "start-up: preferences not written:" << r.error;
    }

    // 11: the window fills the screen; the layout runs once, for the height.
    const QSize size = startupSize();
    gskipdoresize = 1;
    setWidth(size.width());
    gskipdoresize = 0;
    setHeight(size.height());

    // 12: the Fonts menu, in the order the platform lists the fonts.
    FontsMenu = new QMenu(QStringLiteral("Fonts"), this);
    FontsMenu->setObjectName(QStringLiteral("FontsMenu"));
    menuBar()->addMenu(FontsMenu);
    for (const QString &family : QFontDatabase::families())
        FontsMenu->addAction(new AddFont(family, FontsMenu));

    // 13-15: the book file, its index and its conversion.
    loadBook();
    // Edits that a run ended from outside kept beside the book are told of
    // once.
    tellRecoveredCopies();

    // 16-18: the four strip buttons, and the strip's text size.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    for (QWidget *b : {static_cast<QWidget *>(outputbutton), static_cast<QWidget *>(savebutton),
                       static_cast<QWidget *>(tocbutton), static_cast<QWidget *>(uploadbutton)})
        b->setVisible(true);
    for (QWidget *w : stripControls(StripSizedAtOpen))
        controls::setTextSize(w, 12);

    // A Desktop copy the last run's end could not make is told of once.
    if (const QString older = bookfile::olderDesktopCopy(Places::preferences().nativePath()); !older.isEmpty())
        Prompts::message(older);

    // 19: the library's shelves and covers.
    dofilllibrary();
}
