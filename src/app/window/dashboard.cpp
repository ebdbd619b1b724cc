#include "app/window/dashboard.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "app/drawing/images.h"
#include "core/langues.h"
#include "core/time_format.h"

namespace nerio::app {
namespace {

// The green dot before the status text.
class Pastille : public QWidget {
 public:
  Pastille(QColor c, QWidget* parent = nullptr) : QWidget(parent), couleur_(c) { setFixedSize(14, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Palette::bg_dashboard);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur_);
    p.drawEllipse(QRect(2, 2, 10, 10));
  }

 private:
  QColor couleur_;
};

}  // namespace

Dashboard::Dashboard(const Palette& c, const std::filesystem::path& images_dir, const std::string& langue,
                     const std::filesystem::path& cache_dir, QWidget* parent)
    : QWidget(parent), couleurs_(c), images_dir_(images_dir), cache_dir_(cache_dir) {
  setObjectName(QStringLiteral("tableau_de_bord"));
  QVBoxLayout* l = colonne(this);

  heure_label_ = etiquette(QString(), Palette::clock_gold, police(22, true));
  heure_label_->setObjectName(QStringLiteral("heure_label"));
  placer(l, heure_label_, QMargins(0, 15, 0, 0), Qt::AlignHCenter);
  date_label_ = etiquette(QString(), Palette::date_gray, police(10));
  date_label_->setObjectName(QStringLiteral("date_label"));
  placer(l, date_label_, QMargins(), Qt::AlignHCenter);

  auto* statut = new QWidget;
  QHBoxLayout* sl = rangee(statut);
  sl->addWidget(new Pastille(c.green));
  sl->addSpacing(5);
  status_label_ = etiquette(QStringLiteral("Prêt"), Palette::status_green, police(10, true));
  status_label_->setObjectName(QStringLiteral("status_label"));
  sl->addWidget(status_label_);
  sl->addSpacing(12);
  quick_langue_ = new QComboBox;
  quick_langue_->setObjectName(QStringLiteral("quick_langue"));
  quick_langue_->setEditable(false);
  quick_langue_->setMinimumContentsLength(11);
  quick_langue_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (const Langue& lg : LANGUES)
    quick_langue_->addItem(QString::fromUtf8(lg.nom.data(), static_cast<int>(lg.nom.size())));
  montrer_langue(langue);
  // activated: only a choice by the user, never the initial value.
  connect(quick_langue_, &QComboBox::activated, this, [this](int) { emit langue_choisie(); });
  sl->addWidget(quick_langue_);
  placer(l, statut, QMargins(0, 10, 0, 10), Qt::AlignHCenter);

  canvas_ = new OrbeCanvas(c, cache_dir_);
  placer(l, canvas_, QMargins(0, 2, 0, 4), Qt::AlignHCenter);

  parler_button_ =
      new BoutonPlat(QStringLiteral("💬  Parler à Neria"),
                     StyleBouton{c.blue, Palette::pure_white, Palette::blue_pressed, Palette::pure_white,
                                 police(10, true), QMargins(0, 8, 0, 8), std::nullopt});
  parler_button_->setObjectName(QStringLiteral("parler_button"));
  parler_button_->setCursor(Qt::PointingHandCursor);
  connect(parler_button_, &QAbstractButton::clicked, this, &Dashboard::focus_chat_demande);
  placer(l, parler_button_, QMargins(22, 4, 22, 10));

  const QColor fond_equipe = Palette::team_bg;
  auto* equipe = new Cadre(fond_equipe, Palette::navy_outline);
  equipe->setObjectName(QStringLiteral("equipe"));
  QVBoxLayout* el = colonne(equipe, QMargins(11, 11, 11, 11));
  placer(el, etiquette(QStringLiteral("✨ ÉQUIPE NERIA"), Palette::cyan, police(8, true)),
         QMargins(0, 0, 0, 7), Qt::AlignLeft);
  auto* cartes = new QWidget;
  QHBoxLayout* cl = rangee(cartes);
  for (const Agent& a : AGENTS) {
    auto* boite = new QHBoxLayout;
    boite->setContentsMargins(3, 0, 3, 0);
    boite->addWidget(carte_agent(a));
    cl->addLayout(boite, 1);
  }
  el->addWidget(cartes);
  placer(l, equipe, QMargins(18, 8, 18, 8));
  l->addStretch(1);
  // The orb's portrait needs no font: it is read (or decoded and scaled, at a
  // first start) now, while the font configuration still loads on its thread.
  charger_portrait();
}

