#pragma once
// An entry whose text is a hint kept as content: the click that brings the
// focus in selects the whole text, so what the user types replaces it.
#include <QLineEdit>

namespace nerio::app {

void selectionner_au_premier_clic(QLineEdit* entree);

}  // namespace nerio::app
