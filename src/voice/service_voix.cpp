#include "voice/service_voix.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>
#include <vector>

#include "core/console.h"
#include "core/text.h"
#include "net/cle_par_origine.h"
#include "net/diagnostic.h"
#include "net/http.h"
#include "voice/wav.h"

namespace nerio {

namespace {

std::string sans_barre(std::string_view a) {
  std::string s = text::sans_blancs(a);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Pieces of 40 ms: a cut is heard at most that late.
constexpr std::size_t MORCEAU_MS = 40;

}  // namespace

std::string corps_voix(std::string_view texte, std::string_view modele, std::string_view nom) {
  const nlohmann::json j = {{"model", std::string(modele)},
                            {"input", std::string(texte)},
                            {"voice", std::string(nom)},
                            {"response_format", "wav"}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ServiceVoix::ServiceVoix(std::unique_ptr<SortieAudio> sortie, std::unique_ptr<SpeechEngine> systeme,
                         OptionsServiceVoix options)
    : sortie_(std::move(sortie)), systeme_(std::move(systeme)), options_(std::move(options)) {
  if (!sortie_) throw std::runtime_error("voix du service : aucune sortie audio");
}

std::vector<VoixInstallee> ServiceVoix::voix() {
  return systeme_ ? systeme_->voix() : std::vector<VoixInstallee>{};
}

void ServiceVoix::choisir_voix(const std::string& identifiant) {
  if (systeme_) systeme_->choisir_voix(identifiant);
}

void ServiceVoix::regler_vitesse(double mots_par_minute) {
  if (systeme_) systeme_->regler_vitesse(mots_par_minute);
}

void ServiceVoix::regler_volume(double fraction) {
  volume_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
  if (systeme_) systeme_->regler_volume(fraction);
}

void ServiceVoix::regler_voix(const ReglagesVoix& reglages) {
  reglages_ = reglages;
}

void ServiceVoix::couper() noexcept {
  SpeechEngine::couper();
  if (systeme_) systeme_->couper();
}

void ServiceVoix::reprendre() noexcept {
  SpeechEngine::reprendre();
  if (systeme_) systeme_->reprendre();
}

std::string ServiceVoix::_dire_par_service(std::string_view texte) {
  const std::string adresse = sans_barre(reglages_.adresse);
  if (adresse.empty()) return "aucune adresse de service de voix";
  net::Requete requete;
  requete.methode = "POST";
  requete.url = adresse + "/audio/speech";
  requete.entetes = {{"Content-Type", "application/json"}, {"Accept", "audio/wav"}};
  const std::string cle = options_.cle ? options_.cle(adresse) : std::string();
  if (!cle.empty()) requete.entetes.emplace_back("Authorization", "Bearer " + cle);
  requete.corps = corps_voix(texte, text::sans_blancs(reglages_.modele), text::sans_blancs(reglages_.nom));
  requete.delai_connexion = options_.delai_connexion;
  requete.delai_donnees = options_.delai_donnees;
  requete.delai_total = options_.delai_total;
  requete.corps_max = options_.corps_max;
  requete.abandonner = [this] { return coupe(); };

  const net::Reponse r = net::envoyer(requete);
  if (coupe()) return {};  // cut while fetched: nothing of it is played
  if (r.issue == net::Issue::DelaiDepasse) return "aucune réponse à temps";
  if (r.issue == net::Issue::TropVolumineux) return "réponse trop volumineuse";
  if (r.issue != net::Issue::Statut) return "injoignable (" + net::raison_echec(r.erreur) + ")";
  const std::string statut = "HTTP " + std::to_string(r.statut);
  if (r.statut == 401 || r.statut == 403) return "clé refusée (" + statut + ")";
  if (r.statut != 200) {
    if (auto message = net::message_erreur_openai(r.corps))
      return "refus (" + statut + ") : " + net::extrait_corps(*message);
    return "refus (" + statut + ")";
  }
  auto clip = lire_wav(r.corps);
  if (!clip || clip->frequence < 4000 || clip->frequence > 192000 || clip->echantillons.empty())
    return "audio illisible (un WAV mono 16 bits était attendu)";

  if (volume_ < 1.0)
    for (auto& e : clip->echantillons) e = static_cast<std::int16_t>(std::lround(e * volume_));
  sortie_->ouvrir(clip->frequence);
  const std::size_t pas =
      std::max<std::size_t>(1, static_cast<std::size_t>(clip->frequence) * MORCEAU_MS / 1000);
  const std::span<const std::int16_t> tout(clip->echantillons);
  for (std::size_t i = 0; i < tout.size(); i += pas) {
    if (coupe()) {
      sortie_->interrompre();
      return {};
    }
    sortie_->ecrire(tout.subspan(i, std::min(pas, tout.size() - i)));
  }
  if (coupe()) {
    sortie_->interrompre();
    return {};
  }
  sortie_->terminer();
  return {};
}

void ServiceVoix::dire(std::string_view texte) {
  if (coupe()) return;
  if (reglages_.moteur == "service") {
    std::string raison;
    try {
      raison = _dire_par_service(texte);
    } catch (const std::exception& e) {
      sortie_->interrompre();
      raison = e.what();
    }
    if (raison.empty()) {
      en_echec_ = false;
      return;
    }
    if (!en_echec_ && options_.sur_echec) options_.sur_echec(raison);
    en_echec_ = true;
    if (coupe()) return;
  }
  if (systeme_) systeme_->dire(texte);
}

void ServiceVoix::arreter() {
  sortie_->interrompre();
  if (systeme_) systeme_->arreter();
}

FabriqueMoteur fabrique_moteur_avec_service(OptionsServiceVoix options) {
  return [options = std::move(options)]() -> std::unique_ptr<SpeechEngine> {
    std::unique_ptr<SpeechEngine> systeme;
    try {
      systeme = fabrique_moteur_par_defaut()();
    } catch (const std::exception&) {
      // The service alone speaks; its failures then stay silent.
    }
    return std::make_unique<ServiceVoix>(sortie_portaudio(), std::move(systeme), options);
  };
}

OptionsServiceVoix options_service_voix(const std::filesystem::path& dossier_prive,
                                        std::function<void(const std::string&)> sur_echec) {
  // Never destroyed: the detached voice thread may read it until the end.
  auto* cles = new net::ClesParOrigine(dossier_prive / "voix_cle.json", "voix_cle");
  OptionsServiceVoix o;
  o.cle = [cles](std::string_view adresse) { return cles->lire(adresse); };
  o.sur_echec = [suite = std::move(sur_echec)](const std::string& raison) {
    console_ligne("Voix du service indisponible: " + raison);
    if (suite) suite(raison);
  };
  return o;
}

}  // namespace nerio
