#include "voice/speech_output.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/console.h"
#include "core/text.h"
#include "platform/com_apartment.h"
#include "platform/thread_name.h"

namespace nerio {

// ---------------------------------------------------------------- cleaning

namespace {

constexpr std::size_t LONGUEUR_MAX_VOIX = 700;

constexpr std::array<char32_t, 19> SYMBOLES_RETIRES{
    U'*',      U'_',          U'`',          U'#',      U'|',          U'\u2022',     U'\u25CB',
    U'\u25CF', U'\u2713',     U'\u2705',     U'\u274C', U'\u26A1',     U'\U0001F3B5', U'\U0001F37D',
    U'\uFE0F', U'\U0001F49C', U'\U0001F4CD', U'\u2B50', U'\U0001F512',
};

bool est_symbole(char32_t cp) {
  for (char32_t s : SYMBOLES_RETIRES)
    if (s == cp) return true;
  return false;
}

bool est_blanc_cp(char32_t cp) {
  return cp != text::OCTET_INVALIDE && text::est_blanc(cp);
}

std::string remplacer_adresses(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t debut_reste = std::string_view::npos;
    if (s.compare(i, 7, "http://") == 0) {
      debut_reste = i + 7;
    } else if (s.compare(i, 8, "https://") == 0) {
      debut_reste = i + 8;
    }
    if (debut_reste != std::string_view::npos) {
      std::size_t j = debut_reste;
      while (j < s.size()) {
        char32_t cp = 0;
        const std::size_t n = text::lire_point(s, j, cp);
        if (est_blanc_cp(cp)) break;
        j += n;
      }
      if (j > debut_reste) {
        out += "un lien";
        i = j;
        continue;
      }
    }
    out.push_back(s[i]);
    ++i;
  }
  return out;
}

}  // namespace

std::string _texte_pour_la_voix(std::string_view texte) {
  const std::string sans_liens = remplacer_adresses(texte);
  // A run of removed symbols becomes a blank and every run of blanks one blank,
  // so any run mixing the two ends up as a single blank.
  std::string out;
  out.reserve(sans_liens.size());
  bool blanc_en_attente = false;
  for (std::size_t i = 0; i < sans_liens.size();) {
    char32_t cp = 0;
    const std::size_t n = text::lire_point(sans_liens, i, cp);
    if (est_symbole(cp) || est_blanc_cp(cp)) {
      blanc_en_attente = true;
    } else {
      if (blanc_en_attente && !out.empty()) out.push_back(' ');
      blanc_en_attente = false;
      out.append(sans_liens, i, n);
    }
    i += n;
  }
  return text::couper(out, LONGUEUR_MAX_VOIX);
}

// ---------------------------------------------------------------- voice choice

const std::vector<PreferenceVoix>& PREFERENCES_VOIX() {
  static const auto* table = new std::vector<PreferenceVoix>{
      {"fr", {"julie", "hortense", "paul", "french", "français", "fr-fr"}},
      {"en", {"zira", "david", "english", "en-us", "en-gb"}},
      {"es", {"helena", "spanish", "español", "es-es"}},
      {"de", {"hedda", "german", "deutsch", "de-de"}},
      {"pl", {"paulina", "polish", "polski", "pl-pl"}},
      {"it", {"elsa", "italian", "italiano", "it-it"}},
  };
  return *table;
}

