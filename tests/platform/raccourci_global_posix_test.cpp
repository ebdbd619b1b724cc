// The global key against a real X server: Xvfb with openbox, a window of
// another client focused, keys typed with xdotool.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/raccourci_global.h"
#include "testkit/clavier_x.h"
#include "testkit/env.h"
#include "testkit/process.h"

namespace nerio::platform {
namespace {

using namespace std::chrono_literals;

// Goes by the exit status of the shell's command -v, 0 when the program is on the PATH. The name
// is pasted into the command line unquoted, so pass plain program names without spaces or shell
// characters.
bool programme_present(const std::string& nom) {
  test::Lancement l;
  l.args = {"sh", "-c", "command -v " + nom + " >/dev/null"};
  return test::executer(l, 10s) == 0;
}

// An Xvfb display of its own, with openbox managing it.
class EcranX {
 public:
  // Tries up to 20 random display numbers until a server answers. When none does, it returns
  // before DISPLAY is changed and before openbox is started, so callers must check pret() before
  // they use the display.
  EcranX() {
    std::mt19937 alea(std::random_device{}());
    for (int essai = 0; essai < 20 && !pret_; ++essai) {
      const int n = std::uniform_int_distribution<int>(100, 999)(alea);
      // An existing socket means the number is taken by a running server or left over from a dead
      // one; either way another number is drawn.
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      nom_ = ":" + std::to_string(n);
      serveur_ = std::make_unique<test::Processus>(
          std::vector<std::string>{"Xvfb", nom_, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
      // Polls for up to 100 × 50 ms = 5 s. A server that exits early, for instance because another
      // process took the number meanwhile, ends the wait and the next attempt draws a new number.
      for (int i = 0; i < 100 && !pret_; ++i) {
        std::this_thread::sleep_for(50ms);
        if (!serveur_->en_vie()) break;
        xcb_connection_t* c = xcb_connect(nom_.c_str(), nullptr);
        // xcb_connect gives back a connection object even when it fails, so the error code is what
        // tells, and the object must be released in both cases.
        pret_ = xcb_connection_has_error(c) == 0;
        xcb_disconnect(c);
      }
    }
    if (!pret_) return;
    // Set before openbox starts, because a child process inherits the environment of that moment.
    // It lasts as long as this object, so xdotool and the code under test reach the same server.
    env_ = std::make_unique<test::VariableEnv>("DISPLAY", nom_.c_str());
    gestionnaire_ = std::make_unique<test::Processus>(std::vector<std::string>{"openbox"});
    // openbox is ready once it has put its check window on the root.
    xcb_connection_t* c = xcb_connect(nom_.c_str(), nullptr);
    const char* nom_propriete = "_NET_SUPPORTING_WM_CHECK";
    // The 0 asks the server to create the atom if it does not exist yet, so the atom is usable
    // even when this runs before openbox has named it.
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(nom_propriete)), nom_propriete),
        nullptr);
    const xcb_window_t racine = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Waits at most 200 × 50 ms = 10 s. Running out of time leaves pret_ true; the window's own
    // wait then decides whether the test can go on.
    for (int i = 0; i < 200 && a != nullptr; ++i) {
      // One 32-bit unit is enough: the presence of a value counts, not which window it names.
      xcb_get_property_reply_t* r =
          xcb_get_property_reply(c, xcb_get_property(c, 0, racine, a->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      const bool gere = r != nullptr && xcb_get_property_value_length(r) > 0;
      free(r);  // NOLINT(cppcoreguidelines-no-malloc)
      if (gere) break;
      std::this_thread::sleep_for(50ms);
    }
    free(a);  // NOLINT(cppcoreguidelines-no-malloc)
    xcb_disconnect(c);
  }
  ~EcranX() {
    // Asked to end, Xvfb removes its socket; killed, it would leave it behind.
    if (gestionnaire_) gestionnaire_->terminer();
    // The server goes after openbox, which is still its client until then.
    if (serveur_) serveur_->terminer();
  }
  EcranX(const EcranX&) = delete;
  EcranX& operator=(const EcranX&) = delete;
  bool pret() const { return pret_; }
  const std::string& nom() const { return nom_; }

 private:
  std::string nom_;
  bool pret_ = false;
  std::unique_ptr<test::Processus> serveur_;
  std::unique_ptr<test::VariableEnv> env_;
  std::unique_ptr<test::Processus> gestionnaire_;
};

// A window of another client that takes the keyboard and counts its key presses.
class FenetreAutre {
 public:
  // Opens a connection of its own, so that the server sees a client distinct from the shortcut
  // under test. The display must already answer, since the first screen is read straight from the
  // connection's setup data.
  explicit FenetreAutre(const std::string& ecran) : c_(xcb_connect(ecran.c_str(), nullptr)) {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    racine_ = s->root;
    id_ = xcb_generate_id(c_);
    // Key presses are the events selected here; without this mask the server would not send them
    // to the window and touches_recues() would stay empty.
    const std::uint32_t masque = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, id_, s->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_EVENT_MASK, &masque);
    xcb_map_window(c_, id_);
    xcb_flush(c_);
  }
  ~FenetreAutre() { xcb_disconnect(c_); }
  FenetreAutre(const FenetreAutre&) = delete;
  FenetreAutre& operator=(const FenetreAutre&) = delete;

