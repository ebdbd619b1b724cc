#include "platform/raccourci_global.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/environment.h"

#if NERIA_AVEC_XCB
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
// xkb.h names a structure member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

namespace nerio::platform {

namespace {

bool session_wayland() {
  const auto type = lire_env("XDG_SESSION_TYPE");
  if (type && *type == "wayland") return true;
  const auto wayland = lire_env("WAYLAND_DISPLAY");
  return wayland && !wayland->empty();
}

StatutRaccourci indisponible(std::string raison) {
  return {EtatRaccourci::indisponible, std::move(raison)};
}

constexpr const char* RAISON_WAYLAND =
    "Sous Wayland, un programme ne peut pas entendre une touche hors de sa fenêtre, et ce bureau "
    "n'offre pas de portail de raccourcis globaux que Neria sache utiliser : le raccourci ne marche "
    "que dans une session X11.";

}  // namespace

#if NERIA_AVEC_XCB

namespace {

// Caps Lock and Num Lock change the state of every key event: the grab is
// made once for each of their four combinations.
std::array<std::uint16_t, 4> verrous(std::uint16_t num_lock) {
  return {0, XCB_MOD_MASK_LOCK, num_lock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | num_lock)};
}

constexpr std::uint32_t KEYSYM_NUM_LOCK = 0xff7f;
constexpr std::uint32_t KEYSYM_ALT_L = 0xffe9;
constexpr std::uint32_t KEYSYM_SUPER_L = 0xffeb;
constexpr std::uint8_t ERREUR_ACCES = 10;  // BadAccess: another client holds the grab

struct Clavier {
  std::vector<xcb_keysym_t> keysyms;
  std::uint8_t premier = 0;
  std::uint8_t par_touche = 0;

  // The first key code whose unshifted or shifted symbol is `keysym`.
  std::optional<xcb_keycode_t> code(std::uint32_t keysym) const {
    if (par_touche == 0) return std::nullopt;
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
      if (i % par_touche < 2 && keysyms[i] == keysym)
        return static_cast<xcb_keycode_t>(premier + i / par_touche);
    }
    return std::nullopt;
  }
};

Clavier lire_clavier(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  Clavier k;
  k.premier = setup->min_keycode;
  const auto nombre = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  xcb_get_keyboard_mapping_reply_t* r =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, k.premier, nombre), nullptr);
  if (r == nullptr) return k;
  k.par_touche = r->keysyms_per_keycode;
  const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(r);
  k.keysyms.assign(s, s + xcb_get_keyboard_mapping_keysyms_length(r));
  free(r);  // NOLINT(cppcoreguidelines-no-malloc): xcb's own allocation
  return k;
}

// The modifier bit that carries the key `keysym` (Alt, Super, Num Lock sit
// on Mod1..Mod5 as the keyboard's map says), or `defaut`.
std::uint16_t bit_de(xcb_connection_t* c, const Clavier& k, std::uint32_t keysym, std::uint16_t defaut) {
  const auto code = k.code(keysym);
  if (!code) return defaut;
  xcb_get_modifier_mapping_reply_t* r =
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
  if (r == nullptr) return defaut;
  std::uint16_t bit = defaut;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(r);
  for (int mod = 0; mod < 8; ++mod) {
    for (int i = 0; i < r->keycodes_per_modifier; ++i) {
      if (codes[mod * r->keycodes_per_modifier + i] == *code) bit = static_cast<std::uint16_t>(1U << mod);
    }
  }
  free(r);  // NOLINT(cppcoreguidelines-no-malloc): xcb's own allocation
  return bit;
}

}  // namespace

struct RaccourciGlobal::Impl {
  Rappel rappel;
  xcb_connection_t* connexion = nullptr;
  xcb_window_t racine = 0;
  std::array<int, 2> reveil{-1, -1};  // written to end the listener
  std::thread fil;

  std::mutex mutex;                      // enregistrer against itself
  std::atomic<xcb_keycode_t> touche{0};  // the grabbed key, 0 when none
  bool enfonce = false;                  // listener thread only
  struct Prise {
    xcb_keycode_t code;
    std::uint16_t mods;
  };
  std::vector<Prise> prises;

