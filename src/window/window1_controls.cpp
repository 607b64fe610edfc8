// Creation of the main window's controls from the table of their design
// values, in the fixed creation order (which is also the stacking order),
// and the binding of their events to the window's handlers.

#include "window/window1.h"
#include "convert/bookpageview.h"

#include "kits/pagetemplate.h"
#include "kits/windowthread.h"

#include <QPainter>

#include <algorithm>
#include <string_view>

// Kinds of control that createControl can build; each enumerator has its own case there, and the
// switch has no default. Editor, TextArea, TextField, Listbox, BevelButton, PushButton, PopupMenu,
// HTMLViewer, Canvas, Rectangle, Slider, PdfView and PdfThumbnailView become widgets on the
// content area. MoviePlayer, Timer and Thread are parented to the window and skip applyCommon, so
// none of the design's place, state or colours reach them.
enum class Kind {
    Editor, TextArea, TextField, Listbox, BevelButton, PushButton, PopupMenu, HTMLViewer, Canvas,
    Rectangle, Slider, MoviePlayer, Timer, Thread, PdfView, PdfThumbnailView
};

using layoutcore::LockBottom;
using layoutcore::LockLeft;
using layoutcore::LockRight;
using layoutcore::LockTop;

// Written as 0xRRGGBB so that rgb() can split it into its three bytes. It is shared by every green
// button in the tables.
constexpr int kGreen = 0x22FE39;  // RGB(34,254,57), the strips' buttons
constexpr int kFieldBlue = 0x6496FA;  // RGB(100,150,250), the strip's text fields

// One control's design values. Values a control's class does not have are
// ignored for it.
struct ControlDesign {
    // Selects the case in createControl, so it also fixes which of the fields below are read at
    // all.
    Kind kind;
    // Becomes the object name. take() and layoutcore::nameOf look controls up by this string, so
    // changing it here breaks the lookup in assignControls.
    const char *name;
    // Passed unchanged to setGeometry in content-area coordinates. The tables give no size for
    // timers and the thread, so they stay zero there.
    int left = 0, top = 0, width = 0, height = 0;
    // Stored as the "Locks" property. assignControls then puts each widget that has LockRight or
    // LockBottom into m_anchored; the default left-and-top pair keeps a control out of that list.
    unsigned locks = LockLeft | LockTop;
    // applyCommon only ever hides a control when this is false. It never calls setVisible(true),
    // so true just leaves the widget in its default state.
    bool visible = true;
    bool enabled = true;
    // Stored only as the "TabIndex" property. Nothing here sets the Qt focus chain from it.
    int tabIndex = 0;
    const char *text = "";        // caption, text or initial value
    const char *textResource = "";  // text areas: their text from resources/template/
    // Shown as the widget's tool tip. When it is empty, the tool tip is set to an empty string.
    const char *helpTag = "";
    int index = -1;               // member of a control array
    double textSize = 18;         // 0: the system's default size; -1: no text
    double lineSpacing = 1.0;     // text areas
    int backColor = -1;           // RGB as 0xRRGGBB; -1: none of its own
    // Applied only to kinds that show text; applyCommon skips canvases, rectangles, HTML viewers
    // and both PDF views.
    int textColor = 0x000000;
    // buttons
    int bevel = 3;
    bool hasMenu = false;
    // Passed to setMenuValue on bevel buttons; chaptermenu is the only entry that sets it, to -2.
    int menuValue = 0;
    // When false, setupButton sets Qt::NoFocus, so a click on prevbutton or nextbutton leaves
    // keyboard focus where it was.
    bool acceptFocus = true;
    // setupButton passes this to setButtonStyle for both push and bevel buttons. The find, replace
    // and preview buttons use 8; PushButton1 sets 0 explicitly.
    int buttonStyle = 0;
    // Bevel buttons take the picture as a 32 x 32 icon, and canvases take it as their backdrop.
    bool icon = false;            // the picture resource "ceiling" as icon or backdrop
    // text controls
    bool readOnly = false;
    // Passed to setFrame; wordcount is the only field drawn without a frame.
    bool border = true;
    int alignment = 0;            // 0 default (left), 2 centred
    // Stored only as the "AutomaticallyCheckSpelling" property on the editor and on text areas.
    bool spellCheck = false;
    // Becomes the field's placeholder text, which shows only while the field is empty. findbox and
    // replacebox also start with the same word as real text.
    const char *cueText = "";
    // lists
    int columnCount = 1;
    // Passed as one string, e.g. "25%,*" for lbsort's two columns or four percentages for lbshelf.
    // An empty string is passed through unchanged.
    const char *columnWidths = "";
    bool hasHeading = false;
    int gridH = 0, gridV = 0;     // 0 default, 1 none, 2 thin dotted, 3 thin solid
    // Passed to setSelectionType; lbsort is the only list that sets it, to 1.
    int selectionType = 0;
    bool dragReorder = false;
    bool requiresSelection = false;
    bool columnsResizable = false;
    // timers
    int mode = 0, period = 0;
    // rectangles
    int fillColor = 0xFFFFFF;
    // Used as the width of the black border; Rectangle1 keeps 0 and pdfrectangle sets 1.
    int borderWidth = 0;
    // slider
    int minimum = 0, maximum = 0, value = 0, lineStep = 1, pageStep = 20;
    // Stored as the "InitialParent" property only when it is non-empty, so controls without it
    // carry no such property at all.
    const char *initialParent = "";
    // Always stored as the "AutoDeactivate" property; BevelButton2 is the only entry that turns it
    // off.
    bool autoDeactivate = true;
};

