#pragma once
// What stops a sign-in: a text for the console and tests, and whether the
// cause is a part of the program missing from this installation.
#include <stdexcept>
#include <string>

namespace nerio::auth {

class ErreurConnexion : public std::runtime_error {
 public:
  enum class Genre { Composant, Autre };
  explicit ErreurConnexion(const std::string& texte, Genre genre = Genre::Autre)
      : std::runtime_error(texte), genre_(genre) {}
  Genre genre() const { return genre_; }

 private:
  Genre genre_;
};

}  // namespace nerio::auth
