// libsecret (and through it GIO and D-Bus), opened at the first sealing or
// unsealing of a secret.
// GLib itself stays linked (the toolkit loads it anyway): its declarations keep
// their visibility, only libsecret's are defined here.
#include <gio/gio.h>
#include <glib.h>
#pragma GCC visibility push(hidden)
#include <libsecret/secret.h>

#include <cstdarg>

#include "app/deferred/differe.h"

namespace {
nerio::differe::Bibliotheque secret{NERIA_SONAME_SECRET, {}, nullptr};

void absente(GError** erreur) {
  g_set_error_literal(erreur, g_quark_from_static_string("neria-chargement-differe"), 1, "libsecret absente");
}

// The name and value pairs of the variadic calls, as the table their "v"
// forms take: every value as text, typed by the schema ("%d", "true"/"false").
// Nothing when a name is not in the schema.
GHashTable* attributs(const SecretSchema* schema, va_list args) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  while (const char* nom = va_arg(args, const char*)) {
    const SecretSchemaAttribute* attribut = nullptr;
    for (const auto& a : schema->attributes) {
      if (a.name != nullptr && g_str_equal(a.name, nom)) attribut = &a;
    }
    if (attribut == nullptr) {
      g_hash_table_unref(table);
      return nullptr;
    }
    gchar* valeur = nullptr;
    switch (attribut->type) {
      case SECRET_SCHEMA_ATTRIBUTE_STRING:
        valeur = g_strdup(va_arg(args, const char*));
        break;
      case SECRET_SCHEMA_ATTRIBUTE_INTEGER:
        valeur = g_strdup_printf("%d", va_arg(args, int));
        break;
      case SECRET_SCHEMA_ATTRIBUTE_BOOLEAN:
        valeur = g_strdup(va_arg(args, gboolean) ? "true" : "false");
        break;
    }
    g_hash_table_insert(table, g_strdup(nom), valeur);
  }
  return table;
}
// `appel` with the table of the pairs in `args`; `echec` when a name is unknown.
template <class R, class Appel>
R avec_table(const SecretSchema* schema, va_list args, R echec, Appel appel) {
  GHashTable* table = attributs(schema, args);
  if (table == nullptr) return echec;
  const R r = appel(table);
  g_hash_table_unref(table);
  return r;
}
}  // namespace

extern "C" gchar* secret_password_lookup_sync(const SecretSchema* schema, GCancellable* annulation,
                                              GError** erreur, ...) {
  using Fn = gchar* (*)(const SecretSchema*, GHashTable*, GCancellable*, GError**);
  static const auto f = reinterpret_cast<Fn>(nerio::differe::symbole(secret, "secret_password_lookupv_sync"));
  if (f == nullptr) {
    absente(erreur);
    return nullptr;
  }
  va_list args;
  va_start(args, erreur);
  gchar* mot = avec_table(schema, args, static_cast<gchar*>(nullptr),
                          [&](GHashTable* t) { return f(schema, t, annulation, erreur); });
  va_end(args);
  return mot;
}

extern "C" gboolean secret_password_store_sync(const SecretSchema* schema, const gchar* collection,
                                               const gchar* libelle, const gchar* mot,
                                               GCancellable* annulation, GError** erreur, ...) {
  using Fn = gboolean (*)(const SecretSchema*, GHashTable*, const gchar*, const gchar*, const gchar*,
                          GCancellable*, GError**);
  static const auto f = reinterpret_cast<Fn>(nerio::differe::symbole(secret, "secret_password_storev_sync"));
  if (f == nullptr) {
    absente(erreur);
    return FALSE;
  }
  va_list args;
  va_start(args, erreur);
  const gboolean ok = avec_table(schema, args, gboolean{FALSE}, [&](GHashTable* t) {
    return f(schema, t, collection, libelle, mot, annulation, erreur);
  });
  va_end(args);
  return ok;
}

NERIA_DIFFERE_VOID(secret, secret_password_free, (gchar * mot), (mot))
#pragma GCC visibility pop
