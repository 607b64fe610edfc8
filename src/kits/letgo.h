#pragma once
// Lets a huge value go on a worker. Freeing a book's page or rows gives
// hundreds of megabytes back to the system, which holds the thread that
// does it for a tenth of a second and more: the window's thread hands the
// last reference over instead.
//
//     letgo::later(std::exchange(m_page, next), text.size());

#include "kits/heap.h"

#include <QtConcurrent>

#include <utility>

namespace letgo {

// Destroys value on a worker, then gives the heap's free memory back after
// work on a text of textChars characters (heap::giveBackAfter).
template <typename T>
void later(T &&value, qsizetype textChars = 0)
{
    (void)QtConcurrent::run([v = std::forward<T>(value), textChars]() mutable {
        v = {};
        heap::giveBackAfter(textChars);
    });
}

}  // namespace letgo