  // openbox shows the window once it has framed it.
  bool attendre_visible() {
    // Gives up after 100 × 50 ms = 5 s. Viewable is stricter than mapped: the ancestors, openbox's
    // frame included, must be mapped too.
    for (int i = 0; i < 100; ++i) {
      xcb_get_window_attributes_reply_t* r =
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id_), nullptr);
      const bool visible = r != nullptr && r->map_state == XCB_MAP_STATE_VIEWABLE;
      free(r);  // NOLINT(cppcoreguidelines-no-malloc)
      if (visible) return true;
      // A map asked while openbox was still starting may never be answered.
      if (i % 10 == 9) {
        // Reached on rounds 9, 19, 29 and so on, about every half second. Mapping a window that is
        // already mapped has no effect, so repeating the request does no harm.
        xcb_map_window(c_, id_);
        xcb_flush(c_);
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // Waits up to 20 × 50 ms = 1 s for the focus to be on this exact window; focus on the frame
  // around it does not count.
  bool attendre_focus() {
    for (int i = 0; i < 20; ++i) {
      xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
      const bool ici = r != nullptr && r->focus == id_;
      free(r);  // NOLINT(cppcoreguidelines-no-malloc)
      if (ici) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  xcb_window_t id() const { return id_; }
  xcb_connection_t* connexion() const { return c_; }
  xcb_window_t racine() const { return racine_; }

  // Key codes of the presses this window received.
  std::vector<xcb_keycode_t> touches_recues() {
    // Drains the queue without blocking, so a second call returns just what came since the first.
    // Let the keys arrive before calling it.
    std::vector<xcb_keycode_t> out;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      // The top bit of response_type marks events sent by another client; masking it off leaves
      // the plain event type.
      if ((e->response_type & 0x7fU) == XCB_KEY_PRESS)
        out.push_back(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
      free(e);  // NOLINT(cppcoreguidelines-no-malloc)
    }
    return out;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t racine_ = 0;
  xcb_window_t id_ = 0;
};

// Collects what the shortcut's callback reports, in order. The mutex guards the list because the
// callback can run on a different thread from the test that waits and reads.
struct Journal {
  std::mutex m;
  std::condition_variable cv;
  std::vector<bool> evenements;  // true: down, false: up

  RaccourciGlobal::Rappel rappel() {
    // The callback keeps a pointer to this Journal, which must therefore outlive the
    // RaccourciGlobal. The tests declare the journal first, so it is destroyed last.
    return [this](bool enfonce) {
      {
        std::lock_guard lock(m);
        evenements.push_back(enfonce);
      }
      // Notified after the lock is released, so a woken waiter does not run straight into a held
      // mutex.
      cv.notify_all();
    };
  }
  // Here n is the total since the start, not a number of new events: attendre(1) then attendre(2)
  // waits for one more. A larger total also satisfies it, which is why the tests compare copie()
  // exactly afterwards.
  bool attendre(std::size_t n, std::chrono::milliseconds max = 5s) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, max, [&] { return evenements.size() >= n; });
  }
  std::vector<bool> copie() {
    std::lock_guard lock(m);
    return evenements;
  }
};

// Needs at least the subcommand in args, which becomes args[1] and labels a failure. A failed
// ASSERT leaves this helper only; the test is marked failed but its next line still runs.
void xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  test::Lancement l;
  l.args = args;
  ASSERT_EQ(test::executer(l, 20s), 0) << args[1];
}

class RaccourciX : public ::testing::Test {
 protected:
  // Skips the test when a tool is absent. The order matters: the window needs a running display,
  // and it can take the focus only once it is viewable.
  void SetUp() override {
    for (const char* p : {"Xvfb", "openbox", "xdotool"})
      if (!programme_present(p)) GTEST_SKIP() << p << " absent";
    ecran_ = std::make_unique<EcranX>();
    ASSERT_TRUE(ecran_->pret());
    autre_ = std::make_unique<FenetreAutre>(ecran_->nom());
    ASSERT_TRUE(autre_->attendre_visible());
    ASSERT_TRUE(donner_focus());
  }

