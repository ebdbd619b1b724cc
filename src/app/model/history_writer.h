#pragma once
// The one thread that writes "conversations.json". The UI thread hands it
// each change as it makes it in memory and goes on at once; the thread
// gathers the changes of one interval and writes them in one go, atomically
// and durably, applied to the file as it is on disk so that another process's
// conversations are kept. A crash loses at most the changes of the last
// interval and those of the write under way.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/model/history.h"

namespace nerio::historique {

// One change made in memory, replayed on the writer's copy of the file.
struct Operation {
  enum class Genre { nouvelle, message, changement };
  Genre genre = Genre::message;
  std::string conversation;  // its id
  // message: where it goes in the conversation; past the end: appended.
  std::size_t position = static_cast<std::size_t>(-1);
  MessageConversation message;
  Changement changement;  // changement: any other change, applied as it is
};
// Applies the change to a list; true when it changed something. A new
// conversation already there, or a message for one that is not, changes
// nothing.
bool appliquer(const Operation& op, std::vector<Conversation>& liste);

struct OptionsEcriture {
  // Changes made within one interval are written together.
  std::chrono::milliseconds intervalle{100};
  // After a failed write, the next attempt waits this long (or the next flush).
  std::chrono::milliseconds nouvel_essai{2000};
  // The most the file may hold, read or written (PLAFOND_HISTORIQUE; tests
  // set less).
  std::size_t plafond = 64u << 20;
};

// What the writer tells, on its own thread.
struct NouvellesEcriture {
  // Every change up to this number is on disk.
  std::function<void(std::uint64_t)> ecrit;
  // The file held another process's changes: they are merged; the list to
  // adopt waits in prendre_fusion().
  std::function<void()> fusion;
  // The file would have passed the read cap: the oldest content was left out.
  std::function<void(const TexteBorne&)> coupe;
  // The file held more conversations than are written: it was first copied
  // whole to `copie`.
  std::function<void(const std::filesystem::path& copie, std::size_t conversations)> copie_complete;
};

class EcrivainHistorique {
 public:
  // `octets`: the file as read at start (nothing when it was missing or
  // unusable); the thread parses it for its own copy, away from the UI.
  EcrivainHistorique(std::filesystem::path fichier, std::optional<std::string> octets, OptionsEcriture options,
                     NouvellesEcriture nouvelles);
  // Writes what is pending, then stops the thread.
  ~EcrivainHistorique();
  EcrivainHistorique(const EcrivainHistorique&) = delete;
  EcrivainHistorique& operator=(const EcrivainHistorique&) = delete;

  // Any thread; returns the change's number (increasing from 1).
  std::uint64_t confier(Operation op);
  // Writes every change handed over so far and waits for the disk; false
  // when the write failed (it is tried again later).
  bool ecrire_maintenant();
  // The highest change number on disk.
  std::uint64_t ecrit_jusqu_a() const;

  struct Fusion {
    std::vector<Conversation> conversations;  // the file's list after the merge
    std::uint64_t jusqu_a = 0;                // the changes of ours it holds
  };
  std::optional<Fusion> prendre_fusion();

 private:
  void boucle();
  bool ecrire(std::vector<Operation>& ops, std::uint64_t numero);

  const std::filesystem::path fichier_;
  const OptionsEcriture options_;
  const NouvellesEcriture nouvelles_;

  mutable std::mutex mutex_;
  std::condition_variable reveil_;
  std::condition_variable fait_;
  std::vector<Operation> en_attente_;
  std::uint64_t dernier_confie_ = 0;
  std::uint64_t ecrit_ = 0;
  std::uint64_t tente_ = 0;   // the last number a write attempt included
  std::uint64_t essais_ = 0;  // attempts finished
  std::chrono::steady_clock::time_point premier_en_attente_{};
  std::chrono::steady_clock::time_point prochain_essai_{};
  bool presse_ = false;
  bool arret_ = false;
  std::optional<Fusion> fusion_;

  // The writer thread's own state.
  std::optional<std::string> depart_;
  std::vector<Conversation> copie_;      // the file as we last wrote it (or read it)
  std::vector<Operation> non_ecrites_;   // applied to copie_, not on disk yet
  std::optional<std::size_t> empreinte_;  // of the bytes on disk we know; none: no file
  bool connu_ = false;                  // empreinte_ is known at all
  bool connu_lisible_ = true;           // those bytes were a list
  std::thread fil_;
};

}  // namespace nerio::historique
