/*
 * Keeps the conversation file current from one background thread. confier queues a change under
 * mutex_; boucle sleeps until an interval ends, a retry falls due, or a flush or stop is asked,
 * then takes the whole queue and passes it to ecrire with the mutex free. ecrire compares the
 * file's hash with the last one it knew: if equal, the changes go onto the thread's private copy,
 * otherwise onto the list just read, which prendre_fusion later hands out. Change numbers link
 * both sides: ecrit_ is the last on disk, tente_ the last attempted.
 */
#include "app/model/history_writer.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/console.h"
#include "core/json_file.h"
#include "core/path_text.h"
#include "core/plafonds.h"
#include "core/time_format.h"

namespace nerio::historique {

// The header spells the default out as a number; this stops the build if the two drift apart.
static_assert(OptionsEcriture{}.plafond == PLAFOND_HISTORIQUE);

namespace {

// std::hash may differ from one run to another, so the value is for comparison within this process
// and must not be stored.
std::size_t empreinte(std::string_view octets) {
  return std::hash<std::string_view>{}(octets);
}

// The pointer goes into the vector: an insertion or removal in liste invalidates it.
Conversation* trouver(std::vector<Conversation>& liste, const std::string& id) {
  const auto it = std::find_if(liste.begin(), liste.end(), [&](const Conversation& c) { return c.id == id; });
  return it == liste.end() ? nullptr : &*it;
}

// "<name>.complet-<date>-<heure>", a number added when that name is taken.
std::filesystem::path nom_de_copie_complete(const std::filesystem::path& fichier) {
  const std::string base = utf8(fichier.filename()) + ".complet-" + format_heure_locale("%Y%m%d-%H%M%S");
  std::error_code ec;
  for (int n = 1;; ++n) {
    auto essai = fichier.parent_path() / chemin_utf8(n == 1 ? base : base + "-" + std::to_string(n));
    // symlink_status does not follow links, so a link whose target is gone still counts as taken.
    // The first number tried is 2.
    if (!std::filesystem::exists(std::filesystem::symlink_status(essai, ec))) return essai;
  }
}

}  // namespace

bool appliquer(const Operation& op, std::vector<Conversation>& liste) {
  switch (op.genre) {
    case Operation::Genre::nouvelle: {
      if (trouver(liste, op.conversation) != nullptr) return false;
      Conversation c;
      c.id = op.conversation;
      c.titre = std::string(TITRE_NOUVEAU);
      // The list runs newest first, and the cap keeps its beginning, so a new conversation goes to
      // the front.
      liste.insert(liste.begin(), std::move(c));
      return true;
    }
    case Operation::Genre::message: {
      Conversation* c = trouver(liste, op.conversation);
      if (c == nullptr) return false;
      // With 3 messages, position 1 inserts before the second, while the default position, the
      // largest size_t, becomes 3 and appends.
      const std::size_t ou = std::min(op.position, c->messages.size());
      c->messages.insert(c->messages.begin() + static_cast<std::ptrdiff_t>(ou), op.message);
      // Only the placeholder title is replaced, so later messages leave a real title alone. A
      // blank first message yields the placeholder again, and the next user message gets its turn.
      if (op.message.role == "user" && c->titre && *c->titre == TITRE_NOUVEAU) {
        c->titre = titre_depuis_message(op.message.texte);
      }
      return true;
    }
    case Operation::Genre::changement:
      return op.changement && op.changement(liste);
  }
  return false;
}

// fil_ is the last member declared, so the mutex, the queue and the rest are built before the
// thread starts using them.
EcrivainHistorique::EcrivainHistorique(std::filesystem::path fichier, std::optional<std::string> octets,
                                       OptionsEcriture options, NouvellesEcriture nouvelles)
    : fichier_(std::move(fichier)),
      options_(options),
      nouvelles_(std::move(nouvelles)),
      depart_(std::move(octets)),
      fil_([this] { boucle(); }) {}

EcrivainHistorique::~EcrivainHistorique() {
  {
    std::lock_guard lock(mutex_);
    arret_ = true;
  }
  reveil_.notify_all();
  fil_.join();
}

std::uint64_t EcrivainHistorique::confier(Operation op) {
  bool premier = false;
  std::uint64_t numero = 0;
  {
    std::lock_guard lock(mutex_);
    premier = en_attente_.empty();
    // The interval counts from the first change of a batch, so a steady stream cannot postpone the
    // write: changes at 0, 60 and 90 ms are due together at 100 ms.
    if (premier) premier_en_attente_ = std::chrono::steady_clock::now();
    en_attente_.push_back(std::move(op));
    numero = ++dernier_confie_;
  }
  if (premier) reveil_.notify_one();
  return numero;
}

bool EcrivainHistorique::ecrire_maintenant() {
  std::unique_lock lock(mutex_);
  const std::uint64_t cible = dernier_confie_;
  if (ecrit_ >= cible) return true;
  // After a failure tente_ may already reach cible; requiring a newer attempt makes the call wait
  // for a fresh try instead of returning that old result. If cible is 7 and the write under way
  // carries up to 5, its end does not satisfy the wait either.
  const std::uint64_t essais = essais_;
  presse_ = true;
  reveil_.notify_one();
  // An attempt that had started before the call may not hold the last
  // changes: wait for one that does.
  fait_.wait(lock, [&] { return ecrit_ >= cible || (essais_ > essais && tente_ >= cible); });
  return ecrit_ >= cible;
}

std::uint64_t EcrivainHistorique::ecrit_jusqu_a() const {
  std::lock_guard lock(mutex_);
  return ecrit_;
}

std::optional<EcrivainHistorique::Fusion> EcrivainHistorique::prendre_fusion() {
  std::lock_guard lock(mutex_);
  return std::exchange(fusion_, std::nullopt);
}

void EcrivainHistorique::boucle() {
  // Our own copy of the file as it was at start, parsed here rather than on
  // the UI thread, which has its own.
  if (depart_) {
    empreinte_ = empreinte(*depart_);
    auto liste = liste_depuis_texte(*depart_);
    connu_lisible_ = liste.has_value();
    if (liste) copie_ = std::move(*liste);
    // A larger file is going to lose conversations to the cap, so its original bytes are held
    // until ecrire has copied them.
    if (copie_.size() <= MAX_FICHIER) depart_.reset();  // else kept for the whole copy
  }
  using Horloge = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto maintenant = Horloge::now();
    const bool echec_en_cours = !non_ecrites_.empty();
    const bool du = !en_attente_.empty() && maintenant >= premier_en_attente_ + options_.intervalle;
    const bool reessai = echec_en_cours && maintenant >= prochain_essai_;
    if (!(arret_ || presse_ || du || reessai)) {
      auto echeance = Horloge::time_point::max();
      if (!en_attente_.empty()) echeance = premier_en_attente_ + options_.intervalle;
      if (echec_en_cours) echeance = std::min(echeance, prochain_essai_);
      if (echeance == Horloge::time_point::max()) {
        reveil_.wait(lock);
      } else {
        reveil_.wait_until(lock, echeance);
      }
      // Deadlines and flags are worked out again after each wake, so a spurious one does no harm.
      continue;
    }
    presse_ = false;
    // A flush asked during the write that already carried its changes leaves presse_ set with
    // nothing to do. It still counts as an attempt, so waiters are woken.
    if (en_attente_.empty() && !echec_en_cours) {
      ++essais_;
      tente_ = dernier_confie_;
      fait_.notify_all();
      if (arret_) return;
      continue;
    }
    std::vector<Operation> ops = std::move(en_attente_);
    en_attente_.clear();
    // Read under the same lock as the queue, so numero is the number of the last change taken.
    const std::uint64_t numero = dernier_confie_;
    lock.unlock();
    const bool ok = ecrire(ops, numero);
    // Called with mutex_ free, so the callback may use confier. It must not call
    // ecrire_maintenant, which would wait for this very thread.
    if (ok && nouvelles_.ecrit) nouvelles_.ecrit(numero);
    lock.lock();
    ++essais_;
    tente_ = numero;
    if (ok) {
      ecrit_ = numero;
    } else {
      // This delays only the bare retry: with the defaults, after a failure at 0 ms a change made
      // at 500 ms brings an attempt at 600 ms, not 2000.
      prochain_essai_ = Horloge::now() + options_.nouvel_essai;
    }
    fait_.notify_all();
    // Stopping: what came while writing is written too; a failing disk gets
    // one attempt, not a loop.
    if (arret_ && (en_attente_.empty() || !ok)) return;
  }
}

