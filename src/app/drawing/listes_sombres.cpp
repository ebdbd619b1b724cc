/*
 * Builds one dark palette from a copy of the application's own and registers it under a few widget
 * class names, so that other widgets keep the default colours. The copy is filled in first, for
 * enabled widgets and then for disabled ones, because each registration hands over the palette as
 * it stands at that moment.
 */
#include "app/drawing/listes_sombres.h"

#include <QApplication>
#include <QPalette>

#include "app/drawing/palette.h"

namespace nerio::app {

void listes_deroulantes_sombres() {
  QPalette p = QApplication::palette();
  // Both groups get the same colours, so nothing changes shade when the window loses focus.
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, Palette::dark_card);
    p.setColor(g, QPalette::Base, Palette::dark_card);
    p.setColor(g, QPalette::AlternateBase, Palette::team_bg);
    p.setColor(g, QPalette::Button, Palette::button_bg);
    p.setColor(g, QPalette::WindowText, Palette::white);
    p.setColor(g, QPalette::Text, Palette::white);
    p.setColor(g, QPalette::ButtonText, Palette::white);
    p.setColor(g, QPalette::Highlight, Palette::blue);
    p.setColor(g, QPalette::HighlightedText, Palette::pure_white);
    p.setColor(g, QPalette::Light, Palette::raised);
    p.setColor(g, QPalette::Midlight, Palette::raised);
    p.setColor(g, QPalette::Mid, Palette::steel);
    p.setColor(g, QPalette::Dark, Palette::team_bg);
    p.setColor(g, QPalette::Shadow, Palette::black);
  }
  // Roles not set here, such as Highlight or Light, keep the application's disabled colours.
  p.setColor(QPalette::Disabled, QPalette::Window, Palette::team_bg);
  p.setColor(QPalette::Disabled, QPalette::Base, Palette::team_bg);
  p.setColor(QPalette::Disabled, QPalette::Button, Palette::team_bg);
  for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, r, Palette::disabled_text);
  }
  // The box, the list it opens and the frame around that list, which Fusion
  // gives a menu's palette (so menus, the entries' context menu among them,
  // are dark too).
  for (const char* classe : {"QComboBox", "QComboBoxListView", "QMenu"}) {
    // Qt matches the class by its name at run time, subclasses included; a misspelt name compiles
    // and simply has no effect.
    QApplication::setPalette(p, classe);
  }
}

}  // namespace nerio::app
