// Replies that arrive in pieces: shown while they grow, spoken sentence by
// sentence, stored once whole.
#include <QTimer>

#include "app/window/nerio_pro.h"
#include "app/window/ui_post.h"

namespace nerio {

using namespace app;

namespace {

// At most one redraw of a growing bubble per interval: a fast stream must not
// turn into a redraw per piece.
constexpr auto INTERVALLE_DESSIN = std::chrono::milliseconds(50);

}  // namespace

NerioPro::Repondeur NerioPro::_repondeur(const std::optional<std::string>& conversation, std::uint64_t place) {
  using Ecouteur = std::function<void(std::string_view)>;
  // Every service as one that streams and may tell the source.
  std::function<std::optional<ReponseRecue>(const std::string&, const Ecouteur&)> progressif;
  if (auto avec_source = services_.repondre_avec_source) {
    progressif = [avec_source](const std::string& texte, const Ecouteur& e) -> std::optional<ReponseRecue> {
      Reponse r = avec_source(texte, e);
      return ReponseRecue{std::move(r.texte), std::move(r.source)};
    };
  } else if (auto sans_source = services_.repondre_progressif) {
    progressif = [sans_source](const std::string& texte, const Ecouteur& e) -> std::optional<ReponseRecue> {
      auto r = sans_source(texte, e);
      if (!r) return std::nullopt;
      return ReponseRecue{std::move(*r), std::nullopt};
    };
  } else if (auto entier = services_.repondre) {
    return [entier](const std::string& texte) -> std::optional<ReponseRecue> {
      auto r = entier(texte);
      if (!r) return std::nullopt;
      return ReponseRecue{std::move(*r), std::nullopt};
    };
  } else {
    return {};
  }
  QPointer<NerioPro> fenetre(this);
  return [fenetre, progressif, conversation, place](const std::string& texte) -> std::optional<ReponseRecue> {
    auto flux = std::make_shared<FluxReponse>();
    flux->conversation = conversation;
    flux->place = place;
    auto reponse = progressif(texte, [fenetre, flux](std::string_view morceau) {
      if (flux->ajouter(morceau)) post_to_ui(fenetre, [fenetre, flux] { fenetre->_montrer_flux(flux); });
    });
    if (flux->texte().empty()) return reponse;  // nothing came in pieces: shown whole, as always
    std::string r = reponse ? std::move(reponse->texte) : flux->texte();
    std::optional<SourceReponse> source = reponse ? std::move(reponse->source) : std::nullopt;
    post_to_ui(fenetre, [fenetre, flux, r = std::move(r), s = std::move(source)] {
      fenetre->_terminer_flux(flux, r, s);
    });
    return std::nullopt;
  };
}

void NerioPro::_montrer_flux(const std::shared_ptr<FluxReponse>& flux) {
  if (flux->termine()) return;
  const FluxReponse::Etat etat = flux->prendre();
  // Another conversation is on screen: neither shown nor spoken.
  if (flux->conversation != conversation_id()) return;
  _dire_dans_l_ordre(etat.phrases);
  if (flux->bulle == 0) {
    _dessiner_flux(*flux, etat.texte);
    return;
  }
  _planifier_dessin(flux);
}

void NerioPro::_planifier_dessin(const std::shared_ptr<FluxReponse>& flux) {
  if (flux->redessin_prevu) return;  // the timer will draw the latest text
  const auto depuis = std::chrono::steady_clock::now() - flux->dessinee;
  if (depuis >= INTERVALLE_DESSIN) {
    _dessiner_flux(*flux, flux->texte());
    return;
  }
  flux->redessin_prevu = true;
  const auto reste = std::chrono::ceil<std::chrono::milliseconds>(INTERVALLE_DESSIN - depuis);
  QTimer::singleShot(reste, this, [this, flux] {
    flux->redessin_prevu = false;
    if (!flux->termine() && flux->conversation == conversation_id()) _dessiner_flux(*flux, flux->texte());
  });
}

void NerioPro::_dessiner_flux(FluxReponse& flux, const std::string& texte, const QString& source) {
  flux.dessinee = std::chrono::steady_clock::now();
  // From the newest: the growing bubble is almost always among the last.
  for (std::size_t i = activites_.size(); flux.bulle != 0 && i-- > 0;) {
    if (activites_[i].id != flux.bulle) continue;
    activites_[i].texte = QString::fromStdString(texte);
    activites_[i].source = source;
    if (!feed_->actualiser(i, activites_[i])) afficher_activites();
    return;
  }
  // The first piece, or the feed was emptied or replaced meanwhile (the
  // conversation opened again): a bubble at the end.
  flux.bulle = ++dernier_id_activite_;
  Activite bulle = Activite::bulle(Genre::bulle_assistant, QString::fromStdString(texte), {});
  bulle.id = flux.bulle;
  bulle.source = source;
  _ajouter_activite(std::move(bulle));
}

void NerioPro::_terminer_flux(const std::shared_ptr<FluxReponse>& flux, const std::string& reponse,
                              const std::optional<SourceReponse>& source) {
  const auto reste = flux->terminer();
  if (flux->conversation != conversation_id()) {
    // As a whole reply would: stored with the conversation it answers.
    if (flux->conversation) _memoriser_reponse_dans(*flux->conversation, flux->place, reponse);
    return;
  }
  _dire_dans_l_ordre(reste);
  _dessiner_flux(*flux, reponse, _ligne_source(source));
  if (flux->conversation) {
    _memoriser_reponse_dans(*flux->conversation, flux->place, reponse);
  } else {
    _memoriser_message("assistant", reponse);
  }
}

void NerioPro::_dire_dans_l_ordre(const std::vector<std::string>& phrases) {
  // parler only queues, so it is called here, in order: one thread per
  // sentence could hand them over in any order.
  for (const auto& phrase : phrases) _faire_parler(phrase);
}

}  // namespace nerio
