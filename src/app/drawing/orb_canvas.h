#pragma once
// The dashboard's orb: rings, portrait or glyph, name and listening state.
// Each refresh replaces the list of items drawn, so the canvas keeps showing
// the last orb while another page is up. The items are drawn once per list
// and copied after that: kept in memory, and in `cache_dir` (when given) for
// the next start, whose first frame then draws no ring or text.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/drawing/palette.h"

namespace nerio::app {

struct ElementOrbe {
  enum class Genre { cercle, image, texte } genre;
  QRect boite;  // circle: bounding box
  QColor couleur;
  int epaisseur = 1;  // circle outline width
  QPoint centre;      // image and text: centre point
  QString texte;
  QFont police;
  QImage image;
};

struct EtatOrbe {
  bool neon = true;
  bool listening = true;
  const QImage* portrait = nullptr;  // 210 x 210, or nothing for the glyph
};

inline constexpr int LARGEUR_ORBE = 405;
inline constexpr int HAUTEUR_ORBE = 390;

class OrbeCanvas : public QWidget {
  Q_OBJECT
 public:
  OrbeCanvas(const Palette& couleurs, std::filesystem::path cache_dir = {}, QWidget* parent = nullptr);
  void dessiner(const EtatOrbe& etat);  // replaces every item
  const std::vector<ElementOrbe>& elements() const { return elements_; }
  int redessins() const { return redessins_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage dessin() const;      // the items, as painted
  QString empreinte() const;  // what they show, in 20 hexadecimal digits

  const Palette& couleurs_;
  std::filesystem::path cache_dir_;
  std::vector<ElementOrbe> elements_;
  int redessins_ = 0;
  QString empreinte_;
  mutable qint64 cle_image_ = 0;        // the portrait last hashed
  mutable QByteArray empreinte_image_;  // and its pixels' hash
  QString nom_copie_;
  QImage copie_;
};

}  // namespace nerio::app
