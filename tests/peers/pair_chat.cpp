// The chat-completions peer as a program of its own, for the package's test
// on another root: answers every request with the text given, prints its
// address, and when its standard input closes prints the Authorization header
// of each request it got.
//   pair_chat "Réponse du modèle"   -> http://127.0.0.1:<port>/v1
#include <iostream>
#include <string>

#include "peers/chat_peer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pair_chat TEXTE\n";
    return 2;
  }
  nerio::peers::ChatPeer peer;
  peer.par_defaut(nerio::peers::Comportement::contenu(argv[1]));
  std::cout << peer.base() << "\n" << std::flush;
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
  }
  for (const auto& r : peer.requetes()) {
    std::cout << r.methode << " " << r.chemin << " " << r.entete("Authorization").value_or("-") << "\n";
  }
  return 0;
}
