#pragma once
// The knowledge base's fixed ways in, ahead of the key phrases: person and
// event aliases and the identity phrases, in the order they are tried.
#include <array>
#include <string_view>

namespace nerio::detail {

struct Alias {
  std::string_view alias;
  std::string_view cle;
};

constexpr std::array<Alias, 38> ALIAS_PERSONNES{{
    {"escobar", "escobar"},
    {"pablo escobar", "escobar"},
    {"pablo", "escobar"},
    {"hitler", "hitler"},
    {"adolf hitler", "hitler"},
    {"adolf", "hitler"},
    {"napoleon", "napoleon_bonaparte"},
    {"bonaparte", "napoleon_bonaparte"},
    {"lincoln", "lincoln"},
    {"abraham lincoln", "lincoln"},
    {"kennedy", "kennedy"},
    {"elvis", "elvis_presley"},
    {"elvis presley", "elvis_presley"},
    {"freddie", "freddie_mercury"},
    {"freddie mercury", "freddie_mercury"},
    {"diana", "princesse_diana"},
    {"princesse diana", "princesse_diana"},
    {"einstein", "einstein"},
    {"steve jobs", "steve_jobs"},
    {"jesus", "jesus"},
    {"mahomet", "mahomet"},
    {"bouddha", "bouddha"},
    {"mandela", "mandela"},
    {"nelson mandela", "mandela"},
    {"gandhi", "gandhi"},
    {"churchill", "churchill"},
    {"staline", "staline"},
    {"de gaulle", "de_gaulle"},
    {"obama", "obama"},
    {"trump", "trump"},
    {"putin", "putin"},
    {"poutine", "putin"},
    {"jeanne darc", "jeanne_darc"},
    {"caesar", "caesar"},
    {"césar", "caesar"},
    {"jules césar", "caesar"},
    {"cleopatre", "cleopatre"},
    {"cléopâtre", "cleopatre"},
}};

constexpr std::array<Alias, 9> ALIAS_EVENEMENTS{{
    {"revolution", "revolution_francaise_date"},
    {"première guerre", "guerre_14_18"},
    {"seconde guerre", "guerre_39_45"},
    {"guerre mondiale", "guerre_39_45"},
    {"mur de berlin", "chute_berlin_mur"},
    {"bombe atomique", "bombe_atomique_date"},
    {"débarquement", "debarquement_date"},
    {"peste noire", "peste_noire_date"},
    {"chute urss", "chute_urss"},
}};

struct GroupeIdentite {
  std::array<std::string_view, 3> phrases;
  std::string_view cle;
};

constexpr std::array<GroupeIdentite, 3> IDENTITE{{
    {{"qui es tu", "ton nom", "je mappelle"}, "qui_es_tu"},
    {{"que sais tu faire", "tu peux faire quoi", {}}, "tu_peux_faire_quoi"},
    {{"comment tu marche", "comment tu fonctionne", {}}, "comment_tu_marche"},
}};

}  // namespace nerio::detail
