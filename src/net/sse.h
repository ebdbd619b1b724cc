#pragma once
// A server-sent event stream read as it arrives: bytes in, in pieces cut
// anywhere, and the data of each complete event out.
#include <string>
#include <string_view>
#include <vector>

namespace nerio::net {

class LecteurSse {
 public:
  // The data of every event that `morceau` completes, in order: the values
  // of its "data" lines joined by line feeds. Comments, other fields and
  // events without data give nothing.
  std::vector<std::string> lire(std::string_view morceau);

 private:
  void _ligne(std::string_view ligne, std::vector<std::string>& evenements);

  std::string ligne_;  // the line still open at the end of the last piece
  std::string donnees_;
  bool a_donnees_ = false;
  bool apres_cr_ = false;  // a CR ended the last piece: an LF next belongs to it
  bool debut_ = true;      // a byte-order mark may open the stream
};

}  // namespace nerio::net
