#pragma once
// The head of every book page: doctype, head with title and style sheet, up
// to and including the opening body tag. 90 lines, each ended by a carriage
// return; ASCII only. Shipped as a resource and never rewritten.

#include <QString>

QString pageTemplateText();

// A fixed text of resources/template/ by file name ("css1.css", the XHTML
// head "htmltop.html"): Latin-1, carriage returns kept; empty when missing.
QString templateResourceText(const QString &name);
