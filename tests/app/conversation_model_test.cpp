// The conversation model on its own: what is current, titles, the file kept
// in step, and a failed save that loses nothing.
#include <QtTest>
#include <chrono>
#include <filesystem>

#include "app/model/conversation_model.h"
#include "core/json_file.h"
#include "core/time_format.h"
#include "testkit/console.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;
using historique::Conversation;

namespace {

const std::chrono::system_clock::time_point INSTANT =
    std::chrono::sys_days{std::chrono::January / 5 / 2026} + std::chrono::hours(14) + std::chrono::minutes(3);

ModeleConversations modele(const std::filesystem::path& fichier) {
  return ModeleConversations(fichier, [] { return INSTANT; });
}

}  // namespace

class ConversationModelTest : public QObject {
  Q_OBJECT
 private slots:
  void la_plus_recente_du_fichier_est_courante() {
    test::TempDir dir;
    const auto fichier = dir / "conversations.json";
    QVERIFY(!modele(fichier).conversation_id().has_value());
    historique::sauver_conversations(fichier, {Conversation{"2", "b", {}}, Conversation{"1", "a", {}}});
    auto m = modele(fichier);
    QCOMPARE(m.conversation_id().value(), std::string("2"));
    // Opening an unknown id changes nothing; a known one becomes current in its place.
    QVERIFY(m.ouvrir_conversation("9") == nullptr);
    QCOMPARE(m.conversation_id().value(), std::string("2"));
    QCOMPARE(m.ouvrir_conversation("1")->titre.value(), std::string("a"));
    QCOMPARE(m.conversation_id().value(), std::string("1"));
    QVERIFY(m._memoriser_message("1", "user", "dans l'ancienne"));
    QCOMPARE(m.conversations().back().messages.size(), std::size_t(1));
    QCOMPARE(m.conversations().front().id, std::string("2"));  // nothing moved
  }

  void nouvelles_conversations_devant_et_titre_du_premier_message() {
    test::TempDir dir;
    const auto fichier = dir / "data" / "conversations.json";
    auto m = modele(fichier);
    QVERIFY(m.nouvelle_conversation());
    QVERIFY(m.nouvelle_conversation());  // same instant, still two ids
    QCOMPARE(m.conversations().size(), std::size_t(2));
    QVERIFY(m.conversations()[0].id != m.conversations()[1].id);
    QCOMPARE(m.conversation_id().value(), m.conversations()[0].id);
    const std::string id = *m.conversation_id();
    QVERIFY(m._memoriser_message(id, "assistant", "Bonjour"));  // a reply never titles
    QCOMPARE(m.trouver(id)->titre.value(), std::string("Nouvelle conversation"));
    QVERIFY(m._memoriser_message(id, "user", "  Une question assez longue pour être coupée  "));
    QVERIFY(m._memoriser_message(id, "user", "Une autre"));
    QCOMPARE(m.trouver(id)->titre.value(), std::string("Une question assez longue po"));
    QCOMPARE(m.trouver(id)->messages.back().heure, format_heure_locale("%H:%M", INSTANT));
    QVERIFY(!m._memoriser_message("absente", "user", "x"));
    // The file holds what memory holds.
    QVERIFY(m.ecrire_maintenant());
    QCOMPARE(lire_fichier(fichier).value(), historique::en_texte(m.conversations()));
    QCOMPARE(m.boutons_sidebar().front(), std::make_pair(id, std::string("💬  Une question assez longu")));
  }

  // Memory is the truth: a write that fails changes nothing there, is said
  // on the console, and the next write holds everything.
  void sauvegarde_ratee_garde_tout_et_reessaie() {
    test::TempDir dir;
    const auto fichier = dir / "conversations.json";
    auto m = modele(fichier);
    QVERIFY(m.nouvelle_conversation());
    const auto courante = m.conversation_id();
    QVERIFY(m.ecrire_maintenant());
    const std::string octets = lire_fichier(fichier).value();
    // The file's name taken by a folder that holds something: no save can replace it.
    std::filesystem::remove(fichier);
    std::filesystem::create_directories(fichier / "occupe");
    test::ConsoleCapturee console;
    QVERIFY(m.nouvelle_conversation());
    QVERIFY(m._memoriser_message(*courante, "user", "Premier message"));
    QVERIFY(!m.ecrire_maintenant());
    QCOMPARE(m.conversations().size(), std::size_t(2));
    QCOMPARE(m.trouver(*courante)->messages.size(), std::size_t(1));
    QCOMPARE(m.trouver(*courante)->titre.value(), std::string("Premier message"));
    QVERIFY(console.texte().find("❌ Historique non sauvegardé") != std::string::npos);
    // Once the file can be written again, the next save holds the list as it is.
    std::filesystem::remove_all(fichier);
    QVERIFY(m._memoriser_message(*courante, "user", "Enfin"));
    QVERIFY(m.ecrire_maintenant());
    const auto relu = historique::charger_conversations(fichier);
    QCOMPARE(relu, m.conversations());
    QCOMPARE(relu[1].messages.size(), std::size_t(2));
    QVERIFY(octets != lire_fichier(fichier).value());
  }
};

QTEST_APPLESS_MAIN(ConversationModelTest)
#include "conversation_model_test.moc"
