/*
 * Gives the chapter menu's row action an empty body, so choosing a row moves nothing.
 */
#include "window/window1.h"

void Window1::chaptermenuaction() {}
