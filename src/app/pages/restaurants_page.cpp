#include "app/pages/restaurants_page.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/disposition_fluide.h"
#include "app/pages/commun.h"
#include "core/path_text.h"
#include "core/text.h"

namespace nerio::app {
namespace {

QString q(const std::string& t) {
  return QString::fromStdString(t);
}

// A one-line label that ends in "…" when the card is narrower than the name,
// so a long name never pushes the category out of the card.
class NomCoupe : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override {
    const QSize t = QLabel::minimumSizeHint();
    return {std::min(t.width(), QFontMetrics(font()).horizontalAdvance(QStringLiteral("MMMMMM"))),
            t.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QString affiche = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width());
    p.drawText(rect(), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), affiche);
  }
};

// A thumbnail at its own size.
class Vignette : public QWidget {
 public:
  explicit Vignette(const QImage& image) : image_(image) {
    setObjectName(QStringLiteral("rest_vignette"));
    setFixedSize(image.size());
  }
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  QImage image_;
};

}  // namespace

PageRestaurants::PageRestaurants(const Palette& c, RestaurantStore& store, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), couleurs_(c), store_(store) {
  setObjectName(QStringLiteral("page_rest"));
  QVBoxLayout* l = colonne(this);
  placer(l, etiquette(QStringLiteral("🍽️ RESTAURANTS"), c.gold, police(18, true)),
         QMargins(0, 15, 0, 15), Qt::AlignHCenter);
  placer(
      l,
      etiquette(QStringLiteral("Choisis une catégorie ou recherche simplement un nom."), c.gray, police(11)),
      QMargins(), Qt::AlignHCenter);

  inscrire_button = new BoutonPlat(QStringLiteral("＋ Inscrire mon restaurant"),
                                   {c.blue, couleur("#ffffff"), c.blue.darker(120), couleur("#ffffff"),
                                    police(9, true), QMargins(10, 4, 10, 4), std::nullopt, Qt::AlignCenter});
  inscrire_button->setObjectName(QStringLiteral("rest_inscrire"));
  inscrire_button->setCursor(Qt::PointingHandCursor);
  connect(inscrire_button, &QAbstractButton::clicked, this, &PageRestaurants::inscription_demandee);
  placer(l, inscrire_button, QMargins(0, 10, 0, 2), Qt::AlignHCenter);

  // Search bar. Return in the entry starts nothing: only the button searches.
  auto* barre = new Cadre(c.dark_card);
  barre->setObjectName(QStringLiteral("rest_barre"));
  QHBoxLayout* bl = rangee(barre, QMargins(10, 8, 10, 8));
  rest_search = new QLineEdit(QString::fromUtf8(TEXTE_RECHERCHE_DEPART));
  rest_search->setObjectName(QStringLiteral("rest_search"));
  rest_search->setFont(police(11));
  QPalette pal = rest_search->palette();
  pal.setColor(QPalette::Base, c.bg);
  pal.setColor(QPalette::Text, c.white);  // the insertion cursor is drawn in the text colour
  rest_search->setPalette(pal);
  bl->addWidget(rest_search, 1);
  rest_search_button =
      bouton_releve(QStringLiteral("Rechercher"), c.blue, couleur("#ffffff"), police(10, true));
  rest_search_button->setObjectName(QStringLiteral("rest_search_button"));
  connect(rest_search_button, &QPushButton::clicked, this, &PageRestaurants::rechercher_restaurants);
  bl->addSpacing(5);
  bl->addWidget(rest_search_button);
  bl->addSpacing(5);
  placer(l, barre, QMargins(20, 10, 20, 10));

  // Category buttons; at a narrow width they continue on a second line.
  auto* rangee_cat = new Cadre(c.bg);
  rangee_cat->setObjectName(QStringLiteral("rest_categories"));
  auto* flux = new DispositionFluide(3, rangee_cat);
  for (const Categorie& cat : RestaurantStore::get_categories()) {
    auto* b = new BoutonPlat(q(cat.emoji) + QLatin1Char(' ') + q(cat.nom),
                             {c.dark_card, c.white, couleur("#1b2c3e"), c.white, police(9),
                              QMargins(8, 4, 8, 4), std::nullopt, Qt::AlignCenter});
    b->setObjectName(QStringLiteral("rest_categorie"));
    b->setProperty("filtre", q(cat.filtre));
    b->setCursor(Qt::PointingHandCursor);
    const QString filtre = q(cat.filtre);
    connect(b, &QAbstractButton::clicked, this, [this, filtre] { filtrer_restaurants(filtre); });
    flux->addWidget(b);
    boutons_categories.push_back(b);
  }
  placer(l, rangee_cat, QMargins(20, 5, 20, 5));

  rest_canvas = new QScrollArea;
  rest_canvas->setObjectName(QStringLiteral("rest_canvas"));
  rest_canvas->setFrameShape(QFrame::NoFrame);
  rest_canvas->setFocusPolicy(Qt::NoFocus);
  rest_canvas->setWidgetResizable(true);  // the cards take the list's width
  rest_canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rest_canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pc = rest_canvas->palette();
  pc.setColor(QPalette::Window, c.bg);
  rest_canvas->setPalette(pc);
  rest_canvas->viewport()->setPalette(pc);
  rest_canvas->viewport()->setAutoFillBackground(true);
  rest_inner = new Cadre(c.bg);
  rest_inner->setObjectName(QStringLiteral("rest_inner"));
  colonne(rest_inner);
  rest_canvas->setWidget(rest_inner);
  auto* zone = new QHBoxLayout;
  zone->setContentsMargins(15, 5, 15, 5);
  zone->addWidget(rest_canvas);
  l->addLayout(zone, 1);

  afficher_restaurants(store_.get_tous_restaurants());
}

