#pragma once
// The whole working state of the program, held by the main window.
// Plain stored values: reading or writing one has no side effect.

#include "kits/folderitem.h"
#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

struct Window1State {
    // Book text and chapters
    QString geol;                 // the platform's line end, captured at start-up
    // (gwhole, gchapters, gallorone and gshownchapter, the one-chapter
    // state, are the book session's: the chapters' view reads them by
    // those names)
    QString glasts = QStringLiteral("\"xxxxx\"");  // editor text as last indexed
    QString gmyfilename;          // base name of the book file and outputs
    QString gbooktitle;           // text of the block table's title row

    // Conversion output (the book page, the block table, the settings
    // words and the render's rows are the book preview's: Window1::ghall(),
    // blockTable(), preview()->book(), twinTable())
    QString glastconvert;         // editor text at the last conversion

    // Block-table column indexes: fixed for the program's life (the
    // converter core owns them).
    static constexpr int glbcn = qxm::glbcn;
    static constexpr int glbcbumper = qxm::glbcbumper;
    static constexpr int glbccell2 = qxm::glbccell2;
    static constexpr int glbctag = qxm::glbctag;
    static constexpr int glbchtml = qxm::glbchtml;
    static constexpr int glbclink5 = qxm::glbclink5;
    static constexpr int glbcimagewidth = qxm::glbcimagewidth;
    static constexpr int glbcimageheight = qxm::glbcimageheight;
    static constexpr int glbcimagename = qxm::glbcimagename;
    static constexpr int glbcimageurl = qxm::glbcimageurl;
    static constexpr int glbcpdfp = qxm::glbcpdfp;
    static constexpr int glbcpdfh = qxm::glbcpdfh;

    // Render copy
    QString gta2text;             // copy of the page template

    // Folders and files
    FolderItem gvaf;              // the working folder
    FolderItem gimagesfolder;     // its child "images"
    FolderItem gfilepath;         // the book file as loaded
    FolderItem gprefsdir;         // the preferences folder
    FolderItem gprefsfile;        // "vaxo-preferences.txt" in it
    FolderItem gresources;        // the program's resources folder
    QString gdafilename;          // base name of the latest PDF and its backup
    QString gurl;                 // link from the last upload
    QString gexternalurl;         // page title that asked for an external link

    // Tab, shelf and library state
    QStringList gsaveit = QStringList(6);  // tab chapter texts in 1..5
    int gtab1chapmenuvalue = 0, gtab2chapmenuvalue = 0, gtab3chapmenuvalue = 0,
        gtab4chapmenuvalue = 0, gtab5chapmenuvalue = 0;
    int gtimertabcloseopen = 0;
    int grow0top = 0, grow1top = 0, grow2top = 0, grow3top = 0, grow4top = 0, grow5top = 0;

    // PDF layout values of one typesetting run
    double leftmar = 0.0;
    double topmar = 0.0;
    double mywide = 0.0;
    double mytop = 0.0;
    double myhigh = 0.0;
    int gmypagenumber = 0;

    // User-interface flags and counters
    int gh1black = 0;
    int gh2black = 0;
    int gskipdoresize = 0;
    int galwaysshowbuttons = 1;
    int gediton = 0;
    double glast2taclick = 0.0, glast1taclick = 0.0, gthistaclick = 0.0;
    QString gsavemeforleftpanel;
    double gmagicmarkposition = 0.0;
    int gbackdroppicturenumber = 1;
    bool mygalleryisvisible = false;
};
