#pragma once
// The entry point of the sign-in's HTTP server module (ecoute_module.cpp),
// which the window program opens when a sign-in starts (ecoute_differe.cpp).
#include <string>

#include "auth/loopback_server.h"

#define NERIA_ECOUTE_ENTREE "neria_ouvrir_serveur_retour"

namespace nerio::differe {

// The server listening (each connection given `delai_connexion_ms`), or nullptr with the reason in `erreur` and in
// `composant` whether a part of the installation is missing. Never throws:
// exceptions do not cross from a module to the program.
using OuvrirServeur = auth::ServeurRetour* (*)(const char* etat, long long delai_connexion_ms, std::string* erreur,
                                               bool* composant) noexcept;

}  // namespace nerio::differe
