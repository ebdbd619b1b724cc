#pragma once
// The main window: it builds the columns and pages, draws the session model
// (feed, conversations, microphone, sign-in) and hands it the user's
// actions; background work hands its results back through post_to_ui.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/feed/activite.h"
#include "app/feed/feed.h"
#include "app/model/session.h"
#include "app/pages/automatisation_page.h"
#include "app/pages/conversations_page.h"
#include "app/pages/notes_page.h"
#include "app/pages/parametres_page.h"
#include "app/pages/recherche_page.h"
#include "app/pages/restaurants_page.h"
#include "app/pages/securite_page.h"
#include "app/pages/videos_page.h"
#include "app/window/dashboard.h"
#include "app/window/input_bar.h"
#include "app/window/pages_differees.h"
#include "app/window/reglages_qt.h"
#include "app/window/services.h"
#include "app/window/sidebar.h"
#include "app/window/sign_in_dialog.h"
#include "app/window/zone_notification.h"
#include "auth/google_sign_in.h"

namespace nerio {

class NerioPro : public QWidget {
  Q_OBJECT
 public:
  explicit NerioPro(ServicesNerio services, QWidget* parent = nullptr);

  int run();  // shows the window; returns when it is closed
  // The speech service failed: the system voice speaks meanwhile.
  void signaler_voix_indisponible(const QString& raison);

  // Navigation.
  void changer_page(const QString& page);
  void focus_chat();

  // Dashboard.
  void animer();
  void _changer_langue_micro();

  // Feed and history, kept by the session model.
  // An entry from texts: "Toi" and "Neria" make bubbles, the status text
  // decides the badge.
  void ajouter_activite(const QString& emoji, const QString& titre, const QString& texte,
                        const QString& status = app::texte_statut(app::Statut::terminee));
  // The program's own entries, their kind and status given as such.
  void ajouter_carte(const QString& emoji, const QString& titre, const QString& texte,
                     app::Statut statut = app::Statut::terminee);
  void ajouter_bulle(app::Genre cote, const QString& texte);
  void afficher_activites();
  void copier_texte(const QString& texte);
  void nouvelle_conversation(bool afficher_message = true);
  void ouvrir_conversation(const std::string& conversation_id);
  void _memoriser_message(const std::string& role, const std::string& texte);
  // Writes what the history still holds and waits for the disk (tests that
  // read the file; the end of the program goes through
  // app::ecrire_historiques_en_attente).
  bool ecrire_historique();
  void afficher_historique_sidebar();

  // Chat exchange.
  // A reply as it reaches the window: its text and, when the services tell,
  // what gave it.
  struct ReponseRecue {
    std::string texte;
    std::optional<SourceReponse> source;
    std::uint64_t tour = 0;  // the voice's tour taken when the message was sent
  };
  using Repondeur = std::function<std::optional<ReponseRecue>(const std::string&)>;
  void envoyer_texte();
  void demarrer_ecoute_vocale();
  // `raison`: why nothing was recognised, when the microphone says.
  void terminer(const std::string& texte, const std::string& raison = {});
  // `conversation`: the one that was current when the message was sent; the
  // model says where the reply goes, and whether it is spoken.
  void _afficher_reponse(const std::string& reponse, const std::optional<std::string>& conversation,
                         const std::optional<SourceReponse>& source = std::nullopt, std::uint64_t tour = 0,
                         std::uint64_t place = 0);
  // Background halves: they touch no widget and only post back.
  static void _capturer_commande_vocale(QPointer<NerioPro> fenetre,
                                        std::function<SpeechInput::Ecoute(int)> ecouter);
  static void _traiter(QPointer<NerioPro> fenetre, Repondeur repondre, std::string texte,
                       std::optional<std::string> conversation, std::uint64_t place = 0);

  // The voice stopped, the key held to talk, the tray.
  void arreter_voix();
  void micro_appuye();      // the global key went down: silence, then listen
  void micro_relache();     // it came up: a held key ends the phrase there
  void basculer_fenetre();  // shows or hides the window
  void quitter();           // ends the program, tray or not
  void montrer_devant();    // shown, restored and raised, from the tray too
  const platform::StatutRaccourci& statut_raccourci() const { return statut_raccourci_; }
  app::ZoneNotification* zone() const { return zone_; }

