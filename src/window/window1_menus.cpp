#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QAction>

namespace {
using Handler = bool (Window1::*)();
struct Binding {
    const char *item;
    Handler handler;
};

// Every menu handler `_<item>_Action` of the window, by its item's name.
const Binding kBindings[] = {
        {"stuffsnowball", &Window1::_stuffsnowball_Action},
        {"FileAboutthisAlpha", &Window1::_FileAboutthisAlpha_Action},
        {"FileCloseWindow", &Window1::_FileCloseWindow_Action},
        {"FileOpenBook", &Window1::_FileOpenBook_Action},
        {"FileNewFile", &Window1::_FileNewFile_Action},
        {"FileOpenRecent", &Window1::_FileOpenRecent_Action},
        {"FileLocatevaxofolder", &Window1::_FileLocatevaxofolder_Action},
        {"FileQuit", &Window1::_FileQuit_Action},
        {"chapterschapterstab1", &Window1::_chapterschapterstab1_Action},
        {"chapterschapterstab2", &Window1::_chapterschapterstab2_Action},
        {"chapterschapterstab3", &Window1::_chapterschapterstab3_Action},
        {"chapterschapterstab4", &Window1::_chapterschapterstab4_Action},
        {"chapterschapterstab5", &Window1::_chapterschapterstab5_Action},
        {"chapterschapterstab6", &Window1::_chapterschapterstab6_Action},
        {"chapterschapterstab7", &Window1::_chapterschapterstab7_Action},
        {"chapterschapterstab8", &Window1::_chapterschapterstab8_Action},
        {"chapterschapterstab9", &Window1::_chapterschapterstab9_Action},
        {"chapterschapterstab10", &Window1::_chapterschapterstab10_Action},
        {"chapterschapterstab11", &Window1::_chapterschapterstab11_Action},
        {"chapterschapterstab12", &Window1::_chapterschapterstab12_Action},
        {"chapterschapterstab13", &Window1::_chapterschapterstab13_Action},
        {"chapterschapterstab14", &Window1::_chapterschapterstab14_Action},
        {"chapterschapterstab15", &Window1::_chapterschapterstab15_Action},
        {"chapterschapterstab16", &Window1::_chapterschapterstab16_Action},
        {"chapterschapterstab17", &Window1::_chapterschapterstab17_Action},
        {"chapterschapterstab18", &Window1::_chapterschapterstab18_Action},
        {"chapterschapterstab19", &Window1::_chapterschapterstab19_Action},
        {"chapterschapterstab20", &Window1::_chapterschapterstab20_Action},
        {"chapterschapterstab21", &Window1::_chapterschapterstab21_Action},
        {"chapterschapterstab22", &Window1::_chapterschapterstab22_Action},
        {"chapterschapterstab23", &Window1::_chapterschapterstab23_Action},
        {"chapterschapterstab24", &Window1::_chapterschapterstab24_Action},
        {"chapterschapterstab25", &Window1::_chapterschapterstab25_Action},
        {"chapterschapterstab26", &Window1::_chapterschapterstab26_Action},
        {"chapterschapterstab27", &Window1::_chapterschapterstab27_Action},
        {"chapterschapterstab28", &Window1::_chapterschapterstab28_Action},
        {"chapterschapterstab29", &Window1::_chapterschapterstab29_Action},
        {"chapterschapterstab30", &Window1::_chapterschapterstab30_Action},
        {"chapterschapterstab31", &Window1::_chapterschapterstab31_Action},
        {"chapterschapterstab32", &Window1::_chapterschapterstab32_Action},
        {"chapterschapterstab33", &Window1::_chapterschapterstab33_Action},
        {"chapterschapterstab34", &Window1::_chapterschapterstab34_Action},
        {"chapterschapterstab35", &Window1::_chapterschapterstab35_Action},
        {"chapterschapterstab36", &Window1::_chapterschapterstab36_Action},
        {"chapterschapterstab37", &Window1::_chapterschapterstab37_Action},
        {"chapterschapterstab38", &Window1::_chapterschapterstab38_Action},
        {"chapterschapterstab39", &Window1::_chapterschapterstab39_Action},
        {"chapterschapterstab40", &Window1::_chapterschapterstab40_Action},
        {"NavigationNextChapter", &Window1::_NavigationNextChapter_Action},
        {"stuffnoodle", &Window1::_stuffnoodle_Action},
        {"NavigationPrev", &Window1::_NavigationPrev_Action},
        {"stuffpotsticker", &Window1::_stuffpotsticker_Action},
        {"topgototop", &Window1::_topgototop_Action},
        {"jumper", &Window1::_jumper_Action},
        {"StuffShowOneChapter", &Window1::_StuffShowOneChapter_Action},
        {"StuffShowAllChapters", &Window1::_StuffShowAllChapters_Action},
        {"Tabschaptersorter", &Window1::_Tabschaptersorter_Action},
        {"NavigationChapterSorter", &Window1::_NavigationChapterSorter_Action},
        {"StuffRenumberChapters", &Window1::_StuffRenumberChapters_Action},
        {"tabsautoc", &Window1::_tabsautoc_Action},
        {"StuffStartNewChapter", &Window1::_StuffStartNewChapter_Action},
        {"OrganizationAutoNameChapters", &Window1::_OrganizationAutoNameChapters_Action},
        {"tabstab1", &Window1::_tabstab1_Action},
        {"tabstab2", &Window1::_tabstab2_Action},
        {"tabstab3", &Window1::_tabstab3_Action},
        {"tabstab4", &Window1::_tabstab4_Action},
        {"tabstab5", &Window1::_tabstab5_Action},
        {"TabsText", &Window1::_TabsText_Action},
        {"TabsHTML", &Window1::_TabsHTML_Action},
        {"Tabsraw", &Window1::_Tabsraw_Action},
        {"TabsLibrary", &Window1::_TabsLibrary_Action},
        {"TabsDroptoTab1", &Window1::_TabsDroptoTab1_Action},
        {"TabsDroptoTab2", &Window1::_TabsDroptoTab2_Action},
        {"TabsDroptoTab3", &Window1::_TabsDroptoTab3_Action},
        {"TabsDroptoTab4", &Window1::_TabsDroptoTab4_Action},
        {"TabsDroptoTab5", &Window1::_TabsDroptoTab5_Action},
        {"TabsDupe", &Window1::_TabsDupe_Action},
        {"StuffDupe", &Window1::_StuffDupe_Action},
        {"stufffriendly", &Window1::_stufffriendly_Action},
        {"stuffgoofball", &Window1::_stuffgoofball_Action},
        {"StuffReplaceandFindAgain", &Window1::_StuffReplaceandFindAgain_Action},
        {"stufficecream", &Window1::_stufficecream_Action},
        {"stuffbaseball", &Window1::_stuffbaseball_Action},
        {"stuffmindmeld", &Window1::_stuffmindmeld_Action},
        {"Editcss1", &Window1::_Editcss1_Action},
        {"Editcss2", &Window1::_Editcss2_Action},
        {"Editcss3", &Window1::_Editcss3_Action},
        {"EditRemoveAddedcss", &Window1::_EditRemoveAddedcss_Action},
        {"EditEditText", &Window1::_EditEditText_Action},
        {"spellcheck", &Window1::_spellcheck_Action},
        {"editClear", &Window1::_editClear_Action},
        {"stuffelectric", &Window1::_stuffelectric_Action},
        {"stuffuniverse", &Window1::_stuffuniverse_Action},
        {"StuffAlwaysShowButtons", &Window1::_StuffAlwaysShowButtons_Action},
};
}  // namespace

// Binds each menu handler to the menu entry of its name (names compared
// without regard to case), so that choosing the entry runs the handler.
void Window1::AddMenuHandlers()
{
    auto *bar = MainMenuBar::instance();
    for (const Binding &b : kBindings) {
        QAction *a = bar->actionNamed(QString::fromLatin1(b.item));
        if (!a)
            continue;  // bound by name, but no entry carries it

        const Handler h = b.handler;
        connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
    }
}
