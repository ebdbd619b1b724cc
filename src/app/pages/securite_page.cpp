#include "app/pages/securite_page.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/model/activite.h"
#include "app/pages/commun.h"

namespace nerio::app {

PageSecurite::PageSecurite(const Palette& c, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), couleurs_(c) {
  setObjectName(QStringLiteral("page_securite"));
  QVBoxLayout* l = colonne(this);
  titre_page(l, QStringLiteral("🔒 SÉCURITÉ"), c);
  sec_label_ = etiquette(QStringLiteral("🟢 Système sécurisé"), c.green, police(14));
  sec_label_->setObjectName(QStringLiteral("sec_label"));
  placer(l, sec_label_, QMargins(0, 10, 0, 10), Qt::AlignHCenter);
  scan_button_ = bouton_releve(QStringLiteral("🔍 Lancer un scan"), c.red, c.white, police(11, true));
  scan_button_->setObjectName(QStringLiteral("scan_button"));
  connect(scan_button_, &QPushButton::clicked, this, &PageSecurite::scan_sec);
  placer(l, scan_button_, QMargins(0, 10, 0, 10), Qt::AlignHCenter);
  l->addStretch(1);
}

void PageSecurite::scan_sec() {
  sec_label_->setText(QStringLiteral("🔍 Scan en cours..."));
  colorer(sec_label_, couleurs_.yellow);
  // One timer per click, so two clicks end two scans; it dies with the page.
  QTimer::singleShot(duree_scan_, this, [this] {
    sec_label_->setText(QStringLiteral("🟢 Système sécurisé! Aucune menace."));
    colorer(sec_label_, couleurs_.green);
    emit activite(QStringLiteral("🔒"), QStringLiteral("Sécurité"),
                  QStringLiteral("Scan terminé - Tout est OK!"), Statut::terminee);
  });
}

}  // namespace nerio::app
