// Room for `more` elements in a growing buffer, grown by half rather than
// doubled: the buffers of a million values keep their slack small.
#pragma once

#include <algorithm>
#include <cstddef>

namespace vcl {

template <class Seq>
void makeRoom(Seq& s, size_t more)
{
    if (s.size() + more <= s.capacity()) return;
    s.reserve(std::max(s.size() + more, s.capacity() + s.capacity() / 2 + 16));
}

}  // namespace vcl