  // The keyboard goes to the other window, and is checked to be there (openbox
  // may still move it while it settles).
  bool donner_focus() {
    // Up to five tries. The exit status of xdotool is ignored because the focus read back from the
    // server is what decides.
    for (int essai = 0; essai < 5; ++essai) {
      test::Lancement l;
      l.args = {"xdotool", "windowfocus", std::to_string(autre_->id())};
      test::executer(l, 10s);
      std::this_thread::sleep_for(100ms);
      if (autre_->attendre_focus()) return true;
    }
    return false;
  }
  void TearDown() override {
    // The window closes its connection before the server behind it is stopped.
    autre_.reset();
    ecran_.reset();
  }

  // Events and grabs carry key codes, not keysyms, so the tests translate through the window's
  // connection to the same server.
  xcb_keycode_t code(std::uint32_t keysym) { return test::code_de(autre_->connexion(), keysym); }

  std::unique_ptr<EcranX> ecran_;
  std::unique_ptr<FenetreAutre> autre_;
  // These two are members, so they are in place before SetUp runs. A Wayland session makes
  // enregistrer answer indisponible, and the desktop that runs the tests must not decide that.
  test::VariableEnv sans_wayland_{"WAYLAND_DISPLAY", std::optional<std::string>()};
  test::VariableEnv session_{"XDG_SESSION_TYPE", "x11"};
};

TEST_F(RaccourciX, appui_tenu_puis_relache_donne_un_appui_et_un_relachement_sans_toucher_les_autres_touches) {
  Journal journal;
  RaccourciGlobal raccourci(journal.rappel());
  ASSERT_EQ(raccourci.enregistrer(lire_combinaison("Ctrl+Alt+Espace")).etat, EtatRaccourci::actif);

  xdotool({"keydown", "ctrl+alt+space"});
  ASSERT_TRUE(journal.attendre(1));
  // Held long enough for the server's auto-repeat to start (660 ms by default).
  std::this_thread::sleep_for(1200ms);
  // Down and up are sent by separate xdotool runs, so the key really stays held in between.
  xdotool({"keyup", "ctrl+alt+space"});
  ASSERT_TRUE(journal.attendre(2));
  // Other keys, alone or with the same modifiers, reach the focused window.
  ASSERT_TRUE(donner_focus());
  // The b shares the modifiers of the shortcut and the plain space shares its key; neither is the
  // full combination, so the journal must not grow.
  xdotool({"key", "a", "ctrl+alt+b", "space"});
  // An event that must not come cannot be waited for, so a fixed delay gives it time to show up.
  std::this_thread::sleep_for(300ms);
  // The hold outlasts the repeat delay by 1200 - 660 = 540 ms, so repeats were produced; one down
  // and one up show that they are not reported.
  EXPECT_EQ(journal.copie(), (std::vector<bool>{true, false}));

  const auto recues = autre_->touches_recues();
  // The list covers everything since the window was created, the held shortcut included: had that
  // leaked through, the count for space would exceed 1.
  auto combien = [&](std::uint32_t keysym) { return std::count(recues.begin(), recues.end(), code(keysym)); };
  EXPECT_EQ(combien('a'), 1);
  EXPECT_EQ(combien('b'), 1);
  EXPECT_EQ(combien(' '), 1) << "only the plain space reaches the window, never the held Ctrl+Alt+Espace";
}

TEST_F(RaccourciX, verrouillage_majuscules_et_pave_numerique_ne_desarment_pas_la_touche) {
  Journal journal;
  RaccourciGlobal raccourci(journal.rappel());
  ASSERT_EQ(raccourci.enregistrer(lire_combinaison("Ctrl+Alt+K")).etat, EtatRaccourci::actif);
  // An X grab matches the modifier state exactly, and Caps Lock and Num Lock add bits to it. A
  // grab on Ctrl+Alt alone would miss the key while either is on.
  xdotool({"key", "Caps_Lock", "Num_Lock"});
  xdotool({"keydown", "ctrl+alt+k"});
  xdotool({"keyup", "ctrl+alt+k"});
  ASSERT_TRUE(journal.attendre(2));
  xdotool({"key", "Caps_Lock", "Num_Lock"});
  EXPECT_EQ(journal.copie(), (std::vector<bool>{true, false}));
}

TEST_F(RaccourciX, une_touche_prise_par_un_autre_client_est_signalee_et_changer_de_touche_lache_l_ancienne) {
  // Another client grabs Ctrl+Alt+Espace first.
  xcb_connection_t* c = autre_->connexion();
  // The checked form lets xcb_request_check wait for the server's answer, null meaning the grab
  // was granted. X refuses a second client the same key and modifiers on the same window.
  const auto cookie = xcb_grab_key_checked(c, 1, autre_->racine(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                           code(' '), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  ASSERT_EQ(xcb_request_check(c, cookie), nullptr);

  Journal journal;
  RaccourciGlobal raccourci(journal.rappel());
  const StatutRaccourci pris = raccourci.enregistrer(lire_combinaison("Ctrl+Alt+Espace"));
  EXPECT_EQ(pris.etat, EtatRaccourci::pris);
  EXPECT_EQ(pris.raison,
            "Ctrl+Alt+Espace est déjà pris par un autre programme : choisis une autre combinaison.");

  // The same object is used after its refusal: a taken key must not prevent the next one from
  // being registered.
  ASSERT_EQ(raccourci.enregistrer(lire_combinaison("Ctrl+Alt+J")).etat, EtatRaccourci::actif);
  // The new key is heard; after "none" it is free again for others.
  xdotool({"key", "ctrl+alt+j"});
  // A full keystroke gives two events, the press and the release.
  ASSERT_TRUE(journal.attendre(2));
  EXPECT_EQ(raccourci.enregistrer(std::nullopt).etat, EtatRaccourci::aucun);
  const auto libre = xcb_grab_key_checked(c, 1, autre_->racine(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                          code('j'), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  // The other client can take J only if the first grab is really gone; otherwise the server
  // answers with an error.
  xcb_generic_error_t* e = xcb_request_check(c, libre);
  EXPECT_EQ(e, nullptr) << "J still held after none";
  free(e);  // NOLINT(cppcoreguidelines-no-malloc)
}

TEST(RaccourciSession, sous_wayland_ou_sans_serveur_x_la_raison_est_dite_et_rien_ne_casse) {
  struct Cas {
    const char* wayland;
    const char* display;
    const char* debut_raison;
  };
  // In the first case a DISPLAY is named as well, yet the Wayland reason must win. In the second,
  // 9999 lies outside the 100 to 999 that EcranX draws from.
  for (const Cas& cas : {Cas{"wayland-0", ":0", "Sous Wayland"}, Cas{nullptr, ":9999", "Aucun serveur X"}}) {
    test::VariableEnv w("WAYLAND_DISPLAY", cas.wayland);
    test::VariableEnv t("XDG_SESSION_TYPE", cas.wayland != nullptr ? "wayland" : "x11");
    test::VariableEnv d("DISPLAY", cas.display);
    RaccourciGlobal raccourci([](bool) {});
    const StatutRaccourci s = raccourci.enregistrer(lire_combinaison("Ctrl+Alt+Espace"));
    EXPECT_EQ(s.etat, EtatRaccourci::indisponible);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(s.raison.rfind(cas.debut_raison, 0), 0u) << s.raison;
    // Asking for no shortcut must succeed even where none could be registered.
    EXPECT_EQ(raccourci.enregistrer(std::nullopt).etat, EtatRaccourci::aucun);
  }
}

}  // namespace
}  // namespace nerio::platform
