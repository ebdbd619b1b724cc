#pragma once
// The X server's keyboard map, for the programs that type on a real server.
#include <xcb/xcb.h>

#include <cstdlib>

namespace nerio::test {

// The key code that carries `keysym` unshifted on the server's keyboard map,
// or 0.
inline xcb_keycode_t code_de(xcb_connection_t* c, xcb_keysym_t keysym) {
  const xcb_setup_t* s = xcb_get_setup(c);
  const auto n = static_cast<std::uint8_t>(s->max_keycode - s->min_keycode + 1);
  auto* r = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, s->min_keycode, n), nullptr);
  if (r == nullptr) return 0;
  xcb_keycode_t code = 0;
  const xcb_keysym_t* k = xcb_get_keyboard_mapping_keysyms(r);
  for (int i = 0; code == 0 && i < xcb_get_keyboard_mapping_keysyms_length(r); ++i)
    if (i % r->keysyms_per_keycode == 0 && k[i] == keysym)
      code = static_cast<xcb_keycode_t>(s->min_keycode + i / r->keysyms_per_keycode);
  std::free(r);  // NOLINT(cppcoreguidelines-no-malloc): xcb's own allocation
  return code;
}

}  // namespace nerio::test