  std::optional<std::string> connecter() {
    if (connexion != nullptr) return std::nullopt;
    int ecran = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &ecran);
    if (xcb_connection_has_error(c) != 0) {
      xcb_disconnect(c);
      return "Aucun serveur X joignable (DISPLAY) : pas de raccourci global dans cette session.";
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < ecran && it.rem > 0; ++i) xcb_screen_next(&it);
    racine = it.data->root;
    // A held key then repeats as presses alone, without a release before each.
    xcb_xkb_use_extension_reply_t* u = xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    if (u != nullptr && u->supported != 0) {
      free(xcb_xkb_per_client_flags_reply(  // NOLINT(cppcoreguidelines-no-malloc)
          c,
          xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                   XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
          nullptr));
    }
    free(u);  // NOLINT(cppcoreguidelines-no-malloc)
    if (pipe(reveil.data()) != 0) {
      xcb_disconnect(c);
      return "Le raccourci global n'a pas pu démarrer.";
    }
    connexion = c;
    fil = std::thread([this] { ecouter(); });
    return std::nullopt;
  }

  void lacher() {
    for (const Prise& p : prises) xcb_ungrab_key(connexion, p.code, racine, p.mods);
    prises.clear();
    touche = 0;
    xcb_flush(connexion);
  }

  StatutRaccourci prendre(const Combinaison& comb) {
    const Clavier clavier = lire_clavier(connexion);
    const auto code = clavier.code(comb.keysym);
    if (!code) return indisponible("Le clavier n'a pas de touche " + comb.touche + ".");
    std::uint16_t mods = 0;
    if ((comb.modificateurs & mod_ctrl) != 0) mods |= XCB_MOD_MASK_CONTROL;
    if ((comb.modificateurs & mod_maj) != 0) mods |= XCB_MOD_MASK_SHIFT;
    if ((comb.modificateurs & mod_alt) != 0) mods |= bit_de(connexion, clavier, KEYSYM_ALT_L, XCB_MOD_MASK_1);
    if ((comb.modificateurs & mod_super) != 0)
      mods |= bit_de(connexion, clavier, KEYSYM_SUPER_L, XCB_MOD_MASK_4);
    const std::uint16_t num_lock = bit_de(connexion, clavier, KEYSYM_NUM_LOCK, XCB_MOD_MASK_2);

    std::vector<xcb_void_cookie_t> demandes;
    for (std::uint16_t v : verrous(num_lock)) {
      const auto m = static_cast<std::uint16_t>(mods | v);
      demandes.push_back(
          xcb_grab_key_checked(connexion, 1, racine, m, *code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
      prises.push_back({*code, m});
    }
    bool refuse = false;
    bool pris_ailleurs = false;
    for (const auto& d : demandes) {
      xcb_generic_error_t* e = xcb_request_check(connexion, d);
      if (e == nullptr) continue;
      refuse = true;
      pris_ailleurs = pris_ailleurs || e->error_code == ERREUR_ACCES;
      free(e);  // NOLINT(cppcoreguidelines-no-malloc)
    }
    if (refuse) {
      lacher();
      if (pris_ailleurs) return {EtatRaccourci::pris, raison_prise(comb)};
      return indisponible("Le serveur X a refusé " + texte_combinaison(comb) + ".");
    }
    touche = *code;
    return {EtatRaccourci::actif, {}};
  }

  void evenement(xcb_generic_event_t* e) {
    const auto type = static_cast<std::uint8_t>(e->response_type & 0x7fU);
    const xcb_keycode_t code = touche;
    if (code == 0) return;
    if (type == XCB_KEY_PRESS && reinterpret_cast<xcb_key_press_event_t*>(e)->detail == code) {
      if (enfonce) return;  // a repeat of the held key
      enfonce = true;
      rappel(true);
    } else if (type == XCB_KEY_RELEASE && reinterpret_cast<xcb_key_release_event_t*>(e)->detail == code) {
      // Without detectable repeats a held key sends release + press with one
      // time stamp: that release is not the key coming up.
      const auto* relache = reinterpret_cast<xcb_key_release_event_t*>(e);
      xcb_generic_event_t* suivant = xcb_poll_for_queued_event(connexion);
      if (suivant != nullptr) {
        const auto* p = reinterpret_cast<xcb_key_press_event_t*>(suivant);
        const bool repetition = (suivant->response_type & 0x7fU) == XCB_KEY_PRESS && p->detail == code &&
                                p->time == relache->time;
        if (!repetition) {
          if (enfonce) rappel(false);
          enfonce = false;
          evenement(suivant);
        }
        free(suivant);  // NOLINT(cppcoreguidelines-no-malloc)
        return;
      }
      if (!enfonce) return;
      enfonce = false;
      rappel(false);
    }
  }

  void ecouter() {
    std::array<pollfd, 2> attentes{{{xcb_get_file_descriptor(connexion), POLLIN, 0}, {reveil[0], POLLIN, 0}}};
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(connexion)) {
        evenement(e);
        free(e);  // NOLINT(cppcoreguidelines-no-malloc)
      }
      if (xcb_connection_has_error(connexion) != 0) return;
      if (poll(attentes.data(), attentes.size(), -1) < 0) continue;
      if ((attentes[1].revents & POLLIN) != 0) return;
    }
  }

  ~Impl() {
    if (connexion == nullptr) return;
    const char un = 1;
    (void)!write(reveil[1], &un, 1);
    fil.join();
    xcb_disconnect(connexion);
    close(reveil[0]);
    close(reveil[1]);
  }
};

RaccourciGlobal::RaccourciGlobal(Rappel rappel) : impl_(std::make_unique<Impl>()) {
  impl_->rappel = std::move(rappel);
}

RaccourciGlobal::~RaccourciGlobal() = default;

StatutRaccourci RaccourciGlobal::enregistrer(const std::optional<Combinaison>& combinaison) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->connexion != nullptr) impl_->lacher();
  if (!combinaison) return {EtatRaccourci::aucun, {}};
  if (session_wayland()) return indisponible(RAISON_WAYLAND);
  if (auto erreur = impl_->connecter()) return indisponible(std::move(*erreur));
  return impl_->prendre(*combinaison);
}

#else  // no xcb in this build

struct RaccourciGlobal::Impl {};

RaccourciGlobal::RaccourciGlobal(Rappel /*rappel*/) : impl_(std::make_unique<Impl>()) {}

RaccourciGlobal::~RaccourciGlobal() = default;

StatutRaccourci RaccourciGlobal::enregistrer(const std::optional<Combinaison>& combinaison) {
  if (!combinaison) return {EtatRaccourci::aucun, {}};
  if (session_wayland()) return indisponible(RAISON_WAYLAND);
  return indisponible("Cette version de Neria a été construite sans prise en charge des raccourcis globaux.");
}

#endif

}  // namespace nerio::platform
