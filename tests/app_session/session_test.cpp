// The session model alone, without a window or a QApplication: the feed's
// one list and its 50 entries, where each reply goes, the one card of a
// capture, a streamed reply's bubble and its redraws, the sign-in, and the
// cards shown once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/model/session.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;
using namespace std::chrono_literals;

namespace {

const std::chrono::system_clock::time_point INSTANT =
    std::chrono::sys_days{std::chrono::January / 5 / 2026} + std::chrono::hours(14) + std::chrono::minutes(3);

std::string s(const QString& t) {
  return t.toStdString();
}

// A session over a scratch folder, with a clock the test moves and a record
// of what the listeners heard.
struct Banc {
  test::TempDir dir;
  std::shared_ptr<std::chrono::steady_clock::time_point> maintenant =
      std::make_shared<std::chrono::steady_clock::time_point>();
  std::shared_ptr<bool> jeton = std::make_shared<bool>(false);
  std::unique_ptr<ModeleSession> session;
  std::vector<std::pair<Changement, std::size_t>> entendus;

  Banc() { ouvrir(); }
  void ouvrir() {
    ModeleSession::Options o;
    o.connecte = [j = jeton] { return *j; };
    o.horloge = [] { return INSTANT; };
    o.chrono = [m = maintenant] { return *m; };
    session.reset();  // what it still holds reaches the file before the next one reads it
    session = std::make_unique<ModeleSession>(dir / "conversations.json", std::move(o));
    session->ajouter_ecouteur([this](Changement c, std::size_t i) { entendus.emplace_back(c, i); });
  }
  ModeleSession& operator*() { return *session; }
  ModeleSession* operator->() { return session.get(); }
  std::vector<std::string> titres() const {
    std::vector<std::string> t;
    for (const Activite& a : session->activites()) t.push_back(s(a.titre));
    return t;
  }
  std::vector<std::pair<std::string, std::string>> stockes(std::size_t conversation = 0) const {
    std::vector<std::pair<std::string, std::string>> m;
    session->conversations().ecrire_maintenant();
    const auto liste = historique::charger_conversations(dir / "conversations.json");
    if (conversation < liste.size())
      for (const auto& message : liste[conversation].messages) m.emplace_back(message.role, message.texte);
    return m;
  }
  std::size_t compter(Changement c) const {
    std::size_t n = 0;
    for (const auto& e : entendus) n += e.first == c ? 1 : 0;
    return n;
  }
};

Activite carte(const std::string& titre) {
  return Activite::carte(QStringLiteral("✅"), QString::fromStdString(titre), QStringLiteral("corps"),
                         Statut::terminee, {});
}

SourceReponse sans_ia() {
  SourceReponse r;
  r.genre = SourceReponse::Genre::ToutFait;
  r.detail = std::string(DETAIL_IA_NON_CONNECTEE);
  return r;
}

}  // namespace

TEST(SessionFil, garde_les_cinquante_dernieres_entrees_et_leur_ordre) {
  Banc b;
  for (int i = 1; i <= 51; ++i) b->ajouter(carte(std::to_string(i)));
  ASSERT_EQ(b->activites().size(), 50U);
  EXPECT_EQ(s(b->activites().front().titre), "2");
  EXPECT_EQ(s(b->activites().back().titre), "51");
  EXPECT_EQ(s(b->activites().back().time), "14:03:00");
  EXPECT_EQ(b->activites().back().status, QStringLiteral("TERMINÉE"));
  // Every entry has its own id, found where it is now; the dropped one is gone.
  EXPECT_EQ(b->index_de(b->activites().back().id), std::optional<std::size_t>(49));
  EXPECT_EQ(b->index_de(1), std::nullopt);
  EXPECT_EQ(b.compter(Changement::fil), 51U);
}

TEST(SessionFil, une_conversation_rouverte_montre_tout_puis_la_regle_des_cinquante_reprend) {
  Banc b;
  b->nouvelle_conversation(false);
  const std::string id = b->conversation_id().value();
  for (int i = 0; i < 40; ++i) {
    b->envoyer("question " + std::to_string(i));
    ASSERT_TRUE(b->reponse(id, "réponse " + std::to_string(i)));
  }
  b->nouvelle_conversation(true);
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Nouvelle conversation"});
  ASSERT_TRUE(b->ouvrir_conversation(id));
  ASSERT_EQ(b->activites().size(), 80U);
  EXPECT_EQ(b->activites()[0].genre, Genre::bulle_user);
  EXPECT_EQ(s(b->activites()[1].texte), "réponse 0");
  EXPECT_EQ(s(b->activites()[0].time), "14:03");  // the stored time
  EXPECT_EQ(b->etat().page(), PAGE_ACCUEIL);
  b->ajouter(carte("après"));
  ASSERT_EQ(b->activites().size(), 50U);
  EXPECT_EQ(s(b->activites().back().titre), "après");
  EXPECT_FALSE(b->ouvrir_conversation("inconnue"));
  EXPECT_EQ(b->activites().size(), 50U);
}

