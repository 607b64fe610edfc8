#pragma once
// The cross-check of the background render against the block table: the
// render's rows shown as the twin list's rows, and every cell in which the
// two disagree written as one entry of the error list.

#include "qxm/qxmconvert.h"
#include "qxm/render.h"

#include <QString>

#include <vector>

namespace render {

// The whole cross-check of a render against the table of the same text,
// made where the render runs: the render's rows share the table's equal
// cells and are made as many as the table's (missing cells empty, rows
// past the table's last dropped), so they are the twin list's rows as
// they stand; the error list of the two comes back.
//
// The error list has one entry per cell that differs (letter case
// ignored), row by row and, within a row, in the fixed order row number,
// bumper, text, tag, html, image height, image width, image address, image
// name; the link column is not compared (an output run writes PDF pages
// into the table's cells only). An entry is its label, the block table's
// cell, " and x=", the render's cell and two line ends. Every row of the
// table is compared; a row the render lacks counts as empty. Empty when
// the two agree everywhere.
QString check(std::vector<qxm::BlockRow> &renderRows, const std::vector<qxm::BlockRow> &table, const QString &eol);

}  // namespace render
