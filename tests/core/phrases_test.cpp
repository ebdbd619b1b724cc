#include "core/phrases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nerio {
namespace {

using testing::ElementsAreArray;

struct Cas {
  const char* texte;
  std::vector<std::string> phrases;
};

const Cas CAS[] = {
    {"Bonjour. Ça va ?", {"Bonjour.", "Ça va ?"}},
    {"Pi vaut 3.14 environ. Voilà.", {"Pi vaut 3.14 environ.", "Voilà."}},
    {"Il fait 1.5 km! Vraiment?", {"Il fait 1.5 km!", "Vraiment?"}},
    {"Version 2.0.1 sortie.", {"Version 2.0.1 sortie."}},
    {"Hmm... je ne sais pas… Peut-être.", {"Hmm...", "je ne sais pas…", "Peut-être."}},
    {"Quoi ?! Non.", {"Quoi ?!", "Non."}},
    {"Salut! 😎 Ça va?", {"Salut! 😎", "Ça va?"}},
    {"Bravo ! 👍🏽 🎉 Encore.", {"Bravo ! 👍🏽 🎉", "Encore."}},
    {"Super 😀 vraiment.", {"Super 😀 vraiment."}},
    {"Il a dit « stop. » Puis il est parti.", {"Il a dit « stop. »", "Puis il est parti."}},
    {"(Voir plus haut.) Ensuite.", {"(Voir plus haut.)", "Ensuite."}},
    {"Titre\n\nPremier paragraphe\nsuite du paragraphe\n\nFin",
     {"Titre", "Premier paragraphe\nsuite du paragraphe", "Fin"}},
    {"Ligne un.\nLigne deux.", {"Ligne un.", "Ligne deux."}},
    {"Étapes :\n1. Ouvrir\n2. Fermer", {"Étapes :\n1. Ouvrir\n2. Fermer"}},
    {"Sans ponctuation finale", {"Sans ponctuation finale"}},
    {"  \n  ", {}},
    {"www.exemple.fr est un site.", {"www.exemple.fr est un site."}},
    {"A.\tB.", {"A.", "B."}},
};

TEST(DecoupeurPhrases, texte_entier_puis_fin) {
  for (const auto& c : CAS) {
    DecoupeurPhrases d;
    auto phrases = d.ajouter(c.texte);
    for (auto& p : d.terminer()) phrases.push_back(std::move(p));
    EXPECT_THAT(phrases, ElementsAreArray(c.phrases)) << c.texte;
  }
}

// However the text is cut into pieces (at every byte that starts a code
// point), the same sentences come out, each as soon as its end is certain.
TEST(DecoupeurPhrases, memes_phrases_quelle_que_soit_la_coupure) {
  for (const auto& c : CAS) {
    const std::string t = c.texte;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
      DecoupeurPhrases d;
      auto phrases = d.ajouter(t.substr(0, i));
      for (auto& p : d.ajouter(t.substr(i))) phrases.push_back(std::move(p));
      for (auto& p : d.terminer()) phrases.push_back(std::move(p));
      EXPECT_THAT(phrases, ElementsAreArray(c.phrases)) << "coupé à " << i << ": " << t;
    }
  }
}

TEST(DecoupeurPhrases, une_phrase_est_donnee_des_que_le_blanc_qui_la_suit_arrive) {
  DecoupeurPhrases d;
  EXPECT_THAT(d.ajouter("Il est 3"), testing::IsEmpty());
  EXPECT_THAT(d.ajouter("."), testing::IsEmpty());  // "3." could still become "3.14"
  EXPECT_THAT(d.ajouter("14 heures."), testing::IsEmpty());
  EXPECT_THAT(d.ajouter(" Et"), ElementsAreArray({"Il est 3.14 heures."}));
  EXPECT_THAT(d.ajouter(" toi ?\n"), ElementsAreArray({"Et toi ?"}));
  EXPECT_THAT(d.terminer(), testing::IsEmpty());
}

}  // namespace
}  // namespace nerio