TEST(SessionEchange, saisie_blanche_ne_fait_rien_et_le_premier_message_cree_sa_conversation) {
  Banc b;
  EXPECT_EQ(b->envoyer("   \t "), std::nullopt);
  EXPECT_TRUE(b->activites().empty());
  EXPECT_FALSE(b->conversation_id());
  const auto envoi = b->envoyer("  bonjour neria  ");
  ASSERT_TRUE(envoi);
  EXPECT_EQ(envoi->texte, "bonjour neria");
  EXPECT_EQ(envoi->conversation, b->conversation_id());
  EXPECT_FALSE(envoi->silence);
  // The conversation started for it keeps its bubble in the feed.
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Toi"});
  EXPECT_EQ(b.stockes(), (std::vector<std::pair<std::string, std::string>>{{"user", "bonjour neria"}}));
  EXPECT_EQ(b->conversations().conversations()[0].titre.value(), "bonjour neria");
  EXPECT_TRUE(b->envoyer("stop")->silence);
}

TEST(SessionEchange, une_reponse_rejoint_la_conversation_de_sa_question) {
  Banc b;
  const auto premiere = b->envoyer("raconte une histoire");
  b->nouvelle_conversation(false);
  const auto seconde = b->envoyer("quelle heure est-il");
  ASSERT_NE(premiere->conversation, seconde->conversation);
  // The first conversation's reply arrives while the second is shown: stored
  // there, neither shown nor to be spoken.
  EXPECT_FALSE(b->reponse(premiere->conversation, "il était une fois"));
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Toi"});
  EXPECT_TRUE(b->reponse(seconde->conversation, "il est 14 h"));
  EXPECT_EQ(b.titres(), (std::vector<std::string>{"Toi", "Neria"}));
  // The newest conversation is first in the file.
  EXPECT_EQ(b.stockes(0), (std::vector<std::pair<std::string, std::string>>{{"user", "quelle heure est-il"},
                                                                             {"assistant", "il est 14 h"}}));
  EXPECT_EQ(b.stockes(1), (std::vector<std::pair<std::string, std::string>>{{"user", "raconte une histoire"},
                                                                             {"assistant", "il était une fois"}}));
  // "stop" and the like: an empty reply, neither shown nor stored.
  EXPECT_FALSE(b->reponse(seconde->conversation, ""));
  EXPECT_EQ(b.stockes(0).size(), 2U);
}

TEST(SessionEchange, ligne_de_source_selon_le_reglage_et_invitation_une_fois_tant_qu_elle_est_la) {
  Banc b;
  SourceReponse regle;
  regle.genre = SourceReponse::Genre::Regle;
  regle.regle = 6;
  regle.declencheur = "heure";
  const auto envoi = b->envoyer("quelle heure");
  b->reponse(envoi->conversation, "14 h", regle);
  EXPECT_TRUE(b->activites().back().source.isEmpty());
  b->set_afficher_source(true);
  b->reponse(envoi->conversation, "14 h", regle);
  EXPECT_TRUE(b->activites().back().source.startsWith(QStringLiteral("Source : règle 6")));

  b->reponse(envoi->conversation, "pas de modèle", sans_ia());
  b->reponse(envoi->conversation, "toujours pas", sans_ia());
  const auto titres = b.titres();
  EXPECT_EQ(std::count(titres.begin(), titres.end(), "Configurer un service IA"), 1);
  const Activite& invitation = *std::find_if(b->activites().begin(), b->activites().end(), [](const Activite& a) {
    return a.titre == QStringLiteral("Configurer un service IA");
  });
  EXPECT_EQ(s(invitation.titre), "Configurer un service IA");
  EXPECT_EQ(s(invitation.status), "À RÉGLER");
  EXPECT_EQ(s(invitation.bouton), "Ouvrir les réglages IA");
  EXPECT_EQ(b->action_carte(invitation.titre), std::optional<std::string>(ACTION_SERVICE_IA));
  EXPECT_EQ(b->action_carte(QStringLiteral("Toi")), std::nullopt);
  // Once it has left the feed, the next occasion shows it again.
  b->nouvelle_conversation(false);
  EXPECT_TRUE(b->inviter_service_ia());
  EXPECT_FALSE(b->inviter_service_ia());
}

