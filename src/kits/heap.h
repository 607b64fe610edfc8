#pragma once
// Giving the heap's free memory back to the system. A huge book's work
// (its rows and pages are millions of small strings) leaves free pages
// behind that the allocator would keep; a walk over every heap gives them
// back. For an ordinary book the walk costs more than it gives, and the
// threads that allocate meanwhile wait for it, so it is left out there.

#include <QtGlobal>

#include <malloc.h>

namespace heap {

// Whether work on a book text of this many characters leaves enough
// behind to be worth a walk: from about 2 MB of text.
inline bool worthGivingBack(qsizetype textChars)
{
    return textChars >= 2'000'000;
}

// Gives free memory back after work on a text of textChars characters.
inline void giveBackAfter(qsizetype textChars)
{
    if (worthGivingBack(textChars))
        malloc_trim(0);
}

}  // namespace heap
