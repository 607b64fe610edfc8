/*
 * Keeps the editor's chapter mode as a plain value. next advances it by events, and the text,
 * toggle-row and enabling helpers derive what the window shows from the current mode; nothing here
 * holds state between calls.
 */
#include "chapters/chaptermode.h"

#include "chapters/chaptermodel.h"

namespace chaptermode {

Mode next(Mode mode, Event event)
{
    // Each event moves from only one mode and returns any other mode unchanged, so a late
    // ChapterShown after GiveUp leaves WholeBook as it is.
    switch (event) {
    case Event::WayIn:
        // A way in asked for again while one chapter is chosen changes nothing.
        return oneChosen(mode) ? mode : Mode::OnTheWayIn;
    case Event::ChapterShown:
        return mode == Mode::OnTheWayIn ? Mode::OneChapter : mode;
    case Event::GiveUp:
        return mode == Mode::OnTheWayIn ? Mode::WholeBook : mode;
    case Event::WayBack:
        return mode == Mode::OneChapter ? Mode::WholeBook : mode;
    case Event::WayBackSaved:
        return mode == Mode::OneChapter ? Mode::OnTheWayBack : mode;
    case Event::Positioned:
        return mode == Mode::OnTheWayBack ? Mode::WholeBook : mode;
    }
    // Reached only for an Event value outside the named enumerators.
    return mode;
}

QString jumperText(Mode m)
{
    return oneChosen(m) ? QStringLiteral("jerk to all-chapters") : QStringLiteral("jerk to one-chapter");
}

QString toggleRow(Mode m)
{
    return oneChosen(m) ? chapters::kShowAllRow : chapters::kShowOneRow;
}

QList<Enabling> menuEnabling(Mode mode, bool sorterShown)
{
    // The five menus and most commands follow this flag: they are enabled exactly when the sorter
    // is hidden.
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
        // Only the command that leads to the other mode is named; the other one keeps what the
        // automatic enabling gave it.
        if (oneChosen(mode))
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
    // Appended last, so for stufficecream, stuffbaseball and stuffgoofball, which were set enabled
    // above, the later false entry wins when the list is applied in order.
    if (mode == Mode::OnTheWayIn) {
        for (const char *item :
             {"EditUndo", "EditCut", "EditPaste", "EditClear", "EditRemoveAddedcss", "Editcss1", "Editcss2", "Editcss3",
              "spellcheck", "stufficecream", "stuffbaseball", "StuffReplaceandFindAgain", "stuffgoofball", "StuffDupe",
              "TabsDupe", "TabsDroptoTab1", "TabsDroptoTab2", "TabsDroptoTab3", "TabsDroptoTab4", "TabsDroptoTab5",
              "StuffStartNewChapter", "OrganizationAutoNameChapters"})
            set(QString::fromLatin1(item), false);
    }
    return out;
}

}  // namespace chaptermode
