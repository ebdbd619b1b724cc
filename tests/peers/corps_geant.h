#pragma once
// A body made while it is sent, for peers that must answer with more than a
// client should ever keep: a head, a pattern repeated up to a total size (or
// without end), then a tail. Nothing of it is held in memory but one piece,
// and every byte that went out is counted.
//
//   CorpsGeant c{R"({"choices":[{"message":{"content":")", "a", R"("}}]})", 64 << 20};
//   servir_corps_geant(res, c, compteur, &arret);  // inside an httplib handler
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace nerio::peers {

struct CorpsGeant {
  std::string debut;
  std::string motif = "a";  // repeated between `debut` and `fin`; never empty
  std::string fin;
  std::uint64_t taille = 0;        // the whole body in bytes; 0: the pattern never ends
  bool longueur_annoncee = false;  // a Content-Length up front (finite only) instead of chunks
  std::string type = "application/json";

  static constexpr std::uint64_t SANS_FIN = 0;
};

// What went out, for the test to read once the client has given up.
struct CompteurEnvoi {
  std::atomic<std::uint64_t> octets{0};
  std::atomic<bool> termine{false};  // the whole body was written
  std::atomic<int> reponses{0};      // bodies started
};

namespace _geant {

// The body's bytes from `position` on, at most `n` of them, for a body whose
// repeated part spans [debut.size(), debut.size() + milieu). `bloc` is the
// pattern repeated to some length, so a piece takes a few appends.
inline void remplir(const CorpsGeant& c, const std::string& bloc, std::uint64_t milieu,
                    std::uint64_t position, std::string& morceau, std::size_t n) {
  morceau.clear();
  const std::uint64_t d = c.debut.size();
  while (morceau.size() < n) {
    const std::uint64_t p = position + morceau.size();
    const std::size_t place = n - morceau.size();
    if (p < d) {
      morceau += c.debut.substr(static_cast<std::size_t>(p), place);
    } else if (c.taille == CorpsGeant::SANS_FIN || p < d + milieu) {
      const std::size_t dans_bloc = static_cast<std::size_t>((p - d) % c.motif.size());
      std::size_t k = std::min(bloc.size() - dans_bloc, place);
      if (c.taille != CorpsGeant::SANS_FIN)
        k = static_cast<std::size_t>(std::min<std::uint64_t>(k, d + milieu - p));
      morceau.append(bloc, dans_bloc, k);
    } else {
      const std::uint64_t dans_fin = p - d - milieu;
      if (dans_fin >= c.fin.size()) break;
      morceau += c.fin.substr(static_cast<std::size_t>(dans_fin), place);
    }
  }
}

}  // namespace _geant

// Installs the body on `res`. The provider stops when the client goes away
// or when `arret` is raised, so a peer never hangs on an endless body.
inline void servir_corps_geant(httplib::Response& res, const CorpsGeant& c,
                               std::shared_ptr<CompteurEnvoi> compteur,
                               const std::atomic<bool>* arret = nullptr) {
  const std::uint64_t cadre = c.debut.size() + c.fin.size();
  const std::uint64_t milieu = c.taille > cadre ? c.taille - cadre : 0;
  const std::uint64_t total = c.taille == CorpsGeant::SANS_FIN ? 0 : cadre + milieu;
  ++compteur->reponses;
  constexpr std::size_t MORCEAU = 64 * 1024;
  std::string bloc;
  while (bloc.size() < 2 * MORCEAU) bloc += c.motif;
  auto envoyer = [c, bloc, milieu, total, compteur, arret](std::size_t offset, httplib::DataSink& sink) {
    std::string morceau;
    std::uint64_t position = offset;
    while (total == 0 || position < total) {
      if (arret != nullptr && arret->load()) return false;
      std::size_t n = MORCEAU;
      if (total != 0) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, total - position));
      _geant::remplir(c, bloc, milieu, position, morceau, n);
      if (!sink.write(morceau.data(), morceau.size())) return false;
      compteur->octets += morceau.size();
      position += morceau.size();
      // A fixed-length provider is called again for what is left; one piece
      // per call keeps the offset exact.
      if (c.longueur_annoncee && position < total) return true;
    }
    compteur->termine = true;
    if (!c.longueur_annoncee) sink.done();
    return true;
  };
  if (c.longueur_annoncee && total != 0) {
    res.set_content_provider(static_cast<std::size_t>(total), c.type,
                             [envoyer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               return envoyer(offset, sink);
                             });
  } else {
    res.set_chunked_content_provider(
        c.type, [envoyer](std::size_t offset, httplib::DataSink& sink) { return envoyer(offset, sink); });
  }
}

}  // namespace nerio::peers
