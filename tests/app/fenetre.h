/*
 * Gives a test a real NerioPro window whose files stay in a temporary folder. Bac lays out the
 * folders and settings, services() connects the window to canned replies and a recorder of spoken
 * texts, and fenetre() builds and shows it. The services carry a plain pointer to the Bac's
 * settings, so declare the Bac before the window, which then goes first. Windows made from one Bac
 * share its files, which lets a test play a restart or two programs at once.
 */
#pragma once
// A window over a scratch data folder, with recorded speech and a scripted
// microphone, for the window's tests.
#include <QApplication>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/nerio_pro.h"
#include "core/console.h"
#include "core/json_file.h"
#include "core/settings.h"
#include "testkit/console.h"
#include "testkit/temp_dir.h"

namespace nerio::test {

// What the window handed to parler, from any thread.
class VoixEnregistree {
 public:
  void parler(const std::string& t) {
    std::lock_guard lock(m_);
    textes_.push_back(t);
  }
  // Returns a copy made under the lock, so a test can read it while another thread is still
  // recording.
  std::vector<std::string> textes() const {
    std::lock_guard lock(m_);
    return textes_;
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> textes_;
};

struct Bac {
  TempDir dir;
  AppPaths chemins;
  std::unique_ptr<Settings> settings;
  std::shared_ptr<VoixEnregistree> voix = std::make_shared<VoixEnregistree>();

  // `images`: copy the program's pictures beside the scratch program.
  explicit Bac(bool images = true) {
    chemins.source_dir = dir / "src";
    chemins.app_home = dir.path();
    chemins.data_dir = dir / "data";
    chemins.private_dir = dir / "private";
    std::filesystem::create_directories(chemins.images_dir());
    std::filesystem::create_directories(chemins.data_dir);
    std::filesystem::create_directories(chemins.private_dir);
    if (images) {
      for (const char* f : {"google_signin_official.png", "sefa.png", "dravo.png", "neria-original.png"}) {
        std::filesystem::copy_file(std::filesystem::path(NERIA_IMAGES_DIR) / f, chemins.images_dir() / f);
      }
    }
    // Comes last because the path of the settings file depends on the folders set above.
    settings = std::make_unique<Settings>(chemins.config_file());
  }

  ServicesNerio services() {
    ServicesNerio s;
    s.settings = settings.get();
    s.chemins = chemins;
    // The lambda shares ownership of the recorder, so a late call from a thread stays valid even
    // after the Bac is gone.
    auto v = voix;
    s.parler = [v](const std::string& t) { v->parler(t); };
    s.repondre = [](const std::string& t) -> std::optional<std::string> { return "Réponse à " + t; };
    s.ecouter = [](int) { return std::string(); };
    return s;
  }

  std::unique_ptr<NerioPro> fenetre(ServicesNerio s) {
    auto w = std::make_unique<NerioPro>(std::move(s));
    w->construire_pages_restantes();  // every page, as the tests expect them
    w->show();
    return w;
  }
  std::unique_ptr<NerioPro> fenetre() { return fenetre(services()); }

  std::string fichier_conversations() const {
    const auto t = lire_fichier(chemins.conversations_file());
    return t ? *t : std::string();
  }
};

template <class T>
T* enfant(QWidget* parent, const char* nom) {
  // A missing widget ends the whole test program, so callers may use the result without a null
  // check.
  T* w = parent->findChild<T*>(QString::fromUtf8(nom));
  if (w == nullptr) qFatal("widget %s missing", nom);
  return w;
}

inline QString s(const std::string& t) {
  return QString::fromStdString(t);
}

}  // namespace nerio::test
