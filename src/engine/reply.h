#pragma once
// The reply engine: one message in, one reply out. The guard steps first, then
// 23 command and small-talk rules in order, then the knowledge base, the AI
// service and a stock answer.
#include <array>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/flux_chat.h"
#include "engine/ia_client.h"
#include "engine/minuteurs.h"
#include "engine/source_reponse.h"

namespace nerio {

class RateLimiter;
class SecurityLog;
class RestaurantStore;
class ActionsSysteme;
class Settings;

struct Site {
  std::string_view mot;
  std::string_view url;
};
// Keyword -> home page; the first keyword found wins, so the order matters.
extern const std::array<Site, 17> SITES;

struct DossiersSauvegarde {
  std::string application = "E:/quorvel-main";
  std::string sauvegarde = "C:/NERIO";
};

class ReplyEngine {
 public:
  // The AI service's answer for a question (absent when it sent null).
  using ServiceIa = std::function<std::optional<std::string>(std::string_view)>;
  // The same, handing the answer's pieces to a listener while they arrive.
  using ServiceIaProgressif = std::function<std::optional<std::string>(std::string_view, const EcouteurIa&)>;

  struct Dependances {
    RateLimiter& limiter;
    SecurityLog& journal;
    RestaurantStore& restaurants;
    ServiceIa ia;
    ActionsSysteme& actions;
    std::filesystem::path notes;  // notes.txt in the data folder
    DossiersSauvegarde dossiers{};
    ServiceIaProgressif ia_progressif{};  // empty: `ia` answers whole
    // The AI service with its model and times; when set, used instead of
    // the two above.
    std::function<ReponseIa(std::string_view, const EcouteurIa&)> ia_detaille{};
    // Read at every message: the backup folders (an empty one keeps `dossiers`'s),
    // the date's language and the way messages are understood. nullptr:
    // `dossiers`, English dates and the plain reading.
    const Settings* settings = nullptr;
    // Timers, alarms and reminders, answered before the rules and never
    // sent to the model. nullptr: those messages go through the chain.
    MagasinMinuteurs* minuteurs = nullptr;
    Horloge horloge{};  // empty: the system's clock
  };

  explicit ReplyEngine(Dependances deps);

  // Blocks until the reply is ready. Throws when the guard steps cannot write
  // the security log: the message then has no reply.
  std::string repondre(std::string_view message);
  // The same; an answer of the AI service also reaches `ecouteur` piece by
  // piece while it arrives (rules and the knowledge base answer whole).
  std::string repondre(std::string_view message, const EcouteurIa& ecouteur);
  // The same reply with what gave it and how long it took.
  Reponse repondre_avec_source(std::string_view message, const EcouteurIa& ecouteur = {});

  bool restauration_en_attente() const;

 private:
  std::optional<std::string> _regles(const std::string& texte, const std::string& c,
                                     const EcouteurIa& ecouteur, SourceReponse& source);
  std::string _apres_regles(const std::string& texte, const EcouteurIa& ecouteur, SourceReponse& source);
  ReponseIa _demander_ia(std::string_view question, const EcouteurIa& ecouteur);
  std::optional<std::string> _minuteurs(const std::string& texte);
  std::string _prendre_note(const std::string& note);
  std::string _lire_notes() const;
  std::string _lister_restaurants(const std::string& filtre);
  std::string _lister_fidelite();
  DossiersSauvegarde _dossiers() const;
  std::string _copier(bool restaurer);  // the backup, or the restore when `restaurer`
  std::string _date() const;
  void _fixer_drapeau(const std::string& reponse);
  bool _precise() const;                   // comprehension_precise, read at every message
  bool ouvrir_site(std::string_view url);  // false, and the reason on the console, when it failed

  Dependances deps_;
  mutable std::mutex drapeau_mutex_;
  bool restauration_en_attente_ = false;
  std::mutex copie_mutex_;  // one backup or restore at a time
};

}  // namespace nerio
