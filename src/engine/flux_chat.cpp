#include "engine/flux_chat.h"

#include <nlohmann/json.hpp>

#include "core/json_file.h"

namespace nerio {

namespace {

bool _blanc(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool LectureFlux::lire(std::string_view morceau) {
  if (mode_ == Mode::Inconnu) {
    // The first byte that is not blank tells a whole JSON body from events.
    std::size_t i = 0;
    while (i < morceau.size() && _blanc(morceau[i])) ++i;
    if (i == morceau.size()) {
      blancs_.append(morceau);
      return true;
    }
    mode_ = morceau[i] == '{' || morceau[i] == '[' ? Mode::Json : Mode::Flux;
  }
  if (mode_ == Mode::Json) return true;  // the HTTP layer keeps the body
  // However the body was cut, the events read the same.
  std::string avec_blancs;
  if (!blancs_.empty()) {
    avec_blancs = std::move(blancs_) + std::string(morceau);
    blancs_.clear();
    morceau = avec_blancs;
  }
  for (const std::string& donnees : sse_.lire(morceau)) {
    if (!_evenement(donnees)) return false;
  }
  return true;
}

bool LectureFlux::_evenement(const std::string& donnees) {
  std::string_view d = donnees;
  while (!d.empty() && _blanc(d.front())) d.remove_prefix(1);
  while (!d.empty() && _blanc(d.back())) d.remove_suffix(1);
  if (d == "[DONE]") {
    fin_ = true;
    return false;
  }
  const auto json = analyser_json<nlohmann::json>(d);
  if (json.is_discarded() || !json.is_object()) {
    probleme_ = "événement illisible dans le flux";
    return false;
  }
  if (const auto erreur = json.find("error"); erreur != json.end()) {
    probleme_ = "erreur du service dans le flux";
    if (erreur->is_object() && erreur->contains("message") && (*erreur)["message"].is_string())
      probleme_ += " : " + (*erreur)["message"].get<std::string>();
    return false;
  }
  const auto choix = json.find("choices");
  // Some servers end with a chunk of usage figures and no choice.
  if (choix == json.end() || !choix->is_array() || choix->empty() || !choix->front().is_object()) return true;
  const auto& premier = choix->front();
  if (const auto delta = premier.find("delta"); delta != premier.end() && delta->is_object()) {
    if (const auto contenu = delta->find("content"); contenu != delta->end() && contenu->is_string()) {
      const auto& piece = contenu->get_ref<const std::string&>();
      if (!piece.empty()) {
        texte_ += piece;
        if (ecouteur_ != nullptr && *ecouteur_) (*ecouteur_)(piece);
      }
    }
  }
  // The text is whole once a reason is given; what may follow (figures,
  // "[DONE]") is not worth waiting for.
  if (const auto raison = premier.find("finish_reason"); raison != premier.end() && raison->is_string())
    raison_fin_ = true;
  return !raison_fin_;
}

}  // namespace nerio
