#pragma once
// Which page the window shows, without any widget: the window asks for a page
// here and its listeners show it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nerio::app {

inline constexpr const char* PAGE_ACCUEIL = "accueil";

class EtatFenetre {
 public:
  using Ecouteur = std::function<void(const std::string& page)>;

  const std::string& page() const { return page_; }
  bool accueil() const { return page_ == PAGE_ACCUEIL; }

  // Every request is told, the page already shown too: showing it again is
  // how the user refreshes it (the notes page reads its file again).
  void changer_page(std::string page);

  // Listeners are told in the order they were added; the id removes one.
  std::size_t ajouter_ecouteur(Ecouteur ecouteur);
  void retirer_ecouteur(std::size_t id);

 private:
  std::string page_ = PAGE_ACCUEIL;
  std::size_t prochain_id_ = 0;
  std::uint64_t demandes_ = 0;  // page requests so far
  std::vector<std::pair<std::size_t, Ecouteur>> ecouteurs_;
};

}  // namespace nerio::app
