#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/environment.h"
#include "platform/single_instance.h"

namespace nerio::platform {

namespace {

constexpr std::string_view DEMANDE = "montrer\n";
// A first start holds the lock a moment before it listens.
constexpr auto ATTENTE_CONNEXION = std::chrono::seconds(3);

// The user's runtime folder, or a private folder of their own under /tmp
// where the session sets none.
std::optional<std::filesystem::path> dossier_execution() {
  if (auto d = lire_env("XDG_RUNTIME_DIR"); d && !d->empty() && (*d)[0] == '/') {
    struct stat st {};
    if (stat(d->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::filesystem::path(*d);
  }
  const std::filesystem::path repli = "/tmp/neria-" + std::to_string(getuid());
  if (mkdir(repli.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  // Someone else's folder, or one others may write in, is no proof of anything.
  if (lstat(repli.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 0077) != 0)
    return std::nullopt;
  return repli;
}

std::optional<sockaddr_un> adresse(const std::filesystem::path& chemin) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string& s = chemin.native();
  if (s.size() >= sizeof(a.sun_path)) return std::nullopt;
  std::memcpy(a.sun_path, s.c_str(), s.size() + 1);
  return a;
}

void fermer(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

struct InstanceUnique::Etat {
  bool premiere = true;
  int verrou = -1;
  int ecoute = -1;
  int arret[2] = {-1, -1};
  std::filesystem::path prise;
  std::thread fil;
};

InstanceUnique::InstanceUnique(const std::string& nom) : etat_(std::make_unique<Etat>()) {
  const auto dossier = dossier_execution();
  if (!dossier) return;
  std::string base = nom;
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  base += ".instance";
  etat_->prise = *dossier / base;
  etat_->verrou = open((*dossier / (base + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (etat_->verrou < 0) return;
  if (flock(etat_->verrou, LOCK_EX | LOCK_NB) != 0) {
    // Held by a living process: the system lets go of a dead one's lock.
    etat_->premiere = errno != EWOULDBLOCK;
    fermer(etat_->verrou);
    return;
  }
  // Ours now: a socket left by a killed first start is stale.
  const auto a = adresse(etat_->prise);
  if (!a) return;
  unlink(etat_->prise.c_str());
  etat_->ecoute = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (etat_->ecoute < 0) return;
  if (bind(etat_->ecoute, reinterpret_cast<const sockaddr*>(&*a), sizeof(*a)) != 0 ||
      listen(etat_->ecoute, 4) != 0)
    fermer(etat_->ecoute);
}

InstanceUnique::~InstanceUnique() {
  if (etat_->fil.joinable()) {
    const char octet = 1;
    (void)!write(etat_->arret[1], &octet, 1);
    etat_->fil.join();
  }
  fermer(etat_->arret[0]);
  fermer(etat_->arret[1]);
  if (etat_->ecoute >= 0) {
    fermer(etat_->ecoute);
    unlink(etat_->prise.c_str());  // before the lock goes, so the next first start finds none
  }
  fermer(etat_->verrou);
}

bool InstanceUnique::premiere() const {
  return etat_->premiere;
}

void InstanceUnique::ecouter(Rappel rappel) {
  if (!etat_->premiere || etat_->ecoute < 0 || etat_->fil.joinable()) return;
  if (pipe2(etat_->arret, O_CLOEXEC) != 0) return;
  etat_->fil = std::thread([e = etat_.get(), rappel = std::move(rappel)] {
    for (;;) {
      pollfd attentes[2] = {{e->ecoute, POLLIN, 0}, {e->arret[0], POLLIN, 0}};
      if (poll(attentes, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (attentes[1].revents != 0) return;
      if ((attentes[0].revents & POLLIN) == 0) continue;
      int client = accept4(e->ecoute, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Only a process of this user can reach the folder; still, a client
      // that says nothing must not hold the thread.
      char tampon[16] = {};
      std::size_t lus = 0;
      while (lus < DEMANDE.size()) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = read(client, tampon + lus, DEMANDE.size() - lus);
        if (n <= 0) break;
        lus += static_cast<std::size_t>(n);
      }
      const bool demande = std::string_view(tampon, lus) == DEMANDE;
      if (demande) (void)!write(client, "ok\n", 3);
      fermer(client);
      if (demande && rappel) rappel();
    }
  });
}

bool InstanceUnique::prevenir_la_premiere() {
  if (etat_->premiere) return false;
  const auto a = adresse(etat_->prise);
  if (!a) return false;
  const auto limite = std::chrono::steady_clock::now() + ATTENTE_CONNEXION;
  for (;;) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*a), sizeof(*a)) == 0) {
      bool ok = write(fd, DEMANDE.data(), DEMANDE.size()) == static_cast<ssize_t>(DEMANDE.size());
      char reponse[3] = {};
      pollfd p{fd, POLLIN, 0};
      ok = ok && poll(&p, 1, 2000) > 0 && read(fd, reponse, 3) > 0 && reponse[0] == 'o';
      fermer(fd);
      return ok;
    }
    fermer(fd);
    if (std::chrono::steady_clock::now() >= limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace nerio::platform
