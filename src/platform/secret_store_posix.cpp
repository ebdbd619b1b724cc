#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/hex.h"
#include "platform/secret_store.h"
#include "platform/secure_random.h"

#ifdef NERIA_AVEC_LIBSECRET
#include <libsecret/secret.h>
#include <openssl/evp.h>
#endif

namespace nerio::platform {

namespace {

[[noreturn]] void echec(const char* quoi, const std::filesystem::path& chemin, int err) {
  throw std::system_error(err ? err : EIO, std::generic_category(),
                          std::string(quoi) + " " + chemin.string());
}

#ifdef NERIA_AVEC_LIBSECRET

constexpr std::size_t TAILLE_CLE = 32;
constexpr std::size_t TAILLE_NONCE = 12;
constexpr std::size_t TAILLE_TAG = 16;
constexpr unsigned char VERSION = 1;

// One key creation at a time: two flows finishing together must not each
// store a key of their own and keep the other's.
std::mutex mutex_cles;

const SecretSchema* schema() {
  static const SecretSchema s = [] {
    SecretSchema x{};
    x.name = "fr.neria.Secret";
    x.flags = SECRET_SCHEMA_NONE;
    x.attributes[0] = {"usage", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return x;
  }();
  return &s;
}

// A locked or absent keyring and a lookup error look alike (no result): both
// mean "no key".
std::optional<std::string> chercher_cle(const std::string& usage) {
  GError* err = nullptr;
  gchar* mot = secret_password_lookup_sync(schema(), nullptr, &err, "usage", usage.c_str(), nullptr);
  if (err != nullptr) g_error_free(err);
  if (mot == nullptr) return std::nullopt;
  auto cle = depuis_hex(mot);
  secret_password_free(mot);
  if (!cle || cle->size() != TAILLE_CLE) return std::nullopt;
  return cle;
}

bool ranger_cle(const std::string& usage, const std::string& cle) {
  GError* err = nullptr;
  const std::string libelle = "Neria (" + usage + ")";
  const std::string texte = en_hex(cle);
  const gboolean ok =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, libelle.c_str(), texte.c_str(), nullptr,
                                 &err, "usage", usage.c_str(), nullptr);
  if (err != nullptr) g_error_free(err);
  return ok != FALSE;
}

struct LibererCtx {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// The usage is authenticated with the data, so a blob moved to another usage
// does not open.
std::string donnees_associees(std::string_view usage) {
  return "neria-secret-v1:" + std::string(usage);
}

std::optional<std::string> chiffrer(const std::string& cle, std::string_view usage, std::string_view clair) {
  const std::string nonce = octets_aleatoires(TAILLE_NONCE);
  const std::string aad = donnees_associees(usage);
  std::unique_ptr<EVP_CIPHER_CTX, LibererCtx> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::string out(1 + TAILLE_NONCE + clair.size() + TAILLE_TAG, '\0');
  out[0] = static_cast<char>(VERSION);
  out.replace(1, TAILLE_NONCE, nonce);
  auto* u = reinterpret_cast<unsigned char*>(out.data());
  int n = 0, fin = 0;
  const bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, TAILLE_NONCE, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(cle.data()),
                         reinterpret_cast<const unsigned char*>(nonce.data())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), u + 1 + TAILLE_NONCE, &n,
                        reinterpret_cast<const unsigned char*>(clair.data()),
                        static_cast<int>(clair.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), u + 1 + TAILLE_NONCE + n, &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAILLE_TAG, u + 1 + TAILLE_NONCE + clair.size()) ==
          1;
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::string> dechiffrer(const std::string& cle, std::string_view usage,
                                      std::string_view scelle) {
  if (scelle.size() < 1 + TAILLE_NONCE + TAILLE_TAG || static_cast<unsigned char>(scelle[0]) != VERSION)
    return std::nullopt;
  const std::size_t taille = scelle.size() - 1 - TAILLE_NONCE - TAILLE_TAG;
  const auto* u = reinterpret_cast<const unsigned char*>(scelle.data());
  const std::string aad = donnees_associees(usage);
  std::unique_ptr<EVP_CIPHER_CTX, LibererCtx> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::string clair(taille, '\0');
  auto* sortie = reinterpret_cast<unsigned char*>(clair.data());
  std::string tag(scelle.substr(1 + TAILLE_NONCE + taille));
  int n = 0, fin = 0;
  const bool ok =
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, TAILLE_NONCE, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(cle.data()),
                         u + 1) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), sortie, &n, u + 1 + TAILLE_NONCE, static_cast<int>(taille)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAILLE_TAG, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), sortie + n, &fin) == 1;
  if (!ok) return std::nullopt;
  return clair;
}

#endif  // NERIA_AVEC_LIBSECRET

}  // namespace

const char* mecanisme_systeme() {
  return "secret-service";
}

SecretScelle sceller_secret(std::string_view usage, std::string_view clair) {
#ifdef NERIA_AVEC_LIBSECRET
  const std::string u(usage);
  std::optional<std::string> cle;
  {
    std::lock_guard lock(mutex_cles);
    cle = chercher_cle(u);
    if (!cle) {
      std::string nouvelle = octets_aleatoires(TAILLE_CLE);
      if (ranger_cle(u, nouvelle)) cle = std::move(nouvelle);
    }
  }
  if (cle) {
    if (auto scelle = chiffrer(*cle, usage, clair)) return {Protection::Systeme, std::move(*scelle)};
  }
#else
  (void)usage;
#endif
  return {Protection::Permissions, std::string(clair)};
}

std::optional<std::string> desceller_secret(std::string_view usage, std::string_view scelle) {
#ifdef NERIA_AVEC_LIBSECRET
  std::optional<std::string> cle;
  {
    std::lock_guard lock(mutex_cles);
    cle = chercher_cle(std::string(usage));
  }
  if (!cle) return std::nullopt;
  return dechiffrer(*cle, usage, scelle);
#else
  (void)usage;
  (void)scelle;
  return std::nullopt;
#endif
}

void ecrire_fichier_prive(const std::filesystem::path& chemin, std::string_view octets) {
  const std::filesystem::path dossier = chemin.parent_path().empty() ? "." : chemin.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) echec("création du dossier de", chemin, ec.value());
  if (::chmod(dossier.c_str(), 0700) != 0) echec("protection du dossier de", chemin, errno);

  const std::filesystem::path tmp =
      dossier / (chemin.filename().string() + ".tmp" + en_hex(octets_aleatoires(6)));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) echec("ouverture de", tmp, errno);
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::string_view reste = octets; ok && !reste.empty();) {
    const ssize_t n = ::write(fd, reste.data(), reste.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) reste.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  const int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(tmp.c_str(), chemin.c_str()) == 0) {
    // The rename itself reaches the disk with the folder.
    const int d = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
    return;
  }
  const int err_final = ok ? errno : err;
  ::unlink(tmp.c_str());
  echec(ok ? "remplacement de" : "écriture de", ok ? chemin : tmp, err_final);
}

}  // namespace nerio::platform
