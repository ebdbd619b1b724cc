/*
 * Keeps the pending timers in a JSON file and supplies the clock that decides when they are due.
 * Changes go through modifier, which holds the file while it parses it, lets a callback edit the
 * state and writes it back only when the callback reports a change. Reads skip that step and parse
 * the text again, so no list is cached between calls. The list is sorted by due time on parsing
 * and after an addition, and prochaine_echeance relies on that order.
 */
#include "engine/minuteurs.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/console.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "platform/environment.h"

namespace nerio {

using Json = nlohmann::ordered_json;

namespace {

// Indexed by the value of GenreMinuteur when writing and searched to get that value back, so the
// order must stay that of the enum: Reveil is 1 and "reveil" stands at index 1.
constexpr std::string_view NOMS_GENRES[] = {"minuteur", "reveil", "rappel"};

// Drops the fraction of a second: a timer due at 10:00:05.7 is read back as due at 10:00:05.
std::int64_t secondes(Instant t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

Instant instant(std::int64_t s) {
  return Instant(std::chrono::duration_cast<Instant::duration>(std::chrono::seconds(s)));
}

std::optional<std::int64_t> entier(const Json& o, const char* cle) {
  const auto it = o.find(cle);
  if (it == o.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(it->get<std::uint64_t>());
  return std::nullopt;
}

// Stable, so timers due at the same instant keep the order they were added in.
void trier(std::vector<Minuteur>& liste) {
  std::stable_sort(liste.begin(), liste.end(),
                   [](const Minuteur& a, const Minuteur& b) { return a.echeance < b.echeance; });
}

// Applies one change to the file as it is on disk, under its lock.
template <class Changement>
auto modifier(const std::filesystem::path& fichier, Changement changement) {
  FichierPartage partage(fichier, PLAFOND_MINUTEURS);
  EtatMinuteurs etat;
  if (const auto texte = partage.lire()) {
    etat = minuteurs_depuis_texte(*texte);
    if (!etat.lisible) {
      partage.illisible();
      etat = EtatMinuteurs{};
    }
  }
  // The write comes before the return: if it throws, the caller gets no result, so ajouter does
  // not report a timer that was not stored.
  auto [resultat, change] = changement(etat);
  if (change) partage.ecrire(minuteurs_en_texte(etat.liste, etat.prochain_id));
  return resultat;
}

}  // namespace

std::string minuteurs_en_texte(const std::vector<Minuteur>& liste, std::int64_t prochain_id) {
  Json racine = Json::object();
  racine["prochain_id"] = prochain_id;
  Json tableau = Json::array();
  for (const auto& m : liste) {
    Json o = Json::object();
    o["id"] = m.id;
    o["genre"] = NOMS_GENRES[static_cast<std::size_t>(m.genre)];
    o["objet"] = m.objet;
    o["duree"] = m.duree.count();
    o["echeance"] = secondes(m.echeance);
    o["cree"] = secondes(m.cree);
    tableau.push_back(std::move(o));
  }
  racine["minuteurs"] = std::move(tableau);
  // With the replace handler, invalid UTF-8 in an objet is substituted; the strict default would
  // make dump throw and the change would be lost.
  return avec_fins_de_ligne(racine.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace));
}

EtatMinuteurs minuteurs_depuis_texte(std::string_view texte) {
  EtatMinuteurs etat;
  const Json racine = analyser_json(texte);
  if (!racine.is_object()) {
    etat.lisible = false;
    return etat;
  }
  // Without this array the whole text counts as unreadable. A bad record inside it is only
  // skipped, and disappears from the file at the next change written.
  const auto tableau = racine.find("minuteurs");
  if (tableau == racine.end() || !tableau->is_array()) {
    etat.lisible = false;
    return etat;
  }
  // The next id must exceed those in the list: prochain_id 3 with records 2 and 7 gives max(3, 8)
  // = 8. The stored number counts too, since it keeps the id of a removed timer from being reused.
  std::int64_t plus_grand = 0;
  for (const Json& o : *tableau) {
    if (!o.is_object()) continue;
    const auto id = entier(o, "id");
    const auto echeance = entier(o, "echeance");
    const auto genre = o.find("genre");
    if (!id || !echeance || genre == o.end() || !genre->is_string()) continue;
    Minuteur m;
    const auto nom = genre->get<std::string>();
    const auto g = std::find(std::begin(NOMS_GENRES), std::end(NOMS_GENRES), nom);
    if (g == std::end(NOMS_GENRES)) continue;
    m.genre = static_cast<GenreMinuteur>(g - std::begin(NOMS_GENRES));
    m.id = *id;
    m.echeance = instant(*echeance);
    m.cree = instant(entier(o, "cree").value_or(*echeance));
    m.duree = std::chrono::seconds(std::max<std::int64_t>(0, entier(o, "duree").value_or(0)));
    if (const auto ob = o.find("objet"); ob != o.end() && ob->is_string()) m.objet = ob->get<std::string>();
    plus_grand = std::max(plus_grand, m.id);
    etat.liste.push_back(std::move(m));
  }
  // A hand-edited number below the ones in use must not hand out an id twice.
  etat.prochain_id = std::max(entier(racine, "prochain_id").value_or(1), plus_grand + 1);
  trier(etat.liste);
  return etat;
}

Horloge horloge_du_programme() {
  const auto valeur = platform::lire_env("NERIA_HORLOGE");
  if (!valeur || valeur->empty()) return [] { return std::chrono::system_clock::now(); };
  std::tm tm{};
  int an = 0;
  int mois = 0;
  char t = 0;
  const int lus = std::sscanf(valeur->c_str(), "%d-%d-%d%c%d:%d:%d", &an, &mois, &tm.tm_mday, &t, &tm.tm_hour,
                              &tm.tm_min, &tm.tm_sec);
  tm.tm_year = an - 1900;
  tm.tm_mon = mois - 1;
  // -1 lets mktime work out whether summer time applies on that day.
  tm.tm_isdst = -1;
  const std::time_t debut =
      lus >= 6 && (t == 'T' || t == ' ') ? std::mktime(&tm) : static_cast<std::time_t>(-1);
  if (debut == static_cast<std::time_t>(-1)) {
    console_ligne("⚠️ NERIA_HORLOGE illisible (attendu AAAA-MM-JJTHH:MM) : " + *valeur);
    return [] { return std::chrono::system_clock::now(); };
  }
  // The offset is taken once: set to 09:00 when it is really 14:00, it is -5 h, and at 14:10 the
  // clock gives 09:10.
  const auto ecart = std::chrono::system_clock::from_time_t(debut) - std::chrono::system_clock::now();
  return [ecart] { return std::chrono::system_clock::now() + ecart; };
}

MagasinMinuteurs::MagasinMinuteurs(std::filesystem::path fichier) : fichier_(std::move(fichier)) {}

Minuteur MagasinMinuteurs::ajouter(Minuteur m) {
  return modifier(fichier_, [&](EtatMinuteurs& etat) {
    m.id = etat.prochain_id++;
    etat.liste.push_back(m);
    trier(etat.liste);
    return std::pair{m, true};
  });
}

std::vector<Minuteur> MagasinMinuteurs::lister() const {
  const auto texte = lire_fichier(fichier_, PLAFOND_MINUTEURS);
  if (!texte) return {};
  return minuteurs_depuis_texte(*texte).liste;
}

std::vector<Minuteur> MagasinMinuteurs::annuler(
    const std::function<std::vector<std::int64_t>(const std::vector<Minuteur>&)>& choisir) {
  return modifier(fichier_, [&](EtatMinuteurs& etat) {
    const std::vector<std::int64_t> ids = choisir(etat.liste);
    std::vector<Minuteur> retires;
    std::vector<Minuteur> gardes;
    for (auto& m : etat.liste) {
      (std::find(ids.begin(), ids.end(), m.id) != ids.end() ? retires : gardes).push_back(std::move(m));
    }
    etat.liste = std::move(gardes);
    // Must be read before retires is moved into the pair, or the removal could look empty and not
    // be written.
    const bool change = !retires.empty();
    return std::pair{std::move(retires), change};
  });
}

std::vector<Minuteur> MagasinMinuteurs::prendre_echus(Instant maintenant) {
  // Read first without the lock: the window asks every second.
  const auto prochaine = prochaine_echeance();
  if (!prochaine || *prochaine > maintenant) return {};
  // The due test is repeated on the list read under the lock: a timer the other program took since
  // the first look is no longer there, so it is not returned twice.
  return annuler([&](const std::vector<Minuteur>& liste) {
    std::vector<std::int64_t> ids;
    for (const auto& m : liste) {
      if (m.echeance <= maintenant) ids.push_back(m.id);
    }
    return ids;
  });
}

std::optional<Instant> MagasinMinuteurs::prochaine_echeance() const {
  const auto liste = lister();
  if (liste.empty()) return std::nullopt;
  return liste.front().echeance;
}

}  // namespace nerio