namespace {

// Left, top and bottom locks. The bottom lock puts Canvas1, Canvas2, lbsort and lbc into
// m_anchored.
constexpr unsigned kLTB = LockLeft | LockTop | LockBottom;

// The covers: one set of design values, each with its own index, place and
// tab index, in creation order.
const ControlDesign kCover{.kind = Kind::Canvas, .name = "bookonshelf", .width = 100, .height = 100,
                  .visible = false, .textSize = -1};

// The four values that differ from cover to cover; createCover copies kCover and overwrites just
// these.
struct CoverPlace {
    int index, left, top, tabIndex;
};
// 34 entries that use each cover index from 0 to 33 exactly once, listed in creation order. Their
// tab indexes rise from 36 to 71 in table order. kCoverOrder must list the same indexes in the
// same order, because bindEvents uses it for the covers' open events and handlers.
const CoverPlace kCovers[] = {
    {2, 727, 703, 36},  {3, 741, 728, 37},  {4, 763, 731, 38},  {5, 808, 728, 39},  {6, 759, 677, 40},
    {7, 741, 683, 41},  {8, 761, 703, 42},  {9, 744, 670, 43},  {10, 726, 676, 44}, {11, 723, 709, 45},
    {12, 743, 729, 46}, {13, 765, 732, 47}, {15, 716, 715, 49}, {16, 736, 735, 50}, {17, 758, 738, 51},
    {18, 803, 735, 52}, {19, 716, 670, 53}, {20, 736, 690, 54}, {21, 756, 710, 55}, {22, 739, 677, 56},
    {24, 718, 716, 58}, {25, 738, 736, 59}, {26, 760, 739, 60}, {27, 805, 736, 61}, {28, 718, 671, 62},
    {29, 738, 691, 63}, {30, 758, 711, 64}, {31, 741, 678, 65}, {32, 723, 687, 66}, {33, 743, 704, 67},
    {23, 753, 715, 68}, {14, 753, 736, 69}, {0, 690, 728, 70},  {1, 766, 755, 71},
};
// Splits kCovers by position in the table, not by cover index. Entries 0–28 (ending with index 32)
// come after lbshelf, and entries 29–33 (indexes 33, 23, 14, 0, 1) begin _CreateControls2.
constexpr int kCoversInBatch1 = 29;  // the first 29 covers come in the second batch

// The covers' indexes in creation order.
constexpr int kCoverOrder[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19,
                               20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 23, 14, 0, 1};

// The design positions of the controls that the layout places are those
// of the layout at the design size 968 x 850.

// _CreateControls0
const ControlDesign kBatch0[] = {
    {.kind = Kind::Editor, .name = "TextArea1", .left = 182, .top = 50, .width = 322, .height = 708,
     .visible = false, .tabIndex = 0, .lineSpacing = 1.4, .backColor = 0xFAC8C8, .readOnly = true},
    {.kind = Kind::HTMLViewer, .name = "HTMLViewer1", .left = 0, .top = 50, .width = 211, .height = 448,
     .tabIndex = 1, .textSize = -1},
    {.kind = Kind::HTMLViewer, .name = "HTMLViewer2", .left = 686, .top = 50, .width = 211, .height = 448,
     .tabIndex = 2, .textSize = -1},
    {.kind = Kind::Timer, .name = "Timer1", .textSize = -1, .mode = 0, .period = 9000},
    {.kind = Kind::BevelButton, .name = "prevbutton", .left = 0, .top = 32, .width = 50, .height = 20,
     .enabled = false, .tabIndex = 7, .text = "<", .bevel = 0, .acceptFocus = false},
    {.kind = Kind::BevelButton, .name = "chaptermenu", .left = 45, .top = 32, .width = 129, .height = 22,
     .enabled = false, .tabIndex = 6, .text = "chapters", .backColor = 0x55E4DD, .hasMenu = true,
     .menuValue = -2},
    {.kind = Kind::BevelButton, .name = "nextbutton", .left = 181, .top = 32, .width = 50, .height = 20,
     .enabled = false, .tabIndex = 8, .text = ">", .bevel = 0, .acceptFocus = false},
    {.kind = Kind::HTMLViewer, .name = "HTMLViewer3", .left = 182, .top = 50, .width = 300, .height = 200,
     .visible = false, .tabIndex = 9, .textSize = -1},
    {.kind = Kind::Listbox, .name = "Listbox1", .left = 182, .top = 50, .width = 300, .height = 200,
     .visible = false, .tabIndex = 10, .columnCount = 4, .hasHeading = true, .gridH = 2, .gridV = 3,
     .columnsResizable = true},
    {.kind = Kind::TextField, .name = "wordcount", .left = 686, .top = 828, .width = 354, .height = 22,
     .tabIndex = 11, .backColor = kFieldBlue, .readOnly = true, .border = false, .alignment = 2},
    {.kind = Kind::Rectangle, .name = "Rectangle1", .left = 0, .top = 804, .width = 968, .height = 15,
     .locks = LockLeft | LockRight | LockBottom, .tabIndex = 79, .textSize = -1},
    {.kind = Kind::TextField, .name = "findbox", .left = 310, .top = 828, .width = 150, .height = 22,
     .tabIndex = 12, .text = "find", .backColor = kFieldBlue, .cueText = "find"},
    {.kind = Kind::PushButton, .name = "previewbutton", .left = 243, .top = 136, .width = 80, .height = 20,
     .enabled = false, .tabIndex = 13, .text = "O", .helpTag = "find", .buttonStyle = 8},
    {.kind = Kind::HTMLViewer, .name = "bookshelf", .left = 0, .top = 65, .width = 50, .height = 50,
     .visible = false, .tabIndex = 14, .textSize = -1},
    {.kind = Kind::BevelButton, .name = "fivetabs1", .left = 0, .top = 820, .width = 110, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 15, .text = "fivetabs1", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "fivetabs3", .left = 64, .top = 820, .width = 110, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 17, .text = "fivetabs3", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "fivetabs4", .left = 96, .top = 820, .width = 110, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 18, .text = "fivetabs4", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "fivetabs5", .left = 128, .top = 820, .width = 110, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 19, .text = "fivetabs5", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "fivetabs2", .left = 32, .top = 820, .width = 110, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 20, .text = "fivetabs2", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "backtofile", .left = 1872, .top = 0, .width = 120, .height = 44,
     .visible = false, .tabIndex = 21, .text = "back to editor", .backColor = kGreen,
     .textColor = 0xDA180D, .icon = true},
    {.kind = Kind::Timer, .name = "timerconvert", .textSize = -1, .mode = 0, .period = 1000},
    {.kind = Kind::PushButton, .name = "findbutton", .left = 427, .top = 850, .width = 80, .height = 20,
     .enabled = false, .tabIndex = 22, .text = "v", .helpTag = "find", .buttonStyle = 8},
    {.kind = Kind::BevelButton, .name = "savebutton", .left = 215, .top = 200, .width = 50, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 23, .text = "Save", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "uploadbutton", .left = 155, .top = 154, .width = 50, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 24, .text = "Upload", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "showurl", .left = 252, .top = 236, .width = 50, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 26, .text = "Vu-Up", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "airbutton", .left = 146, .top = 89, .width = 25, .height = 30,
     .enabled = false, .tabIndex = 27, .text = "^", .backColor = kGreen},
    {.kind = Kind::Canvas, .name = "Canvas1", .left = 0, .top = 68, .width = 20, .height = 665,
     .locks = kLTB, .tabIndex = 28, .textSize = -1},
    {.kind = Kind::Canvas, .name = "Canvas2", .left = 20, .top = 89, .width = 20, .height = 665,
     .locks = kLTB, .tabIndex = 29, .textSize = -1},
    {.kind = Kind::Timer, .name = "timerenabledfalse", .textSize = -1, .mode = 1, .period = 300},
    {.kind = Kind::BevelButton, .name = "versionnumber", .left = 227, .top = 278, .width = 60, .height = 22,
     .enabled = false, .tabIndex = 30, .text = "v0.40", .backColor = kGreen},
};

// _CreateControls1: the shelf list, then the first 29 covers (kCovers).
const ControlDesign kShelfList{.kind = Kind::Listbox, .name = "lbshelf", .left = 125, .top = 554, .width = 500,
                      .height = 200, .visible = false, .tabIndex = 31, .text = "shelf\tbook\tr\tc",
                      .columnCount = 4, .columnWidths = "30%,30%,20%,20%", .hasHeading = true,
                      .gridH = 2, .gridV = 3, .columnsResizable = true};

// _CreateControls2: the last 5 covers, then these.
const ControlDesign kBatch2[] = {
    {.kind = Kind::BevelButton, .name = "librarybutton", .left = 182, .top = 820, .width = 60, .height = 30,
     .enabled = false, .tabIndex = 72, .text = "Library", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "textbutton", .left = 242, .top = 820, .width = 60, .height = 30,
     .enabled = false, .tabIndex = 73, .text = "Text", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "htmlbutton", .left = 302, .top = 820, .width = 60, .height = 30,
     .enabled = false, .tabIndex = 74, .text = "HTML", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "rawbutton", .left = 362, .top = 820, .width = 60, .height = 30,
     .enabled = false, .tabIndex = 75, .text = "Raw", .backColor = kGreen},
    {.kind = Kind::TextField, .name = "replacebox", .left = 516, .top = 828, .width = 150, .height = 22,
     .tabIndex = 76, .text = "replace", .backColor = kFieldBlue, .cueText = "replace"},
    {.kind = Kind::PushButton, .name = "replacebutton", .left = 467, .top = 850, .width = 80, .height = 20,
     .enabled = false, .tabIndex = 77, .text = "*", .helpTag = "find", .buttonStyle = 8},
    {.kind = Kind::Timer, .name = "timerenabledtrue", .textSize = -1, .mode = 1, .period = 100},
    {.kind = Kind::BevelButton, .name = "tocbutton", .left = 62, .top = 194, .width = 85, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 78, .text = "autoc", .backColor = kGreen},
    {.kind = Kind::PopupMenu, .name = "PopupMenu1", .left = 686, .top = 25, .width = 300, .height = 25,
     .visible = false, .enabled = false, .tabIndex = 81},
    {.kind = Kind::Timer, .name = "timergoload", .textSize = -1, .mode = 0, .period = 50},
    {.kind = Kind::Timer, .name = "timerdofurlplusagain", .textSize = -1, .mode = 0, .period = 1000},
    {.kind = Kind::BevelButton, .name = "outputbutton", .left = 155, .top = 186, .width = 50, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 82, .text = "Output", .backColor = kGreen},
    {.kind = Kind::Timer, .name = "timerdofind", .textSize = -1, .mode = 0, .period = 1000},
    {.kind = Kind::Listbox, .name = "lbsort", .left = 0, .top = 50, .width = 235, .height = 194,
     .locks = kLTB, .visible = false, .tabIndex = 83, .text = "00000\tchapter", .columnCount = 2,
     .columnWidths = "25%,*", .gridH = 2, .gridV = 0, .selectionType = 1, .dragReorder = true,
     .requiresSelection = true, .columnsResizable = true},
    {.kind = Kind::BevelButton, .name = "sortbutton1", .left = 44, .top = 109, .width = 85, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 84, .text = "cancel", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "sortbutton2", .left = 65, .top = 130, .width = 85, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 85, .text = "save", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "sortbutton3", .left = 85, .top = 150, .width = 85, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 86, .text = "done", .backColor = kGreen},
    {.kind = Kind::Timer, .name = "timertabclose", .textSize = -1, .mode = 0, .period = 500},
    {.kind = Kind::Timer, .name = "timertoquit", .textSize = -1, .mode = 0, .period = 3500},
    {.kind = Kind::TextArea, .name = "css1", .left = 621, .top = 68, .width = 110, .height = 26,
     .visible = false, .enabled = false, .textResource = "css1.css", .backColor = 0xFFFFFF, .spellCheck = true},
    {.kind = Kind::TextArea, .name = "css2", .left = 641, .top = 88, .width = 110, .height = 26,
     .visible = false, .enabled = false, .textResource = "css2.css", .backColor = 0xFFFFFF, .spellCheck = true},
    {.kind = Kind::TextArea, .name = "css3", .left = 637, .top = 112, .width = 110, .height = 26,
     .visible = false, .enabled = false, .textResource = "css3.css", .backColor = 0xFFFFFF, .spellCheck = true},
    {.kind = Kind::Listbox, .name = "lbc", .left = 314, .top = 40, .width = 372, .height = 732,
     .locks = kLTB, .visible = false, .enabled = false, .tabIndex = 90, .gridH = 2, .gridV = 2},
    {.kind = Kind::PdfThumbnailView, .name = "PDFThumbnailView", .left = 918, .top = 100, .width = 298,
     .height = 415, .locks = LockLeft | LockTop | LockRight | LockBottom, .visible = false,
     .enabled = false, .tabIndex = 0, .textSize = -1, .initialParent = "lbc"},
    {.kind = Kind::TextArea, .name = "ta2", .left = 54, .top = 735, .width = 249, .height = 37,
     .locks = LockLeft | LockBottom, .visible = false, .enabled = false, 
     .backColor = 0xFFFFFF},
};

// _CreateControls3
const ControlDesign kBatch3[] = {
    {.kind = Kind::BevelButton, .name = "BevelButton3", .left = 0, .top = 0, .width = 66, .height = 22,
     .visible = false, .enabled = false, .text = "*", .bevel = 0, .hasMenu = true},
    {.kind = Kind::BevelButton, .name = "BevelButton2", .left = 0, .top = 0, .width = 75, .height = 22,
     .visible = false, .enabled = false, .text = "gallery", .bevel = 0, .initialParent = "BevelButton3",
     .autoDeactivate = false},
    {.kind = Kind::BevelButton, .name = "BevelButton4", .left = 79, .top = 0, .width = 20, .height = 22,
     .visible = false, .enabled = false, .text = "*", .bevel = 0},
    {.kind = Kind::Canvas, .name = "Canvas3", .left = 50, .top = 0, .width = 10, .height = 10,
     .visible = false, .enabled = false, .textSize = -1, .icon = true},
    {.kind = Kind::PushButton, .name = "PushButton1", .left = 112, .top = 2, .width = 80, .height = 20,
     .visible = false, .enabled = false, .text = "debug", .buttonStyle = 0},
    {.kind = Kind::TextArea, .name = "htmltop", .left = 235, .top = 322, .width = 100, .height = 100,
     .visible = false, .enabled = false, .textResource = "htmltop.html", .backColor = 0xFFFFFF, .spellCheck = true},
    {.kind = Kind::BevelButton, .name = "BevelButton1", .left = 181, .top = 0, .width = 60, .height = 22,
     .visible = false, .enabled = false, .text = "lbc", .bevel = 0},
    {.kind = Kind::Timer, .name = "timerfolderpictures", .textSize = -1, .mode = 0, .period = 5000},
    {.kind = Kind::BevelButton, .name = "BevelButton5", .left = 62, .top = 0, .width = 75, .height = 22,
     .visible = false, .enabled = false, .text = "mmm", .bevel = 0},
    {.kind = Kind::PdfView, .name = "PDFView", .left = 686, .top = 100, .width = 437, .height = 540,
     .locks = LockTop | LockRight | LockBottom, .visible = false, .enabled = false, .tabIndex = 100,
     .textSize = -1},
    {.kind = Kind::Rectangle, .name = "pdfrectangle", .left = 686, .top = 50, .width = 100, .height = 100,
     .visible = false, .enabled = false, .tabIndex = 103, .textSize = -1, .borderWidth = 1},
    {.kind = Kind::PushButton, .name = "pdfgototoc", .left = 756, .top = 60, .width = 97, .height = 20,
     .tabIndex = 104, .text = "toc", .textSize = 0},
    {.kind = Kind::PushButton, .name = "pdfgotohome", .left = 686, .top = 60, .width = 97, .height = 20,
     .tabIndex = 105, .text = "home", .textSize = 0},
    {.kind = Kind::PushButton, .name = "pdfgotoprev", .left = 827, .top = 60, .width = 97, .height = 20,
     .tabIndex = 106, .text = "prev", .textSize = 0},
    {.kind = Kind::PushButton, .name = "pdfgotonext", .left = 897, .top = 60, .width = 97, .height = 20,
     .tabIndex = 107, .text = "next", .textSize = 0},
    {.kind = Kind::TextField, .name = "whichmode", .left = 45, .top = 0, .width = 113, .height = 22,
     .visible = false, .enabled = false, .backColor = 0xFFFFFF},
    {.kind = Kind::MoviePlayer, .name = "MoviePlayer1", .left = 856, .top = 745, .width = 100,
     .height = 100, .visible = false, .textSize = -1},
    {.kind = Kind::Slider, .name = "pdfgotoslider", .left = 706, .top = 80, .width = 100, .height = 23,
     .visible = false, .enabled = false, .tabIndex = 110, .textSize = -1, .minimum = 1, .maximum = 100,
     .value = 1, .lineStep = 1, .pageStep = 20},
    {.kind = Kind::TextArea, .name = "lbsorttext", .left = 182, .top = 80, .width = 102, .height = 30,
     .visible = false, .enabled = false, .tabIndex = 111, .backColor = 0xFFFF66, .readOnly = true,
     .spellCheck = true},
    {.kind = Kind::Listbox, .name = "lbrenumber", .left = 0, .top = 50, .width = 40, .height = 95,
     .visible = false, .tabIndex = 112, .columnCount = 4, .columnWidths = "40%,10%,10%,40%", .gridH = 2,
     .gridV = 2},
    {.kind = Kind::BevelButton, .name = "lbrenumberdone", .left = 0, .top = 168, .width = 85, .height = 30,
     .visible = false, .tabIndex = 113, .text = "done", .backColor = kGreen},
    {.kind = Kind::BevelButton, .name = "lbrenumberdoit", .left = 0, .top = 196, .width = 85, .height = 30,
     .visible = false, .tabIndex = 114, .text = "renumber", .backColor = kGreen},
    {.kind = Kind::TextField, .name = "embedcolon", .left = 78, .top = 0, .width = 113, .height = 22,
     .visible = false, .enabled = false, .backColor = 0xFFFFFF},
    {.kind = Kind::Timer, .name = "timermindmeld", .textSize = -1, .mode = 0, .period = 100},
    {.kind = Kind::Thread, .name = "Thread2", .textSize = -1},
    {.kind = Kind::Timer, .name = "timerghall", .textSize = -1, .mode = 0, .period = 100},
    {.kind = Kind::Listbox, .name = "lbcc", .left = 0, .top = 50, .width = 68, .height = 144,
     .visible = false, .enabled = false, .tabIndex = 116},
    {.kind = Kind::Timer, .name = "timerghallload", .textSize = -1, .mode = 0, .period = 100},
};

// Splits a 0xRRGGBB value into its three bytes. For example, kFieldBlue 0x6496FA gives (0x64,
// 0x96, 0xFA), which is (100, 150, 250). Callers pass -1 for "no colour" only after checking
// backColor >= 0.
QColor rgb(int v)
{
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// The static pixmap is loaded from the Qt resource on the first call only; later calls return that
// same pixmap by value. Both the bevel-button icon and the canvas backdrop use it.
QPixmap ceiling()
{
    static const QPixmap p(QStringLiteral(":/resources/pictures/ceiling.png"));
    return p;
}

// The values every visible control shares: name, place, state, help tag,
// anchoring, tab index and, for text controls, the text size.
void applyCommon(QWidget *w, const ControlDesign &s)
{
    // Any negative size skips the call, and 0 is passed through as the system default. Controls
    // marked -1 therefore keep whatever text size their class gives them.
    if (s.textSize >= 0)
        controls::setTextSize(w, s.textSize);
    // Design coordinates go straight into setGeometry. Controls with right or bottom locks are
    // later moved through m_anchored.
    w->setGeometry(s.left, s.top, s.width, s.height);
    // A disabled strip control stays disabled until the enabling timers or the pointer-enter
    // handlers switch it.
    w->setEnabled(s.enabled);
    w->setToolTip(QString::fromUtf8(s.helpTag));
    // Read back by assignControls with toUInt(). Objects that never pass through here have no
    // "Locks" property, so they read as 0 and are never anchored.
    w->setProperty("Locks", s.locks);
    w->setProperty("TabIndex", s.tabIndex);
    w->setProperty("AutoDeactivate", s.autoDeactivate);
    // Checks for an empty string; only PDFThumbnailView and BevelButton2 name an initial parent.
    if (*s.initialParent)
        w->setProperty("InitialParent", QString::fromUtf8(s.initialParent));
    // Controls with the default -1 keep their class's own background.
    if (s.backColor >= 0)
        controls::setBackColor(w, rgb(s.backColor));
    // The five kinds excluded here have no text of their own to colour. Every other widget gets
    // textColor, which is black unless the design says otherwise.
    if (s.kind != Kind::Canvas && s.kind != Kind::Rectangle && s.kind != Kind::HTMLViewer
        && s.kind != Kind::PdfView && s.kind != Kind::PdfThumbnailView)
        controls::setTextColor(w, rgb(s.textColor));
    // Hiding comes last, after geometry and colours have been applied, and only for controls
    // marked invisible.
    if (!s.visible)
        w->setVisible(false);
}

// Shared by bevel and push buttons, since a BevelButton is passed here as a PushButton. It sets
// the caption, the style and, for acceptFocus false, removes focus.
void setupButton(PushButton *b, const ControlDesign &s)
{
    b->setCaption(QString::fromUtf8(s.text));
    b->setButtonStyle(s.buttonStyle);
    if (!s.acceptFocus)
        b->setFocusPolicy(Qt::NoFocus);
}

// What a text area is, as text: its spacing, wrapping, scroll bars, tab
// handling and edit lock (its place and look are the control's).
void setUpArea(TextArea *t, const ControlDesign &s)
{
    // Spacing comes from the design; the editor's 1.4 is the only value other than 1.0.
    t->setLineSpacing(s.lineSpacing);
    // With tabs refused, the Tab key is not typed into the text.
    t->setAcceptTabs(false);
    // Lines wrap at the widget's width, so the horizontal scroll bar below is always off while the
    // vertical one always shows.
    t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The selection is not drawn while the area lacks focus. makeEditor sets this again once the
    // areas exist.
    t->setHideSelection(true);
    // The last step, so an area built for the editor takes the editor design's read-only flag.
    t->setReadOnly(s.readOnly);
}

// The editor's place: its two areas made alike, the place as the control.
EditorStack *makeEditor(QWidget *parent, const ControlDesign &s)
{
    // The lambda captures the design by reference and gives each area that EditorStack builds in
    // its place the same text set-up.
    auto *e = new EditorStack(parent, [&s](QWidget *place) {
        auto *t = new TextArea(place);
        setUpArea(t, s);
        return t;
    });
    // Named before applyCommon, the same order as every other control, so take() finds it as
    // "TextArea1".
    e->setObjectName(QString::fromUtf8(s.name));
    applyCommon(e, s);
    // The selection's resting colours are taken from the place's colours,
    // which the areas have only now.
    e->setHideSelection(true);
    // The property is set on the stack itself, not on its inner areas.
    e->setProperty("AutomaticallyCheckSpelling", s.spellCheck);
    return e;
}

// A plain text area; only the three css areas and htmltop take their text from a resource, and
// lbsorttext and ta2 start empty.
TextArea *makeTextArea(QWidget *parent, const ControlDesign &s)
{
    auto *t = new TextArea(parent);
    t->setObjectName(QString::fromUtf8(s.name));
    applyCommon(t, s);
    setUpArea(t, s);
    t->setProperty("AutomaticallyCheckSpelling", s.spellCheck);
    // Skips loading when both strings are empty, so such an area keeps its default line end.
    if (*s.text || *s.textResource) {
        // The line end is set before the text is loaded, the same order assignControls uses for
        // ta2.
        t->setLineEnd(QStringLiteral("\r"));
        // A resource name takes precedence over literal text. For example, css1 loads "css1.css"
        // through templateResourceText. Both strings are read as Latin-1, whereas other controls
        // read UTF-8.
        t->setText(*s.textResource ? templateResourceText(QString::fromLatin1(s.textResource))
                                   : QString::fromLatin1(s.text));
    }
    return t;
}

TextField *makeTextField(QWidget *parent, const ControlDesign &s)
{
    auto *f = new TextField(parent);
    f->setObjectName(QString::fromUtf8(s.name));
    applyCommon(f, s);
    // The starting text and the placeholder are separate values; findbox sets both to "find", so
    // the placeholder shows only after the field is cleared.
    f->setText(QString::fromUtf8(s.text));
    f->setPlaceholderText(QString::fromUtf8(s.cueText));
    f->setReadOnly(s.readOnly);
    f->setFrame(s.border);
    // Only the value 2 centres the text, and any other value aligns it left; both keep it
    // vertically centred.
    f->setAlignment(s.alignment == 2 ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return f;
}

// Its values are applied in a fixed order: the column count comes before the widths, and the
// initial value comes last.
ListBox *makeListBox(QWidget *parent, const ControlDesign &s)
{
    auto *l = new ListBox(parent);
    l->setObjectName(QString::fromUtf8(s.name));
    applyCommon(l, s);
    l->setColumnCount(s.columnCount);
    l->setColumnWidths(QString::fromUtf8(s.columnWidths));
    l->setHasHeading(s.hasHeading);
    l->setGridLines(s.gridH, s.gridV);
    l->setSelectionType(s.selectionType);
    l->setRequiresSelection(s.requiresSelection);
    l->setDragReorder(s.dragReorder);
    l->setColumnsResizable(s.columnsResizable);
    // Lists never scroll sideways, so the column widths must fit the list's width.
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab-separated values, e.g. lbsort's "00000\tchapter" has two fields for its two columns and
    // lbshelf's has four. An empty string is passed through for the others.
    l->setInitialValue(QString::fromUtf8(s.text));
    return l;
}

}  // namespace

// Creates one control from its design values on the content area, names it
// and adds it to the creation order.
QObject *Window1::createControl(const ControlDesign &s)
{
    // Every widget is parented to the content area. The non-widget kinds below use the window
    // instead.
    QWidget *parent = m_content;
    // Every Kind has its own case below, so this is always replaced before it is recorded.
    QObject *made = nullptr;
    switch (s.kind) {
    case Kind::Editor:
        made = makeEditor(parent, s);
        break;
    case Kind::TextArea:
        made = makeTextArea(parent, s);
        break;
    case Kind::TextField:
        made = makeTextField(parent, s);
        break;
    case Kind::Listbox:
        made = makeListBox(parent, s);
        break;
    case Kind::BevelButton: {
        auto *b = new BevelButton(parent);
        b->setObjectName(QString::fromUtf8(s.name));
        // The icon is set before applyCommon. backtofile is the only bevel button with icon set.
        if (s.icon) {
            b->setIcon(QIcon(ceiling()));
            b->setIconSize(QSize(32, 32));
        }
        applyCommon(b, s);
        setupButton(b, s);
        b->setBevel(s.bevel);
        b->setHasMenu(s.hasMenu);
        // Set for every bevel button, so buttons without a menu get the default 0.
        b->setMenuValue(s.menuValue);
        made = b;
        break;
    }
    case Kind::PushButton: {
        auto *b = new PushButton(parent);
        b->setObjectName(QString::fromUtf8(s.name));
        applyCommon(b, s);
        setupButton(b, s);
        made = b;
        break;
    }
    case Kind::PopupMenu: {
        auto *p = new PopupMenu(parent);
        p->setObjectName(QString::fromUtf8(s.name));
        applyCommon(p, s);
        made = p;
        break;
    }
    case Kind::HTMLViewer: {
        // The two previews show the book page.
        const QString name = QString::fromUtf8(s.name);
        // Only HTMLViewer2 and HTMLViewer3 are built as BookPageView, which is the class
        // assignControls expects for them. HTMLViewer1 and bookshelf are plain HtmlView.
        auto *h = name == u"HTMLViewer2" || name == u"HTMLViewer3" ? new BookPageView(parent) : new HtmlView(parent);
        h->setObjectName(name);
        applyCommon(h, s);
        made = h;
        break;
    }
    case Kind::Canvas: {
        // The design's index goes to the constructor, so each cover Canvas carries its own number
        // from 0 to 33, and every other canvas gets -1.
        auto *c = new Canvas(parent, s.index);
        c->setObjectName(QString::fromUtf8(s.name));
        if (s.icon)
            c->setBackdrop(ceiling());
        applyCommon(c, s);
        // Canvases never take keyboard focus, whatever the design's acceptFocus says.
        c->setFocusPolicy(Qt::NoFocus);
        made = c;
        break;
    }
    case Kind::Rectangle: {
        auto *r = new Rectangle(parent);
        r->setObjectName(QString::fromUtf8(s.name));
        applyCommon(r, s);
        r->setFillColor(rgb(s.fillColor));
        // A zero width gives Rectangle1 no visible border; pdfrectangle uses 1.
        r->setBorder(s.borderWidth, Qt::black, Qt::black);
        made = r;
        break;
    }
    case Kind::Slider: {
        auto *sl = new Slider(parent);
        sl->setObjectName(QString::fromUtf8(s.name));
        applyCommon(sl, s);
        sl->setRange(s.minimum, s.maximum);
        sl->setValue(s.value);
        sl->setSingleStep(s.lineStep);
        sl->setPageStep(s.pageStep);
        // With tracking off, a QSlider emits valueChanged only when the handle is released, not
        // while it is being dragged.
        sl->setTracking(false);
        sl->setTickPosition(QSlider::NoTicks);
        made = sl;
        break;
    }
    case Kind::PdfView: {
        auto *v = new PdfViewControl(parent);
        v->setObjectName(QString::fromUtf8(s.name));
        applyCommon(v, s);
        made = v;
        break;
    }
    case Kind::PdfThumbnailView: {
        auto *v = new PdfThumbnailViewControl(parent);
        v->setObjectName(QString::fromUtf8(s.name));
        applyCommon(v, s);
        made = v;
        break;
    }
    case Kind::MoviePlayer: {
        // Parented to the window, without applyCommon, so MoviePlayer1's place and visibility in
        // the table are not applied.
        auto *m = new SoundPlayer(this);
        m->setObjectName(QString::fromUtf8(s.name));
        m->setMovie(QStringLiteral("beeper22"));
        made = m;
        break;
    }
    case Kind::Timer:
        // Built from its name, mode and period alone. bindEvents connects its action signal later.
        made = new ModeTimer(QString::fromUtf8(s.name), s.mode, s.period, this);
        break;
    case Kind::Thread: {
        auto *t = new WindowThread(this);
        t->setObjectName(QString::fromUtf8(s.name));
        // Priority 5 and stack size 0 are passed as given; no other design value reaches the
        // thread.
        t->setPriority(5);
        t->setStackSize(0);
        made = t;
        break;
    }
    }
    // m_controls records every object in creation order. take() and the anchoring scan search it,
    // and an object name that repeats is found at its first entry.
    m_controls.push_back(made);
    return made;
}

// Every cover shares kCover's design and differs only in these four values. kCover's kind is
// Canvas, so the object returned here is a Canvas.
void Window1::createCover(int index, int left, int top, int tabIndex)
{
    ControlDesign s = kCover;
    s.index = index;
    s.left = left;
    s.top = top;
    s.tabIndex = tabIndex;
    // Stores the cover at its index rather than at its creation position; bindEvents reads them
    // back in kCoverOrder.
    bookonshelf[index] = static_cast<Canvas *>(createControl(s));
}

void Window1::CreateControls()
{
    // The four batches run in this order because creation order is also stacking order: later
    // controls lie over earlier ones.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    // Must follow all four batches because it looks every member up in m_controls. The steps below
    // use those members, so they need it done first.
    assignControls();
    // The twin list lies over the left panel but below it: a list over
    // HTMLViewer1 would take every click meant for the chapter links page
    // and the tab pages.
    lbcc->stackUnder(HTMLViewer1);
    // Until a conversion finds tab chapters and an upload a link, the tab
    // buttons and the link button stand for nothing: whatever shows the
    // strips leaves them hidden.
    for (BevelButton *b : {fivetabs1, fivetabs2, fivetabs3, fivetabs4, fivetabs5, showurl})
        b->setStandsForNothing(true);
    // The book page's previews show the same paragraph again after every
    // reload (the chunk buttons mark the places).
    HTMLViewer2->keepPlace(QStringLiteral("button"));
    // Same place-keeping as HTMLViewer2 on the other preview.
    HTMLViewer3->keepPlace(QStringLiteral("button"));
    // The chapters' view drives the controls it was made with.
    makeChapterView();
    // Binding comes last because it dereferences every member pointer and the covers array that
    // the steps above fill.
    bindEvents();
}

// The first batch: both previews, the editor, the strips' first controls and the enabling timer,
// in table order.
void Window1::_CreateControls0()
{
    for (const ControlDesign &s : kBatch0)
        createControl(s);
}

// The shelf list is created before any cover, so every cover lies over lbshelf.
void Window1::_CreateControls1()
{
    // lbshelf has its own design constant because it sits between two cover runs.
    createControl(kShelfList);
    // Covers are placed by table position i, not by cover index. The loop stops at position 28.
    for (int i = 0; i < kCoversInBatch1; ++i)
        createCover(kCovers[i].index, kCovers[i].left, kCovers[i].top, kCovers[i].tabIndex);
}

// Finishes the covers before the rest of the batch, so librarybutton and the controls after it lie
// over all covers.
void Window1::_CreateControls2()
{
    // Starts at position 29, where _CreateControls1 stopped, and goes to the end of kCovers. These
    // are the last five entries.
    for (int i = kCoversInBatch1; i < int(std::size(kCovers)); ++i)
        createCover(kCovers[i].index, kCovers[i].left, kCovers[i].top, kCovers[i].tabIndex);
    for (const ControlDesign &s : kBatch2)
        createControl(s);
}

// The last batch: the hidden menu buttons, the PDF controls, the renumber list and the remaining
// timers and thread.
void Window1::_CreateControls3()
{
    for (const ControlDesign &s : kBatch3)
        createControl(s);
}

namespace {
// Finds a control by exact object name in creation order and returns the first match, cast to the
// requested class.
template <typename T>
T *take(const std::vector<QObject *> &made, const char *name)
{
    for (QObject *o : made) {
        if (o->objectName() == QLatin1String(name)) {
            // qobject_cast yields null when the object is not of class T. The assertion catches
            // that in debug builds only.
            auto *t = qobject_cast<T *>(o);
            Q_ASSERT_X(t, name, "control of another class");
            return t;
        }
    }
    // In a build without Qt's debug assertions this falls through and returns null for a name that
    // was never created.
    Q_ASSERT_X(false, name, "no such control");
    return nullptr;
}
}  // namespace

// Gives each member pointer its control.
void Window1::assignControls()
{
    // A reference, not a copy; every lookup below scans the whole list from the start.
    const auto &m = m_controls;
    // The editor is an EditorStack, not a TextArea, matching the Editor kind in kBatch0.
    TextArea1 = take<EditorStack>(m, "TextArea1");
    HTMLViewer1 = take<HtmlView>(m, "HTMLViewer1");
    HTMLViewer2 = take<BookPageView>(m, "HTMLViewer2");
    Timer1 = take<ModeTimer>(m, "Timer1");
    prevbutton = take<BevelButton>(m, "prevbutton");
    chaptermenu = take<BevelButton>(m, "chaptermenu");
    nextbutton = take<BevelButton>(m, "nextbutton");
    HTMLViewer3 = take<BookPageView>(m, "HTMLViewer3");
    Listbox1 = take<ListBox>(m, "Listbox1");
    wordcount = take<TextField>(m, "wordcount");
    Rectangle1 = take<Rectangle>(m, "Rectangle1");
    findbox = take<TextField>(m, "findbox");
    previewbutton = take<PushButton>(m, "previewbutton");
    bookshelf = take<HtmlView>(m, "bookshelf");
    fivetabs1 = take<BevelButton>(m, "fivetabs1");
    fivetabs3 = take<BevelButton>(m, "fivetabs3");
    fivetabs4 = take<BevelButton>(m, "fivetabs4");
    fivetabs5 = take<BevelButton>(m, "fivetabs5");
    fivetabs2 = take<BevelButton>(m, "fivetabs2");
    backtofile = take<BevelButton>(m, "backtofile");
    timerconvert = take<ModeTimer>(m, "timerconvert");
    findbutton = take<PushButton>(m, "findbutton");
    savebutton = take<BevelButton>(m, "savebutton");
    uploadbutton = take<BevelButton>(m, "uploadbutton");
    showurl = take<BevelButton>(m, "showurl");
    airbutton = take<BevelButton>(m, "airbutton");
    Canvas1 = take<Canvas>(m, "Canvas1");
    Canvas2 = take<Canvas>(m, "Canvas2");
    timerenabledfalse = take<ModeTimer>(m, "timerenabledfalse");
    versionnumber = take<BevelButton>(m, "versionnumber");
    lbshelf = take<ListBox>(m, "lbshelf");
    librarybutton = take<BevelButton>(m, "librarybutton");
    textbutton = take<BevelButton>(m, "textbutton");
    htmlbutton = take<BevelButton>(m, "htmlbutton");
    rawbutton = take<BevelButton>(m, "rawbutton");
    replacebox = take<TextField>(m, "replacebox");
    replacebutton = take<PushButton>(m, "replacebutton");
    timerenabledtrue = take<ModeTimer>(m, "timerenabledtrue");
    tocbutton = take<BevelButton>(m, "tocbutton");
    PopupMenu1 = take<PopupMenu>(m, "PopupMenu1");
    timergoload = take<ModeTimer>(m, "timergoload");
    timerdofurlplusagain = take<ModeTimer>(m, "timerdofurlplusagain");
    outputbutton = take<BevelButton>(m, "outputbutton");
    timerdofind = take<ModeTimer>(m, "timerdofind");
    lbsort = take<ListBox>(m, "lbsort");
    sortbutton1 = take<BevelButton>(m, "sortbutton1");
    sortbutton2 = take<BevelButton>(m, "sortbutton2");
    sortbutton3 = take<BevelButton>(m, "sortbutton3");
    timertabclose = take<ModeTimer>(m, "timertabclose");
    timertoquit = take<ModeTimer>(m, "timertoquit");
    css1 = take<TextArea>(m, "css1");
    css2 = take<TextArea>(m, "css2");
    css3 = take<TextArea>(m, "css3");
    lbc = take<ListBox>(m, "lbc");
    PDFThumbnailView = take<PdfThumbnailViewControl>(m, "PDFThumbnailView");
    ta2 = take<TextArea>(m, "ta2");
    // ta2's design has no text, so makeTextArea loads nothing; its line end and template text are
    // applied here instead, in the same order.
    ta2->setLineEnd(QStringLiteral("\r"));
    ta2->setText(pageTemplateText());
    BevelButton3 = take<BevelButton>(m, "BevelButton3");
    BevelButton2 = take<BevelButton>(m, "BevelButton2");
    BevelButton4 = take<BevelButton>(m, "BevelButton4");
    Canvas3 = take<Canvas>(m, "Canvas3");
    PushButton1 = take<PushButton>(m, "PushButton1");
    htmltop = take<TextArea>(m, "htmltop");
    BevelButton1 = take<BevelButton>(m, "BevelButton1");
    timerfolderpictures = take<ModeTimer>(m, "timerfolderpictures");
    BevelButton5 = take<BevelButton>(m, "BevelButton5");
    PDFView = take<PdfViewControl>(m, "PDFView");
    pdfrectangle = take<Rectangle>(m, "pdfrectangle");
    pdfgototoc = take<PushButton>(m, "pdfgototoc");
    pdfgotohome = take<PushButton>(m, "pdfgotohome");
    pdfgotoprev = take<PushButton>(m, "pdfgotoprev");
    pdfgotonext = take<PushButton>(m, "pdfgotonext");
    whichmode = take<TextField>(m, "whichmode");
    MoviePlayer1 = take<SoundPlayer>(m, "MoviePlayer1");
    pdfgotoslider = take<Slider>(m, "pdfgotoslider");
    lbsorttext = take<TextArea>(m, "lbsorttext");
    lbrenumber = take<ListBox>(m, "lbrenumber");
    lbrenumberdone = take<BevelButton>(m, "lbrenumberdone");
    lbrenumberdoit = take<BevelButton>(m, "lbrenumberdoit");
    embedcolon = take<TextField>(m, "embedcolon");
    timermindmeld = take<ModeTimer>(m, "timermindmeld");
    Thread2 = take<WindowThread>(m, "Thread2");
    timerghall = take<ModeTimer>(m, "timerghall");
    lbcc = take<ListBox>(m, "lbcc");
    timerghallload = take<ModeTimer>(m, "timerghallload");

    // Every layout Id is also looked up by its layout name. The names from layoutcore::nameOf must
    // therefore match object names in the tables.
    for (int i = 0; i < layoutcore::IdCount; ++i)
        m_placed[i] = take<QWidget>(m, layoutcore::nameOf(layoutcore::Id(i)));
    // Non-widgets are skipped by the cast. Widgets that never went through applyCommon read a
    // missing "Locks" as 0. For example, Rectangle1 (left, right, bottom) is anchored, while
    // versionnumber (left, top) is not.
    for (QObject *o : m) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && (w->property("Locks").toUInt() & (LockRight | LockBottom)))
            m_anchored.push_back(w);
    }
}

