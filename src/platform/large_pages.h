#pragma once
// Large pages for a fresh buffer of megabytes: the first write into each
// ordinary page costs a page fault, a thousand and more for a window's
// buffer (milliseconds on a virtual machine), against a few with large pages.
#include <cstddef>

namespace nerio::platform {

// Asks the system to back the large pages that lie wholly inside
// [debut, debut + taille) with large pages when they are first written. No
// byte changes. Best effort: nothing happens where the system has no such
// pages for ordinary memory, or on memory it does not advise (shared memory).
void demander_grandes_pages(const void* debut, std::size_t taille) noexcept;

}  // namespace nerio::platform
