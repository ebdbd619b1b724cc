/*
 * Turns one message into one reply and records where that reply came from. A message passes the
 * entry checks, then is offered in turn to the timers, the numbered rules, and last the knowledge
 * table and the AI service; the first to answer ends the search. The one piece of conversation
 * state is the pending restore, set or cleared from the text of each reply and read by the rules
 * at the next message. Backups and restores run one at a time under their own mutex, and an
 * exception raised while answering becomes a short apology.
 */
#include "engine/reply.h"

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/console.h"
#include "core/json_file.h"
#include "core/notes_file.h"
#include "core/path_text.h"
#include "core/plafonds.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/time_format.h"
#include "engine/commande_minuteur.h"
#include "engine/knowledge.h"
#include "engine/lecture.h"
#include "engine/silence.h"
#include "engine/system_actions.h"
#include "security/guard.h"
#include "security/guarded_copy.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"
#include "services/restaurants.h"

namespace nerio {

// Rule 3 looks up its target here by exact equality with the first field, and shows that field in
// capitals as the site's name. A target absent from the table leaves the rule without an answer,
// so the message goes on to the table and the AI.
const std::array<Site, 17> SITES{{
    {"youtube", "https://www.youtube.com/"},
    {"netflix", "https://www.netflix.com/"},
    {"spotify", "https://open.spotify.com/"},
    {"discord", "https://discord.com/"},
    {"twitter", "https://twitter.com/"},
    {"x", "https://x.com/"},
    {"tiktok", "https://www.tiktok.com/"},
    {"instagram", "https://www.instagram.com/"},
    {"facebook", "https://www.facebook.com/"},
    {"google", "https://www.google.com/"},
    {"github", "https://github.com/"},
    {"amazon", "https://www.amazon.fr/"},
    {"prime", "https://www.amazon.com/gp/video"},
    {"disney", "https://www.disneyplus.com/"},
    {"twitch", "https://www.twitch.tv/"},
    {"reddit", "https://www.reddit.com/"},
    {"wikipedia", "https://fr.wikipedia.org/"},
}};

namespace {

constexpr std::string_view SPOTIFY = "https://open.spotify.com/";
constexpr std::string_view AUCUNE_NOTE =
    "📝 Aucune note pour l'instant. Dis 'note acheter du lait' pour en prendre une.";
// Also the marker of the pending state: _fixer_drapeau compares the whole reply with this text, so
// a reply that adds anything to it would not arm the confirmation.
constexpr std::string_view INVITE_RESTAURATION =
    "⚠️ Une restauration va remplacer les fichiers actuels.\nConfirmer la restauration? (dis 'oui' pour "
    "confirmer)";

// Where an answer of the AI service came from: the model, or one of the
// client's two fixed texts.
void source_ia(SourceReponse& s, const ReponseIa& r) {
  if (r.du_modele) {
    s.genre = SourceReponse::Genre::Modele;
    s.modele = r.modele;
    s.premier_morceau = r.premier_morceau;
    return;
  }
  // Reached for a fixed text of the client, so modele and premier_morceau stay as they were. The
  // two texts differ only in the detail given: not connected, or unreachable.
  s.genre = SourceReponse::Genre::ToutFait;
  s.detail = r.texte == TEXTE_IA_NON_CONNECTEE ? std::string(DETAIL_IA_NON_CONNECTEE) : "IA injoignable";
}

// Measured on the steady clock, so a change of the system time during a reply cannot distort the
// duration.
std::chrono::milliseconds depuis(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
}

// Uniform at every reply; one generator per thread, so no lock.
std::string au_hasard(std::initializer_list<std::string_view> choix) {
  thread_local std::mt19937 gen{std::random_device{}()};
  // Both bounds are inclusive, hence size() - 1. The list must hold at least one text: with none,
  // the subtraction would wrap round to a huge index.
  std::uniform_int_distribution<std::size_t> d(0, choix.size() - 1);
  return std::string(*(choix.begin() + d(gen)));
}

// What the user reads when the browser did not open; the reason is on the console.
std::string echec_ouverture(const std::string& nom) {
  return "❌ Impossible d'ouvrir " + nom + " : le navigateur n'a pas pu être lancé.";
}

}  // namespace

bool ReplyEngine::ouvrir_site(std::string_view url) {
  const platform::Ouverture r = deps_.actions.ouvrir_url(std::string(url));
  if (!r) console_ligne("❌ Navigateur: " + std::string(url) + " non ouvert: " + r.raison);
  return r.ok;
}

ReplyEngine::ReplyEngine(Dependances deps) : deps_(std::move(deps)) {}

bool ReplyEngine::restauration_en_attente() const {
  std::lock_guard lock(drapeau_mutex_);
  return restauration_en_attente_;
}

// Any reply other than the prompt clears the flag, so a confirmation counts only for the message
// right after it. A refused message clears it as well, since its reply also comes through here.
void ReplyEngine::_fixer_drapeau(const std::string& reponse) {
  std::lock_guard lock(drapeau_mutex_);
  restauration_en_attente_ = reponse == INVITE_RESTAURATION;
}

std::string ReplyEngine::repondre(std::string_view message) {
  return repondre(message, EcouteurIa());
}

std::string ReplyEngine::repondre(std::string_view message, const EcouteurIa& ecouteur) {
  return repondre_avec_source(message, ecouteur).texte;
}

// The order of the checks matters. An invalid entry is turned away before it reaches the limiter,
// and a message over the limit is not examined further. Only what passes all of them is offered to
// the timers, the rules and the AI, and only that last part is covered by the catch.
Reponse ReplyEngine::repondre_avec_source(std::string_view message, const EcouteurIa& ecouteur) {
  const auto debut = std::chrono::steady_clock::now();
  Reponse r;
  SourceReponse& source = r.source;
  const std::string texte = valider_entree(message);
  if (texte.empty()) {
    r.texte = "⚠️ Entrée invalide.";
    source.detail = "entrée refusée";
  } else if (!deps_.limiter.autoriser()) {
    // The cast drops the fraction: a wait of 4.8 is shown as 4 seconds.
    const double attente = deps_.limiter.get_attente();
    deps_.journal.log_securite("RATE_LIMIT", "Tentative bloquée: " + text::couper(texte, 30));
    r.texte = "⏳ Trop de requêtes! Attends " + std::to_string(static_cast<long long>(attente)) + " secondes.";
    source.detail = "trop de requêtes";
  } else if (detecter_injection(texte, deps_.journal)) {
    r.texte = "🚫 Tentative d'injection détectée!";
    source.detail = "injection";
  } else if (demande_de_silence(texte)) {
    // The front ends stop the voice themselves; the reply is empty.
    source.detail = "voix arrêtée";
  } else {
    const std::string c = normaliser_texte(texte);
    try {
      // Timers come before the rules and get the text as validated, not the normalised form.
      if (auto minuteur = _minuteurs(texte)) {
        source.genre = SourceReponse::Genre::Minuteurs;
        r.texte = std::move(*minuteur);
        // This branch returns early, so it must update the flag and the duration itself; otherwise
        // a restore left pending would survive a reply about a timer.
        _fixer_drapeau(r.texte);
        source.total = depuis(debut);
        return r;
      }
      auto regle = _regles(texte, c, ecouteur, source);
      if (regle) {
        r.texte = std::move(*regle);
      } else {
        source = SourceReponse{};  // a rule that fell through answered nothing
        r.texte = _apres_regles(texte, ecouteur, source);
      }
    } catch (const std::exception& e) {
      // The exception's text goes to the console only. The source is reset because a rule may have
      // filled it before failing.
      console_ligne(std::string("❌ Erreur repondre: ") + e.what());
      r.texte = "😅 Oups, j'ai eu un petit bug! Réessaie.";
      source = SourceReponse{};
      source.detail = "erreur";
    }
  }
  _fixer_drapeau(r.texte);
  source.total = depuis(debut);
  return r;
}

// Prefers the detailed client, which reports its own origin and timing. Otherwise the progressive
// one is used when there is a listener and that client is set, and the plain one in the other
// cases.
ReponseIa ReplyEngine::_demander_ia(std::string_view question, const EcouteurIa& ecouteur) {
  if (deps_.ia_detaille) return deps_.ia_detaille(question, ecouteur);
  const auto debut = std::chrono::steady_clock::now();
  ReponseIa r;
  r.texte = ecouteur && deps_.ia_progressif ? deps_.ia_progressif(question, ecouteur) : deps_.ia(question);
  // Without the detailed client, the origin is deduced by comparing the answer with the two fixed
  // texts. An absent or empty answer passes this test too, so callers check for one before
  // trusting du_modele.
  r.du_modele = r.texte != TEXTE_IA_NON_CONNECTEE && r.texte != TEXTE_IA_INJOIGNABLE;
  r.total = depuis(debut);
  return r;
}

bool ReplyEngine::_precise() const {
  return deps_.settings != nullptr && deps_.settings->lire(reglage<bool>("comprehension_precise"));
}

// Reads the message with the precise or the literal reader, then carries out the rule it names. An
// absent result means that no rule answered, either because none was recognised or because its
// case ended in a break; the caller then discards the source filled here.
std::optional<std::string> ReplyEngine::_regles(const std::string& texte, const std::string& c,
                                                const EcouteurIa& ecouteur, SourceReponse& source) {
  // Read once and handed to the reader, which needs the pending state to interpret the message:
  // rule 20 asks for confirmation and rule 21 performs the restore.
  const bool en_attente = restauration_en_attente();
  const auto lu = _precise() ? lire_precis(texte, en_attente) : lire_litteral(texte, c, en_attente);
  if (!lu) return std::nullopt;
  source = SourceReponse{};
  source.genre = SourceReponse::Genre::Regle;
  source.regle = lu->regle;
  source.declencheur = lu->declencheur;

  switch (lu->regle) {
    case 1:
      return "⚠️ Je ne peux pas t'aider avec ça.";
    case 2:
      deps_.actions.fermer_navigateur();
      if (lu->cible == "tout") return "✅ Tous les navigateurs fermés!";
      return "✅ " + text::majuscules(lu->cible) + " fermé!";
    case 3:
      for (const auto& site : SITES) {
        if (site.mot != lu->cible) continue;
        const std::string nom = text::majuscules(site.mot);
        if (!ouvrir_site(site.url)) return echec_ouverture(nom);
        return "✅ " + nom + " ouvert!";
      }
      break;
    case 4: {
      // The question sent is fixed; the user's own words do not reach the model here.
      const auto r = _demander_ia("Résume les actualités du jour en 5 lignes", ecouteur);
      if (!r.texte || r.texte->empty()) return std::string("❌ Erreur news");
      // Replaces the genre Regle by the origin of the AI's text, while regle and declencheur keep
      // saying which rule asked for it.
      source_ia(source, r);
      return *r.texte;
    }
    case 5:
      return "📊 AGENTS NERIA:\n\n🎬 Sefa → Vidéo et contenus ✅\n⌨ Dravo → Code et ingénierie ✅";
    case 6:
      return "🕐 Il est " + format_heure_locale("%H:%M:%S") + "!";
    case 7:
      return "📅 " + _date() + "!";
    case 8:
      return lu->lister ? _lire_notes() : _prendre_note(lu->cible);
    case 9:
      return au_hasard({"Yo! ⚡ Quoi de neuf?", "Salut! 😎 Ça va?", "Hey! 💪 Je suis là!"});
    case 10:
      return au_hasard({"Super bien! 💪 Et toi?", "Ça roule! 😎", "Top! ⚡ Et toi?"});
    case 11:
      return "Moi ça va! 💪 Mes agents bossent!";
    case 12:
      return "😢 Ça va aller! 💪 Je suis là!";
    case 13:
      return "😔 On fait quoi alors? YouTube, Netflix, on discute?";
    case 14:
      return au_hasard({"De rien! 😊", "Avec plaisir! 💪"});
    case 15:
      return "À bientôt! 👋";
    case 16:
      if (lu->lister) return _lister_restaurants(lu->cible);
      return "🍽️ Dis 'trouve-moi un kebab' ou 'montre les restaurants'!";
    case 17:
      return _lister_fidelite();
    case 18:
      if (!ouvrir_site(SPOTIFY)) return echec_ouverture("Spotify");
      return "🎵 Spotify ouvert! Écoute ta musique!";
    case 19:
      return _copier(false);
    case 20:
      // Only asks. Returned unchanged, this text makes _fixer_drapeau arm the confirmation for the
      // next message.
      return std::string(INVITE_RESTAURATION);
    case 21:
      return _copier(true);
    case 22:
      return "C'est NERIO! ⚡ Ton assistant IA!";
    case 23:
      return au_hasard({"Pourquoi les plongeurs plongent en arrière? Sinon tombent dans le bateau! 😂",
                        "Qu'est-ce qu'un poisson qui parle? Un canif! 🐟",
                        "Que dit un escargot sur le dos d'une tortue? Raclette! 🐌"});
    default:
      break;
  }
  return std::nullopt;
}

// Absent when there is no timer store, or when repondre_minuteur gives no answer; the message then
// goes on to the rules. The settable clock is used when one was supplied, so due times follow it,
// and the system clock otherwise.
std::optional<std::string> ReplyEngine::_minuteurs(const std::string& texte) {
  if (deps_.minuteurs == nullptr) return std::nullopt;
  const Instant maintenant = deps_.horloge ? deps_.horloge() : std::chrono::system_clock::now();
  return repondre_minuteur(texte, *deps_.minuteurs, maintenant);
}

// Starts from the folders given at construction and lets each non-empty setting replace its own
// one. Setting only dossier_sauvegarde changes where backups go and leaves the application folder
// as it was.
DossiersSauvegarde ReplyEngine::_dossiers() const {
  DossiersSauvegarde d = deps_.dossiers;
  if (deps_.settings == nullptr) return d;
  if (auto a = deps_.settings->lire(reglage<std::string_view>("dossier_application")); !a.empty())
    d.application = std::move(a);
  if (auto b = deps_.settings->lire(reglage<std::string_view>("dossier_sauvegarde")); !b.empty())
    d.sauvegarde = std::move(b);
  return d;
}

namespace {

namespace fs = std::filesystem;

// What a restore is about to replace, copied first into a dated folder of
// the data folder: every entry of `dest` that `source` holds under the same
// name. Empty when nothing would be replaced (or `source` cannot be listed:
// the copy then fails on its own). Throws when a copy cannot be made.
fs::path _garder_ce_qui_sera_remplace(const fs::path& source, const fs::path& dest, const fs::path& donnees) {
  std::error_code ec;
  std::vector<fs::path> remplaces;
  for (fs::directory_iterator it(source, ec), fin; !ec && it != fin; it.increment(ec)) {
    const fs::path cible = dest / it->path().filename();
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // entry to keep. With a and b in the source and b and c in the destination, only b is kept.
    if (fs::exists(fs::symlink_status(cible))) remplaces.push_back(cible);
  }
  if (remplaces.empty()) return {};
  const std::string base = "avant-restauration-" + format_heure_locale("%Y%m%d-%H%M%S");
  fs::path cote = donnees / base;
  // Two restores within the same second would get the same name, so a number is added until the
  // name is free: -2, then -3. An earlier set of kept files is thus not mixed with a new one.
  for (int n = 2; fs::exists(fs::symlink_status(cote)); ++n)
    cote = donnees / (base + "-" + std::to_string(n));
  fs::create_directories(cote);
  // Each entry is copied whole, folders with all their content, and links are copied as links
  // rather than followed.
  for (const fs::path& p : remplaces)
    fs::copy(p, cote / p.filename(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return cote;
}

}  // namespace

// The reply keeps the short text the user knows, and says why it failed on
// the next line; the console has the folders too.
std::string ReplyEngine::_copier(bool restaurer) {
  // Held to the end, so a backup cannot read a folder that a restore of this engine is still
  // writing.
  std::lock_guard lock(copie_mutex_);
  const DossiersSauvegarde d = _dossiers();
  const std::string& source = restaurer ? d.sauvegarde : d.application;
  const std::string& dest = restaurer ? d.application : d.sauvegarde;
  const std::string echec = restaurer ? "❌ Erreur de restauration!" : "❌ Erreur de sauvegarde!";
  if (restaurer) {
    deps_.journal.log_securite("RESTORE", "Restauration confirmée");
  } else {
    deps_.journal.log_securite("BACKUP", "Sauvegarde demandée");
  }
  std::string raison;
  // Captures raison by reference and reads it when called, so raison must be filled in before each
  // call.
  const auto rate = [&] {
    console_ligne(std::string(restaurer ? "❌ Restauration de " : "❌ Sauvegarde de ") + source + " vers " +
                  dest + ": " + raison);
    return echec + "\n" + raison;
  };
  if (source.empty() || dest.empty()) {
    raison =
        "aucun dossier de sauvegarde par défaut (HOME n'est pas défini) : choisis-en un avec le réglage "
        "dossier_sauvegarde";
    deps_.journal.log_securite("ERROR", "Erreur sauvegarde: " + raison);
    return rate();
  }
  // The first backup on a new machine has no folder to go to yet (made only
  // when there is something to copy: a missing source fails on its own).
  std::error_code ec;
  // The comma makes ec the condition rather than the result of create_directories, which is also
  // false when the folder already exists. The && comes first: without a source folder, nothing is
  // created.
  if (fs::is_directory(chemin_utf8(source), ec) && (fs::create_directories(chemin_utf8(dest), ec), ec)) {
    raison = "Impossible de créer " + dest + " : " + ec.message();
    deps_.journal.log_securite("ERROR", "Erreur sauvegarde: " + raison);
    return rate();
  }
  fs::path cote;
  if (restaurer) {
    // Nothing a restore replaces is lost: it is kept first.
    try {
      // Must finish before the copy starts: if it throws, the restore stops while the current
      // files are still untouched. The kept files go beside the notes file.
      cote = _garder_ce_qui_sera_remplace(chemin_utf8(source), chemin_utf8(dest), deps_.notes.parent_path());
    } catch (const std::exception& e) {
      raison = std::string(
                   "Restauration annulée, rien n'a été remplacé : impossible de garder les fichiers "
                   "actuels (") +
               e.what() + ")";
      deps_.journal.log_securite("ERROR", "Erreur sauvegarde: " + raison);
      return rate();
    }
  }
  // On failure the copy writes its explanation into raison, which rate then shows to the user and
  // on the console.
  if (sauvegarde_securisee(source, dest, deps_.journal, &raison)) {
    if (!restaurer) return "💾 Sauvegarde terminée vers " + d.sauvegarde + "!";
    std::string r = "🔄 Nerio restauré depuis " + d.sauvegarde + "! ✅";
    if (!cote.empty()) r += "\nCe qu'il a remplacé est gardé dans " + utf8(cote);
    return r;
  }
  // A copy that fails may already have replaced some files, so the user is told where the earlier
  // ones are.
  if (!cote.empty()) raison += "\nLes fichiers d'avant sont gardés dans " + utf8(cote);
  return rate();
}

// Without settings, the date is not put in the French form.
std::string ReplyEngine::_date() const {
  const bool francaise = deps_.settings != nullptr && deps_.settings->lire(reglage<bool>("dates_francaises"));
  return format_date(std::chrono::system_clock::now(), francaise);
}

// Tries the sources in order: a sure entry of the table, the model, an entry that is not sure, the
// client's fixed text, and last a random filler. For example, with no AI connected, an unsure
// entry still answers, and detail says why the model did not.
std::string ReplyEngine::_apres_regles(const std::string& texte, const EcouteurIa& ecouteur,
                                       SourceReponse& source) {
  const auto connu = _precise() ? trouver_connaissance_precise(texte) : trouver_connaissance(texte);
  const auto depuis_table = [&](const TrouvailleConnaissance& t) {
    source.genre = SourceReponse::Genre::Table;
    source.cle = std::string(t.entree.cle);
    source.passe = t.passe;
    return std::string(t.entree.reponse);
  };
  if (connu && connu->sure && !connu->entree.reponse.empty()) return depuis_table(*connu);
  // Precise: an entry that only shares words with the message answers when
  // the model could not (none set up, unreachable, or silent).
  const auto ia = _demander_ia(texte, ecouteur);
  // Presence is tested first because _demander_ia can mark an absent answer as coming from the
  // model.
  const bool du_modele = ia.texte && !ia.texte->empty() && ia.du_modele;
  if (!du_modele && connu && !connu->entree.reponse.empty()) {
    std::string r = depuis_table(*connu);
    if (ia.texte && !ia.texte->empty() && !ia.du_modele) {
      source.detail =
          *ia.texte == TEXTE_IA_NON_CONNECTEE ? std::string(DETAIL_IA_NON_CONNECTEE) : "IA injoignable";
    } else {
      source.detail = "IA sans réponse";
    }
    return r;
  }
  // Here the text is either the model's own or a fixed one for which the table had no entry;
  // source_ia tells them apart.
  if (ia.texte && !ia.texte->empty()) {
    source_ia(source, ia);
    return *ia.texte;
  }
  // The source stays at its default here, since neither the table nor the AI supplied the text.
  return au_hasard(
      {"Hmm, je sais pas trop! 🤔", "Bonne question! 💪 Dis-moi plus!", "Intéressant! ⚡ Tu peux préciser?"});
}

std::string ReplyEngine::_prendre_note(const std::string& note) {
  if (note.empty()) return "📝 Dis-moi quoi noter!";
  // The file gets the time before the note, as in "[14:32] acheter du lait"; the reply repeats the
  // note without it.
  const std::string ligne = "[" + format_heure_locale("%H:%M") + "] " + note;
  ajouter_note(deps_.notes, ligne);
  return "📝 Note: " + note;
}

// Every line of the file that holds something, in the file's order: the
// rule appends, so the newest come last.
std::string ReplyEngine::_lire_notes() const {
  std::error_code ec;
  if (!std::filesystem::exists(deps_.notes, ec)) return std::string(AUCUNE_NOTE);
  const auto octets = lire_fichier(deps_.notes, PLAFOND_NOTES);
  // A file that exists but cannot be read must not pass for an empty one. The exception is caught
  // in repondre_avec_source, which puts the path on the console.
  if (!octets) throw std::runtime_error("impossible de lire " + utf8(deps_.notes));
  std::string r;
  std::istringstream lignes(notes_depuis_octets(*octets));
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (!text::sans_blancs(ligne).empty()) r += ligne + "\n";
  }
  // A file holding only blank lines gets the same answer as a missing one.
  if (r.empty()) return std::string(AUCUNE_NOTE);
  return "📝 TES NOTES:\n\n" + r;
}

// An empty filter lists all the restaurants; otherwise only those the search returns for it.
std::string ReplyEngine::_lister_restaurants(const std::string& filtre) {
  const auto liste = filtre.empty() ? deps_.restaurants.get_tous_restaurants()
                                    : deps_.restaurants.rechercher_restaurants(filtre);
  if (liste.empty()) return "🍽️ Aucun restaurant trouvé pour « " + filtre + " ».";
  std::string r = "🍽️ RESTAURANTS DISPONIBLES:\n\n";
  for (const auto& resto : liste) r += resto.emoji + " " + resto.nom + " — " + resto.type + "\n";
  return r;
}

std::string ReplyEngine::_lister_fidelite() {
  std::string r = "💜 CARTES DE FIDÉLITÉ:\n\n";
  for (const auto& [nom, carte] : deps_.restaurants.get_fidelite()) {
    r += nom + ": ";
    // One filled dot per point, then empty dots up to the maximum: 3 points out of 10 give 3
    // filled, 7 empty and "(3/10)". With more points than the maximum, the second loop adds
    // nothing.
    for (int i = 0; i < carte.points; ++i) r += "●";
    for (int i = carte.points; i < carte.max; ++i) r += "○";
    r += " (" + std::to_string(carte.points) + "/" + std::to_string(carte.max) + ")\n";
  }
  return r;
}

}  // namespace nerio