QWidget* PageRestaurants::carte(const Restaurant& r) {
  auto* carte = new Cadre(couleurs_.dark_card, couleur("#dbe4ec"));
  carte->setObjectName(QStringLiteral("rest_carte"));
  QHBoxLayout* l = rangee(carte, QMargins(17, 15, 17, 15));  // 16 and 14 inside the 1 px border
  auto* nom = new NomCoupe;
  nom->setObjectName(QStringLiteral("rest_nom"));
  nom->setTextFormat(Qt::PlainText);
  nom->setText(q(r.emoji) + QStringLiteral("  ") + q(r.nom));
  nom->setToolTip(q(r.nom));
  nom->setFont(police(12, true));
  colorer(nom, couleurs_.white);
  l->addWidget(nom, 1);
  l->addSpacing(12);  // a cut name still stands apart from what follows
  if (!r.menu_image.empty()) {
    if (auto image = vignettes.vignette(chemin_utf8(r.menu_image))) {
      _menu_photos.push_back(*image);
      l->addWidget(new Vignette(*image));
      l->addSpacing(12);
    }
  }
  auto* type = etiquette(q(r.type), couleurs_.gray, police(9));
  type->setObjectName(QStringLiteral("rest_type"));
  l->addWidget(type);
  return carte;
}

void PageRestaurants::afficher_restaurants(const std::vector<Restaurant>& restaurants) {
  // Removed at once, not later: the list must never show old and new cards together.
  QLayout* l = rest_inner->layout();
  while (QLayoutItem* e = l->takeAt(0)) {
    if (QLayout* sous = e->layout()) {
      while (QLayoutItem* f = sous->takeAt(0)) {
        delete f->widget();
        delete f;
      }
    }
    delete e->widget();
    delete e;
  }
  _menu_photos.clear();
  auto* colonne_cartes = static_cast<QVBoxLayout*>(l);
  if (restaurants.empty()) {
    auto* vide = etiquette(QString::fromUtf8(TEXTE_LISTE_VIDE), couleurs_.gray, police(11));
    vide->setObjectName(QStringLiteral("rest_vide"));
    placer(colonne_cartes, vide, QMargins(0, 30, 0, 30), Qt::AlignHCenter);
  } else {
    for (const Restaurant& r : restaurants) placer(colonne_cartes, carte(r), QMargins(5, 5, 5, 5));
  }
  colonne_cartes->addStretch(1);
}

void PageRestaurants::rechercher_restaurants() {
  const std::string terme = text::sans_blancs(rest_search->text().toStdString());
  if (terme.empty() || text::contient(text::minuscules(terme), "rechercher")) {
    afficher_restaurants(store_.get_tous_restaurants());
    return;
  }
  afficher_restaurants(store_.rechercher_restaurants(terme));
}

void PageRestaurants::filtrer_restaurants(const QString& filtre) {
  afficher_restaurants(store_.get_restaurants_par_categorie(filtre.toStdString()));
}

}  // namespace nerio::app