  // Restaurants.
  void afficher_restaurants(const std::vector<Restaurant>& restaurants);
  void rechercher_restaurants();
  void filtrer_restaurants(const QString& filtre);
  void ouvrir_inscription_restaurant();  // needs a stored Google sign-in

  // Google sign-in.
  void afficher_connexion_demarrage();
  void ouvrir_connexion_google();
  // Background half: touches no widget and only posts back.
  static void _connexion_google_worker(QPointer<NerioPro> fenetre, auth::OptionsConnexion options);
  void _connexion_google_ok();
  void _connexion_google_erreur(const QString& message);
  // Signed in: google_token.json exists in PRIVATE_DIR, in any form.
  bool est_connecte() const;

  // Replies that arrive in pieces (reponse_progressive): the bubble appears
  // with the first piece and grows, each sentence is spoken once complete,
  // and the whole reply is stored when it is over.
  void _montrer_flux(const std::shared_ptr<app::FluxReponse>& flux);
  void _terminer_flux(const std::shared_ptr<app::FluxReponse>& flux, const std::string& reponse,
                      const std::optional<SourceReponse>& source = std::nullopt);

  // Timers, alarms and reminders: those missed while closed shown at start,
  // then every second those due now, each an alert card, spoken, and in
  // the tray when the window is hidden.
  void verifier_minuteurs();
  // A button of an alert card: 0 "Arrêter", 1 "Dans 5 min".
  void repondre_alerte(std::uint64_t carte, int bouton);
  Instant maintenant() const;

  // The settings page, scrolled to its AI service section.
  void ouvrir_service_ia();

  // Tool pages.
  void lancer_recherche();
  void charger_notes();
  void sauver_notes();
  void scan_sec();

  // The window's state, all owned by the UI thread.
  QWidget* root() { return this; }
  const app::Palette& couleurs() const { return couleurs_; }
  app::ModeleSession& session() { return session_; }
  const app::ModeleSession& session() const { return session_; }
  QString page_courante() const { return QString::fromStdString(session_.etat().page()); }
  const std::deque<app::Activite>& activites() const { return session_.activites(); }
  const std::optional<QImage>& google_button_photo() const { return google_button_photo_; }
  bool micro_en_cours() const { return session_.micro_en_cours(); }
  // The stored conversations, newest first, and the current one's id.
  const std::vector<historique::Conversation>& conversations() const {
    return session_.conversations().conversations();
  }
  const std::optional<std::string>& conversation_id() const { return session_.conversation_id(); }
  const std::map<QString, QWidget*>& pages() const { return pages_; }

  // The window's parts; the widgets inside them are reached through these or
  // by their object names.
  app::Sidebar* sidebar() const { return sidebar_; }
  app::Cadre* centre() const { return centre_; }
  app::Cadre* dashboard() const { return dashboard_; }
  app::Dashboard* tableau() const { return tableau_; }
  app::Feed* feed() const { return feed_; }
  app::InputBar* barre() const { return barre_; }
  app::BoutonPlat* google_button() const { return sidebar_->google_button(); }
  app::Cadre* historique_sidebar() const { return sidebar_->historique_sidebar(); }
  const std::map<QString, std::pair<app::Cadre*, QLabel*>>& menu_labels() const {
    return sidebar_->menu_labels();
  }
  // Null until the page is built (after the first frame, or when first used).
  app::PageRecherche* page_rech() const { return page_rech_; }
  app::PageAutomatisation* page_auto() const { return page_auto_; }
  app::PageVideos* page_vid() const { return page_vid_; }
  app::PageNotes* page_notes() const { return page_notes_; }
  app::PageSecurite* page_sec() const { return page_sec_; }
  app::PageParametres* page_param() const { return page_param_; }
  app::PageRestaurants* page_rest() const { return page_rest_; }
  app::ConversationsPage* page_conv() const { return page_conv_; }
  // Absent (null) at start, after a sign-in, and once the user closed the dialog.
  const QPointer<app::DialogueConnexion>& login_popup() const { return login_popup_; }
  const QPointer<QLabel>& login_status() const { return login_status_; }

  const ServicesNerio& services() const { return services_; }
  Settings& settings() { return *services_.settings; }