bool EcrivainHistorique::ecrire(std::vector<Operation>& ops, std::uint64_t numero) {
  bool fusion = false;
  try {
    FichierPartage partage(fichier_, options_.plafond);
    partage.trop_gros_si_plafond_depasse();
    const std::optional<std::string> octets = partage.lire();
    const std::optional<std::size_t> sur_disque =
        octets ? std::optional<std::size_t>(empreinte(*octets)) : std::nullopt;
    std::optional<std::string_view> a_copier;  // a file of more conversations than we keep
    std::size_t conversations_du_fichier = 0;
    // Two empty optionals compare equal, so a file missing at start and still missing takes this
    // branch.
    if (sur_disque == empreinte_) {
      // As we left it (or found it at start): our copy is the file.
      if (octets && !connu_lisible_) partage.illisible();
      if (depart_ && octets) {
        a_copier = *octets;
        conversations_du_fichier = copie_.size();
      }
      for (const Operation& op : ops) appliquer(op, copie_);
    } else if (auto liste = octets ? liste_depuis_texte(*octets) : std::nullopt) {
      // Another process wrote it: our changes not on disk yet go onto its
      // list, then the conversations we hold that it lacks.
      fusion = true;
      if (liste->size() > MAX_FICHIER) {
        a_copier = *octets;
        conversations_du_fichier = liste->size();
      }
      // Earlier unsaved changes come first, as a message in ops may belong to a conversation one
      // of them creates. completer follows the replay: before it, a conversation brought from
      // copie_ could receive the same message twice.
      for (const Operation& op : non_ecrites_) appliquer(op, *liste);
      for (const Operation& op : ops) appliquer(op, *liste);
      completer(*liste, copie_);
      copie_ = std::move(*liste);
    } else {
      if (octets) partage.illisible();
      // The file has vanished or is no longer a list, so copie_ is what gets written back.
      for (const Operation& op : ops) appliquer(op, copie_);
    }
    std::filesystem::path copie;
    if (a_copier) {
      // Not a file of ours (we write at most 30): the conversations the cap
      // drops are kept whole beside it before it is replaced.
      copie = nom_de_copie_complete(fichier_);
      ecrire_fichier_atomique(copie, *a_copier);
      depart_.reset();  // copied once, whatever happens next
    }
    TexteBorne texte = en_texte_borne(copie_, options_.plafond);
    partage.ecrire(texte.texte);
    // Our copy is now exactly the file.
    copie_.resize(texte.conversations);
    if (texte.messages_retires > 0 && !copie_.empty()) {
      auto& messages = copie_.front().messages;
      messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(texte.messages_retires));
    }
    empreinte_ = empreinte(texte.texte);
    connu_lisible_ = true;
    depart_.reset();
    non_ecrites_.clear();
    if (!copie.empty() && nouvelles_.copie_complete) nouvelles_.copie_complete(copie, conversations_du_fichier);
    // Dropping conversations past the first 30 is not reported here; the counts concern the byte
    // limit.
    if ((texte.conversations_retirees > 0 || texte.messages_retires > 0) && nouvelles_.coupe) {
      texte.texte.clear();
      nouvelles_.coupe(texte);
    }
    if (fusion) {
      {
        std::lock_guard lock(mutex_);
        // Changes handed over during this write have numbers above numero and are not in this
        // list.
        fusion_ = Fusion{copie_, numero};
      }
      if (nouvelles_.fusion) nouvelles_.fusion();
    }
    return true;
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Historique non sauvegardé: ") + e.what());
  }
  // Kept in order for replay should another process rewrite the file; a non-empty non_ecrites_ is
  // also what makes boucle schedule a retry.
  for (Operation& op : ops) non_ecrites_.push_back(std::move(op));
  return false;
}

}  // namespace nerio::historique
