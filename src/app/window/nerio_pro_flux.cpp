// Replies that arrive in pieces: shown while they grow, spoken sentence by
// sentence, stored once whole.
#include <QTimer>

#include "app/window/nerio_pro.h"
#include "app/systeme/ui_post.h"

namespace nerio {

using namespace app;

// Returns an empty function when no service is set. Otherwise the returned function holds a copy
// of the chosen service. When it gives back a value, the caller has a whole reply still to show.
// When it gives back nullopt, either there was no reply or the reply already went to the window
// through _terminer_flux.
NerioPro::Repondeur NerioPro::_repondeur(const std::optional<std::string>& conversation, std::uint64_t tour,
                                         std::uint64_t place) {
  using Ecouteur = std::function<void(std::string_view)>;
  // Every service as one that streams and may tell the source.
  std::function<std::optional<ReponseRecue>(const std::string&, const Ecouteur&)> progressif;
  // The order of the tests is the order of preference: a service that tells its source, then one
  // that streams, then one that answers whole.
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
    // Without pieces there is no FluxReponse to carry the tour, so it travels inside the reply.
    return [entier, tour](const std::string& texte) -> std::optional<ReponseRecue> {
      auto r = entier(texte);
      if (!r) return std::nullopt;
      return ReponseRecue{std::move(*r), std::nullopt, tour};
    };
  } else {
    return {};
  }
  // The returned function may outlive the window, so it holds a QPointer and not this.
  QPointer<NerioPro> fenetre(this);
  return [fenetre, progressif, conversation, tour, place](const std::string& texte) -> std::optional<ReponseRecue> {
    // Shared, because closures posted to the UI may still use the flux after this call has
    // returned.
    auto flux = std::make_shared<FluxReponse>();
    flux->conversation = conversation;
    flux->tour = tour;
    flux->place = place;
    auto reponse = progressif(texte, [fenetre, flux](std::string_view morceau) {
      if (flux->ajouter(morceau)) post_to_ui(fenetre, [fenetre, flux] { fenetre->_montrer_flux(flux); });
    });
    if (flux->texte().empty()) {  // nothing came in pieces: shown whole, as always
      // The streaming wrappers above leave the tour unset, so it is filled in here.
      if (reponse) reponse->tour = tour;
      return reponse;
    }
    // If the service ends with nullopt after some pieces came, the pieces gathered so far become
    // the reply, with no source.
    std::string r = reponse ? std::move(reponse->texte) : flux->texte();
    std::optional<SourceReponse> source = reponse ? std::move(reponse->source) : std::nullopt;
    post_to_ui(fenetre, [fenetre, flux, r = std::move(r), s = std::move(source)] {
      fenetre->_terminer_flux(flux, r, s);
    });
    // Returning the text as well would hand the caller a reply that _terminer_flux already
    // delivers.
    return std::nullopt;
  };
}

void NerioPro::_montrer_flux(const std::shared_ptr<FluxReponse>& flux) {
  const auto suite = session_.flux_recu(*flux);
  _dire_dans_l_ordre(suite.phrases, flux->tour);
  // redessin is a delay, and a present delay of zero still schedules a redraw. With this as
  // context, the timer's call is dropped if the window is destroyed first, and the captured flux
  // stays alive until then.
  if (suite.redessin) QTimer::singleShot(*suite.redessin, this, [this, flux] { session_.flux_redessin(*flux); });
}

void NerioPro::_terminer_flux(const std::shared_ptr<FluxReponse>& flux, const std::string& reponse,
                              const std::optional<SourceReponse>& source) {
  // flux_termine returns the sentences still to be spoken. They go out under the same tour as the
  // earlier ones, so a stop covers them too.
  _dire_dans_l_ordre(session_.flux_termine(*flux, reponse, source), flux->tour);
}

void NerioPro::_dire_dans_l_ordre(const std::vector<std::string>& phrases, std::uint64_t tour) {
  // parler only queues, so it is called here, in order: one thread per
  // sentence could hand them over in any order.
  for (const auto& phrase : phrases) _faire_parler(phrase, tour);
}

}  // namespace nerio
