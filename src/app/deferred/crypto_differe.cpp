// libcrypto's cipher functions, opened at the first sealing or unsealing of a
// secret. Every failure value is the library's own: no context, 0.
#pragma GCC visibility push(hidden)
#include <openssl/evp.h>

#include "app/deferred/differe.h"

namespace {
nerio::differe::Bibliotheque crypto{NERIA_SONAME_CRYPTO, {}, nullptr};
}  // namespace

NERIA_DIFFERE(crypto, EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (), (), nullptr)
NERIA_DIFFERE_VOID(crypto, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * c), (c))
NERIA_DIFFERE(crypto, const EVP_CIPHER*, EVP_aes_256_gcm, (), (), nullptr)
NERIA_DIFFERE(crypto, int, EVP_CIPHER_CTX_ctrl, (EVP_CIPHER_CTX * c, int type, int arg, void* ptr),
              (c, type, arg, ptr), 0)
NERIA_DIFFERE(crypto, int, EVP_EncryptInit_ex,
              (EVP_CIPHER_CTX * c, const EVP_CIPHER* t, ENGINE* e, const unsigned char* k, const unsigned char* iv),
              (c, t, e, k, iv), 0)
NERIA_DIFFERE(crypto, int, EVP_EncryptUpdate,
              (EVP_CIPHER_CTX * c, unsigned char* out, int* n, const unsigned char* in, int taille),
              (c, out, n, in, taille), 0)
NERIA_DIFFERE(crypto, int, EVP_EncryptFinal_ex, (EVP_CIPHER_CTX * c, unsigned char* out, int* n), (c, out, n), 0)
NERIA_DIFFERE(crypto, int, EVP_DecryptInit_ex,
              (EVP_CIPHER_CTX * c, const EVP_CIPHER* t, ENGINE* e, const unsigned char* k, const unsigned char* iv),
              (c, t, e, k, iv), 0)
NERIA_DIFFERE(crypto, int, EVP_DecryptUpdate,
              (EVP_CIPHER_CTX * c, unsigned char* out, int* n, const unsigned char* in, int taille),
              (c, out, n, in, taille), 0)
NERIA_DIFFERE(crypto, int, EVP_DecryptFinal_ex, (EVP_CIPHER_CTX * c, unsigned char* out, int* n), (c, out, n), 0)
