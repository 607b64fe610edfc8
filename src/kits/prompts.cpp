/*
 * Sends every message and question through shared file-level state. In scripted mode each prompt
 * is logged, handed to the onShow hook, answered from a first-in-first-out queue and recorded.
 * Otherwise a QMessageBox is shown over the parent widget. Either way the prompt is appended to
 * the shown list, which clear() empties along with the queued answers.
 */
#include "kits/prompts.h"

#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <deque>

namespace {
bool g_scripted = false;
std::deque<int> g_answers;
QList<Prompts::Shown> g_shown;
// QPointer reads as null once its window is destroyed, so later boxes open with no parent.
QPointer<QWidget> g_parent;
std::function<void(const QString &)> g_onShow;
}  // namespace

void Prompts::setScripted(bool on) { g_scripted = on; }
bool Prompts::scripted() { return g_scripted; }
void Prompts::scriptAnswer(int index) { g_answers.push_back(index); }
QList<Prompts::Shown> Prompts::shown() { return g_shown; }
void Prompts::setParentWidget(QWidget *w) { g_parent = w; }
void Prompts::setOnShow(std::function<void(const QString &)> onShow) { g_onShow = std::move(onShow); }

QStringList Prompts::shownMessages()
{
    QStringList out;
    for (const Shown &s : g_shown)
        out << s.message;
    return out;
}

void Prompts::clear()
{
    g_shown.clear();
    g_answers.clear();
}

void Prompts::message(const QString &text)
{
    qDebug().noquote() << "message box:" << text;
    if (g_scripted) {
        if (g_onShow)
            g_onShow(text);
        // Recorded with answer 0, the index of its only OK button.
        g_shown.append({text, {}, {QStringLiteral("OK")}, 0});
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("vaxo"), text, QMessageBox::Ok, g_parent);
    box.exec();
    g_shown.append({text, {}, {QStringLiteral("OK")}, 0});
}

int Prompts::ask(const QString &message, const QString &explanation, const QStringList &buttons,
                 int defaultIndex, int cancelIndex)
{
    qDebug().noquote() << "question:" << message << buttons;
    // Kept as the answer when the script queue is empty or when no button was clicked.
    int answer = cancelIndex;
    if (g_scripted) {
        if (g_onShow)
            g_onShow(message);
        if (!g_answers.empty()) {
            // Answers are taken in the order scriptAnswer() queued them, one per question.
            answer = g_answers.front();
            g_answers.pop_front();
        }
    } else {
        QMessageBox box(QMessageBox::Question, QStringLiteral("vaxo"), message, QMessageBox::NoButton, g_parent);
        box.setInformativeText(explanation);
        QList<QPushButton *> made;
        for (int i = 0; i < buttons.size(); ++i) {
            // When cancelIndex equals defaultIndex, that button gets RejectRole, since the cancel
            // test comes first.
            const auto role = i == cancelIndex ? QMessageBox::RejectRole
                              : i == defaultIndex ? QMessageBox::AcceptRole
                                                  : QMessageBox::DestructiveRole;
            made << box.addButton(buttons[i], role);
        }
        // An index outside the buttons, such as -1, sets no default or escape button.
        if (defaultIndex >= 0 && defaultIndex < made.size())
            box.setDefaultButton(made[defaultIndex]);
        if (cancelIndex >= 0 && cancelIndex < made.size())
            box.setEscapeButton(made[cancelIndex]);
        box.exec();
        // Closing the box without a button gives a null clickedButton, so indexOf returns -1 and
        // the answer is cancelIndex.
        const int at = int(made.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
        answer = at < 0 ? cancelIndex : at;
    }
    g_shown.append({message, explanation, buttons, answer});
    return answer;
}
