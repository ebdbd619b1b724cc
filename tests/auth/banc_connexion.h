#pragma once
// A scratch private folder, the OAuth peer, the test browser and the options
// of a flow that reaches them. Outside the keyring run (NERIA_TEST_KEYRING),
// the session bus is pointed at nothing, so no test ever touches the keyring
// of the person running them.
#include <filesystem>
#include <memory>
#include <optional>

#include "auth/google_sign_in.h"
#include "peers/oauth_peer.h"
#include "platform/environment.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

namespace nerio::test {

inline bool trousseau_de_test() {
  return platform::lire_env("NERIA_TEST_KEYRING").has_value();
}

struct BancConnexion {
  TempDir dir;
  std::optional<VariableEnv> bus;
  std::optional<VariableEnv> affichage;
  peers::OAuthPeer peer;
  std::shared_ptr<peers::NavigateurTest> nav = std::make_shared<peers::NavigateurTest>();

  BancConnexion() {
    if (!trousseau_de_test()) {
      bus.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "pas-de-bus").string());
      affichage.emplace("DISPLAY", std::nullopt);
    }
    peer.ecrire_client(client());
  }
  std::filesystem::path prive() const { return dir / "prive"; }
  std::filesystem::path client() const { return prive() / auth::GOOGLE_CLIENT_FILE; }
  std::filesystem::path jeton() const { return prive() / auth::GOOGLE_TOKEN_FILE; }

  auth::OptionsConnexion options() const {
    auth::OptionsConnexion o;
    o.fichier_client = client();
    o.fichier_jeton = jeton();
    o.ouvrir_navigateur = peers::NavigateurTest::ouvreur(nav);
    o.url_userinfo = peer.userinfo();
    return o;
  }
};

}  // namespace nerio::test
