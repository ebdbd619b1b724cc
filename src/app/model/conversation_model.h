#pragma once
// The conversation list and which conversation is current, kept in step with
// "conversations.json" (each change applied to the file as it is on disk, so
// another window's conversations are kept). No widget: the window shows what
// this holds.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/history.h"

namespace nerio::app {

class ModeleConversations {
 public:
  using Horloge = std::function<std::chrono::system_clock::time_point()>;

  // Loads the file; its first (newest) conversation is current.
  explicit ModeleConversations(std::filesystem::path fichier,
                               Horloge horloge = std::chrono::system_clock::now);

  const std::vector<historique::Conversation>& conversations() const { return conversations_; }
  const std::optional<std::string>& conversation_id() const { return conversation_id_; }
  const historique::Conversation* trouver(const std::string& id) const;

  // A new, empty conversation at the front, made current. When it cannot be
  // saved, list and current stay as they were and the result is false.
  bool nouvelle_conversation();
  // Makes that conversation current; null (and no change) when there is none.
  const historique::Conversation* ouvrir_conversation(const std::string& id);
  // Appends to the conversation `id`, current or not, titles it from its first
  // user message, and saves. False when it is gone or could not be saved;
  // then it is as it was.
  bool _memoriser_message(const std::string& id, const std::string& role, const std::string& texte);

  std::vector<historique::Conversation> _charger_conversations() const;
  // Applies the change to the file's history and adopts the result; false
  // (a console line, the list as it was) when the file cannot be written.
  bool _sauver_conversations(const historique::Changement& changement);
  // (id, button text) of the newest conversations the sidebar lists.
  std::vector<std::pair<std::string, std::string>> boutons_sidebar() const;

 private:
  std::filesystem::path fichier_;
  Horloge horloge_;
  std::vector<historique::Conversation> conversations_;
  std::optional<std::string> conversation_id_;
};

}  // namespace nerio::app
