#pragma once
// The fixed texts of the book page: the fade-to-black buttons, the page
// scripts, the magic mark and the tags that wrap chunks and gourds. The
// page assembly writes them; the update in place of a shown page reads
// them back (qxm/pagepatch.h).

#include <QString>

namespace bookpage::parts {

inline const QString fadeTop = QStringLiteral(
    "<p style=\"text-align:center;text-indent:0em;\"><button style=\"text-indent:0;\" "
    "onclick=\"dochunk(9999)\">fade to black</button></p>");
inline const QString fadeBottom = QStringLiteral(
    "<p style=\"text-align:center;text-indent:-1.4em;\"><button style=\"text-indent:0;\" "
    "onclick=\"dochunk(9999)\">fade to black</button></p>");
inline const QString doubleClickScript = QStringLiteral(
    "<script>function dodbl(whatchunk){var savetitle=document.title;document.title=whatchunk;"
    "document.title=\"reset reset\";document.title=savetitle}</script>");
inline const QString chunkScript = QStringLiteral(
    "<script>function dochunk(whatone){var savetitle=document.title;document.title=whatone;"
    "document.title=savetitle}</script>");
inline const QString clickScript = QStringLiteral(
    "<script>document.onclick = function (e){document.title='.';document.title='reset';"
    "e = e || window.event;var element=e.target || e.srcElement;if (element.tagName == 'A') "
    "{var wherego=element.href;var wherefound=wherego.indexOf('#');if (wherefound > 1)"
    "{document.title='internal link';document.title='reset';return true}"
    "document.title=wherego+' external link cancelled -- get back to writing';"
    "document.title='reset';return false;}else {return true;}}</script>");
inline const QString magicMarkStyle = QStringLiteral(
    "width:10px;height:10px;position:absolute;left:0px;top:1111px;background-color:purple;");
inline const QString magicMark =
    QStringLiteral("<div  id=\"magicmark\" style=\"") + magicMarkStyle + QStringLiteral("\">*</div>");

// The opening of the first gourd, and of every gourd a chunk opens (its
// number follows).
inline const QString firstGourd = QStringLiteral("<div class=\"gourdborder\">");
inline const QString gourdOpening = QStringLiteral("<div class=\"gourdborder\" id=\"roomtospare");

// Chunk J: "<button id=\"button" J buttonOnclick J buttonStyle J "</button>",
// two line ends, "<div id=chunk" J divisionOnclick J divisionStyle, the block
// html, "</div>".
inline const QString buttonOpening = QStringLiteral("<button id=\"button");
inline const QString buttonOnclick = QStringLiteral("\" onclick=\"dochunk(");
inline const QString buttonStyle = QStringLiteral(
    ")\" style=\"clear:both;float:right;font-size:18px;font-size:7px;line-height:1px;"
    "margin-top:0;padding-top:0;margin-bottom:0;padding-bottom:0\">");
inline const QString buttonClosing = QStringLiteral("</button>");
inline const QString divisionOpening = QStringLiteral("<div id=chunk");
inline const QString divisionOnclick = QStringLiteral(" onclick=\"dodbl(");
inline const QString divisionStyle =
    QStringLiteral(")\" style=\"border-width:0px;border-color:lightgray;border-style:solid\">");
inline const QString divisionClosing = QStringLiteral("</div>");

// What follows the last chunk, from the first end of document to the
// second.
inline QString tail(const QString &eol)
{
    const QString e2 = eol + eol;
    const QString e4 = e2 + e2;
    return eol + QStringLiteral("</body>") + eol + QStringLiteral("</html>") + e4 + fadeBottom + e2
           + doubleClickScript + e4 + chunkScript + e4 + e4 + clickScript + e4 + magicMark + e2
           + QStringLiteral("</body></html>");
}

}  // namespace bookpage::parts
