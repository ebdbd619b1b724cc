#pragma once
// The stored conversations ("conversations.json"): records, file format and
// the small text rules around them. Plain C++ so the exact bytes are easy to
// check without a window.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerio::historique {

inline constexpr std::size_t MAX_FICHIER = 30;    // conversations written to the file
inline constexpr std::size_t MAX_SIDEBAR = 5;     // newest ones listed in the sidebar
inline constexpr std::size_t COUPE_TITRE = 28;    // title taken from the first message
inline constexpr std::size_t COUPE_SIDEBAR = 24;  // title shown on a sidebar button
inline constexpr std::string_view TITRE_NOUVEAU = "Nouvelle conversation";

struct MessageConversation {
  std::string role;  // "user" or "assistant"
  std::string texte;
  std::string heure;  // "%H:%M"
  bool operator==(const MessageConversation&) const = default;
};

struct Conversation {
  std::string id;                    // "%Y%m%d%H%M%S" + 6 digits of microseconds
  std::optional<std::string> titre;  // absent only in a hand-edited file
  std::vector<MessageConversation> messages;
  bool operator==(const Conversation&) const = default;
};

// The records of a file's text: empty unless the text is a JSON array (not
// nested deeper than the JSON bound). Entries that are not objects are
// skipped; missing fields read as empty.
std::vector<Conversation> depuis_texte(std::string_view octets);
// The same, but nothing when the text is not a JSON array at all.
std::optional<std::vector<Conversation>> liste_depuis_texte(std::string_view octets);
// Appends the conversations of `autres` whose id `liste` lacks, in their
// order: the merge of a file's list with one in memory, linear in both.
void completer(std::vector<Conversation>& liste, const std::vector<Conversation>& autres);
// Missing or unreadable file: no conversation. Temporary files left by a
// writer that was killed are removed.
std::vector<Conversation> charger_conversations(const std::filesystem::path& fichier);

// The file's exact text for the first `max` conversations: UTF-8 as itself,
// two-space indent, the platform's line ends, nothing after the bracket.
std::string en_texte(const std::vector<Conversation>& conversations, std::size_t max = MAX_FICHIER);

// The file's text for the first `max` conversations, cut to at most
// `plafond` bytes so that it can always be read back: the oldest
// conversations go first, then the oldest messages of the one left.
struct TexteBorne {
  std::string texte;
  std::size_t conversations = 0;         // written
  std::size_t messages_retires = 0;      // from the newest conversation, oldest first
  std::size_t conversations_retirees = 0;  // of the first `max`, oldest first
};
TexteBorne en_texte_borne(const std::vector<Conversation>& conversations, std::size_t plafond,
                          std::size_t max = MAX_FICHIER);

// Writes through a temporary file and an atomic rename, holding the file's
// lock. Throws std::system_error when the file cannot be written (the old one
// stays).
void sauver_conversations(const std::filesystem::path& fichier,
                          const std::vector<Conversation>& conversations);

// One change to the history (a new conversation, a stored message); true
// when it changed something.
using Changement = std::function<bool(std::vector<Conversation>&)>;
// Under the file's lock, applies the change to the history as it is on disk,
// so a conversation or message another window stored meanwhile is kept: the
// file's conversations, then those of `memoire` the file no longer holds (the
// cap dropped them; memory is not bounded). A file that cannot be used is
// replaced by `memoire` with the change. Writes the first 30 and returns the
// whole list for the caller to adopt. Throws std::system_error when the file
// cannot be written; the caller's list is then to stay as it was.
std::vector<Conversation> modifier_conversations(const std::filesystem::path& fichier,
                                                 const std::vector<Conversation>& memoire,
                                                 const Changement& changement);

// Title from a first user message: trimmed, line breaks as spaces, first 28
// characters; "Nouvelle conversation" when nothing is left.
std::string titre_depuis_message(std::string_view texte);
// Text of a sidebar button: "💬  " and the first 24 characters of the title.
std::string texte_bouton_sidebar(const Conversation& conversation);

// A new id for the local time `t`, moved forward by a microsecond while it
// collides with an existing one (two clicks within one tick stay distinct).
std::string nouvel_id(std::chrono::system_clock::time_point t, const std::vector<Conversation>& existantes);

}  // namespace nerio::historique
