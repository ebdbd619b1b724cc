#pragma once
// UTF-8 text helpers. Every function accepts arbitrary bytes: a byte that does
// not start a valid UTF-8 sequence counts as one character and is kept as it is.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nerio::text {

// What lire_point gives for a byte that does not start a valid sequence.
inline constexpr char32_t OCTET_INVALIDE = 0xFFFFFFFF;
// Reads the code point at byte i; returns its length in bytes (1 for an
// invalid byte, then cp is OCTET_INVALIDE).
std::size_t lire_point(std::string_view s, std::size_t i, char32_t& cp);

// Code points of a UTF-8 text (an invalid byte decodes to itself, 0x80..0xFF).
std::vector<char32_t> decoder(std::string_view s);
std::string encoder(const std::vector<char32_t>& cps);
void ajouter_utf8(std::string& out, char32_t cp);

std::size_t longueur(std::string_view s);               // in code points
std::string couper(std::string_view s, std::size_t n);  // first n code points
std::string minuscules(std::string_view s);             // Unicode lower case
std::string majuscules(std::string_view s);             // Unicode upper case
bool est_blanc(char32_t cp);                            // Unicode white space
// Lower case without any accent or other combining mark (ç, ù, ü, ÿ too), the
// ligatures œ and æ written out: for comparing words however they were typed.
std::string sans_accents(std::string_view s);
// Controls (Cc), format characters (Cf) and the line and paragraph separators.
bool est_controle_ou_format(char32_t cp);
// The text with what a terminal or a line-based reader would act on, or what
// would hide or reorder text without showing (bidi controls, zero-width
// characters), written out in one visible form: every control character, every
// format character (Unicode Cf) and the line and paragraph separators as
// \u{HHHH}, a byte that is not UTF-8 as \x{HH}, the backslash as \\.
// Everything else, emoji and arrows included, is kept as it is.
std::string echapper_controles(std::string_view texte);
// A peer's text about to be shown (a terminal, a label): the same, except that
// line feeds and tabs stay, and so do the joiners and selectors of emoji; a
// carriage return, an escape sequence, a NUL or a bidi override never act.
std::string pour_affichage(std::string_view texte);
std::string sans_blancs(std::string_view s);  // trim both ends
bool contient(std::string_view texte, std::string_view motif);
// A letter, a combining mark (part of the letter before it) or a decimal digit.
bool est_lettre_ou_chiffre(char32_t cp);
// The runs of letters and digits of a text, as they are written; anything
// else separates them.
std::vector<std::string> mots(std::string_view texte);
// True when `mot` occurs as a whole word: neither the character before it
// nor the one after it is a letter or a digit. An invalid byte is neither.
bool contient_mot(std::string_view texte, std::string_view mot);
// `debut` where a word starts, whatever follows it ("n'" in "n'importe").
bool contient_en_debut_de_mot(std::string_view texte, std::string_view debut);
std::string remplacer_tout(std::string_view s, std::string_view de, std::string_view vers);
bool utf8_valide(std::string_view s);

}  // namespace nerio::text
