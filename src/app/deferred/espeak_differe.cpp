// espeak-ng, opened when the speech worker first speaks.
#pragma GCC visibility push(hidden)
#include <espeak-ng/speak_lib.h>

#include "app/deferred/differe.h"

namespace {
nerio::differe::Bibliotheque espeak{NERIA_SONAME_ESPEAK, {}, nullptr};
const espeak_VOICE* aucune_voix[] = {nullptr};
}  // namespace

NERIA_DIFFERE(espeak, int, espeak_Initialize,
              (espeak_AUDIO_OUTPUT o, int ms, const char* chemin, int options), (o, ms, chemin, options), -1)
NERIA_DIFFERE_VOID(espeak, espeak_SetSynthCallback, (t_espeak_callback * cb), (cb))
NERIA_DIFFERE(espeak, espeak_ERROR, espeak_SetParameter, (espeak_PARAMETER p, int v, int relatif),
              (p, v, relatif), EE_INTERNAL_ERROR)
NERIA_DIFFERE(espeak, espeak_ERROR, espeak_SetVoiceByName, (const char* nom), (nom), EE_INTERNAL_ERROR)
NERIA_DIFFERE(espeak, const espeak_VOICE**, espeak_ListVoices, (espeak_VOICE * filtre), (filtre), aucune_voix)
NERIA_DIFFERE(espeak, espeak_ERROR, espeak_Synth,
              (const void* texte, size_t taille, unsigned int position, espeak_POSITION_TYPE genre,
               unsigned int fin, unsigned int drapeaux, unsigned int* unique, void* donnees),
              (texte, taille, position, genre, fin, drapeaux, unique, donnees), EE_INTERNAL_ERROR)
NERIA_DIFFERE(espeak, espeak_ERROR, espeak_Cancel, (), (), EE_INTERNAL_ERROR)
#pragma GCC visibility pop
