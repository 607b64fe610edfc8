// Empty handlers of the subsystems that are not built yet. Each subsystem
// moves its handlers out of here into its own folder when it builds them.
// A handler with a Boolean result reports "not handled" (false) for control
// events and "handled" (true) for menu commands.

#include "window/window1.h"

// clang-format off

// ===== Application core


// ===== Markup conversion


// ===== Preview rendering


// ===== Chapter index and navigation


// ===== Tab pages, views and library


// ===== Editing tools


// ===== PDF typesetting and viewing

// ===== E-book export and upload


// ===== Menus and window chrome


// ===== Side windows and pictures
