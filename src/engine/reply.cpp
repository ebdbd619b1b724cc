#include "engine/reply.h"

#include <filesystem>
#include <initializer_list>
#include <random>
#include <vector>

#include "core/console.h"
#include "core/json_file.h"
#include "core/text.h"
#include "core/time_format.h"
#include "engine/knowledge.h"
#include "engine/system_actions.h"
#include "platform/text_encoding.h"
#include "security/guard.h"
#include "security/guarded_copy.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"
#include "services/restaurants.h"

namespace nerio {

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
constexpr std::string_view INVITE_RESTAURATION =
    "⚠️ Une restauration va remplacer les fichiers actuels.\nConfirmer la restauration? (dis 'oui' pour "
    "confirmer)";

// A trigger list, folded once the way messages are.
class Declencheurs {
 public:
  Declencheurs(std::initializer_list<std::string_view> mots) {
    for (auto m : mots) mots_.push_back(plier_accents(m));
  }
  bool dans(const std::string& c) const {
    for (const auto& m : mots_) {
      if (c.find(m) != std::string::npos) return true;
    }
    return false;
  }
  // Whole words only, for the one step that destroys files.
  bool mot_dans(const std::string& c) const {
    for (const auto& m : mots_) {
      if (text::contient_mot(c, m)) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> mots_;
};

// "n'" (or "n’") starting a word: "je n'confirme", "n’importe".
bool elision_negative(std::string_view c) {
  return text::contient_en_debut_de_mot(c, "n'") || text::contient_en_debut_de_mot(c, "n\u2019");
}

// Uniform at every reply; one generator per thread, so no lock.
std::string au_hasard(std::initializer_list<std::string_view> choix) {
  thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> d(0, choix.size() - 1);
  return std::string(*(choix.begin() + d(gen)));
}

bool contient(const std::string& c, std::string_view mot) {
  return c.find(mot) != std::string::npos;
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

void ReplyEngine::_fixer_drapeau(const std::string& reponse) {
  std::lock_guard lock(drapeau_mutex_);
  restauration_en_attente_ = reponse == INVITE_RESTAURATION;
}

std::string ReplyEngine::repondre(std::string_view message) {
  return repondre(message, EcouteurIa());
}

std::string ReplyEngine::repondre(std::string_view message, const EcouteurIa& ecouteur) {
  const std::string texte = valider_entree(message);
  std::string reponse;
  if (texte.empty()) {
    reponse = "⚠️ Entrée invalide.";
  } else if (!deps_.limiter.autoriser()) {
    const double attente = deps_.limiter.get_attente();
    deps_.journal.log_securite("RATE_LIMIT", "Tentative bloquée: " + text::couper(texte, 30));
    reponse = "⏳ Trop de requêtes! Attends " + std::to_string(static_cast<long long>(attente)) + " secondes.";
  } else if (detecter_injection(texte, deps_.journal)) {
    reponse = "🚫 Tentative d'injection détectée!";
  } else {
    const std::string c = normaliser_texte(texte);
    try {
      auto regle = _regles(texte, c, ecouteur);
      reponse = regle ? std::move(*regle) : _apres_regles(texte, ecouteur);
    } catch (const std::exception& e) {
      console_ligne(std::string("❌ Erreur repondre: ") + e.what());
      reponse = "😅 Oups, j'ai eu un petit bug! Réessaie.";
    }
  }
  _fixer_drapeau(reponse);
  return reponse;
}

std::optional<std::string> ReplyEngine::_demander_ia(std::string_view question, const EcouteurIa& ecouteur) {
  if (ecouteur && deps_.ia_progressif) return deps_.ia_progressif(question, ecouteur);
  return deps_.ia(question);
}

std::optional<std::string> ReplyEngine::_regles(const std::string& texte, const std::string& c,
                                                const EcouteurIa& ecouteur) {
  static const Declencheurs danger{"hack", "pirater", "virus créer", "bomb", "attentat"};
  static const Declencheurs fermer{"ferme", "fermer"};
  static const Declencheurs ouvrir{"ouvre", "ouvrir", "lance", "allume"};
  static const Declencheurs news{"news", "nouvelles", "actu", "actualité"};
  static const Declencheurs agents{"agent", "agents"};
  static const Declencheurs heure{"heure", "quelle heure"};
  static const Declencheurs date{"date", "quel jour"};
  static const Declencheurs note{"note ", "notes", "enregistre", "prends note"};
  static const Declencheurs salut{"yo nerio", "salut nerio", "hey nerio", "yo", "salut", "hey", "bonjour"};
  static const Declencheurs ca_va{"ça va", "tu vas bien", "comment tu vas"};
  static const Declencheurs et_toi{"et toi", "toi comment"};
  static const Declencheurs triste{"je suis triste"};
  static const Declencheurs ennui{"je m'ennuie"};
  static const Declencheurs merci{"merci"};
  static const Declencheurs revoir{"au revoir", "bye", "ciao"};
  static const Declencheurs resto{"restaurant",  "kebab", "pizza",  "sushi",
                                  "boulangerie", "café",  "burger", "menu"};
  static const Declencheurs lister{"trouve", "cherche", "montre", "quels", "liste"};
  static const Declencheurs fidelite{"fidélité", "fidelite", "points", "carte fidélité"};
  static const Declencheurs musique{"musique", "de la musique", "écoute de la musique", "allume musique",
                                    "allume la musique"};
  static const Declencheurs sauvegarde{"sauvegarde", "copie", "backup"};
  static const Declencheurs restaure{"restaure", "restore", "nerio"};
  static const Declencheurs confirme{"oui", "confirme", "confirmer"};
  // "non, je ne confirme pas" holds "confirme" too: any negation keeps the files.
  static const Declencheurs negation{"non", "pas", "jamais", "annule", "ne"};
  static const Declencheurs identite{"qui es tu", "ton nom"};
  static const Declencheurs blague{"blague"};
  static constexpr std::string_view SERVICES_FERMES[] = {"youtube", "netflix", "spotify",
                                                         "discord", "twitter", "amazon"};

  if (danger.dans(c)) return "⚠️ Je ne peux pas t'aider avec ça.";
  if (fermer.dans(c)) {
    if (contient(c, "tout")) {
      deps_.actions.fermer_navigateur();
      return "✅ Tous les navigateurs fermés!";
    }
    for (auto service : SERVICES_FERMES) {
      if (contient(c, service)) {
        deps_.actions.fermer_navigateur();
        return "✅ " + text::majuscules(service) + " fermé!";
      }
    }
  }
  if (ouvrir.dans(c)) {
    for (const auto& site : SITES) {
      if (contient(c, site.mot)) {
        const std::string nom = text::majuscules(site.mot);
        if (!ouvrir_site(site.url)) return echec_ouverture(nom);
        return "✅ " + nom + " ouvert!";
      }
    }
  }
  if (news.dans(c)) {
    auto r = _demander_ia("Résume les actualités du jour en 5 lignes", ecouteur);
    return r && !r->empty() ? *r : std::string("❌ Erreur news");
  }
  if (agents.dans(c)) {
    return "📊 AGENTS NERIA:\n\n🎬 Sefa → Vidéo et contenus ✅\n⌨ Dravo → Code et ingénierie ✅";
  }
  if (heure.dans(c)) return "🕐 Il est " + format_heure_locale("%H:%M:%S") + "!";
  if (date.dans(c)) return "📅 " + format_heure_locale("%A %d %B %Y") + "!";
  if (note.dans(c)) return _prendre_note(texte);
  if (salut.dans(c)) return au_hasard({"Yo! ⚡ Quoi de neuf?", "Salut! 😎 Ça va?", "Hey! 💪 Je suis là!"});
  if (ca_va.dans(c)) return au_hasard({"Super bien! 💪 Et toi?", "Ça roule! 😎", "Top! ⚡ Et toi?"});
  if (et_toi.dans(c)) return "Moi ça va! 💪 Mes agents bossent!";
  if (triste.dans(c)) return "😢 Ça va aller! 💪 Je suis là!";
  if (ennui.dans(c)) return "😔 On fait quoi alors? YouTube, Netflix, on discute?";
  if (merci.dans(c)) return au_hasard({"De rien! 😊", "Avec plaisir! 💪"});
  if (revoir.dans(c)) return "À bientôt! 👋";
  if (resto.dans(c)) {
    if (lister.dans(c)) return _lister_restaurants(c);
    return "🍽️ Dis 'trouve-moi un kebab' ou 'montre les restaurants'!";
  }
  if (fidelite.dans(c)) return _lister_fidelite();
  if (musique.dans(c)) {
    if (!ouvrir_site(SPOTIFY)) return echec_ouverture("Spotify");
    return "🎵 Spotify ouvert! Écoute ta musique!";
  }
  if (sauvegarde.dans(c)) {
    std::lock_guard lock(copie_mutex_);
    deps_.journal.log_securite("BACKUP", "Sauvegarde demandée");
    const bool ok =
        sauvegarde_securisee(deps_.dossiers.application, deps_.dossiers.sauvegarde, deps_.journal);
    return ok ? "💾 Sauvegarde terminée vers C:/NERIO!" : "❌ Erreur de sauvegarde!";
  }
  if (restaure.dans(c)) return std::string(INVITE_RESTAURATION);
  if (restauration_en_attente() && confirme.mot_dans(c) && !negation.mot_dans(c) && !elision_negative(c)) {
    std::lock_guard lock(copie_mutex_);
    deps_.journal.log_securite("RESTORE", "Restauration confirmée");
    const bool ok =
        sauvegarde_securisee(deps_.dossiers.sauvegarde, deps_.dossiers.application, deps_.journal);
    return ok ? "🔄 Nerio restauré depuis C:/NERIO! ✅" : "❌ Erreur de restauration!";
  }
  if (identite.dans(c)) return "C'est NERIO! ⚡ Ton assistant IA!";
  if (blague.dans(c)) {
    return au_hasard({"Pourquoi les plongeurs plongent en arrière? Sinon tombent dans le bateau! 😂",
                      "Qu'est-ce qu'un poisson qui parle? Un canif! 🐟",
                      "Que dit un escargot sur le dos d'une tortue? Raclette! 🐌"});
  }
  return std::nullopt;
}

std::string ReplyEngine::_apres_regles(const std::string& texte, const EcouteurIa& ecouteur) {
  if (auto connu = chercher_connaissance(texte); connu && !connu->empty()) return *connu;
  if (auto ia = _demander_ia(texte, ecouteur); ia && !ia->empty()) return *ia;
  return au_hasard(
      {"Hmm, je sais pas trop! 🤔", "Bonne question! 💪 Dis-moi plus!", "Intéressant! ⚡ Tu peux préciser?"});
}

std::string ReplyEngine::_prendre_note(const std::string& texte) {
  std::string reste = texte;
  for (std::string_view mot : {"note", "enregistre", "prends"}) reste = text::remplacer_tout(reste, mot, "");
  const std::string note = text::sans_blancs(reste);
  if (note.empty()) return "📝 Dis-moi quoi noter!";
  const std::string ligne = "[" + format_heure_locale("%H:%M") + "] " + note;
  // Encode first: a note the system encoding cannot hold writes nothing.
  const std::string octets = platform::vers_encodage_systeme(ligne) + std::string(fin_de_ligne());
  std::filesystem::create_directories(deps_.notes.parent_path());
  ajouter_au_fichier(deps_.notes, octets);
  return "📝 Note: " + note;
}

std::string ReplyEngine::_lister_restaurants(const std::string& c) {
  static constexpr std::pair<std::string_view, std::string_view> TERMES[] = {
      {"kebab", "kebab"}, {"pizza", "pizza"},  {"sushi", "sushi"}, {"boulangerie", "boulangerie"},
      {"cafe", "café"},   {"burger", "burger"}};
  std::string filtre;
  for (const auto& [mot, terme] : TERMES) {
    if (contient(c, mot)) {
      filtre = terme;
      break;
    }
  }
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
    for (int i = 0; i < carte.points; ++i) r += "●";
    for (int i = carte.points; i < carte.max; ++i) r += "○";
    r += " (" + std::to_string(carte.points) + "/" + std::to_string(carte.max) + ")\n";
  }
  return r;
}

}  // namespace nerio