QWidget* Dashboard::carte_agent(const Agent& a) {
  auto* carte = new Cadre(Palette::agent_card, Palette::card_outline);
  carte->setObjectName(QStringLiteral("agent_") + QString::fromUtf8(a.nom));
  QVBoxLayout* l = colonne(carte, QMargins(9, 8, 9, 8));
  const auto photo = image_redimensionnee(images_dir_ / a.fichier, 52, 52, cache_dir_);
  if (photo) {
    agent_photos_.push_back(*photo);
    auto* portrait = new QLabel;
    portrait->setObjectName(QStringLiteral("agent_portrait"));
    portrait->setPixmap(QPixmap::fromImage(agent_photos_.back()));
    portrait->setFixedSize(52, 52);
    placer(l, portrait, QMargins(0, 2, 0, 4), Qt::AlignHCenter);
  } else {
    auto* symbole = etiquette(QString::fromUtf8(a.symbole), Palette::cyan, police(18));
    symbole->setObjectName(QStringLiteral("agent_symbole"));
    // In the portrait's place and size, so that name and role line up with
    // the other card's.
    symbole->setAlignment(Qt::AlignCenter);
    symbole->setFixedSize(52, 52);
    placer(l, symbole, QMargins(0, 2, 0, 4), Qt::AlignHCenter);
  }
  placer(l, etiquette(QString::fromUtf8(a.nom), Palette::pure_white, police(8, true)), QMargins(),
         Qt::AlignHCenter);
  placer(l, etiquette(QString::fromUtf8(a.role), Palette::agent_role, police(7)), QMargins(),
         Qt::AlignHCenter);
  auto* ouvrir =
      new BoutonPlat(QStringLiteral("Ouvrir"),
                     StyleBouton{Palette::user_bubble, Palette::cyan, Palette::open_pressed, Palette::cyan,
                                 police(7, true), QMargins(0, 2, 0, 2), std::nullopt});
  ouvrir->setObjectName(QStringLiteral("ouvrir_") + QString::fromUtf8(a.page));
  ouvrir->setCursor(Qt::PointingHandCursor);
  const QString page = QString::fromUtf8(a.page);
  connect(ouvrir, &QAbstractButton::clicked, this, [this, page] { emit page_demandee(page); });
  placer(l, ouvrir, QMargins(0, 5, 0, 0));
  return carte;
}

void Dashboard::set_agent_actif(const std::string& reglage, bool actif) {
  for (const Agent& a : AGENTS) {
    if (reglage != a.reglage) continue;
    auto* carte = findChild<QWidget*>(QStringLiteral("agent_") + QString::fromUtf8(a.nom));
    if (carte == nullptr) return;
    carte->setEnabled(actif);
    // The card's colours are set by hand, so the disabled palette alone would not grey it.
    if (actif) {
      carte->setGraphicsEffect(nullptr);
    } else if (carte->graphicsEffect() == nullptr) {
      auto* voile = new QGraphicsOpacityEffect(carte);
      voile->setOpacity(OPACITE_AGENT_COUPE);
      carte->setGraphicsEffect(voile);
    }
  }
}

void Dashboard::set_status(const QString& texte, QColor c) {
  status_label_->setText(texte);
  colorer(status_label_, c);
}

void Dashboard::montrer_langue(const std::string& code) {
  quick_langue_->setCurrentText(QString::fromStdString(nom_pour_code(code)));
}

void Dashboard::charger_portrait() {
  if (portrait_) return;
  // The glyph for now when it fails; looked for again next tick.
  portrait_ = image_redimensionnee(images_dir_ / "neria-original.png", 210, 210, cache_dir_);
}

void Dashboard::rafraichir(bool accueil, bool neon, bool listening) {
  const auto maintenant = std::chrono::system_clock::now();
  heure_label_->setText(QString::fromStdString(format_heure_locale("%H:%M:%S", maintenant)));
  date_label_->setText(QString::fromStdString(format_date(maintenant, dates_francaises_)));
  if (!accueil) return;
  charger_portrait();
  canvas_->dessiner(EtatOrbe{neon, listening, portrait_ ? &*portrait_ : nullptr});
}

}  // namespace nerio::app
