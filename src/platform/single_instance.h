#pragma once
// One Neria per user session: the first start claims a name the system
// keeps for as long as it lives; a later start finds it taken, asks the
// first to come to the front and leaves. A local socket in the runtime
// folder on POSIX (its lock file says who holds it); on Windows a named
// mutex in the session's namespace ("Local\Neria.Instance", which the
// installer also looks for) and a named event for the request.
#include <functional>
#include <memory>
#include <string>

namespace nerio::platform {

class InstanceUnique {
 public:
  using Rappel = std::function<void()>;

  // Claims the instance `nom` for this user's session. Never throws: when the
  // system cannot tell (no runtime folder, a refused lock), this start counts
  // as the first, since refusing to run would be worse than two windows.
  explicit InstanceUnique(const std::string& nom = "Neria");
  ~InstanceUnique();
  InstanceUnique(const InstanceUnique&) = delete;
  InstanceUnique& operator=(const InstanceUnique&) = delete;

  // False when another process of this session holds the name.
  bool premiere() const;
  // First only: from now until destruction, `rappel` runs on a thread of
  // this object's each time a later start asks to be shown. Call once.
  void ecouter(Rappel rappel);
  // Second only: asks the first to come to the front; false when it could
  // not be reached (it may be ending).
  bool prevenir_la_premiere();

  struct Etat;

 private:
  std::unique_ptr<Etat> etat_;
};

}  // namespace nerio::platform
