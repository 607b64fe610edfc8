/*
 * Widens a selection to whole words, works out the edits that set or clear a marker style on them,
 * and applies such edits to a text. widen() gives the words and the status line; toggle() turns
 * them into edits listed in text order, with positions in the unedited text. applied() carries the
 * edits out from the last, so that the positions of earlier ones stay valid.
 */
#include "editing/markcore.h"

#include <algorithm>

namespace markcore {

namespace {
constexpr int kScanWindow = 2000;

bool isStop(const QString &text, int i, const QString &eol)
{
    return text.at(i) == u' ' || (!eol.isEmpty() && QStringView(text).mid(i).startsWith(eol));
}
}  // namespace

Widening widen(const QString &text, int selStart, int selLength, const QString &eol)
{
    Widening w;
    const int size = int(text.size());
    selStart = std::clamp(selStart, 0, size);
    selLength = std::clamp(selLength, 0, size - selStart);

    // This is the last selected character, or the one before the caret. Example: in "hello world"
    // with the caret at 6, the scan starts at 5, the blank, so the stop equals scanStart and the
    // word after the caret is taken.
    const int scanStart = std::max(0, selStart + selLength - 1);
    const int scanEnd = std::min(size, scanStart + kScanWindow);
    int stop = -1;
    for (int i = scanStart; i < scanEnd && stop < 0; ++i) {
        if (isStop(text, i, eol))
            stop = i;
    }
    const QStringView window = QStringView(text).mid(scanStart, scanEnd - scanStart);
    // k keeps the stop in the part before "<<<". Example: selection 2,2 in "hello world" scans
    // from 3 and stops at 5, giving the title "lo <<<world".
    const int k = stop < 0 ? 0 : stop - scanStart + 1;
    w.title = window.left(k).toString() + QStringLiteral("<<<") + window.mid(k).toString();

    // The caret at the very start of the text or of a word (where Ctrl+Left
    // leaves it): the word after it, when one stands there.
    if (selLength == 0 && (selStart == 0 || stop == scanStart)) {
        const int limit = std::min(size, selStart + kScanWindow);
        int end = selStart;
        while (end < limit && !isStop(text, end, eol))
            ++end;
        if (end > selStart) {
            w.acts = true;
            w.start = selStart;
            w.length = end - selStart;
        }
        return w;
    }

    // Example: for that same selection, start moves back from 2 to 0 and end is the stop at 5, so
    // the widened words are "hello" (0, 5).
    int start = selStart;
    const int end = stop < 0 ? scanEnd : stop;
    while (start >= 1 && !isStop(text, start - 1, eol))
        --start;
    if (end <= start)
        return w;
    w.acts = true;
    w.start = start;
    w.length = end - start;
    return w;
}

Toggle toggle(const QString &text, const Widening &w, QChar marker, bool styled)
{
    Toggle t;
    t.selStart = w.start;
    t.selLength = w.length;
    if (!w.acts || w.length <= 0)
        return t;
    const QStringView words = QStringView(text).mid(w.start, w.length);
    if (styled) {
        t.setStyle = false;
        if (!words.contains(marker))
            return t;
        for (int i = 0; i < words.size(); ++i) {
            if (words.at(i) == marker)
                t.edits.push_back({w.start + i, 1, QString()});
        }
        // The selection loses two characters, however many markers went
        // (and stays inside the text).
        const int left = int(text.size() - t.edits.size()) - w.start;
        // Example: "_cat_", five characters, loses both markers and is left selected as "cat",
        // length 3; the clamp keeps a short selection from going negative.
        t.selLength = std::clamp(w.length - 2, 0, std::max(0, left));
        return t;
    }
    t.setStyle = true;
    if (words.front() != marker)
        t.edits.push_back({w.start, 0, QString(marker)});
    if (words.back() != marker)
        t.edits.push_back({w.start + w.length, 0, QString(marker)});
    // Each marker put in widens the selection by one: "cat" becomes "_cat_" with length 5, and
    // "_cat" gains only the closing marker, so its length is 5 as well.
    t.selLength = w.length + int(t.edits.size());
    return t;
}

QString applied(const QString &text, const std::vector<Edit> &edits)
{
    QString out = text;
    for (auto e = edits.rbegin(); e != edits.rend(); ++e)
        out.replace(e->position, e->removed, e->inserted);
    return out;
}

}  // namespace markcore
