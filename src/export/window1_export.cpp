// The output run: the PDF, then the EPUB folder, the HTML5 pages and the
// mobi set on the Desktop, then the finish sound. The writers of
// ebookset.h make every text; this frame only makes the folders and
// writes the files in their order, and tells the author once, at the end,
// what could not be written. Every folder and file is as private as the
// book (its permission bits).

#include "app/bookfile.h"
#include "chapters/chaptermodel.h"
#include "convert/bookpreview.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "kits/pagetemplate.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "qxm/blocktable.h"
#include "window/window1.h"

BookPreview::BookRef Window1::outputBook()
{
    // One chapter in the editor: the whole book as a save writes it, the
    // chapter joined in, converted for the run alone; the previews, the
    // block table and the chapter index stay as they are.
    if (gallorone == u"one")
        return BookPreview::makeNow(conversionInput(bookText()), pageTemplateText());
    // The whole book: the editor's text, converted now when no conversion
    // has taken it yet, its conversion waited for when it is under way.
    const QString text = editorText();
    if (text != glastconvert)
        doconvert();
    preview()->finishConversion();
    if (preview()->book()->text == text || textops::isBlank(text))
        return preview()->book();
    // A text the conversion declined (too few chapters) is converted for
    // the run alone: the products are never of an older text.
    return BookPreview::makeNow(conversionInput(text), pageTemplateText());
}

const BlockTable::Rows &Window1::pdfRows()
{
    return m_pdfBook ? *m_pdfBook->rows : blockTable()->rows();
}

QStringList Window1::dowriteebooks(QStringList *notCopied)
{
    return dowriteebooks(preview()->book(), notCopied);
}

QStringList Window1::dowriteebooks(const BookPreview::BookRef &book, QStringList *notCopied)
{
    // 3. The chapter list as the typesetting left it, for the navigation
    // file; for a book converted for the run alone, its own.
    QStringList chapterRows;
    if (book == preview()->book()) {
        const int count = Listbox1->listCount();
        chapterRows.reserve(count);
        for (int r = 0; r < count; ++r)
            chapterRows.append(Listbox1->cell(r, 0));
    } else {
        chapterRows = chapters::menuRows(chapters::buildIndex(book->text, geol).titles);
    }

    // 4.-12. The folders and files, in order.
    const ebookset::Input in{.rows = *book->rows,
                             .chapterRows = chapterRows,
                             .ghall = book->page,
                             .booktitle = book->booktitle,
                             .imagesUrl = qxm::imagesFolderUrl(book->imagesFolder),
                             .name = gmyfilename,
                             .eol = geol,
                             .pictures = picturelookup::in(book->imagesFolder),
                             .previous = picturelookup::previousRun(Places::desktop())};
    const std::vector<ebookset::Entry> entries = ebookset::entries(in);

    // A fresh account may have no Desktop yet.
    const FolderItem desktop = Places::desktop();
    const QString noDesktop = desktop.isNone() ? QStringLiteral("there is no Desktop folder")
                                               : textfile::makeFolder(desktop.nativePath()).error;
    if (!noDesktop.isEmpty())
        return {QStringLiteral("the Desktop (") + noDesktop + u')'};

    const int fileBits = bookPermissions();
    const int folderBits = textfile::folderPermissionsFor(fileBits);
    QStringList notWritten;
    QStringList unmade;  // folders that could not be made; what goes in them is not tried
    for (const ebookset::Entry &e : entries) {
        if (!e.skipped.isEmpty()) {
            if (notCopied)
                notCopied->append(e.path + QStringLiteral(" (") + e.skipped + u')');
            continue;
        }
        if (e.remove) {
            // The previous run's picture, once this run's files are there.
            const QString folder = e.path.left(e.path.lastIndexOf(u'/') + 1);
            const bool failed = std::any_of(notWritten.cbegin(), notWritten.cend(),
                                            [&](const QString &n) { return n.startsWith(folder); });
            if (const QString why = failed ? QString() : picturelookup::removeCopy(desktop.child(e.path).nativePath());
                !why.isEmpty())
                notWritten.append(e.path + QStringLiteral(" (an earlier run's copy not removed: ") + why + u')');
            continue;
        }
        QString why;
        for (const QString &folder : std::as_const(unmade)) {
            if (e.path.startsWith(folder + u'/')) {
                why = QStringLiteral("its folder %1 could not be made").arg(folder);
                break;
            }
        }
        if (why.isEmpty()) {
            const QString path = desktop.child(e.path).nativePath();
            if (e.folder) {
                why = textfile::makeFolder(path, folderBits).error;
            } else if (const textfile::Result r = e.isBytes() ? textfile::writeBytes(path, e.bytes, {fileBits})
                                                              : textfile::write(path, e.text, {fileBits});
                       !r.ok) {
                why = r.error.isEmpty() ? QStringLiteral("it could not be written") : r.error;
            }
        }
        if (why.isEmpty())
            continue;
        if (e.folder)
            unmade.append(e.path);
        notWritten.append(e.path + QStringLiteral(" (") + why + u')');
    }
    return notWritten;
}

void Window1::dopdf()
{
    // Never inside an upload's wait.
    if (blockingRun)
        return;
    // 1.
    beep();
    // The products are made from the text at the command: the run waits
    // for its conversion (the window waits on the whole run).
    const BookPreview::BookRef book = outputBook();
    // 2. The PDF and its text copy; the e-books follow whatever it made.
    create(book);
    // 3.-12.
    QStringList notCopied;
    const QStringList notWritten = dowriteebooks(book, &notCopied);
    QStringList told;
    if (!notWritten.isEmpty())
        told << QStringLiteral("The output run could not write everything on the Desktop. Not written:\n\n")
                    + notWritten.join(u'\n') + QStringLiteral("\n\nThe book file is unchanged.");
    if (!notCopied.isEmpty())
        told << QStringLiteral("These web pictures could not be copied into the e-books, which link to their "
                               "web addresses instead:\n\n")
                    + notCopied.join(u'\n');
    if (!told.isEmpty())
        Prompts::message(told.join(QStringLiteral("\n\n")));
    if (!notWritten.isEmpty())
        return;
    // 13.
    dofinishsound();
}

void Window1::doelectric()
{
    dopdf();
}

void Window1::dofinishsound()
{
    MoviePlayer1->play();
    MoviePlayer1->setMovie(QStringLiteral("beeper22"));
}

void Window1::outputbutton_Action(BevelButton *)
{
    dopdf();
}

bool Window1::_stuffelectric_Action()
{
    doelectric();
    return true;
}

void Window1::MoviePlayer1_Open(SoundPlayer *)
{
    dofinishsound();
}

void Window1::MoviePlayer1_Play(SoundPlayer *) {}
