// The chapter index builder.

#include "kits/notifier.h"
#include "kits/textops.h"
#include "window/window1.h"

void Window1::dotimer1action(const QString &tag)
{
    if (gallorone == u"one") {
        speak(QStringLiteral("no"));
        return;
    }
    const QString text = editorText();
    if (textops::trim(text).isEmpty())
        return;
    if (tag != u"open line 76" && tag != u"after save" && tag != u"at top of save")
        speak(tag);
    // Exact: a change of letter case is a change.
    if (text == glasts)
        return;
    glasts = text;
    doconvert();
}
