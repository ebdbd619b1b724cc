// The chat exchange: typed messages, the one-shot voice capture, replies
// computed on background threads and shown, stored and spoken on the UI thread.
#include <exception>
#include <utility>

#include "app/systeme/lanceur.h"
#include "app/window/nerio_pro.h"
#include "app/systeme/ui_post.h"
#include "core/console.h"

namespace nerio {

using namespace app;

void NerioPro::envoyer_texte() {
  const auto envoi = session_.envoyer(barre_->entry()->text().toStdString());
  if (!envoi) return;
  barre_->entry()->clear();
  _lancer(*envoi);
}

void NerioPro::_lancer(const Envoi& envoi) {
  if (envoi.silence) arreter_voix();  // now, not once the reply comes
  QPointer<NerioPro> fenetre(this);
  auto repondre = _repondeur(envoi.conversation, _nouveau_tour(), envoi.place);
  lanceur_de_fond().lancer("Message", [fenetre, repondre, texte = envoi.texte, conversation = envoi.conversation,
                                       place = envoi.place] {
    _traiter(fenetre, repondre, texte, conversation, place);
  });
}

void NerioPro::demarrer_ecoute_vocale() {
  if (!session_.commencer_ecoute()) return;
  // The microphone must not hear the voice; the capture holds it silent
  // until the recording ends.
  arreter_voix();
  QPointer<NerioPro> fenetre(this);
  std::function<SpeechInput::Ecoute(int)> ecouter = services_.ecouter_en_detail;
  if (!ecouter && services_.ecouter) {
    ecouter = [e = services_.ecouter](int duree) { return SpeechInput::Ecoute{e(duree), {}}; };
  }
  // A click or the tray: the phrase's end ends the recording. The key held
  // to talk ends it when let go, or with the phrase after a tap.
  if (!ecoute_par_touche_ && services_.finir_avec_la_phrase) services_.finir_avec_la_phrase();
  lanceur_de_fond().lancer("Micro", [fenetre, ecouter] { _capturer_commande_vocale(fenetre, ecouter); });
}

void NerioPro::_capturer_commande_vocale(QPointer<NerioPro> fenetre,
                                         std::function<SpeechInput::Ecoute(int)> ecouter) {
  SpeechInput::Ecoute ecoute;
  try {
    // With no listening service, ecoute stays empty and terminer handles it like a phrase that was
    // not recognised.
    if (ecouter) ecoute = ecouter(5);
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Micro: ") + e.what());
    // The error text travels as the reason, which _finir_carte_micro puts on the microphone card.
    ecoute = {{}, e.what()};
  }
  // Posted whatever happened, so the button always comes back.
  post_to_ui(fenetre, [fenetre, ecoute] { fenetre->terminer(ecoute.texte, ecoute.raison); });
}

void NerioPro::terminer(const std::string& texte, const std::string& raison) {
  if (const auto envoi = session_.ecoute_finie(texte, raison)) _lancer(*envoi);
}

void NerioPro::_dessiner_micro() {
  const bool ecoute = session_.micro_en_cours();
  barre_->set_capture(ecoute);
  if (ecoute) {
    tableau_->set_status(QStringLiteral("À l'écoute…"), couleurs_.blue);
  } else {
    tableau_->set_status(QStringLiteral("Prêt • ") + tableau_->quick_langue_var(), couleurs_.green);
  }
}

void NerioPro::_traiter(QPointer<NerioPro> fenetre, Repondeur repondre, std::string texte,
                        std::optional<std::string> conversation, std::uint64_t place) {
  if (!repondre) return;
  std::optional<ReponseRecue> reponse;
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
  post_to_ui(fenetre, [fenetre, r = std::move(*reponse), c = std::move(conversation), place] {
    fenetre->_afficher_reponse(r.texte, c, r.source, r.tour, place);
  });
}

void NerioPro::_afficher_reponse(const std::string& reponse, const std::optional<std::string>& conversation,
                                 const std::optional<SourceReponse>& source, std::uint64_t tour,
                                 std::uint64_t place) {
  if (session_.reponse(conversation, reponse, source, place)) _faire_parler(reponse, tour);
}

std::uint64_t NerioPro::_nouveau_tour() {
  return services_.nouveau_tour ? services_.nouveau_tour() : 0;
}

// parler only queues the text, so it is called right here.
void NerioPro::_faire_parler(const std::string& texte, std::uint64_t tour) {
  try {
    if (tour != 0 && services_.parler_dans_tour) {
      services_.parler_dans_tour(texte, tour);
    } else if (services_.parler) {
      services_.parler(texte);
    }
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Voix: ") + e.what());
  }
}

}  // namespace nerio
