/*
 * Turns what the user does and what the engine answers into changes of the feed, the stored
 * conversations and the small microphone, sign-in and download states, then tells the listeners
 * through dire(). A message leaves as an Envoi carrying its conversation and reserved place; its
 * reply comes back whole through reponse(), or in pieces through flux_recu(), flux_redessin() and
 * flux_termine(). Each of these compares that conversation with the current one before showing
 * anything. Cards that change later are remembered by id and found again with index_de(), because
 * indexes shift when old entries are dropped. Nothing here takes a lock except inside FluxReponse,
 * so the calls belong on the UI thread.
 */
#include "app/model/session.h"

#include <algorithm>

#include "app/model/qtexte.h"
#include "core/mise_de_cote.h"
#include "core/path_text.h"
#include "core/text.h"
#include "core/time_format.h"
#include "engine/silence.h"

namespace nerio::app {

namespace {

// Titles double as keys: ajouter_carte_unique() looks for a card with the same title and actions_
// maps it to the button's action, so two kinds of one-time card must not share one.
const QString TITRE_CONFIGURER = QStringLiteral("Configurer un service IA");

}  // namespace

// The members are initialised in the order the class declares them, so options_ is ready when
// conversations_ reads its clock. The parameter has been moved from by then, hence
// options_.horloge and not options.horloge.
ModeleSession::ModeleSession(std::filesystem::path fichier_conversations, Options options)
    : options_(std::move(options)), conversations_(std::move(fichier_conversations), options_.horloge) {}

// Ids count up from 0 and are not reused, so 0 is a real listener here, unlike the feed's ids
// where 0 means none.
std::size_t ModeleSession::ajouter_ecouteur(Ecouteur ecouteur) {
  ecouteurs_.emplace_back(prochain_ecouteur_, std::move(ecouteur));
  return prochain_ecouteur_++;
}

void ModeleSession::retirer_ecouteur(std::size_t id) {
  std::erase_if(ecouteurs_, [id](const auto& e) { return e.first == id; });
}

void ModeleSession::dire(Changement c, std::size_t index) {
  // A copy: a listener may add or remove listeners while it is told.
  const auto ecouteurs = ecouteurs_;
  // The copy fixes who hears this change: a listener added meanwhile waits for the next one, and
  // one removed meanwhile may still be called this time, so what it captured must outlive the
  // round.
  for (const auto& [id, ecouteur] : ecouteurs) ecouteur(c, index);
}

QString ModeleSession::heure() const {
  return q(format_heure_locale("%H:%M:%S", options_.horloge()));
}

// The time and id the caller put in are overwritten. Ids start at 1, which leaves 0 free to mean
// "no card" in carte_micro_, carte_telechargement_ and FluxReponse::bulle.
std::uint64_t ModeleSession::ajouter(Activite a) {
  a.time = heure();
  a.id = ++dernier_id_;
  // A loop and not a single drop, because ouvrir_conversation() fills the feed without a cap: with
  // 80 messages shown and a limit of 50, the next entry makes 81 and 31 leave from the front.
  activites_.push_back(std::move(a));
  while (activites_.size() > static_cast<std::size_t>(MAX_ACTIVITES)) activites_.pop_front();
  dire(Changement::fil);
  return dernier_id_;
}

// The index holds only until the feed next changes, so callers look it up again each time. Id 0
// skips the loop altogether; otherwise the test comes before the decrement, so three entries are
// visited as 2, 1, 0 and an empty feed ends at once.
std::optional<std::size_t> ModeleSession::index_de(std::uint64_t id) const {
  // From the newest: an entry that changes is almost always among the last.
  for (std::size_t i = activites_.size(); id != 0 && i-- > 0;) {
    if (activites_[i].id == id) return i;
  }
  return std::nullopt;
}

void ModeleSession::fichier_mis_de_cote(const std::string& fichier, const std::string& copie) {
  // Past its cap is no sign of damage: a file that grew too big says so.
  if (raison_de_la_copie(chemin_utf8(copie)) == RaisonMiseDeCote::trop_gros) {
    // Both names go into a single arg() call, which replaces the markers in one pass: a file name
    // that itself holds "%2" is left as it is.
    ajouter(Activite::carte(QStringLiteral("⚠️"), QStringLiteral("Fichier trop gros"),
                            QStringLiteral("%1 était trop gros pour être relu : gardé sous %2, un fichier neuf "
                                           "le remplace.")
                                .arg(q(fichier), q(copie)),
                            Statut::erreur, {}));
    return;
  }
  ajouter(Activite::carte(QStringLiteral("⚠️"), QStringLiteral("Fichier illisible"),
                          QStringLiteral("%1 était illisible : gardé sous %2, un fichier neuf le remplace.")
                              .arg(q(fichier), q(copie)),
                          Statut::erreur, {}));
}

void ModeleSession::historique_fusionne() {
  if (conversations_.recevoir()) dire(Changement::historique);
}

// Either count may be 0 and its part is then left out; "et" joins them only when both are there.
void ModeleSession::historique_coupe(std::size_t conversations, std::size_t messages) {
  QString texte = QStringLiteral("L'historique allait dépasser 64 Mio, la taille qu'il peut relire : ");
  if (conversations > 0) texte += QStringLiteral("les %1 plus anciennes conversations ").arg(conversations);
  if (conversations > 0 && messages > 0) texte += QStringLiteral("et ");
  if (messages > 0) texte += QStringLiteral("les %1 plus anciens messages ").arg(messages);
  // The ending agrees with what was named: masculine as soon as messages are mentioned, feminine
  // for conversations alone. With 2 and 5 the card ends "les 2 plus anciennes conversations et les
  // 5 plus anciens messages n'y sont plus gardés."
  texte += messages > 0 ? QStringLiteral("n'y sont plus gardés.") : QStringLiteral("n'y sont plus gardées.");
  ajouter(Activite::carte(QStringLiteral("⚠️"), QStringLiteral("Historique allégé"), texte, Statut::erreur, {}));
}

// The chained arg() calls fill the lowest marker left each time, so their order must follow %1,
// %2, %3. The file name goes last, so a marker inside it cannot catch a later value.
void ModeleSession::historique_copie(const std::string& copie, std::size_t conversations) {
  ajouter(Activite::carte(QStringLiteral("🗂️"), QStringLiteral("Historique mis de côté"),
                          QStringLiteral("conversations.json contenait %1 conversations : les %2 plus récentes "
                                         "restent, toutes sont gardées sous %3.")
                              .arg(conversations)
                              .arg(historique::MAX_FICHIER)
                              .arg(q(copie)),
                          Statut::terminee, {}));
}

// The feed is emptied before anyone is told, so listeners read the new state. The ids of running
// cards are kept: remplacer_carte() adds a fresh entry when such a card ends. The announcement
// comes last, or the clearing would take it away.
void ModeleSession::nouvelle_conversation(bool annonce) {
  activites_.clear();
  conversations_.nouvelle_conversation();
  dire(Changement::historique);
  dire(Changement::fil);
  etat_.changer_page(PAGE_ACCUEIL);
  if (annonce) {
    ajouter(Activite::carte(QStringLiteral("✨"), QStringLiteral("Nouvelle conversation"),
                            QStringLiteral("Une nouvelle discussion est prête."), Statut::terminee, {}));
  }
}

bool ModeleSession::ouvrir_conversation(const std::string& id) {
  const historique::Conversation* c = conversations_.ouvrir_conversation(id);
  if (c == nullptr) return false;
  activites_.clear();
  // Pushed directly and not through ajouter(), which would stamp the present time over the stored
  // one, drop messages past the cap and tell the listeners once per message. Any role other than
  // "user" is shown as the assistant's.
  for (const historique::MessageConversation& m : c->messages) {
    activites_.push_back(Activite::bulle(m.role == "user" ? Genre::bulle_user : Genre::bulle_assistant,
                                         q(m.texte), q(m.heure)));
  }
  dire(Changement::fil);
  etat_.changer_page(PAGE_ACCUEIL);
  return true;
}

// Goes through the conversation store and not this class's nouvelle_conversation(), which would
// clear the feed and change the page.
std::optional<std::string> ModeleSession::conversation_courante() {
  if (!conversations_.conversation_id()) {
    if (conversations_.nouvelle_conversation()) dire(Changement::historique);
  }
  return conversations_.conversation_id();
}

void ModeleSession::memoriser(const std::string& role, const std::string& texte) {
  if (const auto id = conversation_courante()) memoriser_dans(*id, role, texte);
}

void ModeleSession::memoriser_dans(const std::string& id, const std::string& role, const std::string& texte) {
  conversations_._memoriser_message(id, role, texte);
  dire(Changement::historique);
}

// Place 0 means nothing was reserved, so the reply is appended like any other message.
void ModeleSession::memoriser_reponse(const std::string& id, std::uint64_t place, const std::string& texte) {
  if (place == 0) {
    memoriser_dans(id, "assistant", texte);
    return;
  }
  conversations_._memoriser_reponse({id, place}, texte);
  dire(Changement::historique);
}

// Turns both failures, no conversation and no reservation, into 0, which memoriser_reponse() reads
// as "at the end".
std::uint64_t ModeleSession::place_apres(const std::optional<std::string>& conversation) {
  if (!conversation) return 0;
  const auto place = conversations_.reserver_reponse(*conversation);
  return place ? place->numero : 0;
}

std::optional<Envoi> ModeleSession::envoyer(std::string_view saisie) {
  std::string texte = text::sans_blancs(saisie);
  if (texte.empty()) return std::nullopt;
  // The order matters from here: memoriser() may start the conversation, so its id and the reply's
  // place can only be read afterwards, and the place must be reserved once the question is stored.
  ajouter(Activite::bulle(Genre::bulle_user, q(texte), {}));
  memoriser("user", texte);
  // Worked out before texte is moved into the Envoi below.
  const bool silence = demande_de_silence(texte);
  // Kept right after the question, however long its reply takes.
  const std::uint64_t place = place_apres(conversation_id());
  return Envoi{std::move(texte), conversation_id(), silence, place};
}

// The nerio:: prefix is needed: inside the class the plain name finds this method and hides the
// free function.
QString ModeleSession::ligne_source(const std::optional<SourceReponse>& source) const {
  if (!source || !afficher_source_) return {};
  return q(nerio::ligne_source(*source));
}

bool ModeleSession::reponse(const std::optional<std::string>& conversation, const std::string& texte,
                            const std::optional<SourceReponse>& source, std::uint64_t place) {
  // No reply will fill the place reserved at sending, so it is given up here.
  if (texte.empty()) {
    if (conversation && place != 0) conversations_.abandonner_reponse({*conversation, place});
    return false;
  }
  // Two absent ids compare equal: a message sent while no conversation could be saved is still
  // answered on screen, as long as none has been started since.
  if (conversation != conversation_id()) {
    // Another conversation is on screen: the reply joins the one it answers,
    // seen when that one is opened again.
    if (conversation) memoriser_reponse(*conversation, place, texte);
    return false;
  }
  Activite bulle = Activite::bulle(Genre::bulle_assistant, q(texte), {});
  bulle.source = ligne_source(source);
  ajouter(std::move(bulle));
  if (conversation) {
    memoriser_reponse(*conversation, place, texte);
  } else {
    // Reached only when there was no conversation at sending and there is still none; memoriser()
    // tries once more to start one.
    memoriser("assistant", texte);
  }
  // After the bubble, so that the invitation stands below the reply that prompted it.
  if (source && ia_non_connectee(*source)) inviter_service_ia();
  return true;
}

bool ModeleSession::commencer_ecoute() {
  if (micro_en_cours_) return false;
  // Set before the card is added, because ajouter() tells the listeners at once and they may ask
  // micro_en_cours().
  micro_en_cours_ = true;
  carte_micro_ = ajouter(Activite::carte(QStringLiteral("🎤"), QStringLiteral("Micro"),
                                         QStringLiteral("Parle maintenant pendant quelques secondes."),
                                         Statut::en_cours, {}));
  dire(Changement::micro);
  return true;
}

std::optional<Envoi> ModeleSession::ecoute_finie(const std::string& texte, const std::string& raison) {
  micro_en_cours_ = false;
  // Takes the id and resets the field in one step, so listeners told by remplacer_carte() already
  // see no capture card. An empty texte means failure, and raison then chooses between the two
  // explanations.
  const std::uint64_t id = std::exchange(carte_micro_, 0);
  Activite fin =
      texte.empty()
          ? Activite::carte(QStringLiteral("🎤"), QStringLiteral("Phrase non comprise"),
                            raison.empty() ? QStringLiteral("Je n'ai rien reconnu. Vérifie le micro ou "
                                                            "écris ton message.")
                                           : QStringLiteral("Écoute impossible : %1.").arg(q(raison)),
                            Statut::a_reessayer, {})
          : Activite::carte(QStringLiteral("🎤"), QStringLiteral("Tu as dit"), q(texte), Statut::compris, {});
  remplacer_carte(id, std::move(fin));
  dire(Changement::micro);
  if (texte.empty()) return std::nullopt;
  // The spoken phrase is not stored, but its reply needs a home now: the
  // user may have moved to another conversation by the time it comes.
  const auto conversation = conversation_courante();
  return Envoi{texte, conversation, demande_de_silence(texte), place_apres(conversation)};
}

ModeleSession::Suite ModeleSession::flux_recu(FluxReponse& flux) {
  // A call posted by the last pieces can arrive after flux_termine(); it must not draw over the
  // final text.
  if (flux.termine()) return {};
  // Taken before the conversation is checked, on purpose: prendre() also clears the pending
  // signal, without which FluxReponse::ajouter() would return false from then on and no later
  // batch would be announced. The sentences taken for a conversation not on screen are dropped.
  FluxReponse::Etat etat = flux.prendre();
  // Another conversation is on screen: neither shown nor spoken.
  if (flux.conversation != conversation_id()) return {};
  Suite suite{std::move(etat.phrases), std::nullopt};
  // The first piece is drawn without waiting, as is a bubble that has left the feed; the interval
  // only limits redraws of one still there.
  if (flux.bulle == 0 || !index_de(flux.bulle)) {
    dessiner_flux(flux, etat.texte);
    return suite;
  }
  if (flux.redessin_prevu) return suite;  // the redraw due will show the latest text
  const auto depuis = options_.chrono() - flux.dessinee;
  if (depuis >= INTERVALLE_DESSIN) {
    dessiner_flux(flux, etat.texte);
    return suite;
  }
  flux.redessin_prevu = true;
  // Rounded up so the redraw never comes early: 19.4 ms after the last drawing, 30.6 ms remain and
  // 31 are asked for. Until flux_redessin() clears the flag, later batches only hand over their
  // sentences, so the caller must make that call.
  suite.redessin = std::chrono::ceil<std::chrono::milliseconds>(INTERVALLE_DESSIN - depuis);
  return suite;
}

void ModeleSession::flux_redessin(FluxReponse& flux) {
  // Cleared even when nothing is drawn; otherwise a user who left and came back would see the
  // bubble stay still. The text is read with texte() and not prendre(), which would take sentences
  // that are still to be spoken.
  flux.redessin_prevu = false;
  if (!flux.termine() && flux.conversation == conversation_id()) dessiner_flux(flux, flux.texte());
}

std::vector<std::string> ModeleSession::flux_termine(FluxReponse& flux, const std::string& reponse,
                                                     const std::optional<SourceReponse>& source) {
  // Comes first because it marks the stream as ended, which turns any flux_recu() or
  // flux_redessin() still due into a no-op. The held sentences are discarded if the conversation
  // is no longer current.
  std::vector<std::string> reste = flux.terminer();
  if (flux.conversation != conversation_id()) {
    // As a whole reply would: stored with the conversation it answers.
    if (flux.conversation) memoriser_reponse(*flux.conversation, flux.place, reponse);
    return {};
  }
  dessiner_flux(flux, reponse, ligne_source(source));
  if (flux.conversation) {
    memoriser_reponse(*flux.conversation, flux.place, reponse);
  } else {
    memoriser("assistant", reponse);
  }
  return reste;
}

// Callers drawing a partial text leave source empty; only flux_termine() passes the line. The
// drawing time is noted on both paths, since flux_recu() measures its interval from it.
void ModeleSession::dessiner_flux(FluxReponse& flux, const std::string& texte, const QString& source) {
  flux.dessinee = options_.chrono();
  if (const auto i = index_de(flux.bulle)) {
    Activite& a = activites_[*i];
    a.texte = q(texte);
    a.source = source;
    dire(Changement::entree, *i);
    return;
  }
  // The first piece, or the feed was emptied or replaced meanwhile (the
  // conversation opened again): a bubble at the end.
  Activite bulle = Activite::bulle(Genre::bulle_assistant, q(texte), {});
  bulle.source = source;
  // The new id replaces the old one, so the next pieces grow this bubble instead of adding
  // another.
  flux.bulle = ajouter(std::move(bulle));
}

// Resets the status so that the failure of an earlier attempt is not shown on opening.
void ModeleSession::dialogue_ouvert() {
  connexion_.dialogue = true;
  connexion_.statut = StatutConnexion::securise;
  dire(Changement::connexion);
}

// The button is left as it is: a flow may still be running, and if it fails now
// connexion_echouee() reports it with a card.
void ModeleSession::dialogue_ferme() {
  if (!connexion_.dialogue) return;
  connexion_.dialogue = false;
  dire(Changement::connexion);
}

// Without the client file the button stays as it was, and with no dialog open nothing changes and
// nobody is told: the caller has only the false to go by.
bool ModeleSession::commencer_connexion(bool client_present) {
  if (!client_present) {
    if (connexion_.dialogue) {
      connexion_.statut = StatutConnexion::configuration_manquante;
      dire(Changement::connexion);
    }
    return false;
  }
  connexion_.bouton_actif = false;
  if (connexion_.dialogue) connexion_.statut = StatutConnexion::navigateur;
  dire(Changement::connexion);
  return true;
}

void ModeleSession::connexion_reussie() {
  connexion_.bouton_actif = true;
  connexion_.dialogue = false;
  dire(Changement::connexion);
}

void ModeleSession::connexion_echouee(const QString& message) {
  connexion_.bouton_actif = true;
  if (connexion_.dialogue) {
    connexion_.statut = StatutConnexion::echec;
    connexion_.message = message;
  } else {
    ajouter(
        Activite::carte(QStringLiteral("⚠️"), QStringLiteral("Connexion"), message, Statut::erreur, {}));
  }
  dire(Changement::connexion);
}

QString ModeleSession::texte_connexion() const {
  switch (connexion_.statut) {
    case StatutConnexion::securise:
      return QStringLiteral("🔒 Connexion sécurisée par Google");
    case StatutConnexion::configuration_manquante:
      return QStringLiteral("⚠️ Configuration Google manquante");
    case StatutConnexion::navigateur:
      return QStringLiteral("🌐 Termine la connexion dans ton navigateur...");
    // Leaves the switch for the last return, the only one that uses connexion_.message, set
    // together with this status.
    case StatutConnexion::echec:
      break;
  }
  return QStringLiteral("⚠️ ") + connexion_.message;
}

bool ModeleSession::commencer_telechargement(const QString& texte) {
  if (carte_telechargement_ != 0) return false;
  Activite carte = Activite::carte(QStringLiteral("⬇️"), TITRE_TELECHARGEMENT, texte, Statut::en_cours, {});
  carte.bouton = QStringLiteral("Annuler");
  // Registered before the card is added, so a listener drawing the new entry already finds its
  // button's action.
  actions_[TITRE_TELECHARGEMENT] = ACTION_ANNULER_TELECHARGEMENT;
  carte_telechargement_ = ajouter(std::move(carte));
  return true;
}

void ModeleSession::progres_telechargement(const QString& texte) {
  const auto i = index_de(carte_telechargement_);
  // An unchanged text causes no redraw. A card that has left the feed is not brought back by
  // progress; only telechargement_fini() adds one again.
  if (!i || activites_[*i].texte == texte) return;
  activites_[*i].texte = texte;
  dire(Changement::entree, *i);
}

void ModeleSession::telechargement_fini(bool reussi, const QString& texte) {
  const std::uint64_t id = std::exchange(carte_telechargement_, 0);
  actions_.erase(TITRE_TELECHARGEMENT);
  Activite fin = Activite::carte(reussi ? QStringLiteral("✅") : QStringLiteral("⚠️"), TITRE_TELECHARGEMENT, texte,
                                 reussi ? Statut::terminee : Statut::erreur, {});
  remplacer_carte(id, std::move(fin));
}

// A running card's own entry changes; one that left the feed meanwhile (a
// conversation opened, 50 newer entries) is followed by a new one.
void ModeleSession::remplacer_carte(std::uint64_t id, Activite fin) {
  if (const auto i = index_de(id)) {
    // The card keeps its start time and its id, so it stays the same entry for anyone holding that
    // id.
    fin.time = activites_[*i].time;
    fin.id = id;
    activites_[*i] = std::move(fin);
    dire(Changement::entree, *i);
  } else {
    ajouter(std::move(fin));
  }
}

// A finished card still in the feed counts too, since finir_carte_unique() keeps its title; the
// offer can return only after it has left.
bool ModeleSession::ajouter_carte_unique(Activite carte, std::string action) {
  // One is enough: every further occasion would repeat it.
  if (std::any_of(activites_.begin(), activites_.end(),
                  [&](const Activite& a) { return a.genre == Genre::carte && a.titre == carte.titre; }))
    return false;
  actions_[carte.titre] = std::move(action);
  ajouter(std::move(carte));
  return true;
}

bool ModeleSession::inviter_service_ia() {
  Activite carte = Activite::carte(
      QStringLiteral("🧠"), TITRE_CONFIGURER,
      QStringLiteral("Aucune clé ni aucun serveur n'est réglé. Indique un serveur local (Ollama, llama.cpp, "
                     "LM Studio…) ou une clé dans Paramètres, section « 🧠 SERVICE IA »."),
      Statut::autre, {});
  // Replaces the status words set by Activite::carte() with ones of this card's own.
  carte.status = QStringLiteral("À RÉGLER");
  carte.bouton = QStringLiteral("Ouvrir les réglages IA");
  return ajouter_carte_unique(std::move(carte), ACTION_SERVICE_IA);
}

bool ModeleSession::proposer_comprehension_precise() {
  Activite carte = Activite::carte(
      QStringLiteral("🎯"), QString::fromUtf8(TITRE_COMPREHENSION_PRECISE),
      QStringLiteral("Le modèle répond. Avec la compréhension précise, les commandes ne partent que si tu "
                     "les demandes et tes questions vont au modèle plutôt qu'à la table intégrée."),
      Statut::autre, {});
  carte.status = QStringLiteral("SUGGESTION");
  carte.bouton = QStringLiteral("Activer la compréhension précise");
  return ajouter_carte_unique(std::move(carte), ACTION_COMPREHENSION_PRECISE);
}

bool ModeleSession::finir_carte_unique(const QString& titre, const QString& suite) {
  for (std::size_t i = activites_.size(); i-- > 0;) {
    Activite& a = activites_[i];
    if (a.genre != Genre::carte || a.titre != titre) continue;
    // statut is the state and status its wording; they are separate fields and have to be changed
    // together.
    a.statut = Statut::terminee;
    a.status = texte_statut(Statut::terminee);
    a.bouton.clear();
    a.texte += QStringLiteral(" — ") + suite;
    actions_.erase(titre);
    dire(Changement::entree, i);
    return true;
  }
  return false;
}

std::optional<std::string> ModeleSession::action_carte(const QString& titre) const {
  const auto it = actions_.find(titre);
  if (it == actions_.end()) return std::nullopt;
  return it->second;
}

ModeleSession::Alerte ModeleSession::alerte_minuteur(const Minuteur& m, bool manque, Instant maintenant) {
  Alerte a;
  a.annonce = annonce_minuteur(m, manque, maintenant);
  Activite carte =
      Activite::carte(q(a.annonce.emoji), q(a.annonce.titre), q(a.annonce.texte), Statut::alerte, {});
  carte.bouton = QString::fromUtf8(TEXTE_ARRETER);
  carte.bouton_second = QString::fromUtf8(TEXTE_DANS_5_MIN);
  a.carte = ajouter(std::move(carte));
  // Kept whole, because repousser_alerte() builds the postponed one from it.
  alertes_[a.carte] = m;
  // The card may already have left the feed (50 at once): nothing waits then.
  std::erase_if(alertes_, [this](const auto& e) { return !index_de(e.first); });
  return a;
}

void ModeleSession::finir_alerte(std::uint64_t carte, const QString& suite) {
  // Forgotten before the listeners are told, and even when the card has left the feed, so a second
  // press finds nothing waiting.
  alertes_.erase(carte);
  const auto i = index_de(carte);
  if (!i) return;
  Activite& a = activites_[*i];
  a.statut = Statut::terminee;
  a.status = texte_statut(Statut::terminee);
  a.bouton.clear();
  a.bouton_second.clear();
  // The dash appears only after existing text: "Thé" becomes "Thé — Arrêté.", while an empty text
  // becomes "Arrêté."
  a.texte += (a.texte.isEmpty() ? QString() : QStringLiteral(" — ")) + suite;
  dire(Changement::entree, *i);
}

bool ModeleSession::arreter_alerte(std::uint64_t carte) {
  if (!alerte_en_attente(carte)) return false;
  finir_alerte(carte, QStringLiteral("Arrêté."));
  return true;
}

std::optional<Minuteur> ModeleSession::repousser_alerte(std::uint64_t carte, Instant maintenant) {
  const auto it = alertes_.find(carte);
  if (it == alertes_.end()) return std::nullopt;
  // Computed before finir_alerte(), which erases the entry and leaves the iterator invalid.
  // Nothing is scheduled here: the caller must store the returned one.
  Minuteur encore = repousser(it->second, maintenant);
  finir_alerte(carte, QStringLiteral("Reporté à %1.").arg(q(heure_courte(encore.echeance))));
  return encore;
}

}  // namespace nerio::app
