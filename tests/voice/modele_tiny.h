#pragma once
// The model hub's files of whisper-tiny (config.json, vocab.json,
// model.safetensors), fetched once from the hub as a user's download would
// be and kept in NERIA_CACHE_DURABLE, outside the clone; local hub peers
// then serve them to the code under test.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "net/http.h"
#include "voice/audio_env.h"
#include "voice/modeles_whisper.h"

namespace nerio::test {

inline std::map<std::string, std::shared_ptr<const std::string>> fichiers_tiny() {
  namespace fs = std::filesystem;
  const char* d = std::getenv("NERIA_CACHE_DURABLE");
  const fs::path cache = fs::path(d != nullptr ? d : fs::temp_directory_path().string()) / "modeles" /
                         "hub" / "openai" / "whisper-tiny";
  fs::create_directories(cache);
  std::map<std::string, std::shared_ptr<const std::string>> out;
  for (const char* nom : {"config.json", "vocab.json", "model.safetensors"}) {
    const fs::path f = cache / nom;
    if (!fs::exists(f)) {
      net::Requete q;
      q.url = adresse_hub() + "/openai/whisper-tiny/resolve/main/" + nom;
      q.corps_max = std::size_t{512} << 20;
      q.redirections_max = 5;
      q.delai_donnees = std::chrono::seconds(60);
      const auto r = net::envoyer(q);
      if (r.issue != net::Issue::Statut || r.statut != 200) return {};
      std::ofstream(fs::path(f).concat(".tmp"), std::ios::binary) << r.corps;
      fs::rename(fs::path(f).concat(".tmp"), f);
    }
    out["openai/whisper-tiny/resolve/main/" + std::string(nom)] =
        std::make_shared<const std::string>(lire_tout(f.string()));
  }
  return out;
}

}  // namespace nerio::test
