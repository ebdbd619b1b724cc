#pragma once
// One session of the window, without any widget: the feed's entries (one
// list, at most 50 kept as entries are added), which conversation each reply
// belongs to and where it is stored, the page shown, the "Micro" card of a
// capture, a streamed reply's bubble and how often it is redrawn, the
// sign-in, and the cards shown once. The window draws what this holds and
// hands it the user's actions; its listeners hear what changed.
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/activite.h"
#include "app/model/conversation_model.h"
#include "app/model/etat_fenetre.h"
#include "app/model/reponse_progressive.h"
#include "engine/commande_minuteur.h"
#include "engine/minuteurs.h"
#include "engine/source_reponse.h"

namespace nerio::app {

// At most one redraw of a growing bubble per interval: a fast stream must
// not turn into a redraw per piece.
inline constexpr std::chrono::milliseconds INTERVALLE_DESSIN{50};

// What changed, for the listeners. `entree`: the entry at that index changed
// in place (a reply that grows, a card that ends); `fil`: the list itself
// (an entry added, the list emptied or replaced).
enum class Changement { fil, entree, historique, micro, connexion };

// A message on its way to the engine: its text, the conversation its reply
// goes to (the one current when it was sent), and whether it asks the voice
// to stop now rather than once the reply comes.
struct Envoi {
  std::string texte;
  std::optional<std::string> conversation;
  bool silence = false;
  // The place kept for its reply in that conversation, right after the
  // question, whatever order replies finish in (0: none, at the end).
  std::uint64_t place = 0;
};

// The welcome dialog's status line.
enum class StatutConnexion { securise, configuration_manquante, navigateur, echec };

struct Connexion {
  bool dialogue = false;     // the welcome dialog is open
  bool bouton_actif = true;  // the sidebar's button: off from a flow's start to its outcome
  StatutConnexion statut = StatutConnexion::securise;
  QString message;  // the last failure's, for `echec`
};

class ModeleSession {
 public:
  using Horloge = std::function<std::chrono::system_clock::time_point()>;
  using Chrono = std::function<std::chrono::steady_clock::time_point()>;
  using Ecouteur = std::function<void(Changement, std::size_t index)>;

  struct Options {
    // Whether a sign-in is stored (the token file exists, in any form).
    std::function<bool()> connecte = [] { return false; };
    Horloge horloge = std::chrono::system_clock::now;  // entries' times, stored messages
    Chrono chrono = std::chrono::steady_clock::now;    // a stream's redraws
  };

  ModeleSession(std::filesystem::path fichier_conversations, Options options);
  explicit ModeleSession(std::filesystem::path fichier_conversations)
      : ModeleSession(std::move(fichier_conversations), Options{}) {}

  // Listeners are told in the order they were added; the id removes one.
  std::size_t ajouter_ecouteur(Ecouteur ecouteur);
  void retirer_ecouteur(std::size_t id);

  // The feed, oldest first.
  const std::deque<Activite>& activites() const { return activites_; }
  // Stamped "%H:%M:%S" now, given an id of its own (returned), the oldest
  // dropped past 50.
  std::uint64_t ajouter(Activite a);
  // Where the entry of that id is now; none once it left the feed.
  std::optional<std::size_t> index_de(std::uint64_t id) const;
  // A state file found unusable and kept beside itself: a card says where.
  void fichier_mis_de_cote(const std::string& fichier, const std::string& copie);
  // What the history's writer told (the window brings it to the UI thread):
  // another window's changes merged into the file, taken up here;
  void historique_fusionne();
  // the file would have passed its cap, so its oldest content was left out;
  void historique_coupe(std::size_t conversations, std::size_t messages);
  // a file of more conversations than are kept was first copied whole.
  void historique_copie(const std::string& copie, std::size_t conversations);

  // Which page is shown.
  EtatFenetre& etat() { return etat_; }
  const EtatFenetre& etat() const { return etat_; }

