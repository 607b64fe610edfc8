#pragma once
// The welcome dialog: one instance, shown without blocking the window.

#include <QDialog>

class WelcomeDialog : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget *parent = nullptr);
};

// The one welcome dialog, made on first use.
WelcomeDialog *mymsgbox();
