// The tests' owner of a Book: the library hands out raw pointers that must be
// released, and a failed assertion returns early, so the release sits in a
// destructor.
#pragma once

#include "libxl.h"

struct BookPtr {
    explicit BookPtr(libxl::Book* b) : b(b) {}
    ~BookPtr() { b->release(); }
    BookPtr(const BookPtr&) = delete;
    BookPtr& operator=(const BookPtr&) = delete;
    libxl::Book* operator->() const { return b; }
    libxl::Book* b;
};
