#pragma once
// The start-up sequence shared by the window and the terminal front end, and
// the core it assembles.
#include <memory>
#include <string>

#include "core/app_paths.h"
#include "core/settings.h"
#include "engine/ia_client.h"
#include "engine/reply.h"
#include "engine/service_ia.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"
#include "services/restaurants.h"

namespace nerio {

struct Noyau {
  AppPaths chemins;
  SecurityLog journal;
  RateLimiter rate_limiter;
  RestaurantStore restaurants;
  EnvironnementIa environnement_ia;  // after .env
  std::string api_key;               // API_KEY
  Settings settings;                 // config
  Horloge horloge;                   // every timer and reminder's clock; tests may replace it
  MagasinMinuteurs minuteurs;        // minuteurs.json
  ServiceIa service_ia;              // the server, model and key of each call
  CleIa cle_reconnaissance;          // the transcription service's key, kept like the AI's
  IaClient ia;
  ReplyEngine moteur;

  struct Options {
    AppPaths chemins = determiner_chemins();
    ActionsSysteme* actions = nullptr;  // nullptr: the platform's
  };
  explicit Noyau(Options options);
};

// Runs the start-up in order: folders, guard and restaurant store, .env, key,
// the "INIT" line, settings. Throws std::runtime_error (naming the path) when a
// folder cannot be created or the log cannot be written. The core is never
// destroyed: detached threads may use it until the process ends.
Noyau& demarrer_noyau(Noyau::Options options = {});

}  // namespace nerio
