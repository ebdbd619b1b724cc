#include "app/model/conversation_model.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "core/json_file.h"
#include "core/plafonds.h"
#include "core/time_format.h"

namespace nerio::app {

using historique::Conversation;
using historique::Operation;

struct ModeleConversations::Relais {
  std::mutex m;
  Nouvelles nouvelles;

  template <class Membre, class... Args>
  void dire(Membre membre, Args&&... args) {
    std::function f = [&] {
      std::lock_guard lock(m);
      return nouvelles.*membre;
    }();
    if (f) f(std::forward<Args>(args)...);
  }
};

namespace {

// Every live history, for the one call that writes them all at the end.
struct Registre {
  std::mutex m;
  std::set<historique::EcrivainHistorique*> ecrivains;
};

// Never destroyed: a signal may end the program while statics go.
Registre& registre() {
  static auto* r = new Registre;
  return *r;
}

}  // namespace

void ecrire_historiques_en_attente() {
  std::lock_guard lock(registre().m);
  for (auto* e : registre().ecrivains) e->ecrire_maintenant();
}

ModeleConversations::ModeleConversations(std::filesystem::path fichier, Horloge horloge,
                                         historique::OptionsEcriture options)
    : fichier_(std::move(fichier)), horloge_(std::move(horloge)), relais_(std::make_shared<Relais>()) {
  // Read once: this list for the UI thread, the same bytes for the writer's own copy.
  nettoyer_temporaires(fichier_);
  std::optional<std::string> octets = lire_fichier(fichier_, options.plafond);
  if (octets) conversations_ = historique::depuis_texte(*octets);
  if (!conversations_.empty()) conversation_id_ = conversations_.front().id;
  historique::NouvellesEcriture nouvelles;
  nouvelles.ecrit = [r = relais_](std::uint64_t n) { r->dire(&Nouvelles::ecrit, n); };
  nouvelles.fusion = [r = relais_] { r->dire(&Nouvelles::fusion); };
  nouvelles.coupe = [r = relais_](const historique::TexteBorne& t) {
    r->dire(&Nouvelles::coupe, t.conversations_retirees, t.messages_retires);
  };
  nouvelles.copie_complete = [r = relais_](const std::filesystem::path& copie, std::size_t n) {
    r->dire(&Nouvelles::copie_complete, copie, n);
  };
  ecrivain_ = std::make_unique<historique::EcrivainHistorique>(fichier_, std::move(octets), options,
                                                                std::move(nouvelles));
  std::lock_guard lock(registre().m);
  registre().ecrivains.insert(ecrivain_.get());
}

ModeleConversations::~ModeleConversations() {
  {
    std::lock_guard lock(registre().m);
    registre().ecrivains.erase(ecrivain_.get());
  }
  ecrivain_.reset();  // writes what is pending
}

void ModeleConversations::ecouter(Nouvelles nouvelles) {
  std::lock_guard lock(relais_->m);
  relais_->nouvelles = std::move(nouvelles);
}

const Conversation* ModeleConversations::trouver(const std::string& id) const {
  const auto it = std::find_if(conversations_.begin(), conversations_.end(),
                               [&](const Conversation& c) { return c.id == id; });
  return it == conversations_.end() ? nullptr : &*it;
}

std::uint64_t ModeleConversations::confier(Operation op) {
  // What the writer has put on disk no longer needs replaying.
  const std::uint64_t ecrit = ecrivain_->ecrit_jusqu_a();
  while (!non_ecrites_.empty() && non_ecrites_.front().first <= ecrit) non_ecrites_.pop_front();
  // The copy kept here is replayed only on a merge; a generic change is a
  // closure, copied cheaply.
  Operation gardee = op;
  const std::uint64_t numero = ecrivain_->confier(std::move(op));
  non_ecrites_.emplace_back(numero, std::move(gardee));
  return numero;
}

bool ModeleConversations::nouvelle_conversation() {
  Operation op;
  op.genre = Operation::Genre::nouvelle;
  op.conversation = historique::nouvel_id(horloge_(), conversations_);
  historique::appliquer(op, conversations_);
  conversation_id_ = op.conversation;
  confier(std::move(op));
  return true;
}

const Conversation* ModeleConversations::ouvrir_conversation(const std::string& id) {
  const Conversation* c = trouver(id);
  if (c != nullptr) conversation_id_ = c->id;
  return c;
}

bool ModeleConversations::_memoriser_message(const std::string& id, const std::string& role,
                                             const std::string& texte) {
  if (trouver(id) == nullptr) return false;
  Operation op;
  op.conversation = id;
  op.message = {role, texte, format_heure_locale("%H:%M", horloge_())};
  historique::appliquer(op, conversations_);  // appended: no kept place moves
  confier(std::move(op));
  return true;
}

std::optional<ModeleConversations::PlaceReponse> ModeleConversations::_memoriser_question(
    const std::string& id, const std::string& texte) {
  if (!_memoriser_message(id, "user", texte)) return std::nullopt;
  return reserver_reponse(id);
}

std::optional<ModeleConversations::PlaceReponse> ModeleConversations::reserver_reponse(const std::string& id) {
  const Conversation* c = trouver(id);
  if (c == nullptr) return std::nullopt;
  const std::uint64_t numero = ++derniere_place_;
  places_[id].push_back({numero, c->messages.size()});
  return PlaceReponse{id, numero};
}

bool ModeleConversations::_memoriser_reponse(const PlaceReponse& place, const std::string& texte) {
  const Conversation* c = trouver(place.conversation);
  if (c == nullptr) {
    abandonner_reponse(place);
    return false;
  }
  Operation op;
  op.conversation = place.conversation;
  op.message = {"assistant", texte, format_heure_locale("%H:%M", horloge_())};
  auto it = places_.find(place.conversation);
  if (it != places_.end()) {
    auto& places = it->second;
    const auto p = std::find_if(places.begin(), places.end(), [&](const Place& x) { return x.numero == place.numero; });
    if (p != places.end()) {
      const Place prise = *p;
      places.erase(p);
      op.position = std::min(prise.index, c->messages.size());
      // The places after this one move down by the message it takes; those
      // kept earlier at the same index stay before it.
      for (Place& autre : places) {
        if (autre.index > prise.index || (autre.index == prise.index && autre.numero > prise.numero)) ++autre.index;
      }
      if (places.empty()) places_.erase(it);
    }
  }
  historique::appliquer(op, conversations_);
  confier(std::move(op));
  return true;
}

void ModeleConversations::abandonner_reponse(const PlaceReponse& place) {
  auto it = places_.find(place.conversation);
  if (it == places_.end()) return;
  std::erase_if(it->second, [&](const Place& p) { return p.numero == place.numero; });
  if (it->second.empty()) places_.erase(it);
}

std::vector<Conversation> ModeleConversations::_charger_conversations() const {
  return historique::charger_conversations(fichier_);
}

bool ModeleConversations::_sauver_conversations(const historique::Changement& changement) {
  Operation op;
  op.genre = Operation::Genre::changement;
  op.changement = changement;
  if (!historique::appliquer(op, conversations_)) return false;
  confier(std::move(op));
  return true;
}

std::vector<std::pair<std::string, std::string>> ModeleConversations::boutons_sidebar() const {
  std::vector<std::pair<std::string, std::string>> boutons;
  const std::size_t n = std::min(historique::MAX_SIDEBAR, conversations_.size());
  for (std::size_t i = 0; i < n; ++i) {
    boutons.emplace_back(conversations_[i].id, historique::texte_bouton_sidebar(conversations_[i]));
  }
  return boutons;
}

bool ModeleConversations::ecrire_maintenant() {
  return ecrivain_->ecrire_maintenant();
}

bool ModeleConversations::recevoir() {
  auto fusion = ecrivain_->prendre_fusion();
  if (!fusion) return false;
  adopter(std::move(*fusion));
  return true;
}

void ModeleConversations::adopter(historique::EcrivainHistorique::Fusion fusion) {
  // The merged file's list, our changes it does not hold yet replayed on it,
  // then the conversations memory holds beyond the file.
  std::vector<Conversation> liste = std::move(fusion.conversations);
  for (const auto& [numero, op] : non_ecrites_) {
    if (numero > fusion.jusqu_a) historique::appliquer(op, liste);
  }
  historique::completer(liste, conversations_);
  conversations_ = std::move(liste);
  if (conversation_id_ && trouver(*conversation_id_) == nullptr) conversation_id_.reset();
  // Another window's messages in a conversation with a reply awaited: the
  // place can only stay within the list.
  for (auto& [id, places] : places_) {
    const Conversation* c = trouver(id);
    for (Place& p : places) p.index = std::min(p.index, c == nullptr ? 0 : c->messages.size());
  }
}

}  // namespace nerio::app
