#include "engine/source_reponse.h"

namespace nerio {

namespace {

// Thousands apart with a narrow no-break space, as French writes them.
std::string duree(std::chrono::milliseconds d) {
  std::string chiffres = std::to_string(d.count());
  std::string out;
  const std::size_t n = chiffres.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0 && chiffres[i - 1] != '-') out += "\u202f";
    out += chiffres[i];
  }
  return out + " ms";
}

std::string regle(const SourceReponse& s) {
  return "règle " + std::to_string(s.regle) + " « " + s.declencheur + " »";
}

struct NomsPasse {
  PasseConnaissance passe;
  std::string_view json;   // as --json names it
  std::string_view ligne;  // as the grey line names it
};
constexpr NomsPasse NOMS_PASSES[] = {
    {PasseConnaissance::Alias, "alias", "alias"},
    {PasseConnaissance::Identite, "identite", "phrase d'identité"},
    {PasseConnaissance::Phrase, "phrase", "phrase entière"},
    {PasseConnaissance::Mots, "mots", "mots notés"},
};

const NomsPasse& noms(PasseConnaissance p) {
  for (const auto& n : NOMS_PASSES) {
    if (n.passe == p) return n;
  }
  return NOMS_PASSES[0];
}

}  // namespace

std::string_view nom_de_passe(PasseConnaissance p) {
  return noms(p).json;
}

std::string ligne_source(const SourceReponse& s) {
  std::string t = "Source : ";
  switch (s.genre) {
    case SourceReponse::Genre::Regle:
      t += regle(s);
      break;
    case SourceReponse::Genre::Table:
      t += "table « " + s.cle + " »";
      if (s.passe) t += ", " + std::string(noms(*s.passe).ligne);
      if (!s.detail.empty()) t += " (" + s.detail + ")";
      break;
    case SourceReponse::Genre::Minuteurs:
      t += "minuteurs et rappels";
      break;
    case SourceReponse::Genre::Modele:
      if (s.regle > 0) t += regle(s) + " → ";
      t += "modèle " + s.modele;
      if (s.premier_morceau) t += " · premier morceau " + duree(*s.premier_morceau);
      return t + " · total " + duree(s.total);
    case SourceReponse::Genre::ToutFait:
      if (s.regle > 0) t += regle(s) + " → ";
      t += "réponse toute faite";
      if (!s.detail.empty()) t += " (" + s.detail + ")";
      break;
  }
  return t + " · " + duree(s.total);
}

nlohmann::ordered_json source_en_json(const SourceReponse& s) {
  nlohmann::ordered_json j;
  switch (s.genre) {
    case SourceReponse::Genre::Regle:
      j["genre"] = "regle";
      break;
    case SourceReponse::Genre::Minuteurs:
      j["genre"] = "minuteurs";
      break;
    case SourceReponse::Genre::Table:
      j["genre"] = "table";
      j["cle"] = s.cle;
      if (s.passe) j["passe"] = nom_de_passe(*s.passe);
      if (!s.detail.empty()) j["detail"] = s.detail;
      break;
    case SourceReponse::Genre::Modele:
      j["genre"] = "modele";
      j["modele"] = s.modele;
      if (s.premier_morceau) j["premier_morceau_ms"] = s.premier_morceau->count();
      break;
    case SourceReponse::Genre::ToutFait:
      j["genre"] = "tout_fait";
      if (!s.detail.empty()) j["detail"] = s.detail;
      break;
  }
  if (s.regle > 0) {
    j["regle"] = s.regle;
    j["declencheur"] = s.declencheur;
  }
  return j;
}

}  // namespace nerio
