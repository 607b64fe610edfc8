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

void Window1::previewbutton_Action(PushButton *) {}
void Window1::fivetabs1_Action(BevelButton *) {}
void Window1::fivetabs1_Open(BevelButton *) {}
bool Window1::fivetabs1_DragEnter(BevelButton *, QDragEnterEvent *) { return false; }
bool Window1::fivetabs1_DragOver(BevelButton *, int, int, QDragMoveEvent *) { return false; }
void Window1::fivetabs1_DragExit(BevelButton *) {}
void Window1::fivetabs1_DropObject(BevelButton *, QDropEvent *) {}
void Window1::fivetabs3_Action(BevelButton *) {}
void Window1::fivetabs3_Open(BevelButton *) {}
bool Window1::fivetabs3_DragEnter(BevelButton *, QDragEnterEvent *) { return false; }
bool Window1::fivetabs3_DragOver(BevelButton *, int, int, QDragMoveEvent *) { return false; }
void Window1::fivetabs3_DragExit(BevelButton *) {}
void Window1::fivetabs3_DropObject(BevelButton *, QDropEvent *) {}
void Window1::fivetabs4_Action(BevelButton *) {}
void Window1::fivetabs4_Open(BevelButton *) {}
bool Window1::fivetabs4_DragEnter(BevelButton *, QDragEnterEvent *) { return false; }
bool Window1::fivetabs4_DragOver(BevelButton *, int, int, QDragMoveEvent *) { return false; }
void Window1::fivetabs4_DragExit(BevelButton *) {}
void Window1::fivetabs4_DropObject(BevelButton *, QDropEvent *) {}
void Window1::fivetabs5_Action(BevelButton *) {}
void Window1::fivetabs5_Open(BevelButton *) {}
bool Window1::fivetabs5_DragEnter(BevelButton *, QDragEnterEvent *) { return false; }
bool Window1::fivetabs5_DragOver(BevelButton *, int, int, QDragMoveEvent *) { return false; }
void Window1::fivetabs5_DragExit(BevelButton *) {}
void Window1::fivetabs5_DropObject(BevelButton *, QDropEvent *) {}
void Window1::fivetabs2_Action(BevelButton *) {}
void Window1::fivetabs2_Open(BevelButton *) {}
bool Window1::fivetabs2_DragEnter(BevelButton *, QDragEnterEvent *) { return false; }
bool Window1::fivetabs2_DragOver(BevelButton *, int, int, QDragMoveEvent *) { return false; }
void Window1::fivetabs2_DragExit(BevelButton *) {}
void Window1::fivetabs2_DropObject(BevelButton *, QDropEvent *) {}
void Window1::airbutton_Action(BevelButton *) {}
void Window1::textbutton_Action(BevelButton *) {}
void Window1::htmlbutton_Action(BevelButton *) {}
void Window1::rawbutton_Action(BevelButton *) {}
void Window1::timertabclose_Action(ModeTimer *) {}
bool Window1::_tabstab1_Action() { return true; }
bool Window1::_tabstab2_Action() { return true; }
bool Window1::_tabstab3_Action() { return true; }
bool Window1::_tabstab4_Action() { return true; }
bool Window1::_tabstab5_Action() { return true; }
bool Window1::_TabsText_Action() { return true; }
bool Window1::_TabsHTML_Action() { return true; }
bool Window1::_Tabsraw_Action() { return true; }
bool Window1::_TabsDroptoTab1_Action() { return true; }
bool Window1::_TabsDroptoTab2_Action() { return true; }
bool Window1::_TabsDroptoTab3_Action() { return true; }
bool Window1::_TabsDroptoTab4_Action() { return true; }
bool Window1::_TabsDroptoTab5_Action() { return true; }
bool Window1::_TabsDupe_Action() { return true; }
bool Window1::_StuffDupe_Action() { return true; }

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

// The typesetting run replaces this when it lands.
void Window1::create() {}

void Window1::PopupMenu1_Open(PopupMenu *) {}
void Window1::PopupMenu1_Change(PopupMenu *) {}

// ===== E-book export and upload


// ===== Menus and window chrome


// ===== Side windows and pictures

void Window1::Rectangle1_Open(Rectangle *) {}
bool Window1::Rectangle1_DragEnter(Rectangle *, QDragEnterEvent *) { return false; }
void Window1::Rectangle1_MouseEnter(Rectangle *) {}
bool Window1::Rectangle1_DragOver(Rectangle *, int, int, QDragMoveEvent *) { return false; }
void Window1::Rectangle1_DragExit(Rectangle *) {}
void Window1::BevelButton3_Action(BevelButton *) {}
void Window1::BevelButton3_Open(BevelButton *) {}
void Window1::BevelButton3_DropObject(BevelButton *, QDropEvent *) {}
bool Window1::BevelButton3_DragEnter(BevelButton *, QDragEnterEvent *) { return false; }
void Window1::BevelButton2_Action(BevelButton *) {}
void Window1::Canvas3_Open(Canvas *) {}
void Window1::Canvas3_DropObject(Canvas *, QDropEvent *) {}
bool Window1::Canvas3_DragOver(Canvas *, int, int, QDragMoveEvent *) { return false; }
void Window1::Canvas3_DragExit(Canvas *) {}
bool Window1::Canvas3_DragEnter(Canvas *, QDragEnterEvent *) { return false; }
void Window1::timerfolderpictures_Action(ModeTimer *) {}
// Least form: the external-link window comes with its own issue.
void Window1::doexternallink(const QString &text) { gexternalurl = text; }
