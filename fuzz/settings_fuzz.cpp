// Any bytes as "config.json": the loader must neither crash nor build a record
// it cannot write, and what it writes reads back as the same record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json_file.h"
#include "core/settings.h"

namespace {

// Infinity (a number too large for a double) is written as null: the one
// value that cannot come back as it was read.
bool a_un_non_fini(const nerio::Valeur& v) {
  if (v.is_number_float()) return !std::isfinite(v.get<double>());
  if (v.is_structured()) {
    for (const auto& e : v) {
      if (a_un_non_fini(e)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  const nerio::Valeur record = nerio::config_depuis_texte(octets);
  const std::string ecrit = nerio::config_en_texte(record);
  if (nerio::profondeur_json(ecrit) > nerio::PROFONDEUR_JSON_MAX) std::abort();
  const nerio::Valeur relu = nerio::config_depuis_texte(ecrit);
  if (nerio::config_en_texte(relu) != ecrit) std::abort();  // load -> save is a fixed point
  if (!a_un_non_fini(record) && relu != record) std::abort();
  for (const auto& [cle, v] : record.items()) (void)nerio::valeur_en_clair(v);

  // The same bytes as a --set value: taken or refused, never an unwritable record.
  const auto lu = nerio::valeur_pour_reglage("inconnue", octets);
  if (lu.valeur) {
    nerio::Valeur r = record;
    r["inconnue"] = *lu.valeur;
    if (nerio::profondeur_json(nerio::config_en_texte(r)) > nerio::PROFONDEUR_JSON_MAX) std::abort();
  }
  return 0;
}