  // Conversations.
  const ModeleConversations& conversations() const { return conversations_; }
  ModeleConversations& conversations() { return conversations_; }
  const std::optional<std::string>& conversation_id() const { return conversations_.conversation_id(); }
  // An empty feed, a new current conversation, the home page; the card
  // "Nouvelle conversation" when `annonce`. A failed save still empties the
  // feed, as asked.
  void nouvelle_conversation(bool annonce);
  // Makes it current and shows all its messages as bubbles, then the home
  // page. False (nothing changed) when there is none.
  bool ouvrir_conversation(const std::string& id);
  // The current conversation, started now (the feed kept: it holds the
  // message just sent) when there is none; absent only when it could not be
  // saved.
  std::optional<std::string> conversation_courante();
  // Stores into the current conversation (started when there is none).
  void memoriser(const std::string& role, const std::string& texte);
  // Stores into that conversation, current or not; nothing when it is gone.
  void memoriser_dans(const std::string& id, const std::string& role, const std::string& texte);
  // A reply into that conversation at the place kept for it (0: at the end).
  void memoriser_reponse(const std::string& id, std::uint64_t place, const std::string& texte);

  // The exchange. A typed message: trimmed, nothing when blank; otherwise
  // its bubble, stored as "user", and where its reply goes.
  std::optional<Envoi> envoyer(std::string_view saisie);
  // A whole reply to a message sent to `conversation`. Stored there; shown
  // (then true: the window speaks it) only when that conversation is still
  // current. An empty reply ("stop" and the like) is neither.
  // `place`: the one its Envoi kept.
  bool reponse(const std::optional<std::string>& conversation, const std::string& texte,
               const std::optional<SourceReponse>& source = std::nullopt, std::uint64_t place = 0);
  // The grey line under a reply's bubble (the setting afficher_source).
  void set_afficher_source(bool afficher) { afficher_source_ = afficher; }
  QString ligne_source(const std::optional<SourceReponse>& source) const;

  // The microphone: one capture at a time, one card per capture.
  bool micro_en_cours() const { return micro_en_cours_; }
  // The card "Micro" (running); false, and nothing new, while one runs.
  bool commencer_ecoute();
  // The capture ended: the same card becomes what was understood, or why
  // nothing was (`raison`, when the microphone says). A phrase goes to the
  // engine (it is not stored; its reply is).
  std::optional<Envoi> ecoute_finie(const std::string& texte, const std::string& raison = {});
  std::uint64_t carte_micro() const { return carte_micro_; }

  // A reply arriving in pieces. What the window does after each batch: speak
  // `phrases`, and call flux_redessin after `redessin` when it is set.
  struct Suite {
    std::vector<std::string> phrases;
    std::optional<std::chrono::milliseconds> redessin;
  };
  // The pieces so far: the bubble appears with the first, then grows at most
  // once per INTERVALLE_DESSIN. Nothing for a reply to a conversation no
  // longer current.
  Suite flux_recu(FluxReponse& flux);
  // The redraw asked by flux_recu is due.
  void flux_redessin(FluxReponse& flux);
  // The reply is whole: stored with its conversation; when that one is
  // current, its bubble shows it all and the sentences still held are
  // returned to be spoken.
  std::vector<std::string> flux_termine(FluxReponse& flux, const std::string& reponse,
                                        const std::optional<SourceReponse>& source = std::nullopt);

  // The Google sign-in.
  bool connecte() const { return options_.connecte(); }
  const Connexion& connexion() const { return connexion_; }
  // Whether the welcome dialog is to open: no sign-in stored, none open.
  bool accueil_connexion_attendu() const { return !connecte() && !connexion_.dialogue; }
  void dialogue_ouvert();
  void dialogue_ferme();
  // A flow is asked for. False (and the dialog says why) without the
  // client file; otherwise the button is off until the outcome.
  bool commencer_connexion(bool client_present);
  void connexion_reussie();
  // In the dialog when it is open; otherwise a card "Connexion".
  void connexion_echouee(const QString& message);
  // The status line's text for the state now.
  QString texte_connexion() const;

