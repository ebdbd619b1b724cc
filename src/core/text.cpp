#include "core/text.h"

#include <utf8proc.h>

namespace nerio::text {

namespace {

// Invalid bytes decode to their own value (0x80..0xFF) here.
std::size_t decoder_un(std::string_view s, std::size_t i, char32_t& cp) {
  const std::size_t n = lire_point(s, i, cp);
  if (cp == OCTET_INVALIDE) cp = static_cast<unsigned char>(s[i]);
  return n;
}

// Invalid bytes were decoded to 0x80..0xFF; they must go back out as the same
// single byte, not as a two-byte encoding, so that foreign text survives as is.
struct Decoded {
  std::vector<char32_t> cps;
  std::vector<bool> brut;
};

Decoded decoder_avec_bruts(std::string_view s) {
  Decoded d;
  d.cps.reserve(s.size());
  d.brut.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = decoder_un(s, i, cp);
    d.brut.push_back(n == 1 && cp >= 0x80);
    d.cps.push_back(cp);
    i += n;
  }
  return d;
}

template <typename F>
std::string transformer(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = decoder_un(s, i, cp);
    if (n == 1 && cp >= 0x80) {
      out.push_back(s[i]);
    } else {
      ajouter_utf8(out, f(cp));
    }
    i += n;
  }
  return out;
}

}  // namespace

std::size_t lire_point(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  cp = OCTET_INVALIDE;
  std::size_t n = 0;
  char32_t v = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    v = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    v = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    v = b0 & 0x07;
  } else {
    return 1;
  }
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 1;
    v = (v << 6) | (b & 0x3F);
  }
  const bool trop_long = (n == 2 && v < 0x80) || (n == 3 && v < 0x800) || (n == 4 && v < 0x10000);
  if (trop_long || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 1;
  cp = v;
  return n;
}

void ajouter_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::vector<char32_t> decoder(std::string_view s) {
  return decoder_avec_bruts(s).cps;
}

std::string encoder(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) ajouter_utf8(out, cp);
  return out;
}

bool utf8_valide(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = decoder_un(s, i, cp);
    if (n == 1 && cp >= 0x80) return false;
    i += n;
  }
  return true;
}

std::size_t longueur(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    char32_t cp = 0;
    i += decoder_un(s, i, cp);
  }
  return count;
}

std::string couper(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) {
    char32_t cp = 0;
    i += decoder_un(s, i, cp);
  }
  return std::string(s.substr(0, i));
}

std::string minuscules(std::string_view s) {
  return transformer(s, [](char32_t cp) -> char32_t {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
  });
}

std::string majuscules(std::string_view s) {
  return transformer(s, [](char32_t cp) -> char32_t {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
  });
}

std::string sans_accents(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : decoder(minuscules(s))) {
    if (cp < 0x80 || cp > 0x10FFFF) {
      ajouter_utf8(out, cp);
      continue;
    }
    if (cp == U'œ') {
      out += "oe";
      continue;
    }
    if (cp == U'æ') {
      out += "ae";
      continue;
    }
    utf8proc_int32_t parts[8];
    int dernier = 0;
    const auto n = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(cp), parts, 8,
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK), &dernier);
    if (n <= 0 || n > 8) {
      ajouter_utf8(out, cp);
      continue;
    }
    for (utf8proc_ssize_t k = 0; k < n; ++k) ajouter_utf8(out, static_cast<char32_t>(parts[k]));
  }
  return out;
}

bool est_blanc(char32_t cp) {
  // The characters a Unicode-aware "strip" removes: the C0 separators, NEL and
  // every space separator, plus the line and paragraph separators.
  if (cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x1F) || cp == 0x85) return true;
  if (cp < 0x80) return false;
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}

std::string sans_blancs(std::string_view s) {
  const Decoded d = decoder_avec_bruts(s);
  std::size_t debut = 0;
  std::size_t fin = d.cps.size();
  while (debut < fin && !d.brut[debut] && est_blanc(d.cps[debut])) ++debut;
  while (fin > debut && !d.brut[fin - 1] && est_blanc(d.cps[fin - 1])) --fin;
  // Map code-point positions back to byte offsets.
  std::size_t octet_debut = 0;
  std::size_t octet_fin = 0;
  std::size_t i = 0;
  for (std::size_t k = 0; k <= d.cps.size(); ++k) {
    if (k == debut) octet_debut = i;
    if (k == fin) {
      octet_fin = i;
      break;
    }
    char32_t cp = 0;
    i += decoder_un(s, i, cp);
  }
  return std::string(s.substr(octet_debut, octet_fin - octet_debut));
}

