#include "voice/sapi_engine.h"

// windows.h first: sapi.h relies on its types.
#include <windows.h>

#include <sapi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/wide_win.h"
#include "voice/speech_output.h"

namespace nerio {

namespace {

void verifier(HRESULT hr, const char* etape) {
  if (FAILED(hr)) throw std::system_error(static_cast<int>(hr), std::system_category(), etape);
}

// Releases a COM interface at scope end.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** adresse() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// A string that COM allocated for us.
class TexteCom {
 public:
  ~TexteCom() { CoTaskMemFree(p_); }
  WCHAR** adresse() { return &p_; }
  std::wstring texte() const { return p_ != nullptr ? std::wstring(p_) : std::wstring(); }

 private:
  WCHAR* p_ = nullptr;
};

// "409;9" -> {"en-US", "en"}: each hexadecimal LCID as its locale name.
std::vector<std::string> locales_depuis_lcid(const std::wstring& attribut) {
  std::vector<std::string> locales;
  std::size_t debut = 0;
  while (debut <= attribut.size()) {
    std::size_t fin = attribut.find(L';', debut);
    if (fin == std::wstring::npos) fin = attribut.size();
    const std::wstring morceau = attribut.substr(debut, fin - debut);
    if (!morceau.empty()) {
      wchar_t* reste = nullptr;
      const unsigned long lcid = std::wcstoul(morceau.c_str(), &reste, 16);
      if (reste != nullptr && *reste == L'\0' && lcid != 0) {
        wchar_t nom[LOCALE_NAME_MAX_LENGTH] = {};
        if (LCIDToLocaleName(static_cast<LCID>(lcid), nom, LOCALE_NAME_MAX_LENGTH, 0) > 0)
          locales.push_back(platform::depuis_large(nom));
      }
    }
    debut = fin + 1;
  }
  return locales;
}

}  // namespace

struct SapiEngine::Impl {
  Com<ISpVoice> voix;
};

SapiEngine::SapiEngine() : impl_(std::make_unique<Impl>()) {
  verifier(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                            reinterpret_cast<void**>(impl_->voix.adresse())),
           "SAPI SpVoice");
}

SapiEngine::~SapiEngine() = default;

std::vector<VoixInstallee> SapiEngine::voix() {
  Com<ISpObjectTokenCategory> categorie;
  verifier(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                            reinterpret_cast<void**>(categorie.adresse())),
           "SAPI catégorie");
  verifier(categorie->SetId(SPCAT_VOICES, FALSE), "SAPI catégorie des voix");
  Com<IEnumSpObjectTokens> jetons;
  verifier(categorie->EnumTokens(nullptr, nullptr, jetons.adresse()), "SAPI liste des voix");
  ULONG nombre = 0;
  verifier(jetons->GetCount(&nombre), "SAPI nombre de voix");

  std::vector<VoixInstallee> liste;
  for (ULONG i = 0; i < nombre; ++i) {
    Com<ISpObjectToken> jeton;
    if (FAILED(jetons->Item(i, jeton.adresse()))) continue;
    VoixInstallee v;
    TexteCom id;
    if (SUCCEEDED(jeton->GetId(id.adresse()))) v.identifiant = platform::depuis_large(id.texte());
    TexteCom description;  // the token's default value
    if (SUCCEEDED(jeton->GetStringValue(nullptr, description.adresse())))
      v.nom = platform::depuis_large(description.texte());
    Com<ISpDataKey> attributs;
    if (SUCCEEDED(jeton->OpenKey(L"Attributes", attributs.adresse()))) {
      TexteCom langue;
      if (SUCCEEDED(attributs->GetStringValue(L"Language", langue.adresse())))
        v.langues = locales_depuis_lcid(langue.texte());
    }
    if (!v.identifiant.empty()) liste.push_back(std::move(v));
  }
  return liste;
}

void SapiEngine::choisir_voix(const std::string& identifiant) {
  Com<ISpObjectToken> jeton;
  verifier(CoCreateInstance(CLSID_SpObjectToken, nullptr, CLSCTX_ALL, IID_ISpObjectToken,
                            reinterpret_cast<void**>(jeton.adresse())),
           "SAPI jeton");
  const std::wstring id = platform::vers_large(identifiant);
  verifier(jeton->SetId(nullptr, id.c_str(), FALSE), "SAPI voix introuvable");
  verifier(impl_->voix->SetVoice(jeton.get()), "SAPI choix de la voix");
}

int SapiEngine::rang_vitesse(double mots_par_minute) {
  if (!std::isfinite(mots_par_minute) || mots_par_minute <= 0) return 0;
  const double rang = 10.0 * std::log(mots_par_minute / 180.0) / std::log(3.0);
  return static_cast<int>(std::lround(std::clamp(rang, -10.0, 10.0)));
}

void SapiEngine::regler_vitesse(double mots_par_minute) {
  verifier(impl_->voix->SetRate(rang_vitesse(mots_par_minute)), "SAPI vitesse");
}

void SapiEngine::regler_volume(double fraction) {
  const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
  verifier(impl_->voix->SetVolume(static_cast<USHORT>(std::lround(f * 100.0))), "SAPI volume");
}

void SapiEngine::dire(std::string_view texte) {
  const std::wstring large = platform::vers_large(std::string(texte));
  // Not XML, so a "<" in a reply is read, not obeyed. Spoken asynchronously
  // and waited for in short steps, so that a stop is seen within one of
  // them; every call stays on this thread, as COM wants.
  verifier(impl_->voix->Speak(large.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr), "SAPI lecture");
  for (;;) {
    if (coupe()) {
      arreter();
      return;
    }
    const HRESULT hr = impl_->voix->WaitUntilDone(10);
    if (hr == S_OK) return;
    if (hr != S_FALSE) verifier(hr, "SAPI attente");
  }
}

void SapiEngine::arreter() {
  // Purging drops what is queued and what the audio device still holds.
  verifier(impl_->voix->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr), "SAPI arrêt");
}

FabriqueMoteur fabrique_moteur_par_defaut() {
  return [] { return std::make_unique<SapiEngine>(); };
}

}  // namespace nerio
