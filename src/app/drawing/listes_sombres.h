#pragma once
// Drop-down lists in the window's dark colours: the box and the list it
// opens. Fusion paints both from the palette, whose defaults are light.
namespace nerio::app {

// For every combo box and menu made after the call.
void listes_deroulantes_sombres();

}  // namespace nerio::app
