#pragma once
// Messages that ask the voice to stop ("stop", "tais-toi", "silence"). They
// are answered with nothing: no reply is shown, stored or spoken.
#include <string_view>

namespace nerio {

// True when the message is made only of the words "stop", "silence" or
// "tais-toi" (any case, with punctuation, the assistant's name allowed):
// "Stop !", "Neria, tais-toi.", "silence". A longer sentence that merely
// holds one of them ("le silence des agneaux") is a real question.
bool demande_de_silence(std::string_view message);

}  // namespace nerio
