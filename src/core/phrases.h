#pragma once
// Cuts a text that arrives in pieces into sentences, each given as soon as it
// is known to be complete, so that speech can start before the text is whole.
//
// A sentence ends after a run of ".", "!", "?" or "…" (closing quotes and
// brackets may follow), or at a line end, when a blank or the end of the text
// comes next: "3.14" and "1.5 km" stay whole, "Quoi ?! Non." is two. Emoji
// standing right after the end belong to the sentence they close.
#include <string>
#include <string_view>
#include <vector>

namespace nerio {

class DecoupeurPhrases {
 public:
  // The sentences that `morceau` completes, in order, without surrounding
  // blanks; never an empty one.
  std::vector<std::string> ajouter(std::string_view morceau);
  // Once the text is over: the sentences still held, the unfinished last one
  // included.
  std::vector<std::string> terminer();

 private:
  std::vector<std::string> _couper(bool fin);

  std::string tampon_;  // text not given yet
  std::size_t vu_ = 0;  // bytes of it already known to hold no end
};

}  // namespace nerio