bool est_controle_ou_format(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return true;
  if (cp < 0x80 || cp > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

namespace {

// "\u{202E}": at least four upper-case hex digits, in braces so that the
// digits that follow in the text cannot be read as part of it.
void ajouter_hex(std::string& out, const char* prefixe, unsigned valeur, int chiffres) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  out += prefixe;
  out += '{';
  while (chiffres < 8 && (valeur >> (4 * chiffres)) != 0) ++chiffres;
  for (int i = chiffres - 1; i >= 0; --i) out += HEX[(valeur >> (4 * i)) & 0xF];
  out += '}';
}

}  // namespace

namespace {

// What reorders text without showing: the embeddings, overrides and isolates,
// and the marks that steer them.
bool controle_bidi(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
         cp == 0x061C;
}

bool agit_a_l_affichage(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || controle_bidi(cp) || cp == 0x2028 || cp == 0x2029;
}

// `affichage`: lines, tabs and the joiners of emoji stay, a backslash is
// only a backslash; otherwise every control and format character goes.
std::string echapper(std::string_view texte, bool affichage) {
  std::string out;
  out.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    char32_t cp = 0;
    const std::size_t n = lire_point(texte, i, cp);
    if (cp == OCTET_INVALIDE) {
      ajouter_hex(out, "\\x", static_cast<unsigned char>(texte[i]), 2);
    } else if (!affichage && cp == U'\\') {
      out += "\\\\";  // so that no typed text reads as an escape
    } else if (affichage && (cp == U'\n' || cp == U'\t')) {
      out += static_cast<char>(cp);
    } else if (affichage && cp == U'\r' && i + 1 < texte.size() && texte[i + 1] == '\n') {
      // CR LF is a line end like any other.
    } else if (affichage ? agit_a_l_affichage(cp) : est_controle_ou_format(cp)) {
      ajouter_hex(out, "\\u", static_cast<unsigned>(cp), 4);
    } else {
      out.append(texte.substr(i, n));
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string echapper_controles(std::string_view texte) {
  return echapper(texte, false);
}

std::string pour_affichage(std::string_view texte) {
  return echapper(texte, true);
}

bool contient(std::string_view texte, std::string_view motif) {
  return texte.find(motif) != std::string_view::npos;
}

bool est_lettre_ou_chiffre(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
  if (cp > 0x10FFFF) return false;  // OCTET_INVALIDE included
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> mots(std::string_view texte) {
  std::vector<std::string> out;
  std::string mot;
  for (std::size_t i = 0; i < texte.size();) {
    char32_t cp = 0;
    const std::size_t n = lire_point(texte, i, cp);
    if (est_lettre_ou_chiffre(cp)) {
      mot.append(texte.substr(i, n));
    } else if (!mot.empty()) {
      out.push_back(std::move(mot));
      mot.clear();
    }
    i += n;
  }
  if (!mot.empty()) out.push_back(std::move(mot));
  return out;
}

namespace {

// The code point that ends right before byte `pos` (OCTET_INVALIDE for a
// stray byte), or 0 at the start of the text.
char32_t point_avant(std::string_view s, std::size_t pos) {
  if (pos == 0) return 0;
  for (std::size_t recul = 1; recul <= 4 && recul <= pos; ++recul) {
    char32_t cp = 0;
    if (lire_point(s, pos - recul, cp) == recul && cp != OCTET_INVALIDE) return cp;
  }
  return OCTET_INVALIDE;
}

}  // namespace

bool contient_mot(std::string_view texte, std::string_view mot) {
  if (mot.empty()) return false;
  for (std::size_t pos = texte.find(mot); pos != std::string_view::npos; pos = texte.find(mot, pos + 1)) {
    if (est_lettre_ou_chiffre(point_avant(texte, pos))) continue;
    const std::size_t fin = pos + mot.size();
    char32_t apres = 0;
    if (fin < texte.size()) lire_point(texte, fin, apres);
    if (!est_lettre_ou_chiffre(apres)) return true;
  }
  return false;
}

bool contient_en_debut_de_mot(std::string_view texte, std::string_view debut) {
  if (debut.empty()) return false;
  for (std::size_t pos = texte.find(debut); pos != std::string_view::npos; pos = texte.find(debut, pos + 1)) {
    if (!est_lettre_ou_chiffre(point_avant(texte, pos))) return true;
  }
  return false;
}

std::string remplacer_tout(std::string_view s, std::string_view de, std::string_view vers) {
  if (de.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t k = s.find(de, pos);
    if (k == std::string_view::npos) break;
    out.append(s.substr(pos, k - pos));
    out.append(vers);
    pos = k + de.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace nerio::text
