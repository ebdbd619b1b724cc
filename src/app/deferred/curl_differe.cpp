// libcurl, opened at the first request.
#define CURL_DISABLE_TYPECHECK  // the forwarding setopt takes its argument untyped
#pragma GCC visibility push(hidden)
#include <curl/curl.h>

#include <cstdarg>

#include "app/deferred/differe.h"

namespace {
nerio::differe::Bibliotheque curl{NERIA_SONAME_CURL, {}, nullptr};

// The one argument after the option, by the option's range: a long, a
// curl_off_t, or a pointer (object, function or blob).
template <class Fn, class Opt>
auto avec_argument(Fn f, void* h, Opt option, va_list args) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return f(h, option, va_arg(args, long));
  if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) return f(h, option, va_arg(args, curl_off_t));
  return f(h, option, va_arg(args, void*));
}
}  // namespace

NERIA_DIFFERE(curl, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
NERIA_DIFFERE(curl, CURL*, curl_easy_init, (), (), nullptr)
NERIA_DIFFERE_VOID(curl, curl_easy_cleanup, (CURL * h), (h))
NERIA_DIFFERE(curl, const char*, curl_easy_strerror, (CURLcode c), (c), "libcurl absente")
NERIA_DIFFERE(curl, CURLM*, curl_multi_init, (), (), nullptr)
NERIA_DIFFERE(curl, CURLMcode, curl_multi_cleanup, (CURLM * m), (m), CURLM_INTERNAL_ERROR)
NERIA_DIFFERE(curl, CURLMcode, curl_multi_add_handle, (CURLM * m, CURL* h), (m, h), CURLM_INTERNAL_ERROR)
NERIA_DIFFERE(curl, CURLMcode, curl_multi_remove_handle, (CURLM * m, CURL* h), (m, h), CURLM_INTERNAL_ERROR)
NERIA_DIFFERE(curl, CURLMcode, curl_multi_perform, (CURLM * m, int* n), (m, n), CURLM_INTERNAL_ERROR)
NERIA_DIFFERE(curl, CURLMsg*, curl_multi_info_read, (CURLM * m, int* n), (m, n), nullptr)
NERIA_DIFFERE(curl, CURLMcode, curl_multi_poll,
              (CURLM * m, struct curl_waitfd* fds, unsigned int n, int ms, int* ret), (m, fds, n, ms, ret),
              CURLM_INTERNAL_ERROR)
NERIA_DIFFERE(curl, struct curl_slist*, curl_slist_append, (struct curl_slist * l, const char* s), (l, s),
              nullptr)
NERIA_DIFFERE_VOID(curl, curl_slist_free_all, (struct curl_slist * l), (l))
// Addresses read as libcurl reads them (where a key may go).
NERIA_DIFFERE(curl, CURLU*, curl_url, (), (), nullptr)
NERIA_DIFFERE_VOID(curl, curl_url_cleanup, (CURLU * u), (u))
NERIA_DIFFERE(curl, CURLUcode, curl_url_set,
              (CURLU * u, CURLUPart what, const char* part, unsigned int flags), (u, what, part, flags),
              CURLUE_OUT_OF_MEMORY)
NERIA_DIFFERE(curl, CURLUcode, curl_url_get, (CURLU * u, CURLUPart what, char** part, unsigned int flags),
              (u, what, part, flags), CURLUE_OUT_OF_MEMORY)
NERIA_DIFFERE_VOID(curl, curl_free, (void* p), (p))

extern "C" CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
  using Fn = CURLcode (*)(void*, CURLoption, ...);
  static const auto f = reinterpret_cast<Fn>(nerio::differe::symbole(curl, "curl_easy_setopt"));
  if (f == nullptr) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  const CURLcode c = avec_argument(f, h, option, args);
  va_end(args);
  return c;
}

// Every information is returned through one pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
  using Fn = CURLcode (*)(CURL*, CURLINFO, ...);
  static const auto f = reinterpret_cast<Fn>(nerio::differe::symbole(curl, "curl_easy_getinfo"));
  if (f == nullptr) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* p = va_arg(args, void*);
  va_end(args);
  return f(h, info, p);
}
#pragma GCC visibility pop