TEST(SessionCartesUniques, une_carte_par_titre_tant_qu_elle_est_dans_le_fil) {
  Banc b;
  EXPECT_TRUE(b->ajouter_carte_unique(carte("Astuce"), "astuce"));
  EXPECT_FALSE(b->ajouter_carte_unique(carte("Astuce"), "astuce"));
  EXPECT_TRUE(b->ajouter_carte_unique(carte("Autre"), "autre"));
  EXPECT_EQ(b.titres(), (std::vector<std::string>{"Astuce", "Autre"}));
  EXPECT_EQ(b->action_carte(QStringLiteral("Autre")), std::optional<std::string>("autre"));
  for (int i = 0; i < 50; ++i) b->ajouter(carte("remplissage"));
  EXPECT_TRUE(b->ajouter_carte_unique(carte("Astuce"), "astuce"));
}

TEST(SessionCartesUniques, l_offre_de_comprehension_precise_une_fois_puis_finie_sans_bouton) {
  Banc b;
  EXPECT_TRUE(b->proposer_comprehension_precise());
  EXPECT_FALSE(b->proposer_comprehension_precise());
  const QString titre = QString::fromUtf8(TITRE_COMPREHENSION_PRECISE);
  EXPECT_EQ(b->action_carte(titre), std::optional<std::string>(ACTION_COMPREHENSION_PRECISE));
  ASSERT_EQ(b->activites().size(), 1U);
  EXPECT_EQ(s(b->activites()[0].bouton), "Activer la compréhension précise");
  b.entendus.clear();
  EXPECT_TRUE(b->finir_carte_unique(titre, QStringLiteral("Activée.")));
  const Activite& a = b->activites()[0];
  EXPECT_TRUE(a.bouton.isEmpty());
  EXPECT_EQ(s(a.status), "TERMINÉE");
  EXPECT_THAT(s(a.texte), testing::EndsWith(" — Activée."));
  EXPECT_EQ(b.entendus.front(), std::make_pair(Changement::entree, std::size_t(0)));
  // Its button asks for nothing any more, and it is not offered again while it is there.
  EXPECT_EQ(b->action_carte(titre), std::nullopt);
  EXPECT_FALSE(b->proposer_comprehension_precise());
  EXPECT_FALSE(b->finir_carte_unique(QStringLiteral("Absente"), QStringLiteral("x")));
}

struct CasMicro {
  const char* nom;
  std::string texte;
  std::string raison;
  std::string titre;
  std::string status;
  std::string corps;
};

class SessionMicro : public ::testing::TestWithParam<CasMicro> {};

