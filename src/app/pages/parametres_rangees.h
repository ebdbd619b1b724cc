#pragma once
// The rows every section of the settings page is made of: a titled section
// and a label with its check box, laid out the same way wherever they are.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "app/drawing/palette.h"
#include "platform/secret_store.h"

namespace nerio::app {

// Room kept between a label and the control of its row, whatever the width.
inline constexpr int ECART_LIBELLE = 16;

QLabel* section_parametres(QVBoxLayout* parent, const Palette& c, const QString& titre);
// `action` is called with the new state when the user clicks the box.
// A field of a service's rows (address, model, key, choice) in the page's
// colours, 330 px wide at least.
void peindre_champ(QWidget* champ, const Palette& c);
// The masked key field of a service's rows, named `nom`.
QLineEdit* champ_cle(const Palette& c, const QString& nom);
// What the key row says once `cle` was stored (empty: removed) under this protection.
QString etat_cle_enregistree(const std::string& cle, platform::Protection protection);

QCheckBox* case_parametres(QVBoxLayout* parent, const Palette& c, const QString& label, bool initial,
                           std::function<void(bool)> action);

}  // namespace nerio::app
