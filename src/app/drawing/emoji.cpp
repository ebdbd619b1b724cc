#include "app/drawing/emoji.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QStringView>
#include <QTextLayout>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/drawing/somme_pixels.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "platform/font_config.h"

namespace nerio::app {
namespace {

bool servi(char32_t c) {
  return (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF);
}

// Joiners, variation selectors, keycaps and tags belong to the emoji before them.
bool lie(char32_t c) {
  return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
}

struct Morceau {
  QString texte;
  bool emoji = false;
};

std::vector<Morceau> decouper(const QString& texte) {
  std::vector<Morceau> morceaux;
  const QList<uint> points = texte.toUcs4();
  for (uint c : points) {
    const bool e = servi(c) || (lie(c) && !morceaux.empty() && morceaux.back().emoji);
    if (morceaux.empty() || morceaux.back().emoji != e) morceaux.push_back({QString(), e});
    const char32_t u = c;
    morceaux.back().texte.append(QString::fromUcs4(&u, 1));
  }
  return morceaux;
}

// One run as the toolkit draws it: its metrics and, for a colour glyph, its
// picture with the point where the baseline starts.
struct Copie {
  qreal avance = 0;
  qreal ascent = 0;
  qreal descent = 0;
  QImage image;  // empty: drawn in the pen's colour, by the toolkit
  QPoint origine;
  quint64 polices = 0;   // identite_polices of what drew it
  bool verifiee = true;  // false once read back, until its fonts are checked
};

struct Police {
  qreal ascent = 0;
  qreal descent = 0;
  int hauteur = 0;
  quint64 polices = 0;
  bool verifiee = true;
};

// A font file as it was when copies were drawn with it.
struct FichierPolice {
  QString chemin;
  qint64 taille = -1;
  qint64 date = 0;  // its modification time, in the file system's ticks
  bool operator==(const FichierPolice&) const = default;
};

struct Cache {
  bool actif = true;
  std::filesystem::path fichier;
  bool lu = false;
  bool modifie = false;
  QHash<QString, Copie> copies;
  QHash<QString, Police> polices;
  // The files behind each font identity, where the font configuration names
  // them: a read-back copy is then checked by looking at its files, without
  // laying any text out (which would load the emoji font and decode its
  // pictures, the very work the copies save).
  QHash<quint64, QList<FichierPolice>> fichiers;
  QHash<quint64, bool> inchangees;  // this run's verdict per identity
};

Cache& cache() {
  static auto* c = new Cache;  // never destroyed: painting may run until exit
  return *c;
}

constexpr quint32 SIGNATURE = 0x4e454d33;  // "NEM3"
constexpr int COTE_MAX = 512;              // a copy larger than this is not one of ours
constexpr int ENTREES_MAX = 4096;

// Which font files draw `texte` in `f`: the fonts the layout actually falls
// back on (the emoji font, not the one asked for), each by its names and its
// "head" table, which holds the file's revision, checksum and date. Another
// version of the same font gives another identity.
// With `fichiers`, the files behind those fonts go there (nothing is added
// when one of them is not found).
quint64 identite_polices(const QFont& f, const QString& texte, QList<FichierPolice>* fichiers = nullptr) {
  QTextLayout mise_en_page(texte, f);
  mise_en_page.beginLayout();
  mise_en_page.createLine().setLineWidth(1e6);
  mise_en_page.endLayout();
  QByteArray octets;
  QList<FichierPolice> trouves;
  bool tous = true;
  for (const QGlyphRun& run : mise_en_page.glyphRuns()) {
    const QRawFont brute = run.rawFont();
    octets +=
        brute.familyName().toUtf8() + '|' + brute.styleName().toUtf8() + '|' + brute.fontTable("head") + '|';
    if (fichiers == nullptr) continue;
    const auto chemins =
        platform::fichiers_police(brute.familyName().toStdString(), brute.styleName().toStdString());
    tous = tous && !chemins.empty();
    for (const std::string& chemin : chemins) trouves.append(FichierPolice{QString::fromStdString(chemin)});
  }
  if (fichiers != nullptr && tous && !trouves.isEmpty()) {
    for (FichierPolice& t : trouves) {
      std::error_code ec;
      const std::filesystem::path p = t.chemin.toStdString();
      const auto taille = std::filesystem::file_size(p, ec);
      const auto date = std::filesystem::last_write_time(p, ec);
      if (ec) return somme_octets(octets.constData(), static_cast<std::size_t>(octets.size()));
      t.taille = static_cast<qint64>(taille);
      t.date = static_cast<qint64>(date.time_since_epoch().count());
    }
    *fichiers = std::move(trouves);
  }
  return somme_octets(octets.constData(), static_cast<std::size_t>(octets.size()));
}

// Whether the files behind identity `id` are still as they were; none when
// they were never found (the text is then laid out to tell).
std::optional<bool> fichiers_inchanges(Cache& c, quint64 id) {
  const auto it = c.fichiers.constFind(id);
  if (it == c.fichiers.cend() || it->isEmpty()) return std::nullopt;
  const auto deja = c.inchangees.constFind(id);
  if (deja != c.inchangees.cend()) return *deja;
  bool pareils = true;
  for (const FichierPolice& f : *it) {
    std::error_code ec;
    const std::filesystem::path p = f.chemin.toStdString();
    const auto taille = std::filesystem::file_size(p, ec);
    const auto date = std::filesystem::last_write_time(p, ec);
    pareils = pareils && !ec && static_cast<qint64>(taille) == f.taille &&
              static_cast<qint64>(date.time_since_epoch().count()) == f.date;
  }
  c.inchangees.insert(id, pareils);
  return pareils;
}

// The identity of what draws `texte` in `f` now, its files noted on the way.
quint64 identite_notee(Cache& c, const QFont& f, const QString& texte) {
  QList<FichierPolice> fichiers;
  const quint64 id = identite_polices(f, texte, &fichiers);
  if (!fichiers.isEmpty()) {
    c.fichiers.insert(id, fichiers);
    c.inchangees.insert(id, true);
  }
  return id;
}

QString cle_police(const QFont& f, qreal dpr) {
  return f.key() + QLatin1Char('|') + QString::number(dpr);
}

// The pixels' checksum, with the metrics mixed in: they place the pixels.
quint64 somme_copie(const Copie& c) {
  const double mesures[] = {c.avance, c.ascent, c.descent, static_cast<double>(c.origine.x()),
                            static_cast<double>(c.origine.y())};
  return somme_octets(mesures, sizeof mesures, somme_pixels(c.image));
}

enum class Entree { bonne, abimee, fausse };

// One entry of the file. fausse: it claims what a copy cannot be (the rest
// of the file cannot be trusted); abimee: its checksum fails, it alone goes.
Entree lire_copie(QDataStream& in, QString& cle, Copie& copie) {
  qint32 x = 0, y = 0, l = 0, h = 0;
  double dpr = 1;
  quint64 somme = 0;
  in >> cle >> copie.avance >> copie.ascent >> copie.descent >> x >> y >> l >> h >> dpr >> copie.polices >>
      somme;
  copie.verifiee = false;
  copie.origine = QPoint(x, y);
  if (l < 0 || h < 0 || l > COTE_MAX || h > COTE_MAX || !(dpr > 0 && dpr <= 8)) return Entree::fausse;
  if (l > 0 && h > 0) {  // else a symbol in the pen's colour: metrics only
    QImage image(l, h, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < h; ++r) {
      if (in.readRawData(reinterpret_cast<char*>(image.scanLine(r)), l * 4) != l * 4) return Entree::fausse;
    }
    image.setDevicePixelRatio(dpr);
    copie.image = std::move(image);
  }
  return somme_copie(copie) == somme ? Entree::bonne : Entree::abimee;
}

// The copies of a file's bytes into `c`; nothing when the file is not one of ours.
void analyser(Cache& c, std::string_view octets) {
  const QByteArray donnees = QByteArray::fromRawData(octets.data(), static_cast<qsizetype>(octets.size()));
  QDataStream in(donnees);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 signature = 0;
  QString version;
  qint32 n_copies = 0;
  in >> signature >> version >> n_copies;
  // Another toolkit version may draw differently: its copies are not ours.
  if (signature != SIGNATURE || version != QString::fromLatin1(qVersion()) || n_copies < 0 ||
      n_copies > ENTREES_MAX)
    return;
  QHash<QString, Copie> copies;
  for (qint32 i = 0; i < n_copies && in.status() == QDataStream::Ok; ++i) {
    QString cle;
    Copie copie;
    const Entree e = lire_copie(in, cle, copie);
    if (e == Entree::fausse) return;
    if (e == Entree::bonne) copies.insert(cle, copie);
    if (e == Entree::abimee) c.modifie = true;  // the file is written anew without it
  }
  qint32 n_polices = 0;
  in >> n_polices;
  if (n_polices < 0 || n_polices > ENTREES_MAX) return;
  QHash<QString, Police> polices;
  for (qint32 i = 0; i < n_polices && in.status() == QDataStream::Ok; ++i) {
    QString cle;
    Police p;
    qint32 h = 0;
    in >> cle >> p.ascent >> p.descent >> h >> p.polices;
    p.hauteur = h;
    p.verifiee = false;
    polices.insert(cle, p);
  }
  qint32 n_identites = 0;
  in >> n_identites;
  if (n_identites < 0 || n_identites > ENTREES_MAX) return;
  QHash<quint64, QList<FichierPolice>> fichiers;
  for (qint32 i = 0; i < n_identites && in.status() == QDataStream::Ok; ++i) {
    quint64 id = 0;
    qint32 n = 0;
    in >> id >> n;
    if (n < 0 || n > ENTREES_MAX) return;
    QList<FichierPolice> liste;
    for (qint32 k = 0; k < n && in.status() == QDataStream::Ok; ++k) {
      FichierPolice f;
      in >> f.chemin >> f.taille >> f.date;
      liste.append(f);
    }
    fichiers.insert(id, liste);
  }
  if (in.status() != QDataStream::Ok || !in.atEnd()) return;
  c.copies = std::move(copies);
  c.polices = std::move(polices);
  c.fichiers = std::move(fichiers);
}

void lire(Cache& c) {
  c.lu = true;
  if (c.fichier.empty()) return;
  if (const auto octets = lire_fichier(c.fichier, PLAFOND_DESSINS)) analyser(c, *octets);
}

Cache& cache_lu() {
  Cache& c = cache();
  if (!c.lu) lire(c);
  return c;
}

QImage dessin(const QFont& f, const QString& run, qreal dpr, QColor couleur, QPoint origine, QSize taille) {
  QImage image(taille * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setFont(f);
  p.setPen(couleur);
  p.drawText(origine, run);
  return image;
}

// The ascent and descent of `texte` as one line: taller than the font's own
// where another font fills in.
std::pair<qreal, qreal> hauteurs_de_ligne(const QFont& f, const QString& texte) {
  QTextLayout mise_en_page(texte, f);
  mise_en_page.beginLayout();
  QTextLine ligne = mise_en_page.createLine();
  ligne.setLineWidth(1e6);
  mise_en_page.endLayout();
  return {ligne.ascent(), ligne.descent()};
}

Copie faire_copie(const QFont& f, const QString& run, qreal dpr) {
  Copie c;
  c.avance = QFontMetricsF(f).horizontalAdvance(run);
  std::tie(c.ascent, c.descent) = hauteurs_de_ligne(f, run);
  // Room around the glyphs: some reach beyond their advance or their line.
  const int marge = static_cast<int>(std::ceil(c.ascent + c.descent)) + 2;
  const QPoint origine(marge, marge + static_cast<int>(std::ceil(c.ascent)));
  const QSize taille(static_cast<int>(std::ceil(c.avance)) + 2 * marge,
                     origine.y() + marge + static_cast<int>(std::ceil(c.descent)));
  // A glyph that keeps its colours whatever the pen is a colour one.
  const QImage blanc = dessin(f, run, dpr, Qt::white, origine, taille);
  if (blanc == dessin(f, run, dpr, Qt::black, origine, taille)) {
    c.image = blanc;
    c.origine = origine;
  }
  return c;
}

// The entry `cle` of `table`, the end when there is none or when it was read
// back from the file and made with other font files than `f` draws `texte`
// with now (an emoji font updated or replaced): such an entry is not ours.
template <class Entree>
typename QHash<QString, Entree>::iterator entree_a_jour(Cache& c, QHash<QString, Entree>& table,
                                                        const QString& cle, const QFont& f, const QString& texte) {
  auto it = table.find(cle);
  if (it == table.end() || it->verifiee) return it;
  const std::optional<bool> inchangees = fichiers_inchanges(c, it->polices);
  if (inchangees ? *inchangees : it->polices == identite_polices(f, texte)) {
    it->verifiee = true;
    return it;
  }
  table.erase(it);
  return table.end();
}

const Copie& copie(const QFont& f, const QString& run, qreal dpr) {
  Cache& c = cache_lu();
  const QString cle = cle_police(f, dpr) + QLatin1Char('|') + run;
  auto it = entree_a_jour(c, c.copies, cle, f, run);
  if (it == c.copies.end()) {
    Copie neuve = faire_copie(f, run, dpr);
    neuve.polices = identite_notee(c, f, run);
    it = c.copies.insert(cle, neuve);
    c.modifie = true;
  }
  return *it;
}

const Police& police_de(const QFont& f, qreal dpr) {
  Cache& c = cache_lu();
  const QString cle = cle_police(f, dpr);
  const QString temoin = QStringLiteral("x");
  auto it = entree_a_jour(c, c.polices, cle, f, temoin);
  if (it == c.polices.end()) {
    const QFontMetricsF fm(f);
    it = c.polices.insert(
        cle, Police{fm.ascent(), fm.descent(), QFontMetrics(f).height(), identite_notee(c, f, temoin), true});
    c.modifie = true;
  }
  return *it;
}

}  // namespace

int copies_lisibles(std::string_view octets) {
  Cache c;
  analyser(c, octets);
  return static_cast<int>(c.copies.size() + c.polices.size());
}

void definir_fichier_emoji(const std::filesystem::path& fichier) {
  Cache& c = cache();
  if (c.fichier == fichier) return;
  Cache neuf;
  neuf.actif = c.actif;
  neuf.fichier = fichier;
  c = std::move(neuf);
}

void enregistrer_emoji() {
  Cache& c = cache();
  if (!c.modifie || c.fichier.empty()) return;
  QByteArray donnees;
  QDataStream out(&donnees, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << SIGNATURE << QString::fromLatin1(qVersion()) << static_cast<qint32>(c.copies.size());
  for (auto it = c.copies.cbegin(); it != c.copies.cend(); ++it) {
    const Copie& k = it.value();
    const QImage& im = k.image;
    out << it.key() << k.avance << k.ascent << k.descent << static_cast<qint32>(k.origine.x())
        << static_cast<qint32>(k.origine.y()) << static_cast<qint32>(im.width())
        << static_cast<qint32>(im.height()) << static_cast<double>(im.isNull() ? 1.0 : im.devicePixelRatio())
        << k.polices << somme_copie(k);
    for (int r = 0; r < im.height(); ++r)
      out.writeRawData(reinterpret_cast<const char*>(im.constScanLine(r)), im.width() * 4);
  }
  out << static_cast<qint32>(c.polices.size());
  for (auto it = c.polices.cbegin(); it != c.polices.cend(); ++it)
    out << it.key() << it.value().ascent << it.value().descent << static_cast<qint32>(it.value().hauteur)
        << it.value().polices;
  out << static_cast<qint32>(c.fichiers.size());
  for (auto it = c.fichiers.cbegin(); it != c.fichiers.cend(); ++it) {
    out << it.key() << static_cast<qint32>(it.value().size());
    for (const FichierPolice& f : it.value()) out << f.chemin << f.taille << f.date;
  }
  try {
    std::error_code ec;
    std::filesystem::create_directories(c.fichier.parent_path(), ec);
    ecrire_fichier_atomique(c.fichier,
                            std::string_view(donnees.constData(), static_cast<std::size_t>(donnees.size())));
    c.modifie = false;
  } catch (const std::exception&) {
    // A cache that cannot be written is made again at the next start.
  }
}

void oublier_emoji_en_memoire() {
  Cache& c = cache();
  Cache neuf;
  neuf.actif = c.actif;
  neuf.fichier = c.fichier;
  c = std::move(neuf);
}

void copies_emoji_actives(bool actives) {
  cache().actif = actives;
}

bool a_des_emoji(const QString& texte) {
  if (!cache().actif) return false;
  for (QChar ch : texte) {
    // Every character served lies at or above U+2190 (a surrogate for the rest).
    if (ch.unicode() >= 0x2190 && (ch.isSurrogate() || servi(ch.unicode()))) return true;
  }
  return false;
}

namespace {

// One line split in runs, measured as `mesurer_ligne` says.
MesureLigne mesurer_morceaux(const QFont& police, const std::vector<Morceau>& morceaux, qreal dpr) {
  MesureLigne m;
  bool tout_emoji = true;
  std::optional<QFontMetricsF> fm;
  for (const Morceau& morceau : morceaux) {
    if (morceau.emoji) {
      const Copie& c = copie(police, morceau.texte, dpr);
      m.largeur += c.avance;
      m.ascent = std::max(m.ascent, c.ascent);
      m.descent = std::max(m.descent, c.descent);
      continue;
    }
    tout_emoji = false;
    if (!fm) fm.emplace(police);
    m.largeur += fm->horizontalAdvance(morceau.texte);
  }
  // Only a line of emoji alone leaves the font's own glyphs unloaded.
  if (tout_emoji) {
    const Police& p = police_de(police, dpr);
    if (morceaux.empty()) m.ascent = p.ascent, m.descent = p.descent;
    m.hauteur_police = p.hauteur;
  } else {
    m.ascent = std::max(m.ascent, fm->ascent());
    m.descent = std::max(m.descent, fm->descent());
    m.hauteur_police = QFontMetrics(police).height();
  }
  return m;
}

}  // namespace

MesureLigne mesurer_ligne(const QFont& police, const QString& texte, qreal dpr) {
  MesureLigne m;
  if (!a_des_emoji(texte)) {
    const QFontMetricsF fm(police);
    m.largeur = fm.horizontalAdvance(texte);
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    // With the copies off, a line of emoji is the toolkit's alone.
    if (!cache().actif && !texte.isEmpty()) std::tie(m.ascent, m.descent) = hauteurs_de_ligne(police, texte);
    m.hauteur_police = QFontMetrics(police).height();
    return m;
  }
  return mesurer_morceaux(police, decouper(texte), dpr);
}

void dessiner_ligne(QPainter& p, const QRect& zone, int alignement, const QFont& police,
                    const QString& texte) {
  const qreal dpr = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
  const std::vector<Morceau> morceaux = decouper(texte);
  const MesureLigne m = mesurer_morceaux(police, morceaux, dpr);
  qreal x = zone.x();
  if (alignement & Qt::AlignRight) {
    x += zone.width() - m.largeur;
  } else if (alignement & Qt::AlignHCenter) {
    x += (zone.width() - m.largeur) / 2;
  }
  qreal y = zone.y();
  const qreal hauteur = m.ascent + m.descent;
  if (alignement & Qt::AlignBottom) {
    y += zone.height() - hauteur;
  } else if (alignement & Qt::AlignVCenter) {
    y += (zone.height() - hauteur) / 2;
  }
  const qreal base = y + m.ascent;
  p.save();
  // Like the toolkit, clip only a line that does not fit.
  if (m.largeur > zone.width() || hauteur > zone.height()) p.setClipRect(zone, Qt::IntersectClip);
  p.setFont(police);
  for (const Morceau& morceau : morceaux) {
    if (!morceau.emoji) {
      p.drawText(QPointF(x, base), morceau.texte);
      x += QFontMetricsF(police).horizontalAdvance(morceau.texte);
      continue;
    }
    const Copie& c = copie(police, morceau.texte, dpr);
    if (c.image.isNull()) {
      p.drawText(QPointF(x, base), morceau.texte);
    } else {
      p.drawImage(QPoint(static_cast<int>(std::floor(x)) - c.origine.x(),
                         static_cast<int>(std::lround(base)) - c.origine.y()),
                  c.image);
    }
    x += c.avance;
  }
  p.restore();
}

}  // namespace nerio::app
