#pragma once
// Pieces shared by the tool pages: the page title and the ordinary raised
// button in a colour of its own.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "app/drawing/palette.h"
#include "platform/ouverture.h"

namespace nerio::app {

// The gold title, 18 bold, centred, with 20 px above and below.
void titre_page(QVBoxLayout* page, const QString& texte, const Palette& couleurs);

QPushButton* bouton_releve(const QString& texte, QColor fond, QColor couleur_texte, const QFont& police);

// Where a page says that an opening (browser, file manager) failed: empty
// until then, our text in `red`.
QLabel* statut_ouverture(const Palette& couleurs);

// Runs `ouvrir` through the background launcher (the opener may take a
// moment to report). On failure `statut` shows `echec` and the console `quoi`
// with the reason; on success `statut` is emptied. An empty `ouvrir` does nothing.
void ouvrir_en_fond(QLabel* statut, std::function<platform::Ouverture()> ouvrir, const QString& echec,
                    const std::string& quoi);

}  // namespace nerio::app
