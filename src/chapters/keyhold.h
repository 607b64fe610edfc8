#pragma once
// The keys typed into an editor while the way into one chapter is under
// way: taken from the editor as they come, then given to the editor shown
// once the chapter shows (or to the book's, when the way in is given up).
//
//     KeyHold hold(bookEditor);                 // keys typed meanwhile are held
//     hold.release(editorShown, commandOfKey);  // each in its turn, as Qt gives it

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QEvent;
class QKeySequence;

class KeyHold : public QObject {
public:
    // Holds the keys typed into `from` from now on.
    explicit KeyHold(QObject *from, QObject *parent = nullptr);
    ~KeyHold() override;
    // The enabled menu command whose shortcut the key is (none: null).
    using CommandOfKey = std::function<QAction *(const QKeySequence &key)>;
    // Stops holding and gives the keys held to `to`: each to the editor
    // when it takes the key itself (typing, its own undo and redo), else
    // to the menu command whose shortcut it is (Ctrl+B), else to the
    // editor.
    void release(QObject *to, const CommandOfKey &commandOfKey);

protected:
    bool eventFilter(QObject *, QEvent *e) override;

private:
    QPointer<QObject> m_from;  // held from until the release (or until it goes)
    std::vector<std::unique_ptr<QEvent>> m_held;
};
