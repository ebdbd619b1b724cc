// nerio: the window's entry point. Starts the core, opens the window, runs it,
// and ends the process as soon as the window closes.
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/conversation_model.h"
#include "app/systeme/ui_post.h"
#include "app/window/fin_demandee.h"
#include "app/window/langue_qt.h"
#include "app/window/nerio_pro.h"
#include "app/window/sortie.h"
#include "core/console.h"
#include "core/version.h"
#include "engine/startup.h"
#include "platform/browser.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/font_config.h"
#include "platform/shell_open.h"
#include "platform/single_instance.h"
#include "voice/modeles_whisper.h"
#include "voice/moteur_whisper.h"
#include "voice/speech_input.h"
#include "voice/speech_output.h"

int main(int argc, char** argv) {
  // A window program on Windows: its lines reach the console it was started from, if any.
  nerio::platform::rattacher_console_parente();
  nerio::platform::preparer_console();
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "Neria " << nerio::version() << '\n';
    return 0;
  }
  // Without a display Qt aborts with a toolkit message; say it plainly instead.
  if (!nerio::platform::affichage_disponible()) {
    std::cerr << "Neria a besoin d'un écran: aucun affichage (DISPLAY, WAYLAND_DISPLAY) n'est disponible.\n";
    return 1;
  }
  // One Neria per session: a second start shows the first one and leaves.
  auto* instance = new nerio::platform::InstanceUnique();  // held until the process ends
  if (!instance->premiere()) {
    const bool prevenue = instance->prevenir_la_premiere();
    std::cout << (prevenue ? "Neria est déjà ouvert: sa fenêtre passe au premier plan.\n"
                           : "Neria est déjà ouvert.\n")
              << std::flush;
    return 0;
  }
  nerio::platform::charger_config_polices();  // meanwhile the core starts and the window is built
  nerio::Noyau* noyau = nullptr;
  try {
    noyau = &nerio::demarrer_noyau();
  } catch (const std::exception& e) {
    std::cerr << "NERIA ne peut pas démarrer: " << e.what() << '\n';
    return 1;
  }
  // Never destroyed: detached threads may use them until the process ends.
  auto* voix = new nerio::SpeechOutput(noyau->settings);
  auto options_micro = nerio::SpeechInput::options_depuis_env();
  options_micro.cle_service = [noyau] { return noyau->cle_reconnaissance.lire(); };
  options_micro.integree =
      nerio::reconnaissance_integree(noyau->settings, nerio::dossier_modeles(noyau->chemins.data_dir));
  auto* micro = new nerio::SpeechInput(noyau->settings, std::move(options_micro));
  micro->taire_pendant_l_ecoute(voix);
  auto* app = new QApplication(argc, argv);
  // The dark palette holds only in Fusion: Windows' own style draws light
  // scroll bars and combo boxes whatever the palette says.
  QApplication::setStyle(QStringLiteral("Fusion"));
  nerio::app::preparer_langue_qt(*app);

  nerio::console_ligne("NERIA en cours de lancement...");
  nerio::ServicesNerio services;
  services.settings = &noyau->settings;
  services.chemins = noyau->chemins;
  services.restaurants = &noyau->restaurants;
  services.repondre_avec_source =
      [moteur = &noyau->moteur](const std::string& m, const std::function<void(std::string_view)>& ecouteur) {
        return moteur->repondre_avec_source(m, ecouteur);
      };
  services.parler = [voix](const std::string& t) { voix->parler(t); };
  services.nouveau_tour = [voix] { return voix->nouveau_tour(); };
  services.parler_dans_tour = [voix](const std::string& t, std::uint64_t tour) { voix->parler(t, tour); };
  services.ecouter_en_detail = [micro](int duree) { return micro->ecouter_en_detail(duree); };
  services.arreter_voix = [voix] { voix->arreter(); };
  services.finir_ecoute = [micro] { micro->finir_phrase(); };
  services.finir_avec_la_phrase = [micro] { micro->finir_avec_la_phrase(); };
  services.raccourci = [](nerio::platform::RaccourciGlobal::Rappel rappel) {
    return std::make_unique<nerio::platform::RaccourciGlobal>(std::move(rappel));
  };
  services.ouvrir_url = [](const std::string& url) { return nerio::platform::ouvrir_url(url); };
  services.ouvrir_dossier = [](const std::filesystem::path& d) { return nerio::platform::ouvrir_dossier(d); };
  services.service_ia = &noyau->service_ia;
  services.minuteurs = &noyau->minuteurs;
  services.horloge = noyau->horloge;
  services.cle_reconnaissance = &noyau->cle_reconnaissance;
  auto* fenetre = new nerio::NerioPro(std::move(services));
  // A signal or the session's end quits for good, tray or not. Windows may
  // end the process as soon as its last message is handled: the history is
  // written there and then, not only once the event loop is left.
  nerio::app::quitter_sur_fin_demandee(fenetre, [fenetre] {
    fenetre->quitter();
    nerio::app::ecrire_historiques_en_attente();
  });
  instance->ecouter(
      [f = QPointer<nerio::NerioPro>(fenetre)] { nerio::app::post_to_ui(f, [f] { f->montrer_devant(); }); });
  nerio::console_ligne("NERIA lancé!");
  const int code = fenetre->run();
  delete instance;  // its socket goes with it; the next start need not clear it
  (void)app;
  nerio::app::ecrire_historiques_en_attente();  // the history's last changes reach the disk
  nerio::app::quitter_sans_attendre(code);
}
