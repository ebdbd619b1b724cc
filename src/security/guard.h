#pragma once
// Screening of incoming messages, injection patterns and the AI key check.
#include "security/security_log.h"

#include <string>
#include <string_view>

namespace nerio {

// The message cut to its first 500 characters and trimmed, or the empty text
// when it is empty or its kept part holds a screening word.
std::string valider_entree(std::string_view texte);

// True when the text holds an injection pattern; then one "INJECTION" line with
// the first 50 characters of the text as given has been written.
// Throws std::system_error when that line cannot be written.
bool detecter_injection(std::string_view texte, SecurityLog& journal);

// True when the key looks usable: 10 characters or more and no placeholder word.
bool valider_cle(std::string_view cle);
// The first and last four characters, one asterisk for each character beyond
// the eighth in between; "***" for keys shorter than eight characters.
std::string masquer_cle(std::string_view cle);

// The start-up "INIT" line about the key; the key itself only ever appears masked.
void journaliser_cle_au_demarrage(SecurityLog& journal, std::string_view api_key);

}  // namespace nerio
