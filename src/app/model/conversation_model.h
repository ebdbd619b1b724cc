#pragma once
// The conversation list and which conversation is current. The list in
// memory is the truth: each change is made here at once and handed to the
// history's writer thread, which writes "conversations.json" a moment later
// (applied to the file as it is on disk, so another window's conversations
// are kept). No widget: the window shows what this holds.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/history.h"
#include "app/model/history_writer.h"

namespace nerio::app {

class ModeleConversations {
 public:
  using Horloge = std::function<std::chrono::system_clock::time_point()>;

  // Loads the file once; its first (newest) conversation is current.
  explicit ModeleConversations(std::filesystem::path fichier,
                               Horloge horloge = std::chrono::system_clock::now,
                               historique::OptionsEcriture options = {});
  // Writes what is pending and waits for it.
  ~ModeleConversations();
  ModeleConversations(const ModeleConversations&) = delete;
  ModeleConversations& operator=(const ModeleConversations&) = delete;

  const std::vector<historique::Conversation>& conversations() const { return conversations_; }
  const std::optional<std::string>& conversation_id() const { return conversation_id_; }
  const historique::Conversation* trouver(const std::string& id) const;

  // A new, empty conversation at the front, made current. Always true: the
  // file follows (a failed write is said on the console and tried again).
  bool nouvelle_conversation();
  // Makes that conversation current; null (and no change) when there is none.
  const historique::Conversation* ouvrir_conversation(const std::string& id);
  // Appends to the conversation `id`, current or not, titles it from its first
  // user message. False when it is gone.
  bool _memoriser_message(const std::string& id, const std::string& role, const std::string& texte);

  // Where a reply will be stored: right after its question, whatever order
  // replies finish in and whatever is stored meanwhile.
  struct PlaceReponse {
    std::string conversation;
    std::uint64_t numero = 0;
  };
  // Stores the user's message and keeps the place of its reply; nothing when
  // the conversation is gone.
  std::optional<PlaceReponse> _memoriser_question(const std::string& id, const std::string& texte);
  // A place after everything stored now, for a question that is not stored
  // (a spoken one); nothing when the conversation is gone.
  std::optional<PlaceReponse> reserver_reponse(const std::string& id);
  // Stores the reply at its place (at the end once the place is unknown,
  // given or freed already); false when the conversation is gone.
  bool _memoriser_reponse(const PlaceReponse& place, const std::string& texte);
  // The reply will not come: its place is freed.
  void abandonner_reponse(const PlaceReponse& place);

  std::vector<historique::Conversation> _charger_conversations() const;
  // Applies one change to the list now and to the file a moment later. True
  // when it changed something.
  bool _sauver_conversations(const historique::Changement& changement);
  // (id, button text) of the newest conversations the sidebar lists.
  std::vector<std::pair<std::string, std::string>> boutons_sidebar() const;

  // Writes every change made so far and waits for the disk: for the end of
  // the program and for tests. False when the write failed.
  bool ecrire_maintenant();
  // Takes up another process's changes that the writer merged into the file
  // (see ecouter); true when the list changed. UI thread.
  bool recevoir();

  // What the writer has to tell, called on its thread: the window posts it
  // to the UI thread.
  struct Nouvelles {
    std::function<void()> fusion;  // call recevoir()
    // The file would have passed its cap: that much of the oldest content was
    // left out of it.
    std::function<void(std::size_t conversations, std::size_t messages)> coupe;
    // A file of more conversations than are kept was copied whole.
    std::function<void(const std::filesystem::path& copie, std::size_t conversations)> copie_complete;
    std::function<void(std::uint64_t)> ecrit;  // every change up to this one is on disk
  };
  // Before the first change.
  void ecouter(Nouvelles nouvelles);

 private:
  std::uint64_t confier(historique::Operation op);
  void adopter(historique::EcrivainHistorique::Fusion fusion);

  std::filesystem::path fichier_;
  Horloge horloge_;
  std::vector<historique::Conversation> conversations_;
  std::optional<std::string> conversation_id_;

  // The places kept for replies, per conversation: the index the reply will
  // take, and its number (places at one index keep the order they were made).
  struct Place {
    std::uint64_t numero;
    std::size_t index;
  };
  std::map<std::string, std::vector<Place>> places_;
  std::uint64_t derniere_place_ = 0;

  // Changes the writer has not put on disk yet, replayed on a merged list.
  std::deque<std::pair<std::uint64_t, historique::Operation>> non_ecrites_;

  struct Relais;  // the listeners, shared with the writer's thread
  std::shared_ptr<Relais> relais_;
  std::unique_ptr<historique::EcrivainHistorique> ecrivain_;
};

// Writes what every history of the process still holds, and waits: for the
// end of the program (a signal, the end of the session), from any thread.
void ecrire_historiques_en_attente();

}  // namespace nerio::app
