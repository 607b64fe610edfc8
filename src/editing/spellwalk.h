#pragma once
// The spelling walk: the words of a text one after another, from any
// position on, as the spell checker looks at them. Words are the segments
// between word boundaries (Unicode word rules) that hold at least one
// letter; qxm's mark characters `_` and `*` are cut from a word's ends, so
// "_Thiss_" is the word "Thiss". Positions and lengths are QString indexes
// into the text.
//
// The walk resumes where it is asked to: it looks only at the text from
// `from` on, a bounded stretch at a time, never at the text before.
//
//     auto w = spellwalk::nextMisspelling(text, 0, [&](QStringView word) { return dict.check(word); });
//     while (w.found()) { ...; w = spellwalk::nextMisspelling(text, w.end(), check); }

#include <QStringView>

#include <functional>

namespace spellwalk {

struct Word {
    qsizetype position = -1;
    qsizetype length = 0;
    bool found() const { return length > 0; }
    qsizetype end() const { return position + length; }
};

// Whether a word is spelled right.
using Check = std::function<bool(QStringView word)>;

// The first word that starts at or after `from` (clamped to the text) and
// that `isCorrect` refuses; a Word that is not found() when there is none
// before the end of the text.
Word nextMisspelling(QStringView text, qsizetype from, const Check &isCorrect);

}  // namespace spellwalk
