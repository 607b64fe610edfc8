#pragma once
// The cross-check of the background render against the block table: the
// render's thread arrays shown as the twin list's rows, and every cell in
// which the two disagree written as one entry of the error list.

#include "qxm/qxmconvert.h"
#include "qxm/render.h"

#include <QString>

#include <vector>

namespace render {

// Lengthens the image, link and html arrays with empty elements until
// each has at least rowCount elements (the others are left as they are).
void extendArrays(ThreadArrays &a, int rowCount);

// The twin list's rows 0 .. rowCount - 1: columns 0 to 9 of row i from
// element i of the arrays; an element an array lacks, and the two PDF
// columns, stay empty.
std::vector<qxm::BlockRow> twinRows(const ThreadArrays &a, int rowCount);

// One entry per cell that differs (letter case ignored), row by row and,
// within a row, in the fixed order row number, bumper, text, tag, html,
// image height, image width, image address, image name; the link column
// is not compared (an output run writes PDF pages into the table's cells
// only). An entry is
// its label, the block table's cell, " and x=", the array's element and
// two line ends. Every row of the table is compared; an element an array
// lacks counts as empty. Empty when the two agree everywhere.
QString errorList(const std::vector<qxm::BlockRow> &table, const ThreadArrays &a, const QString &eol);

// Makes every element of the arrays that equals its cell of the table
// (exactly) share that cell's text, so a render of the text the table
// holds costs no second copy of it. The elements' values do not change.
void shareCells(ThreadArrays &a, const std::vector<qxm::BlockRow> &table);

// The whole cross-check of a render against the table of the same text,
// made where the render runs: the arrays share the table's equal cells and
// are lengthened to its rows, and the twin list's rows and the error list
// come back.
struct Checked {
    std::vector<qxm::BlockRow> twin;
    QString errors;
};
Checked check(ThreadArrays &a, const std::vector<qxm::BlockRow> &table, const QString &eol);

}  // namespace render