TEST_P(SessionMicro, une_seule_carte_par_capture_changee_sur_place) {
  const CasMicro& c = GetParam();
  Banc b;
  b->nouvelle_conversation(false);
  b->ajouter(carte("avant"));
  ASSERT_TRUE(b->commencer_ecoute());
  EXPECT_TRUE(b->micro_en_cours());
  // One capture at a time.
  EXPECT_FALSE(b->commencer_ecoute());
  ASSERT_EQ(b.titres(), (std::vector<std::string>{"avant", "Micro"}));
  EXPECT_EQ(s(b->activites()[1].status), "EN COURS");
  EXPECT_EQ(s(b->activites()[1].texte), "Parle maintenant pendant quelques secondes.");
  const std::uint64_t id = b->activites()[1].id;
  b.entendus.clear();

  const auto envoi = b->ecoute_finie(c.texte, c.raison);
  EXPECT_FALSE(b->micro_en_cours());
  ASSERT_EQ(b->activites().size(), 2U);
  const Activite& fin = b->activites()[1];
  EXPECT_EQ(fin.id, id);
  EXPECT_EQ(s(fin.titre), c.titre);
  EXPECT_EQ(s(fin.status), c.status);
  EXPECT_EQ(s(fin.texte), c.corps);
  EXPECT_EQ(b.entendus.front(), std::make_pair(Changement::entree, std::size_t(1)));
  EXPECT_EQ(b.compter(Changement::fil), 0U);
  EXPECT_EQ(envoi.has_value(), !c.texte.empty());
  // The phrase itself is never stored.
  EXPECT_TRUE(b.stockes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Captures, SessionMicro,
    ::testing::Values(
        CasMicro{"comprise", "bonjour neria", "", "Tu as dit", "COMPRIS", "bonjour neria"},
        CasMicro{"muette", "", "", "Phrase non comprise", "À RÉESSAYER",
                 "Je n'ai rien reconnu. Vérifie le micro ou écris ton message."},
        CasMicro{"sans_micro", "", "aucun micro disponible", "Phrase non comprise", "À RÉESSAYER",
                 "Écoute impossible : aucun micro disponible."}),
    [](const auto& cas) { return std::string(cas.param.nom); });

TEST(SessionMicroSuite, la_reponse_a_une_phrase_va_a_la_conversation_courante_et_la_carte_partie_revient) {
  Banc b;
  ASSERT_TRUE(b->commencer_ecoute());
  // The feed was replaced meanwhile: the capture's outcome comes as one new card.
  b->nouvelle_conversation(false);
  const auto envoi = b->ecoute_finie("tais-toi");
  ASSERT_TRUE(envoi);
  EXPECT_TRUE(envoi->silence);
  EXPECT_EQ(envoi->conversation, b->conversation_id());
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Tu as dit"});
  EXPECT_TRUE(b->commencer_ecoute());
}

// A message "raconte" sent, its reply's stream started with `debut`.
struct BancFlux : Banc {
  FluxReponse flux;
  explicit BancFlux(std::string_view debut) {
    flux.conversation = session->envoyer("raconte")->conversation;
    flux.ajouter(debut);
  }
};

TEST(SessionFlux, la_bulle_grandit_au_plus_une_fois_par_intervalle_et_la_reponse_est_gardee_entiere) {
  BancFlux b("Il était une fois. ");
  FluxReponse& flux = b.flux;
  auto suite = b->flux_recu(flux);
  EXPECT_TRUE(suite.phrases.empty());  // a sentence is whole once the next one starts
  EXPECT_FALSE(suite.redessin);
  ASSERT_EQ(b.titres(), (std::vector<std::string>{"Toi", "Neria"}));
  const std::size_t bulle = 1;
  EXPECT_EQ(s(b->activites()[bulle].texte), "Il était une fois. ");

  // 10 ms later: the redraw waits for the rest of the interval, once.
  *b.maintenant += 10ms;
  flux.ajouter("Un roi");
  suite = b->flux_recu(flux);
  EXPECT_EQ(suite.phrases, std::vector<std::string>{"Il était une fois."});
  EXPECT_EQ(suite.redessin, std::optional<std::chrono::milliseconds>(40ms));
  EXPECT_EQ(s(b->activites()[bulle].texte), "Il était une fois. ");
  flux.ajouter(" vivait");
  EXPECT_FALSE(b->flux_recu(flux).redessin);
  *b.maintenant += 40ms;
  b.entendus.clear();
  b->flux_redessin(flux);
  EXPECT_EQ(s(b->activites()[bulle].texte), "Il était une fois. Un roi vivait");
  EXPECT_EQ(b.entendus, (std::vector<std::pair<Changement, std::size_t>>{{Changement::entree, bulle}}));
  // Past the interval a batch is drawn at once.
  *b.maintenant += 60ms;
  flux.ajouter(" là.");
  EXPECT_FALSE(b->flux_recu(flux).redessin);
  EXPECT_EQ(s(b->activites()[bulle].texte), "Il était une fois. Un roi vivait là.");

  const auto reste = b->flux_termine(flux, "Il était une fois. Un roi vivait là. Fin");
  // What was held back is spoken; the whole reply is shown and stored.
  EXPECT_EQ(reste, std::vector<std::string>{"Un roi vivait là."});
  EXPECT_EQ(b->activites().size(), 2U);
  EXPECT_EQ(s(b->activites()[bulle].texte), "Il était une fois. Un roi vivait là. Fin");
  EXPECT_EQ(b.stockes().back(), std::make_pair(std::string("assistant"),
                                               std::string("Il était une fois. Un roi vivait là. Fin")));
  // A late batch after the end draws nothing.
  EXPECT_TRUE(b->flux_recu(flux).phrases.empty());
}

TEST(SessionFlux, un_flux_d_une_autre_conversation_n_est_ni_montre_ni_dit_mais_garde_chez_elle) {
  BancFlux b("Début. ");
  FluxReponse& flux = b.flux;
  b->flux_recu(flux);
  b->nouvelle_conversation(false);
  flux.ajouter("Suite. ");
  EXPECT_TRUE(b->flux_recu(flux).phrases.empty());
  EXPECT_TRUE(b->flux_termine(flux, "Début. Suite.").empty());
  EXPECT_TRUE(b->activites().empty());
  EXPECT_EQ(b.stockes(1), (std::vector<std::pair<std::string, std::string>>{{"user", "raconte"},
                                                                             {"assistant", "Début. Suite."}}));
  // Back in its conversation after the feed was replaced: a new bubble at the end.
  FluxReponse autre;
  autre.conversation = b->conversation_id();
  autre.bulle = 12345;  // an entry that is no longer there
  autre.ajouter("Nouveau");
  b->flux_recu(autre);
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Neria"});
}

struct CasConnexion {
  const char* nom;
  bool dialogue;
  bool client;
  std::optional<bool> reussite;  // none: the flow does not start or is still running
  bool bouton;
  std::string statut;  // the dialog's line, when it is open
  bool carte;          // a "Connexion" card in the feed
};

class SessionConnexion : public ::testing::TestWithParam<CasConnexion> {};

TEST_P(SessionConnexion, le_dialogue_ou_le_fil_disent_l_issue) {
  const CasConnexion& c = GetParam();
  Banc b;
  EXPECT_TRUE(b->accueil_connexion_attendu());
  if (c.dialogue) {
    b->dialogue_ouvert();
    EXPECT_FALSE(b->accueil_connexion_attendu());  // one welcome dialog at a time
    EXPECT_EQ(s(b->texte_connexion()), "🔒 Connexion sécurisée par Google");
  }
  EXPECT_EQ(b->commencer_connexion(c.client), c.client);
  if (c.reussite) {
    if (*c.reussite) {
      b->connexion_reussie();
    } else {
      b->connexion_echouee(QStringLiteral("La connexion n'a pas abouti."));
    }
  }
  EXPECT_EQ(b->connexion().bouton_actif, c.bouton);
  if (b->connexion().dialogue) {
    EXPECT_EQ(s(b->texte_connexion()), c.statut);
  }
  EXPECT_EQ(b.titres().size(), c.carte ? 1U : 0U);
  if (c.carte) {
    EXPECT_EQ(b.titres()[0], "Connexion");
    EXPECT_EQ(s(b->activites()[0].status), "ERREUR");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flux, SessionConnexion,
    ::testing::Values(
        CasConnexion{"sans_client_dans_le_dialogue", true, false, std::nullopt, true,
                     "⚠️ Configuration Google manquante", false},
        CasConnexion{"sans_client_ni_dialogue", false, false, std::nullopt, true, "", false},
        CasConnexion{"en_cours", true, true, std::nullopt, false, "🌐 Termine la connexion dans ton navigateur...",
                     false},
        CasConnexion{"reussie", true, true, true, true, "", false},
        CasConnexion{"echouee_dans_le_dialogue", true, true, false, true, "⚠️ La connexion n'a pas abouti.", false},
        CasConnexion{"echouee_sans_dialogue", false, true, false, true, "", true}),
    [](const auto& cas) { return std::string(cas.param.nom); });

TEST(SessionConnexionEtat, un_jeton_present_ne_rouvre_pas_l_accueil_et_un_succes_ferme_le_dialogue) {
  Banc b;
  b->dialogue_ouvert();
  b->commencer_connexion(true);
  b->connexion_reussie();
  EXPECT_FALSE(b->connexion().dialogue);
  *b.jeton = true;
  EXPECT_FALSE(b->accueil_connexion_attendu());
  // A dialog the user closed counts as absent: a later failure goes to the feed.
  *b.jeton = false;
  b->dialogue_ouvert();
  b->dialogue_ferme();
  b->commencer_connexion(true);
  b->connexion_echouee(QStringLiteral("refusée"));
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Connexion"});
}

TEST(SessionPages, nouvelle_conversation_vide_le_fil_et_montre_l_accueil) {
  Banc b;
  b->etat().changer_page("parametres");
  b->ajouter(carte("ancienne"));
  b.entendus.clear();
  b->nouvelle_conversation(true);
  EXPECT_EQ(b->etat().page(), PAGE_ACCUEIL);
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Nouvelle conversation"});
  EXPECT_EQ(b.compter(Changement::historique), 1U);
  b->nouvelle_conversation(true);
  // Two empty conversations stored, the newer first; one card in the feed.
  ASSERT_TRUE(b->conversations().ecrire_maintenant());
  const auto liste = historique::charger_conversations(b.dir / "conversations.json");
  ASSERT_EQ(liste.size(), 2U);
  EXPECT_GT(liste[0].id, liste[1].id);
  EXPECT_EQ(b.titres(), std::vector<std::string>{"Nouvelle conversation"});
  // A reopened session makes the newest stored conversation current.
  const std::string courante = b->conversation_id().value();
  b.ouvrir();
  EXPECT_EQ(b->conversation_id().value(), courante);
  EXPECT_TRUE(b->activites().empty());
}
