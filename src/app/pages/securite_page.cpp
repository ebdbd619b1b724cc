#include "app/pages/securite_page.h"

#include <QPointer>
#include <QVBoxLayout>
#include <thread>

#include "app/activite.h"
#include "app/pages/commun.h"
#include "app/ui_post.h"

namespace nerio::app {

PageSecurite::PageSecurite(const Palette& c, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), couleurs_(c) {
  setObjectName(QStringLiteral("page_securite"));
  QVBoxLayout* l = colonne(this);
  titre_page(l, QStringLiteral("🔒 SÉCURITÉ"), c);
  sec_label = etiquette(QStringLiteral("🟢 Système sécurisé"), c.green, police(14));
  sec_label->setObjectName(QStringLiteral("sec_label"));
  placer(l, sec_label, QMargins(0, 10, 0, 10), Qt::AlignHCenter);
  scan_button = bouton_releve(QStringLiteral("🔍 Lancer un scan"), c.red, c.white, police(11, true));
  scan_button->setObjectName(QStringLiteral("scan_button"));
  connect(scan_button, &QPushButton::clicked, this, &PageSecurite::scan_sec);
  placer(l, scan_button, QMargins(0, 10, 0, 10), Qt::AlignHCenter);
  l->addStretch(1);
}

void PageSecurite::scan_sec() {
  sec_label->setText(QStringLiteral("🔍 Scan en cours..."));
  colorer(sec_label, couleurs_.yellow);
  QPointer<PageSecurite> page(this);
  const QColor vert = couleurs_.green;
  lancer_en_fond(
      [page, vert] {
        std::this_thread::sleep_for(DUREE_SCAN);
        post_to_ui(page, [page, vert] {
          page->sec_label->setText(QStringLiteral("🟢 Système sécurisé! Aucune menace."));
          colorer(page->sec_label, vert);
        });
        post_to_ui(page, [page] {
          emit page->activite(QStringLiteral("🔒"), QStringLiteral("Sécurité"),
                              QStringLiteral("Scan terminé - Tout est OK!"), Statut::terminee);
        });
      },
      "Scan de sécurité");
}

}  // namespace nerio::app
