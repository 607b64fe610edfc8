#include "dialogs/mymsgbox.h"

#include "window/window1.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

WelcomeDialog::WelcomeDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mymsgbox"));
    setWindowTitle(QStringLiteral("vaxo"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("vaxo v0.40 -- a word processor for authors"), this);
    layout->addWidget(label);
}

WelcomeDialog *mymsgbox()
{
    static QPointer<WelcomeDialog> dialog;
    if (!dialog)
        dialog = new WelcomeDialog(Window1::existing());
    return dialog;
}
