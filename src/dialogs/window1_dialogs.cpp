// The main window's way to its side windows.

#include "dialogs/externallinkdialog.h"
#include "window/window1.h"

void Window1::doexternallink(const QString &text)
{
    gexternalurl = text;
    ExternalLinkDialog *dialog = ExternalLinkDialog::existing();
    if (dialog)
        dialog->takeAddress();
    else
        dialog = ExternalLinkDialog::instance();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