  // Pages other than the home page are built after the first frame; these
  // build one (if still waiting) or all of them now.
  void construire_page(const QString& id);
  void construire_pages_restantes();

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void montrer_page(const QString& page);  // what the window state's listener does
  void creer_sidebar();
  std::filesystem::path dossier_cache_images() const;  // pictures prepared once, kept between runs
  void creer_dashboard();
  void creer_pages();
  void _enregistrer_page(const QString& id, QWidget* page);
  void differer_page(const QString& id, std::function<QWidget*()> fabrique);
  void _construire_page_suivante();
  QWidget* creer_page_accueil();
  QWidget* creer_page_conversations();
  QWidget* creer_page_recherche();
  QWidget* creer_page_videos();
  QWidget* creer_page_notes();
  QWidget* creer_page_securite();
  QWidget* creer_page_parametres();
  void creer_page_restaurants();
  RestaurantStore& _restaurants();
  // `tour`: the reply's, so that a stop since it was taken keeps it silent;
  // 0 for a text of its own (the speaker button).
  void _faire_parler(const std::string& texte, std::uint64_t tour = 0);
  std::uint64_t _nouveau_tour();  // 0 when the voice has no tours
  // What a message's thread calls: the engine, with a listener that brings
  // the pieces of a streamed reply to this window.
  // `conversation`: the one current when the message was sent.
  // `place`: kept for the reply in that conversation (0: at the end).
  Repondeur _repondeur(const std::optional<std::string>& conversation, std::uint64_t tour = 0,
                       std::uint64_t place = 0);
  void _ecouter_historique();  // the history writer's news, brought to the session
  // A message to the engine, on a background thread.
  void _lancer(const app::Envoi& envoi);
  void _action_carte(const QString& titre);  // a card's button was clicked
  // After a successful "Tester la connexion": the offer, unless already on.
  void _proposer_comprehension_precise();
  void _dire_dans_l_ordre(const std::vector<std::string>& phrases, std::uint64_t tour);
  // What the session model's listener does: draws what changed.
  void _dessiner(app::Changement changement, std::size_t index);
  void _dessiner_micro();
  void _dessiner_connexion();
  void _suivre_dialogue();  // tells the model when the user closed the welcome dialog
  void _reglage_change(const QString& cle);
  void _preparer_minuteurs();
  void _alerter(const Minuteur& m, bool manque);

  app::Sidebar* sidebar_ = nullptr;
  app::Cadre* centre_ = nullptr;
  app::Cadre* dashboard_ = nullptr;
  app::Dashboard* tableau_ = nullptr;
  app::Feed* feed_ = nullptr;
  app::InputBar* barre_ = nullptr;
  app::PageRecherche* page_rech_ = nullptr;
  app::PageAutomatisation* page_auto_ = nullptr;
  app::PageVideos* page_vid_ = nullptr;
  app::PageNotes* page_notes_ = nullptr;
  app::PageSecurite* page_sec_ = nullptr;
  app::PageParametres* page_param_ = nullptr;
  app::PageRestaurants* page_rest_ = nullptr;
  app::ConversationsPage* page_conv_ = nullptr;
  QPointer<app::DialogueConnexion> login_popup_;
  QPointer<QLabel> login_status_;

  ServicesNerio services_;
  app::ModeleSession session_;
  std::unique_ptr<RestaurantStore> restaurants_propres_;  // only when none was given
  app::PagesDifferees pages_differees_{
      [this](const QString& id, QWidget* page) { _enregistrer_page(id, page); }};
  std::unique_ptr<Settings> settings_propres_;  // likewise, over chemins' file
  app::SignalReglages* reglages_ = nullptr;
  bool neon_ = true;  // followed through reglages_

  void _preparer_commandes_voix();
  void _appliquer_raccourci();
  void _relier_page_parametres();
  std::unique_ptr<platform::RaccourciGlobal> raccourci_;
  platform::StatutRaccourci statut_raccourci_;
  std::chrono::steady_clock::time_point appui_micro_;
  bool ecoute_par_touche_ = false;  // the capture starting is the global key's
  app::ZoneNotification* zone_ = nullptr;
  QTimer* minuteurs_timer_ = nullptr;
  bool quitter_ = false;
  app::Palette couleurs_;
  bool listening_ = true;
  std::optional<QImage> google_button_photo_;
  std::map<QString, QWidget*> pages_;
};

}  // namespace nerio