namespace {
// One family of bindings: a control member and its handler member.
template <typename Control>
struct Binding {
    // A pointer to a member, read through this->* so that one table serves every control of the
    // family.
    Control *Window1::*control;
    // The handler receives the control that fired, as every per-control handler in this window
    // does.
    void (Window1::*handler)(Control *);
};
}  // namespace

// Binds every control event to its handler. Families that repeat (timers,
// button actions, the hover pairs, the five tab buttons) are bound from
// tables; open events are collected in creation order and run by
// openControls().
void Window1::bindEvents()
{
    // Timers: the action of each calls its handler.
    static const Binding<ModeTimer> timers[] = {
        {&Window1::Timer1, &Window1::Timer1_Action},
        {&Window1::timerconvert, &Window1::timerconvert_Action},
        {&Window1::timerenabledfalse, &Window1::timerenabledfalse_Action},
        {&Window1::timerenabledtrue, &Window1::timerenabledtrue_Action},
        {&Window1::timergoload, &Window1::timergoload_Action},
        {&Window1::timerdofurlplusagain, &Window1::timerdofurlplusagain_Action},
        {&Window1::timerdofind, &Window1::timerdofind_Action},
        {&Window1::timertabclose, &Window1::timertabclose_Action},
        {&Window1::timertoquit, &Window1::timertoquit_Action},
        {&Window1::timerfolderpictures, &Window1::timerfolderpictures_Action},
        {&Window1::timermindmeld, &Window1::timermindmeld_Action},
        // timerghall and timerghallload: the book preview's own steps.
    };
    // The timer pointer and the handler are copied into the lambda. Because the connection uses
    // the window as context, Qt drops it when the window is destroyed.
    for (const Binding<ModeTimer> &b : timers) {
        ModeTimer *t = this->*b.control;
        connect(t, &ModeTimer::action, this, [this, t, h = b.handler] { (this->*h)(t); });
    }

    // Buttons: a click calls the action handler.
    static const Binding<BevelButton> bevelActions[] = {
        {&Window1::prevbutton, &Window1::prevbutton_Action},
        {&Window1::chaptermenu, &Window1::chaptermenu_Action},
        {&Window1::nextbutton, &Window1::nextbutton_Action},
        {&Window1::backtofile, &Window1::backtofile_Action},
        {&Window1::savebutton, &Window1::savebutton_Action},
        {&Window1::uploadbutton, &Window1::uploadbutton_Action},
        {&Window1::showurl, &Window1::showurl_Action},
        {&Window1::airbutton, &Window1::airbutton_Action},
        {&Window1::versionnumber, &Window1::versionnumber_Action},
        {&Window1::librarybutton, &Window1::librarybutton_Action},
        {&Window1::textbutton, &Window1::textbutton_Action},
        {&Window1::htmlbutton, &Window1::htmlbutton_Action},
        {&Window1::rawbutton, &Window1::rawbutton_Action},
        {&Window1::tocbutton, &Window1::tocbutton_Action},
        {&Window1::outputbutton, &Window1::outputbutton_Action},
        {&Window1::sortbutton1, &Window1::sortbutton1_Action},
        {&Window1::sortbutton2, &Window1::sortbutton2_Action},
        {&Window1::sortbutton3, &Window1::sortbutton3_Action},
        {&Window1::BevelButton3, &Window1::BevelButton3_Action},
        {&Window1::BevelButton2, &Window1::BevelButton2_Action},
        {&Window1::BevelButton4, &Window1::BevelButton4_Action},
        {&Window1::BevelButton1, &Window1::BevelButton1_Action},
        {&Window1::BevelButton5, &Window1::BevelButton5_Action},
        {&Window1::lbrenumberdone, &Window1::lbrenumberdone_Action},
        {&Window1::lbrenumberdoit, &Window1::lbrenumberdoit_Action},
    };
    // onAction is replaced, not added to. The five tab buttons are not listed here, so the tab
    // loop below is the only place that sets their action.
    for (const Binding<BevelButton> &b : bevelActions) {
        BevelButton *c = this->*b.control;
        c->onAction = [this, c, h = b.handler] { (this->*h)(c); };
    }
    static const Binding<PushButton> pushActions[] = {
        {&Window1::previewbutton, &Window1::previewbutton_Action},
        {&Window1::findbutton, &Window1::findbutton_Action},
        {&Window1::replacebutton, &Window1::replacebutton_Action},
        {&Window1::PushButton1, &Window1::PushButton1_Action},
        {&Window1::pdfgototoc, &Window1::pdfgototoc_Action},
        {&Window1::pdfgotohome, &Window1::pdfgotohome_Action},
        {&Window1::pdfgotoprev, &Window1::pdfgotoprev_Action},
        {&Window1::pdfgotonext, &Window1::pdfgotonext_Action},
    };
    // The same binding as for bevel buttons, over the push-button members.
    for (const Binding<PushButton> &b : pushActions) {
        PushButton *c = this->*b.control;
        c->onAction = [this, c, h = b.handler] { (this->*h)(c); };
    }

    // The strip controls that the pointer enables.
#define VAXO_BIND_HOVER(name, Type)                                   \
    name->onMouseEnter = [this] { name##_MouseEnter(name); };         \
    name->onMouseExit = [this] { name##_MouseExit(name); };
    // The hover list in window1.h is expanded once per control. These lambdas read the member
    // pointer when they fire rather than when they are bound.
    VAXO_HOVER_CONTROLS(VAXO_BIND_HOVER)
#undef VAXO_BIND_HOVER

    // The five tab buttons: one set of handlers per tab.
    struct TabBinding {
        // Each field is one of the six per-tab handlers that VAXO_TAB names from the tab's number.
        BevelButton *Window1::*control;
        void (Window1::*action)(BevelButton *);
        bool (Window1::*dragEnter)(BevelButton *, QDragEnterEvent *);
        bool (Window1::*dragOver)(BevelButton *, int, int, QDragMoveEvent *);
        void (Window1::*dragExit)(BevelButton *);
        void (Window1::*drop)(BevelButton *, QDropEvent *);
    };
// Pastes the tab number into the member and handler names. For example, VAXO_TAB(3) names
// fivetabs3 and fivetabs3_Action through fivetabs3_DropObject.
#define VAXO_TAB(N)                                                                            \
    {&Window1::fivetabs##N, &Window1::fivetabs##N##_Action, &Window1::fivetabs##N##_DragEnter, \
     &Window1::fivetabs##N##_DragOver, &Window1::fivetabs##N##_DragExit,                       \
     &Window1::fivetabs##N##_DropObject}
    // Listed 1 to 5, whereas the tabs were created 1, 3, 4, 5, 2; binding order does not matter
    // here.
    static const TabBinding tabs[] = {VAXO_TAB(1), VAXO_TAB(2), VAXO_TAB(3), VAXO_TAB(4), VAXO_TAB(5)};
#undef VAXO_TAB
    // Each lambda captures its own button, so a handler always receives the tab that raised the
    // event.
    for (const TabBinding &t : tabs) {
        BevelButton *c = this->*t.control;
        c->onAction = [this, c, h = t.action] { (this->*h)(c); };
        // The drag-enter and drag-over handlers' bool results are returned to the button.
        c->onDragEnter = [this, c, h = t.dragEnter](QDragEnterEvent *item) { return (this->*h)(c, item); };
        c->onDragOver = [this, c, h = t.dragOver](int x, int y, QDragMoveEvent *item) {
            return (this->*h)(c, x, y, item);
        };
        c->onDragExit = [this, c, h = t.dragExit] { (this->*h)(c); };
        c->onDropObject = [this, c, h = t.drop](QDropEvent *item) { (this->*h)(c, item); };
    }

    // Open events, in creation order.
#define VAXO_OPEN(name) [this] { name##_Open(name); }
    // Assignment replaces any earlier list. These are the batch-0 controls with open handlers, in
    // their creation order, followed by lbshelf; fivetabs2 therefore comes after fivetabs5.
    m_openEvents = {VAXO_OPEN(TextArea1),   VAXO_OPEN(HTMLViewer1), VAXO_OPEN(Listbox1),
                    VAXO_OPEN(Rectangle1),  VAXO_OPEN(bookshelf),   VAXO_OPEN(fivetabs1),
                    VAXO_OPEN(fivetabs3),   VAXO_OPEN(fivetabs4),   VAXO_OPEN(fivetabs5),
                    VAXO_OPEN(fivetabs2),   VAXO_OPEN(Canvas1),     VAXO_OPEN(Canvas2),
                    VAXO_OPEN(lbshelf)};
    // kCoverOrder repeats the creation order of kCovers, so cover open events run in the order the
    // covers were made.
    for (int index : kCoverOrder) {
        Canvas *b = bookonshelf[index];
        // Every cover shares bookonshelf_Open; the captured Canvas tells them apart.
        m_openEvents.push_back([this, b] { bookonshelf_Open(b); });
    }
    // Appended after the covers: the batch-2 controls, then the batch-3 controls, still in
    // creation order.
    m_openEvents.insert(m_openEvents.end(),
                        {VAXO_OPEN(PopupMenu1), VAXO_OPEN(lbsort), VAXO_OPEN(PDFThumbnailView),
                         VAXO_OPEN(BevelButton3), VAXO_OPEN(Canvas3), VAXO_OPEN(PDFView),
                         VAXO_OPEN(pdfgototoc), VAXO_OPEN(pdfgotohome), VAXO_OPEN(pdfgotoprev),
                         VAXO_OPEN(pdfgotonext), VAXO_OPEN(MoviePlayer1), VAXO_OPEN(lbrenumber)});
#undef VAXO_OPEN

    // The editor.
    TextArea1->onTextChange = [this]() { TextArea1_TextChange(TextArea1); };
    // Coordinates pass straight through. The mouse-down and key-down handlers' results are
    // returned to the editor.
    TextArea1->onMouseUp = [this](int x, int y) { TextArea1_MouseUp(TextArea1, x, y); };
    TextArea1->onMouseDown = [this](int x, int y) { return TextArea1_MouseDown(TextArea1, x, y); };
    TextArea1->onKeyUp = [this](const QString &key) { TextArea1_KeyUp(TextArea1, key); };
    TextArea1->onKeyDown = [this](const QString &key) { return TextArea1_KeyDown(TextArea1, key); };
    TextArea1->onGotFocus = [this]() { TextArea1_GotFocus(TextArea1); };
    TextArea1->onLostFocus = [this]() { TextArea1_LostFocus(TextArea1); };
    // The handler receives the base menu and the click position, and its result goes back to the
    // editor.
    TextArea1->onConstructContextualMenu = [this](QMenu *base, int x, int y) { return TextArea1_ConstructContextualMenu(TextArea1, base, x, y); };
    TextArea1->onContextualMenuAction = [this](QAction *item) { return TextArea1_ContextualMenuAction(TextArea1, item); };

    // The three previews' page titles.
    connect(HTMLViewer1, &HtmlView::titleMessage, this, [this](const QString &title) { HTMLViewer1_TitleChanged(HTMLViewer1, title); });
    // All three previews emit HtmlView::titleMessage, and each goes to its own title handler with
    // its own viewer.
    connect(HTMLViewer2, &HtmlView::titleMessage, this, [this](const QString &title) { HTMLViewer2_TitleChanged(HTMLViewer2, title); });
    connect(HTMLViewer3, &HtmlView::titleMessage, this, [this](const QString &title) { HTMLViewer3_TitleChanged(HTMLViewer3, title); });

    // Fields, lists, canvases and the rest, one by one.
    wordcount->onMouseDown = [this](int x, int y) { return wordcount_MouseDown(wordcount, x, y); };
    // Paired with the mouse-down binding above; only mouse-down returns a result.
    wordcount->onMouseUp = [this](int x, int y) { wordcount_MouseUp(wordcount, x, y); };
    // Rectangle1 has drag enter, over and exit and pointer enter, but no drop handler.
    Rectangle1->onDragEnter = [this](QDragEnterEvent *item) { return Rectangle1_DragEnter(Rectangle1, item); };
    Rectangle1->onMouseEnter = [this]() { Rectangle1_MouseEnter(Rectangle1); };
    Rectangle1->onDragOver = [this](int x, int y, QDragMoveEvent *item) { return Rectangle1_DragOver(Rectangle1, x, y, item); };
    Rectangle1->onDragExit = [this]() { Rectangle1_DragExit(Rectangle1); };
    // Both key-up and text-change are bound, so a typed key reaches two handlers.
    findbox->onKeyUp = [this](const QString &key) { findbox_KeyUp(findbox, key); };
    findbox->onTextChange = [this]() { findbox_TextChange(findbox); };
    replacebox->onKeyUp = [this](const QString &key) { replacebox_KeyUp(replacebox, key); };
    replacebox->onTextChange = [this]() { replacebox_TextChange(replacebox); };
    // The two side canvases get identical sets of bindings, each passing its own canvas.
    Canvas1->onMouseDown = [this](int x, int y) { return Canvas1_MouseDown(Canvas1, x, y); };
    Canvas1->onMouseDrag = [this](int x, int y) { Canvas1_MouseDrag(Canvas1, x, y); };
    Canvas1->onPaint = [this](QPainter &g, const QRect &area) { Canvas1_Paint(Canvas1, g, area); };
    Canvas2->onMouseDown = [this](int x, int y) { return Canvas2_MouseDown(Canvas2, x, y); };
    Canvas2->onMouseDrag = [this](int x, int y) { Canvas2_MouseDrag(Canvas2, x, y); };
    Canvas2->onPaint = [this](QPainter &g, const QRect &area) { Canvas2_Paint(Canvas2, g, area); };
    // Only mouse-down is bound for the shelf list.
    lbshelf->onMouseDown = [this](int x, int y) { return lbshelf_MouseDown(lbshelf, x, y); };
    // bookonshelf: one set of handlers serves every cover
    for (int index : kCoverOrder) {
        // Looked up by cover index in creation order; each cover's four lambdas capture its own
        // pointer.
        Canvas *b = bookonshelf[index];
        b->onMouseDown = [this, b](int x, int y) { return bookonshelf_MouseDown(b, x, y); };
        b->onMouseDrag = [this, b](int x, int y) { bookonshelf_MouseDrag(b, x, y); };
        b->onPaint = [this, b](QPainter &g, const QRect &area) { bookonshelf_Paint(b, g, area); };
        b->onMouseUp = [this, b](int x, int y) { bookonshelf_MouseUp(b, x, y); };
    }
    // Change events for the popup menu and the sort list.
    PopupMenu1->onChange = [this]() { PopupMenu1_Change(PopupMenu1); };
    lbsort->onChange = [this]() { lbsort_Change(lbsort); };
    lbc->onKeyDown = [this](const QString &key) { return lbc_KeyDown(lbc, key); };
    lbc->onChange = [this]() { lbc_Change(lbc); };
    // The wheel position and both deltas are passed on, and the handler's result goes back to the
    // list.
    lbc->onMouseWheel = [this](int x, int y, int deltaX, int deltaY) { return lbc_MouseWheel(lbc, x, y, deltaX, deltaY); };
    // lbcc gets change and wheel but no key handler, unlike lbc.
    lbcc->onChange = [this]() { lbcc_Change(lbcc); };
    lbcc->onMouseWheel = [this](int x, int y, int deltaX, int deltaY) { return lbcc_MouseWheel(lbcc, x, y, deltaX, deltaY); };
    // BevelButton3 takes drag-enter and drop only.
    BevelButton3->onDropObject = [this](QDropEvent *item) { BevelButton3_DropObject(BevelButton3, item); };
    BevelButton3->onDragEnter = [this](QDragEnterEvent *item) { return BevelButton3_DragEnter(BevelButton3, item); };
    // Canvas3 is the only canvas with the full drag and drop set.
    Canvas3->onDropObject = [this](QDropEvent *item) { Canvas3_DropObject(Canvas3, item); };
    Canvas3->onDragOver = [this](int x, int y, QDragMoveEvent *item) { return Canvas3_DragOver(Canvas3, x, y, item); };
    Canvas3->onDragExit = [this]() { Canvas3_DragExit(Canvas3); };
    Canvas3->onDragEnter = [this](QDragEnterEvent *item) { return Canvas3_DragEnter(Canvas3, item); };
    PDFView->onKeyDown = [this](const QString &key) { return PDFView_KeyDown(PDFView, key); };
    // Connected with the window as context, like the timers, so it ends with the window.
    connect(MoviePlayer1, &SoundPlayer::played, this, [this] { MoviePlayer1_Play(MoviePlayer1); });
    // With tracking off, this fires once per release of the handle rather than for every step of a
    // drag.
    pdfgotoslider->onValueChanged = [this]() { pdfgotoslider_ValueChanged(pdfgotoslider); };
}
