#pragma once
// A reply engine over a scratch folder, a limiter on a clock the test moves,
// and platform actions recorded instead of taken.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reply.h"
#include "engine/system_actions.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"
#include "services/restaurants.h"
#include "testkit/temp_dir.h"

namespace nerio {

// Records the platform actions instead of taking them.
class Enregistreur : public ActionsSysteme {
 public:
  platform::Ouverture ouvrir_url(const std::string& url) override {
    std::lock_guard l(m);
    urls.push_back(url);
    if (navigateur_absent) return {false, "xdg-open n'a pas pu être lancé: No such file or directory"};
    return {true, {}};
  }
  void fermer_navigateur() override {
    if (fermeture_impossible) throw std::runtime_error("taskkill introuvable");
    ++fermetures;
  }
  std::mutex m;
  std::vector<std::string> urls;
  std::atomic<int> fermetures{0};
  bool fermeture_impossible = false;
  bool navigateur_absent = false;
};

const char* const SANS_CLE = "🔐 L'IA doit être connectée par le propriétaire du service.";

struct Banc {
  test::TempDir dir;
  double maintenant = 1000.0;
  RateLimiter limiter{30, 60.0, [this] { return maintenant; }};
  SecurityLog journal{dir / "data" / "security.log"};
  RestaurantStore restaurants{dir / "data" / "restaurants_state.json"};
  Enregistreur actions;
  std::vector<std::string> questions_ia;
  std::optional<std::string> reponse_ia = SANS_CLE;  // the client's answer without a key
  DossiersSauvegarde dossiers{utf8(dir / "app"), utf8(dir / "backup")};
  ReplyEngine moteur{ReplyEngine::Dependances{limiter, journal, restaurants,
                                              [this](std::string_view q) {
                                                questions_ia.emplace_back(q);
                                                return reponse_ia;
                                              },
                                              actions, dir / "data" / "notes.txt", dossiers}};

  static std::string utf8(const std::filesystem::path& p) { return p.string(); }
  // A fresh window of the limiter for each message of a table.
  std::string dire(const std::string& m) {
    maintenant += 61;
    return moteur.repondre(m);
  }
};

}  // namespace nerio
