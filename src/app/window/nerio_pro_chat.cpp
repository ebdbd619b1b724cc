// The chat exchange: typed messages, the one-shot voice capture, replies
// computed on background threads and shown, stored and spoken on the UI thread.
#include <exception>
#include <utility>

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
  // Kept right after the question, however long its reply takes.
  const std::uint64_t place = _place_reponse(conversation_id());
  QPointer<NerioPro> fenetre(this);
  auto repondre = _repondeur(conversation_id(), place);
  lanceur_de_fond().lancer("Message", [fenetre, repondre, texte, conversation = conversation_id(), place] {
    _traiter(fenetre, repondre, texte, conversation, place);
  });
}

void NerioPro::demarrer_ecoute_vocale() {
  if (micro_en_cours_) return;
  micro_en_cours_ = true;
  barre_->set_capture(true);
  tableau_->set_status(QStringLiteral("À l'écoute…"), couleurs_.blue);
  Activite carte =
      Activite::carte(QStringLiteral("🎤"), QStringLiteral("Micro"),
                      QStringLiteral("Parle maintenant pendant quelques secondes."), Statut::en_cours, {});
  carte.id = carte_micro_ = ++dernier_id_activite_;
  _ajouter_activite(std::move(carte));
  QPointer<NerioPro> fenetre(this);
  std::function<SpeechInput::Ecoute(int)> ecouter = services_.ecouter_en_detail;
  if (!ecouter && services_.ecouter) {
    ecouter = [e = services_.ecouter](int duree) { return SpeechInput::Ecoute{e(duree), {}}; };
  }
  lanceur_de_fond().lancer("Micro", [fenetre, ecouter] { _capturer_commande_vocale(fenetre, ecouter); });
}

void NerioPro::_capturer_commande_vocale(QPointer<NerioPro> fenetre,
                                         std::function<SpeechInput::Ecoute(int)> ecouter) {
  SpeechInput::Ecoute ecoute;
  try {
    if (ecouter) ecoute = ecouter(5);
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Micro: ") + e.what());
    ecoute = {{}, e.what()};
  }
  // Posted whatever happened, so the button always comes back.
  post_to_ui(fenetre, [fenetre, ecoute] { fenetre->terminer(ecoute.texte, ecoute.raison); });
}

void NerioPro::terminer(const std::string& texte, const std::string& raison) {
  micro_en_cours_ = false;
  barre_->set_capture(false);
  tableau_->set_status(QStringLiteral("Prêt • ") + tableau_->quick_langue_var(), couleurs_.green);
  _finir_carte_micro(texte, raison);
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
  const std::uint64_t place = _place_reponse(conversation);
  QPointer<NerioPro> fenetre(this);
  auto repondre = _repondeur(conversation, place);
  lanceur_de_fond().lancer("Message", [fenetre, repondre, texte, conversation, place] {
    _traiter(fenetre, repondre, texte, conversation, place);
  });
}

void NerioPro::_finir_carte_micro(const std::string& texte, const std::string& raison) {
  const std::uint64_t id = std::exchange(carte_micro_, 0);
  for (std::size_t i = activites_.size(); id != 0 && i-- > 0;) {
    Activite& carte = activites_[i];
    if (carte.id != id) continue;
    carte.statut = texte.empty() ? Statut::erreur : Statut::terminee;
    carte.status = texte_statut(carte.statut);
    if (texte.empty()) {
      carte.texte = raison.empty()
                        ? QStringLiteral("Rien n'a été reconnu.")
                        : QStringLiteral("Écoute impossible : %1.").arg(QString::fromStdString(raison));
    }
    if (!feed_->actualiser(i, carte)) afficher_activites();
    return;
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
    fenetre->_afficher_reponse(r.texte, c, r.source, place);
  });
}

void NerioPro::_afficher_reponse(const std::string& reponse, const std::optional<std::string>& conversation,
                                 const std::optional<SourceReponse>& source, std::uint64_t place) {
  if (reponse.empty()) {
    // "stop" and the like: nothing shown, stored or spoken.
    if (conversation && place != 0) modele_.abandonner_reponse({*conversation, place});
    return;
  }
  if (conversation != conversation_id()) {
    // Another conversation is on screen: the reply joins the one it answers,
    // seen when that one is opened again, and is neither shown nor spoken.
    if (conversation) _memoriser_reponse_dans(*conversation, place, reponse);
    return;
  }
  Activite bulle = Activite::bulle(Genre::bulle_assistant, QString::fromStdString(reponse), {});
  bulle.source = _ligne_source(source);
  _ajouter_activite(std::move(bulle));
  if (conversation) {
    _memoriser_reponse_dans(*conversation, place, reponse);
  } else {
    _memoriser_message("assistant", reponse);
  }
  _faire_parler(reponse);
  if (source && ia_non_connectee(*source)) _inviter_service_ia();
}

QString NerioPro::_ligne_source(const std::optional<SourceReponse>& source) const {
  if (!source || !services_.settings->lire(reglage<bool>("afficher_source"))) return {};
  return QString::fromStdString(ligne_source(*source));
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
