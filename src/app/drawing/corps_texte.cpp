#include "app/drawing/corps_texte.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace nerio::app {
namespace {

// Above these, one layout of the whole text may take longer than a turn of
// the event loop: the layout of a word grows with the square of its length.
constexpr qsizetype LONGUEUR_ENTIERE = 2000;
constexpr qsizetype MOT_ENTIER = 300;
constexpr int MORCEAU_MAX = 1 << 16;

QTextOption option_enveloppe() {
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

}  // namespace

bool texte_long(const QString& texte) {
  if (texte.size() > LONGUEUR_ENTIERE) return true;
  qsizetype mot = 0;
  for (const QChar c : texte) {
    mot = c.isSpace() ? 0 : mot + 1;
    if (mot > MOT_ENTIER) return true;
  }
  return false;
}

CorpsTexte::CorpsTexte(const QString& texte, const QFont& police, int largeur)
    : texte_(texte), police_(police), largeur_(std::max(1, largeur)) {
  texte_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QFontMetricsF fm(police_);
  interligne_ = QFontMetrics(police_).lineSpacing();  // whole pixels, as the lines are placed
  morceau_ = std::max(64, 3 * static_cast<int>(largeur_ / std::max<qreal>(1, fm.averageCharWidth())));
  if (texte_long(texte_)) return;  // made line by line in avancer()
  QString affiche = texte_;
  affiche.replace(QLatin1Char('\n'), QChar::LineSeparator);
  entiere_ = std::make_unique<QTextLayout>(affiche, police_);
  entiere_->setTextOption(option_enveloppe());
  qreal y = 0;
  entiere_->beginLayout();
  for (;;) {
    QTextLine ligne = entiere_->createLine();
    if (!ligne.isValid()) break;
    ligne.setLineWidth(largeur_);
    ligne.setPosition(QPointF(0, y));
    y += interligne_;
    plus_large_ = std::max(plus_large_, ligne.naturalTextWidth());
    lignes_.push_back({ligne.textStart(), ligne.textLength()});
  }
  entiere_->endLayout();
  if (lignes_.empty()) lignes_.push_back({0, 0});
  position_ = texte_.size();
}

bool CorpsTexte::avancer(std::chrono::nanoseconds budget) {
  const auto fin = std::chrono::steady_clock::now() + budget;
  const QTextOption option = option_enveloppe();
  qsizetype& fin_paragraphe = fin_paragraphe_;
  while (!entier()) {
    // Searched once per paragraph, never once per piece: a word of megabytes
    // would make that a square again.
    if (fin_paragraphe < position_) {
      fin_paragraphe = texte_.indexOf(QLatin1Char('\n'), position_);
      if (fin_paragraphe < 0) fin_paragraphe = texte_.size();
    }
    qsizetype n = std::min<qsizetype>(fin_paragraphe - position_, morceau_);
    const bool jusqu_au_bout = position_ + n == fin_paragraphe;
    if (!jusqu_au_bout && texte_.at(position_ + n - 1).isHighSurrogate()) --n;
    if (n == 0) {
      lignes_.push_back({static_cast<int>(position_), 0});
      position_ = fin_paragraphe + 1;
    } else {
      QTextLayout mise_en_page(texte_.mid(position_, n), police_);
      mise_en_page.setTextOption(option);
      std::vector<Ligne> faites;
      std::vector<qreal> largeurs;
      mise_en_page.beginLayout();
      for (;;) {
        QTextLine ligne = mise_en_page.createLine();
        if (!ligne.isValid()) break;
        ligne.setLineWidth(largeur_);
        faites.push_back({static_cast<int>(position_) + ligne.textStart(), ligne.textLength()});
        largeurs.push_back(ligne.naturalTextWidth());
      }
      mise_en_page.endLayout();
      if (!jusqu_au_bout && faites.size() < 2 && morceau_ < MORCEAU_MAX) {
        morceau_ *= 2;  // the piece fit on one line: it says nothing of where the line ends
        continue;
      }
      // The piece's last line may go on in the next piece: made again from there.
      if (!jusqu_au_bout && faites.size() > 1) {
        faites.pop_back();
        largeurs.pop_back();
      }
      for (const qreal l : largeurs) plus_large_ = std::max(plus_large_, l);
      lignes_.insert(lignes_.end(), faites.begin(), faites.end());
      position_ = jusqu_au_bout ? fin_paragraphe + 1 : faites.back().debut + faites.back().longueur;
    }
    if (std::chrono::steady_clock::now() >= fin) break;
  }
  return entier();
}

QSizeF CorpsTexte::taille() const {
  qreal lignes = static_cast<qreal>(lignes_.size());
  if (!entier()) {
    const qreal reste = static_cast<qreal>(texte_.size() - position_);
    if (position_ > 0 && !lignes_.empty()) {
      lignes += std::ceil(reste * lignes / static_cast<qreal>(position_));
    } else {
      lignes += std::ceil(reste * QFontMetricsF(police_).averageCharWidth() / largeur_);
    }
  }
  const qreal largeur = entier() ? plus_large_ : std::max<qreal>(plus_large_, largeur_);
  return QSizeF(largeur, std::max<qreal>(1, lignes) * interligne_);
}

void CorpsTexte::dessiner(QPainter& p, QPointF origine, const QRectF& zone) const {
  if (entiere_) {
    entiere_->draw(&p, origine);
    return;
  }
  const auto premiere =
      static_cast<std::size_t>(std::max<qreal>(0, (zone.top() - origine.y()) / interligne_));
  const auto apres = static_cast<std::size_t>(
      std::max<qreal>(0, std::ceil((zone.bottom() - origine.y()) / interligne_) + 1));
  // Lines not made yet are shown spread over the rest of the text, as far
  // down as the bubble reaches, until the layout gets there: a view far
  // down a long text is never blank.
  const qreal lignes_estimees = std::max<qreal>(taille().height() / interligne_, static_cast<qreal>(apres));
  const qreal a_faire = std::max<qreal>(1, lignes_estimees - static_cast<qreal>(lignes_.size()));
  const qreal par_ligne = static_cast<qreal>(texte_.size() - position_) / a_faire;
  const std::size_t derniere = entier() ? lignes_.size() : apres;
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::NoWrap);
  p.setFont(police_);
  for (std::size_t k = premiere; k < std::min(apres, derniere); ++k) {
    QString texte;
    if (k < lignes_.size()) {
      texte = texte_.mid(lignes_[k].debut, lignes_[k].longueur);
    } else {
      const auto debut =
          position_ + static_cast<qsizetype>(static_cast<qreal>(k - lignes_.size()) * par_ligne);
      if (debut >= texte_.size()) break;
      // From the start of the line it falls in, at most a line's width.
      const qsizetype fenetre = std::min<qsizetype>(debut, morceau_);
      const qsizetype retour =
          QStringView(texte_).mid(debut - fenetre, fenetre).lastIndexOf(QLatin1Char('\n'));
      const qsizetype depuis = retour >= 0 ? debut - fenetre + retour + 1 : debut;
      texte = texte_.mid(depuis, morceau_);
      texte.truncate(texte.indexOf(QLatin1Char('\n')) < 0 ? texte.size() : texte.indexOf(QLatin1Char('\n')));
    }
    if (texte.isEmpty()) continue;
    QTextLayout mise_en_page(texte, police_);
    mise_en_page.setTextOption(option);
    mise_en_page.beginLayout();
    QTextLine ligne = mise_en_page.createLine();
    ligne.setLineWidth(largeur_);
    ligne.setPosition(QPointF(0, 0));
    mise_en_page.endLayout();
    mise_en_page.draw(&p, QPointF(origine.x(), origine.y() + static_cast<qreal>(k) * interligne_));
  }
}

}  // namespace nerio::app
