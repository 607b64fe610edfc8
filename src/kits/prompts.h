#pragma once
// The one place that shows message boxes and asks questions.
// In scripted mode (tests) nothing is shown: every prompt is recorded and
// answered from a queue, so no test can block on a modal box.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class Prompts {
public:
    struct Shown {
        QString message;
        QString explanation;
        QStringList buttons;
        int answer;
    };

    // A modal message box with one OK button.
    static void message(const QString &text);

    // A modal question with the given buttons, left to right. Returns the
    // index of the button chosen; closing the box gives cancelIndex.
    static int ask(const QString &message, const QString &explanation,
                   const QStringList &buttons, int defaultIndex, int cancelIndex);

    // Scripted mode: answers come from scriptAnswer(); an unanswered
    // question takes its cancel index.
    static void setScripted(bool on);
    static bool scripted();
    static void scriptAnswer(int index);
    static QList<Shown> shown();
    static QStringList shownMessages();
    static void clear();
    // Scripted mode: called as each box would show, before it is answered
    // (a test looks then at what the program has done so far).
    static void setOnShow(std::function<void(const QString &message)> onShow);

    // The window the boxes are shown over (may be none).
    static void setParentWidget(QWidget *w);
};
