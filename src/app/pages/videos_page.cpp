#include "app/pages/videos_page.h"

#include <QVBoxLayout>

#include "app/pages/commun.h"

namespace nerio::app {

PageVideos::PageVideos(const Palette& c, QWidget* parent) : Cadre(c.bg, std::nullopt, parent) {
  setObjectName(QStringLiteral("page_videos"));
  QVBoxLayout* l = colonne(this);
  titre_page(l, QStringLiteral("🎥 VIDÉOS"), c);
  for (const QString& ligne :
       {QStringLiteral("🎬 Sefa → Vidéos et contenus"), QStringLiteral("📹 Outil vidéo connecté → Création IA"),
        QStringLiteral("🎥 Export → Formats sociaux")}) {
    placer(l, etiquette(ligne, c.white, police(11)), QMargins(40, 3, 0, 3), Qt::AlignLeft);
  }
  runway_button_ = bouton_releve(QStringLiteral("🌐 Ouvrir Runway ML"), c.purple, c.white, police(11, true));
  runway_button_->setObjectName(QStringLiteral("runway_button"));
  connect(runway_button_, &QPushButton::clicked, this,
          [this] { emit ouvrir_url(QString::fromLatin1(ADRESSE_RUNWAY)); });
  placer(l, runway_button_, QMargins(0, 10, 0, 10), Qt::AlignHCenter);
  statut_ = statut_ouverture(c);
  placer(l, statut_, QMargins(40, 0, 40, 0));
  l->addStretch(1);
}

}  // namespace nerio::app
