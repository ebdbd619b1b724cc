#pragma once
// Every colour of the window, by name: the eleven the pages share first, then
// those of one part each. Nothing else in the window writes a colour value.
#include <QColor>

namespace nerio::app {

struct Palette {
  static inline const QColor bg{0x07, 0x0b, 0x12};
  static inline const QColor bg_sidebar{0x05, 0x08, 0x0d};
  static inline const QColor gold{0xc8, 0x89, 0x00};
  static inline const QColor yellow{0xe0, 0xa4, 0x00};
  static inline const QColor green{0x0b, 0x9b, 0x65};
  static inline const QColor blue{0x08, 0x7b, 0xc1};
  static inline const QColor purple{0x65, 0x56, 0xd8};
  static inline const QColor red{0xd8, 0x3f, 0x55};
  static inline const QColor white{0xf3, 0xf6, 0xf8};
  static inline const QColor gray{0x8c, 0x9b, 0xab};
  static inline const QColor dark_card{0x10, 0x19, 0x25};

  // Shared by several parts.
  static inline const QColor pure_white{0xff, 0xff, 0xff};      // text on blue and green buttons
  static inline const QColor black{0x00, 0x00, 0x00};           // text of a status badge
  static inline const QColor cyan{0x16, 0xd9, 0xff};            // Neria's name, agents, the entry's caret
  static inline const QColor blue_pressed{0x06, 0x6c, 0xa9};    // a blue button while pressed
  static inline const QColor blue_edge{0x3a, 0x9b, 0xd6};       // the raised edge of a blue button
  static inline const QColor card_outline{0x26, 0x3d, 0x52};    // cards and the reply bubble
  static inline const QColor navy_outline{0x21, 0x46, 0x63};    // the team zone and the user's bubble
  static inline const QColor user_bubble{0x17, 0x30, 0x47};     // the user's bubble, "Ouvrir" buttons
  static inline const QColor button_bg{0x17, 0x25, 0x36};       // small flat buttons
  static inline const QColor button_pressed{0x20, 0x35, 0x4a};  // and while pressed
  static inline const QColor raised{0x1b, 0x2c, 0x3e};          // scrollbar handle, pressed category
  static inline const QColor steel{0x2b, 0x42, 0x58};           // outline of the input bar
  static inline const QColor team_bg{0x0c, 0x17, 0x23};         // team zone, scrollbar trough
  static inline const QColor status_green{0x24, 0xe6, 0xa0};    // the dashboard's status text
  static inline const QColor mist{0xdb, 0xe4, 0xec};            // light outlines and text on cards
  static inline const QColor disabled_text{0x6b, 0x77, 0x85};   // a disabled flat button

  static inline const QColor check_edge{0x4a, 0x65, 0x80};  // edge of a settings check box

  // Window frame and columns.
  static inline const QColor window_bg{0x03, 0x07, 0x0d};
  static inline const QColor sidebar_outline{0x16, 0x28, 0x3a};
  static inline const QColor bg_dashboard{0x05, 0x0a, 0x13};
  static inline const QColor dashboard_outline{0x1d, 0x33, 0x48};
  static inline const QColor status_box_bg{0x0c, 0x1b, 0x22};
  static inline const QColor status_box_outline{0x1c, 0x59, 0x46};
  static inline const QColor history_text{0xb9, 0xc7, 0xd4};

  // Dashboard.
  static inline const QColor clock_gold{0xf7, 0xc9, 0x5c};
  static inline const QColor date_gray{0x8e, 0xa0, 0xaf};
  static inline const QColor agent_card{0x11, 0x1d, 0x2b};
  static inline const QColor agent_role{0x9a, 0xab, 0xba};
  static inline const QColor open_pressed{0x20, 0x44, 0x5f};

  // Feed and input bar.
  static inline const QColor user_header{0x9e, 0xcf, 0xf0};
  static inline const QColor bubble_text{0xf4, 0xf7, 0xfa};
  static inline const QColor entry_text{0xf5, 0xf7, 0xfa};

  // Google's sign-in button and the welcome dialog.
  static inline const QColor google_text{0x1f, 0x1f, 0x1f};
  static inline const QColor google_pressed{0xf7, 0xf8, 0xf8};
  static inline const QColor google_outline{0x74, 0x77, 0x75};
  static inline const QColor signin_green{0x2b, 0xec, 0x9c};
  static inline const QColor lilac_white{0xf1, 0xef, 0xff};
  static inline const QColor lavender{0x9d, 0x8c, 0xff};
  static inline const QColor later_pressed{0x11, 0x1a, 0x29};

  // The light registration form.
  static inline const QColor ink{0x08, 0x0b, 0x0f};
  static inline const QColor form_entry_bg{0xf7, 0xf9, 0xfb};
  static inline const QColor light_button{0xed, 0xf3, 0xf8};
  static inline const QColor light_button_pressed{0xdc, 0xe7, 0xf0};
};

}  // namespace nerio::app
