#pragma once
// Helpers for tests of real web views.

#include "kits/htmlview.h"

#include <QVariant>

namespace webtest {
// Runs js in the view's page and waits (up to 20 s) for its value.
QVariant evaluate(HtmlView *view, const QString &js);
// Waits (up to 30 s) until the page loaded last has finished loading.
bool waitLoaded(HtmlView *view);
}  // namespace webtest
