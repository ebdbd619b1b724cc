#include "platform/large_pages.h"

namespace nerio::platform {

// Windows gives large pages only to memory allocated with them, by a process
// holding a privilege users do not have: buffers keep ordinary pages.
void demander_grandes_pages(const void*, std::size_t) noexcept {}

}  // namespace nerio::platform