  // The built-in recognizer's model on its way: one card whose text follows
  // the progress, with a button that stops it. False while one runs.
  bool commencer_telechargement(const QString& texte);
  bool telechargement_en_cours() const { return carte_telechargement_ != 0; }
  void progres_telechargement(const QString& texte);
  // The same card says how it ended; its button goes.
  void telechargement_fini(bool reussi, const QString& texte);

  // Cards shown once while they are in the feed, each with the action its
  // button asks for. False when that card is already in the feed.
  bool ajouter_carte_unique(Activite carte, std::string action);
  // The invitation to set up an AI service.
  bool inviter_service_ia();
  // Once a model answers "Tester la connexion": the offer to understand
  // messages precisely, with a button that turns it on.
  bool proposer_comprehension_precise();
  // The one-time card titled `titre` has done what it offered: its button
  // goes, `suite` is added to its text. False when it is no longer there.
  bool finir_carte_unique(const QString& titre, const QString& suite);
  // The action of the card titled `titre`'s button; none for other cards.
  std::optional<std::string> action_carte(const QString& titre) const;

  // A timer, alarm or reminder that is due now, or came due while the
  // program was closed (`manque`): an alert card with "Arrêter" and "Dans 5
  // min"; what to say aloud and show in the tray is returned with its id.
  struct Alerte {
    std::uint64_t carte = 0;
    AnnonceMinuteur annonce;
  };
  Alerte alerte_minuteur(const Minuteur& m, bool manque, Instant maintenant);
  // Whether the card of that id still waits for one of its two buttons.
  bool alerte_en_attente(std::uint64_t carte) const { return alertes_.count(carte) != 0; }
  // "Arrêter": the card ends. False when it was already answered.
  bool arreter_alerte(std::uint64_t carte);
  // "Dans 5 min": the card ends saying when it comes back; the one to store
  // again is returned (none when it was already answered).
  std::optional<Minuteur> repousser_alerte(std::uint64_t carte, Instant maintenant);

 private:
  void dire(Changement c, std::size_t index = 0);
  void remplacer_carte(std::uint64_t id, Activite fin);
  std::uint64_t place_apres(const std::optional<std::string>& conversation);
  void dessiner_flux(FluxReponse& flux, const std::string& texte, const QString& source = {});
  QString heure() const;

  Options options_;
  ModeleConversations conversations_;
  EtatFenetre etat_;
  std::deque<Activite> activites_;
  std::uint64_t dernier_id_ = 0;
  bool afficher_source_ = false;
  bool micro_en_cours_ = false;
  std::uint64_t carte_micro_ = 0;  // the card of the capture running
  std::uint64_t carte_telechargement_ = 0;  // the card of the model download running
  Connexion connexion_;
  std::map<QString, std::string> actions_;     // a one-time card's title, its button's action
  std::map<std::uint64_t, Minuteur> alertes_;  // alert cards not yet answered, by card id
  void finir_alerte(std::uint64_t carte, const QString& suite);
  std::size_t prochain_ecouteur_ = 0;
  std::vector<std::pair<std::size_t, Ecouteur>> ecouteurs_;
};

inline constexpr const char* TEXTE_ARRETER = "Arrêter";
inline constexpr const char* TEXTE_DANS_5_MIN = "Dans 5 min";

// The action of the invitation card's button.
inline constexpr const char* ACTION_SERVICE_IA = "service_ia";
// The action of the offer's button, and the offer's title.
inline constexpr const char* ACTION_COMPREHENSION_PRECISE = "comprehension_precise";
inline constexpr const char* TITRE_COMPREHENSION_PRECISE = "Compréhension précise";
// The model download's card: its title, its button's action.
inline const QString TITRE_TELECHARGEMENT = QStringLiteral("Modèle de reconnaissance");
inline constexpr const char* ACTION_ANNULER_TELECHARGEMENT = "annuler_telechargement";

}  // namespace nerio::app
