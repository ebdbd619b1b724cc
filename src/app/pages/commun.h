#pragma once
// Pieces shared by the tool pages: the page title and the ordinary raised
// button in a colour of its own.
#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "app/palette.h"

namespace nerio::app {

// The gold title, 18 bold, centred, with 20 px above and below.
void titre_page(QVBoxLayout* page, const QString& texte, const Palette& couleurs);

QPushButton* bouton_releve(const QString& texte, QColor fond, QColor couleur_texte, const QFont& police);

// Runs `travail` on a detached background thread; a thread that cannot be
// started is reported on the console.
void lancer_en_fond(std::function<void()> travail, const std::string& quoi);

}  // namespace nerio::app
