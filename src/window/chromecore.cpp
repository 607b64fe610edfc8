#include "window/chromecore.h"

namespace chrome {

QList<Enabling> menuEnabling(bool sorterShown, bool oneChapter, bool cutting)
{
    const bool on = !sorterShown;
    QList<Enabling> out;
    const auto set = [&out](const QString &item, bool enabled) { out.append({item, enabled}); };
    for (const char *menu : {"FileMenu", "EditMenu", "tabsMenu", "stuffMenu", "chaptertopmenu"})
        set(QString::fromLatin1(menu), on);
    if (sorterShown) {
        set(QStringLiteral("NavigationNextChapter"), false);
        set(QStringLiteral("NavigationPrev"), false);
    }
    for (const char *item : {"stuffbaseball", "stufffriendly", "stuffgoofball", "stufficecream"})
        set(QString::fromLatin1(item), on);
    set(QStringLiteral("stuffsnowball"), true);
    set(QStringLiteral("stuffuniverse"), true);
    if (sorterShown) {
        set(QStringLiteral("StuffShowAllChapters"), false);
        set(QStringLiteral("StuffShowOneChapter"), false);
    } else {
        if (oneChapter)
            set(QStringLiteral("StuffShowAllChapters"), true);
        else
            set(QStringLiteral("StuffShowOneChapter"), true);
    }
    for (int k = 1; k <= 5; ++k)
        set(QStringLiteral("tabstab%1").arg(k), on);
    for (const char *item : {"tabsautoc", "Tabschaptersorter", "TabsText"})
        set(QString::fromLatin1(item), on);
    for (int k = 1; k <= 40; ++k)
        set(QStringLiteral("Chapterschapterstab%1").arg(k), on);
    if (cutting) {
        for (const char *item :
             {"EditUndo", "EditCut", "EditPaste", "EditClear", "EditRemoveAddedcss", "Editcss1", "Editcss2", "Editcss3",
              "spellcheck", "stufficecream", "stuffbaseball", "StuffReplaceandFindAgain", "stuffgoofball", "StuffDupe",
              "TabsDupe", "TabsDroptoTab1", "TabsDroptoTab2", "TabsDroptoTab3", "TabsDroptoTab4", "TabsDroptoTab5",
              "StuffStartNewChapter", "OrganizationAutoNameChapters"})
            set(QString::fromLatin1(item), false);
    }
    return out;
}

Band bandOf(int y, int height)
{
    if (y >= 1 && y <= 49)
        return Band::Top;
    if (y > height - 50 && y < height + 1)
        return Band::Bottom;
    if (y >= 50 && y <= height - 50)
        return Band::Middle;
    return Band::None;
}

AutoHide autoHideStep(const AutoHideInput &in)
{
    if (in.alwaysShowButtons == 1 || in.shelfVisible)
        return AutoHide::Nothing;
    switch (bandOf(in.y, in.height)) {
    case Band::Top:
        return in.findboxVisible ? AutoHide::Nothing : AutoHide::ShowTop;
    case Band::Bottom:
        return in.airbuttonVisible ? AutoHide::Nothing : AutoHide::ShowBottom;
    case Band::Middle:
        return in.airbuttonVisible || in.librarybuttonVisible ? AutoHide::HideMiddle : AutoHide::Nothing;
    case Band::None:
        break;
    }
    return AutoHide::Nothing;
}

}  // namespace chrome
