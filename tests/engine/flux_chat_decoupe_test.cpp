// A streamed answer reads the same however its body was cut into pieces,
// blank pieces before the first event included.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/flux_chat.h"

namespace nerio {
namespace {

struct Lu {
  std::string texte;
  std::string probleme;
  bool fini = false;
};

Lu lire_par(std::string_view corps, std::size_t pas) {
  const EcouteurIa ecouteur = [](std::string_view) {};
  LectureFlux flux(&ecouteur);
  for (std::size_t i = 0; i < corps.size(); i += pas) {
    if (!flux.lire(corps.substr(i, pas))) break;
  }
  return {flux.texte(), flux.probleme(), flux.fini()};
}

TEST(FluxDecoupe, meme_lecture_quel_que_soit_le_decoupage) {
  const std::string evenement = "data: {\"choices\":[{\"delta\":{\"content\":\"Bon\"}}]}\n\n";
  const std::string corps[] = {
      evenement + "data: [DONE]\n\n",
      "\n\n" + evenement + "data: [DONE]\n\n",
      // Blanks before a field name make it another field: ignored, whatever the cut.
      "\t\t" + evenement + evenement,
      " \r\n" + evenement,
      "\t\t\t\tdata\r\n\n" + evenement,
  };
  for (const std::string& c : corps) {
    SCOPED_TRACE(c);
    const Lu entier = lire_par(c, c.size());
    for (std::size_t pas : {1u, 2u, 3u, 7u}) {
      const Lu coupe = lire_par(c, pas);
      EXPECT_EQ(coupe.texte, entier.texte) << pas;
      EXPECT_EQ(coupe.probleme, entier.probleme) << pas;
      EXPECT_EQ(coupe.fini, entier.fini) << pas;
    }
  }
}

}  // namespace
}  // namespace nerio
