#include <dlfcn.h>

#include <thread>

#include "platform/font_config.h"

namespace nerio::platform {
namespace {

// Never destroyed: a program that returns before waiting must not end on a
// thread still joinable.
std::thread& chargement() {
  static auto* t = new std::thread;
  return *t;
}

}  // namespace

void charger_config_polices() {
  if (chargement().joinable()) return;
  // Looked up in what is loaded: the toolkit brings fontconfig; neria-cli does not.
  using Init = int (*)();
  auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
  if (init == nullptr) return;
  // fontconfig sets its configuration up atomically: a toolkit call racing
  // this one is safe, only done twice.
  chargement() = std::thread([init] { init(); });
}

void attendre_config_polices() {
  if (chargement().joinable()) chargement().join();
}

namespace {

// fontconfig's own types, opaque but for the font set, whose layout is part
// of its stable interface.
struct FcFontSet {
  int nfont;
  int sfont;
  void** fonts;
};

template <class F>
F symbole(const char* nom) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, nom));
}

}  // namespace

std::vector<std::string> fichiers_police(const std::string& famille, const std::string& style) {
  using Creer = void* (*)();
  using AjouterTexte = int (*)(void*, const char*, const unsigned char*);
  using AjouterObjet = int (*)(void*, const char*);
  using Lister = FcFontSet* (*)(void*, void*, void*);
  using LireTexte = int (*)(void*, const char*, int, unsigned char**);
  using Detruire = void (*)(void*);
  using DetruireJeu = void (*)(FcFontSet*);
  const auto creer_motif = symbole<Creer>("FcPatternCreate");
  const auto ajouter_texte = symbole<AjouterTexte>("FcPatternAddString");
  const auto creer_objets = symbole<Creer>("FcObjectSetCreate");
  const auto ajouter_objet = symbole<AjouterObjet>("FcObjectSetAdd");
  const auto lister = symbole<Lister>("FcFontList");
  const auto lire_texte = symbole<LireTexte>("FcPatternGetString");
  const auto detruire_motif = symbole<Detruire>("FcPatternDestroy");
  const auto detruire_objets = symbole<Detruire>("FcObjectSetDestroy");
  const auto detruire_jeu = symbole<DetruireJeu>("FcFontSetDestroy");
  if (creer_motif == nullptr || ajouter_texte == nullptr || creer_objets == nullptr || ajouter_objet == nullptr ||
      lister == nullptr || lire_texte == nullptr || detruire_motif == nullptr || detruire_objets == nullptr ||
      detruire_jeu == nullptr)
    return {};
  std::vector<std::string> fichiers;
  void* motif = creer_motif();
  void* objets = creer_objets();
  ajouter_texte(motif, "family", reinterpret_cast<const unsigned char*>(famille.c_str()));
  if (!style.empty()) ajouter_texte(motif, "style", reinterpret_cast<const unsigned char*>(style.c_str()));
  ajouter_objet(objets, "file");
  if (FcFontSet* jeu = lister(nullptr, motif, objets)) {
    for (int i = 0; i < jeu->nfont; ++i) {
      unsigned char* fichier = nullptr;
      if (lire_texte(jeu->fonts[i], "file", 0, &fichier) == 0 && fichier != nullptr)
        fichiers.emplace_back(reinterpret_cast<const char*>(fichier));
    }
    detruire_jeu(jeu);
  }
  detruire_objets(objets);
  detruire_motif(motif);
  return fichiers;
}

}  // namespace nerio::platform
