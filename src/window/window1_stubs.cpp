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

bool Window1::TextArea1_MouseDown(TextArea *, int, int) { return false; }
bool Window1::TextArea1_ConstructContextualMenu(TextArea *, QMenu *, int, int) { return false; }
bool Window1::TextArea1_ContextualMenuAction(TextArea *, QAction *) { return false; }
void Window1::findbox_KeyUp(TextField *, const QString &) {}
void Window1::findbox_TextChange(TextField *) {}
void Window1::findbutton_Action(PushButton *) {}
void Window1::replacebox_KeyUp(TextField *, const QString &) {}
void Window1::replacebox_TextChange(TextField *) {}
void Window1::replacebutton_Action(PushButton *) {}
void Window1::timerdofind_Action(ModeTimer *) {}
bool Window1::_stufffriendly_Action() { return true; }
bool Window1::_stuffgoofball_Action() { return true; }
bool Window1::_StuffReplaceandFindAgain_Action() { return true; }
bool Window1::_stufficecream_Action() { return true; }
bool Window1::_stuffbaseball_Action() { return true; }
bool Window1::_stuffmindmeld_Action() { return true; }
bool Window1::_Editcss1_Action() { return true; }
bool Window1::_Editcss2_Action() { return true; }
bool Window1::_Editcss3_Action() { return true; }
bool Window1::_EditRemoveAddedcss_Action() { return true; }

// ===== PDF typesetting and viewing

// ===== E-book export and upload


// ===== Menus and window chrome


// ===== Side windows and pictures
