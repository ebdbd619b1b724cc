#pragma once
// The rows every section of the settings page is made of: a titled section
// and a label with its check box, laid out the same way wherever they are.
#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <functional>

#include "app/drawing/palette.h"

namespace nerio::app {

// Room kept between a label and the control of its row, whatever the width.
inline constexpr int ECART_LIBELLE = 16;

QLabel* section_parametres(QVBoxLayout* parent, const Palette& c, const QString& titre);
// `action` is called with the new state when the user clicks the box.
QCheckBox* case_parametres(QVBoxLayout* parent, const Palette& c, const QString& label, bool initial,
                           std::function<void(bool)> action);

}  // namespace nerio::app
