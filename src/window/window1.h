#pragma once
// The main window: it holds the program's whole state (Window1State) and
// its controls. Its methods are thin: each subsystem folder defines its own
// group of them (window1_<subsystem>.cpp) over cores without widgets.

#include "window/window1state.h"

#include <QMainWindow>

class Window1 : public QMainWindow, public Window1State {
    Q_OBJECT
public:
    // The one main window. Constructs it (and runs its open events) on
    // first use; later calls return the same window.
    static Window1 *instance();
    // The main window when one exists, else nullptr; never constructs.
    static Window1 *existing();

    // Construction: state at its values at construction, then Layout,
    // AddMenuHandlers and CreateControls. open() runs the controls' open
    // events and Event_Open. Tests construct without opening.
    explicit Window1(QWidget *parent = nullptr);
    ~Window1() override;
    void open();

    // --- Main window layout
    void Layout();
    void CreateControls();

    // --- Menus and window chrome
    void AddMenuHandlers();

    // --- Application core
    void Event_Open();

private:
    static Window1 *s_instance;
};