std::optional<std::string> _choisir_voix(SpeechEngine& moteur, std::string_view code_langue) {
  const PreferenceVoix* preference = nullptr;
  for (const auto& p : PREFERENCES_VOIX())
    if (p.code == code_langue) preference = &p;
  if (preference == nullptr) return std::nullopt;

  const std::vector<VoixInstallee> voix = moteur.voix();
  std::vector<std::string> textes;
  textes.reserve(voix.size());
  for (const auto& v : voix) {
    std::string langues;
    for (const auto& l : v.langues) {
      if (!langues.empty()) langues.push_back(' ');
      langues += l;
    }
    textes.push_back(text::minuscules(v.nom + " " + v.identifiant + " " + langues));
  }
  // The preference order wins over the engine's order.
  for (std::string_view mot : preference->mots) {
    for (std::size_t i = 0; i < voix.size(); ++i) {
      if (text::contient(textes[i], mot)) {
        moteur.choisir_voix(voix[i].identifiant);
        return voix[i].identifiant;
      }
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the worker

namespace voix_detail {

struct ElementVoix {
  std::string texte;
  std::string langue;
  std::uint64_t tour = 0;
};

// Shared by the SpeechOutput and its detached workers; each worker holds a
// reference, so this outlives both the SpeechOutput and main.
struct EtatVoix {
  FabriqueMoteur fabrique;

  std::mutex _voix_start_lock;
  bool _voix_thread_en_vie = false;  // guarded by _voix_start_lock

  std::mutex file_mutex;
  std::condition_variable file_cv;
  std::deque<ElementVoix> _voix_queue;
  bool occupe = false;               // a text is being spoken
  bool ferme = false;                // the SpeechOutput is gone: workers end
  bool tenu = false;                 // the microphone is open: nothing starts
  std::uint64_t dernier_tour = 0;    // the last tour handed out
  std::uint64_t arrete_jusqu_a = 0;  // tours up to this one were stopped
  SpeechEngine* moteur = nullptr;    // the worker's engine while it lives

  bool arrete(std::uint64_t tour) const { return tour <= arrete_jusqu_a; }

  std::mutex settings_mutex;
  const Settings* settings = nullptr;  // null once the SpeechOutput is gone
};

namespace {

void _travailleur_voix(const std::shared_ptr<EtatVoix>& etat) {
  platform::nommer_fil("NeriaVoice");
  auto fin_du_travailleur = [&] {
    std::lock_guard lock(etat->_voix_start_lock);
    etat->_voix_thread_en_vie = false;
  };

  std::optional<platform::ApartementCom> com;
  std::unique_ptr<SpeechEngine> moteur;
  try {
    com.emplace();
    moteur = etat->fabrique();
    if (!moteur) throw std::runtime_error("aucun moteur de synthèse");
  } catch (...) {
    std::string raison = "erreur inconnue";
    try {
      throw;
    } catch (const std::exception& e) {
      raison = e.what();
    } catch (...) {
    }
    moteur.reset();
    com.reset();
    // Marked ended before the line is printed, so that whoever reads the line
    // and calls parler gets a fresh attempt.
    fin_du_travailleur();
    console_ligne("Voix indisponible: " + raison);
    return;
  }

  {
    std::lock_guard lock(etat->file_mutex);
    etat->moteur = moteur.get();
  }
  for (;;) {
    ElementVoix element;
    {
      std::unique_lock lock(etat->file_mutex);
      etat->file_cv.wait(lock, [&] { return etat->ferme || (!etat->tenu && !etat->_voix_queue.empty()); });
      if (etat->ferme) break;
      element = std::move(etat->_voix_queue.front());
      etat->_voix_queue.pop_front();
      etat->occupe = true;
    }
    // A stop from here on either finds this text not started (and it is
    // dropped) or cuts the engine while it speaks.
    moteur->reprendre();
    bool arrete = false;
    {
      std::lock_guard lock(etat->file_mutex);
      arrete = etat->arrete(element.tour);
    }
    // Read for each text; absent once the SpeechOutput is gone.
    std::optional<std::pair<double, double>> vitesse_volume;
    ReglagesVoix reglages_voix;
    {
      std::lock_guard lock(etat->settings_mutex);
      if (etat->settings != nullptr) {
        const Settings& s = *etat->settings;
        vitesse_volume.emplace(static_cast<double>(s.vitesse()), s.volume());
        reglages_voix = {s.lire(reglage<std::string_view>("voix_moteur")),
                         s.lire(reglage<std::string_view>("voix_adresse")),
                         s.lire(reglage<std::string_view>("voix_modele")),
                         s.lire(reglage<std::string_view>("voix_nom"))};
      }
    }
    if (vitesse_volume && !arrete) {
      try {
        moteur->regler_voix(reglages_voix);
        _choisir_voix(*moteur, element.langue);
        moteur->regler_vitesse(vitesse_volume->first);
        moteur->regler_volume(vitesse_volume->second);
        moteur->dire(element.texte);
      } catch (...) {
        // This text is dropped; the next one gets a fresh start.
        try {
          moteur->arreter();
        } catch (...) {
        }
      }
    }
    {
      std::lock_guard lock(etat->file_mutex);
      etat->occupe = false;
    }
    etat->file_cv.notify_all();
  }
  {
    std::lock_guard lock(etat->file_mutex);
    etat->moteur = nullptr;
  }
  moteur.reset();
  com.reset();
  fin_du_travailleur();
}

}  // namespace
}  // namespace voix_detail

SpeechOutput::SpeechOutput(const Settings& settings, FabriqueMoteur fabrique)
    : settings_(settings), etat_(std::make_shared<voix_detail::EtatVoix>()) {
  etat_->fabrique = std::move(fabrique);
  etat_->settings = &settings_;
}

SpeechOutput::~SpeechOutput() {
  {
    std::lock_guard lock(etat_->settings_mutex);
    etat_->settings = nullptr;
  }
  {
    std::lock_guard lock(etat_->file_mutex);
    etat_->ferme = true;
  }
  etat_->file_cv.notify_all();
}

SpeechOutput::Tour SpeechOutput::nouveau_tour() {
  std::lock_guard lock(etat_->file_mutex);
  return ++etat_->dernier_tour;
}

void SpeechOutput::parler(std::string_view texte) {
  parler(texte, nouveau_tour());
}

void SpeechOutput::parler(std::string_view texte, Tour tour) {
  if (!settings_.voix_active()) return;
  std::string propre = _texte_pour_la_voix(texte);
  if (propre.empty()) return;
  {
    std::lock_guard lock(etat_->_voix_start_lock);
    if (!etat_->_voix_thread_en_vie) {
      try {
        std::thread(voix_detail::_travailleur_voix, etat_).detach();
        etat_->_voix_thread_en_vie = true;
      } catch (const std::system_error&) {
        // No thread today: the text stays queued for the next call's worker.
      }
    }
  }
  // Only a missing value means "fr". A value of another type (a hand-edited
  // file) reads as its JSON text, no code of the table, so it gets no
  // preferences and the engine keeps its voice rather than turning French.
  std::string langue = settings_.langue();
  {
    std::lock_guard lock(etat_->file_mutex);
    if (etat_->arrete(tour)) return;  // a piece of a reply that was silenced
    etat_->_voix_queue.push_back({std::move(propre), std::move(langue), tour});
  }
  etat_->file_cv.notify_all();
}

void SpeechOutput::arreter() {
  std::lock_guard lock(etat_->file_mutex);
  etat_->_voix_queue.clear();
  etat_->arrete_jusqu_a = etat_->dernier_tour;
  if (etat_->occupe && etat_->moteur != nullptr) etat_->moteur->couper();
}

void SpeechOutput::retenir(bool tenu) {
  {
    std::lock_guard lock(etat_->file_mutex);
    etat_->tenu = tenu;
  }
  etat_->file_cv.notify_all();
}

bool SpeechOutput::attendre_silence(std::chrono::milliseconds max) {
  std::unique_lock lock(etat_->file_mutex);
  return etat_->file_cv.wait_for(lock, max, [&] { return !etat_->occupe; });
}

bool SpeechOutput::attendre_fin(std::chrono::milliseconds max) {
  std::unique_lock lock(etat_->file_mutex);
  return etat_->file_cv.wait_for(lock, max, [&] { return etat_->_voix_queue.empty() && !etat_->occupe; });
}

}  // namespace nerio
