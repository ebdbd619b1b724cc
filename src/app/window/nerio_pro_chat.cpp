// The chat exchange: typed messages, the one-shot voice capture, replies
// computed on background threads and shown, stored and spoken on the UI thread.
#include <exception>

#include "app/window/lanceur.h"
#include "app/window/nerio_pro.h"
#include "app/window/ui_post.h"
#include "core/console.h"
#include "core/text.h"
#include "engine/silence.h"

namespace nerio {

using namespace app;

void NerioPro::envoyer_texte() {
  const std::string texte = text::sans_blancs(barre_->entry()->text().toStdString());
  if (texte.empty()) return;
  barre_->entry()->clear();
  if (demande_de_silence(texte)) arreter_voix();  // now, not once the reply comes
  ajouter_bulle(Genre::bulle_user, QString::fromStdString(texte));
  _memoriser_message("user", texte);
  QPointer<NerioPro> fenetre(this);
  auto repondre = _repondeur(conversation_id());
  lanceur_de_fond().lancer("Message", [fenetre, repondre, texte, conversation = conversation_id()] {
    _traiter(fenetre, repondre, texte, conversation);
  });
}

void NerioPro::demarrer_ecoute_vocale() {
  if (micro_en_cours_) return;
  micro_en_cours_ = true;
  barre_->set_capture(true);
  tableau_->set_status(QStringLiteral("À l'écoute…"), couleurs_.blue);
  ajouter_carte(QStringLiteral("🎤"), QStringLiteral("Micro"),
                QStringLiteral("Parle maintenant pendant quelques secondes."), Statut::en_cours);
  QPointer<NerioPro> fenetre(this);
  auto ecouter = services_.ecouter;
  lanceur_de_fond().lancer("Micro", [fenetre, ecouter] { _capturer_commande_vocale(fenetre, ecouter); });
}

void NerioPro::_capturer_commande_vocale(QPointer<NerioPro> fenetre,
                                         std::function<std::string(int)> ecouter) {
  std::string texte;
  try {
    if (ecouter) texte = ecouter(5);
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Micro: ") + e.what());
    texte.clear();
  }
  // Posted whatever happened, so the button always comes back.
  post_to_ui(fenetre, [fenetre, texte] { fenetre->terminer(texte); });
}

void NerioPro::terminer(const std::string& texte) {
  micro_en_cours_ = false;
  barre_->set_capture(false);
  tableau_->set_status(QStringLiteral("Prêt • ") + tableau_->quick_langue_var(), couleurs_.green);
  if (texte.empty()) {
    ajouter_carte(QStringLiteral("🎤"), QStringLiteral("Phrase non comprise"),
                  QStringLiteral("Je n'ai rien reconnu. Vérifie le micro ou écris ton message."),
                  Statut::a_reessayer);
    return;
  }
  ajouter_carte(QStringLiteral("🎤"), QStringLiteral("Tu as dit"), QString::fromStdString(texte),
                Statut::compris);
  if (demande_de_silence(texte)) arreter_voix();
  // The spoken phrase is not stored, but its reply needs a home now: the
  // user may have moved to another conversation by the time it comes.
  const auto conversation = _conversation_courante();
  QPointer<NerioPro> fenetre(this);
  auto repondre = _repondeur(conversation);
  lanceur_de_fond().lancer("Message", [fenetre, repondre, texte, conversation] {
    _traiter(fenetre, repondre, texte, conversation);
  });
}

void NerioPro::_traiter(QPointer<NerioPro> fenetre,
                        std::function<std::optional<std::string>(const std::string&)> repondre,
                        std::string texte, std::optional<std::string> conversation) {
  if (!repondre) return;
  std::optional<std::string> reponse;
  try {
    reponse = repondre(texte);
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Message sans réponse: ") + e.what());
    return;
  } catch (...) {
    console_ligne("❌ Message sans réponse: erreur inconnue");
    return;
  }
  if (!reponse) return;
  post_to_ui(fenetre, [fenetre, r = std::move(*reponse), c = std::move(conversation)] {
    fenetre->_afficher_reponse(r, c);
  });
}

void NerioPro::_afficher_reponse(const std::string& reponse, const std::optional<std::string>& conversation) {
  if (reponse.empty()) return;  // "stop" and the like: nothing shown, stored or spoken
  if (conversation != conversation_id()) {
    // Another conversation is on screen: the reply joins the one it answers,
    // seen when that one is opened again, and is neither shown nor spoken.
    if (conversation) _memoriser_message_dans(*conversation, "assistant", reponse);
    return;
  }
  ajouter_bulle(Genre::bulle_assistant, QString::fromStdString(reponse));
  _memoriser_message("assistant", reponse);
  _faire_parler(reponse);
}

// parler only queues the text, so it is called right here.
void NerioPro::_faire_parler(const std::string& texte) {
  if (!services_.parler) return;
  try {
    services_.parler(texte);
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Voix: ") + e.what());
  }
}

}  // namespace nerio
