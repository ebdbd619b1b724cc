// The stored conversations: the file's exact bytes, loading, and the titles.
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/model/history.h"
#include "core/json_file.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::historique;

namespace {

std::string avec_fins(const std::string& s) {
  return avec_fins_de_ligne(s);
}

Conversation conv(std::string id, std::string titre, std::vector<MessageConversation> messages = {}) {
  return Conversation{std::move(id), std::move(titre), std::move(messages)};
}

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT
 private slots:
  void octets_exacts_avec_accents_emoji_et_saut_de_ligne() {
    const std::vector<Conversation> cs{conv("20260105143027000042", "Café ☕ demain",
                                            {{"user", "Café ☕ demain\nà 8h 🙂 \"vite\"", "14:30"},
                                             {"assistant", "C'est noté.", "14:31"}}),
                                       conv("20260105120000000001", "Nouvelle conversation")};
    const std::string attendu = avec_fins(
        "[\n"
        "  {\n"
        "    \"id\": \"20260105143027000042\",\n"
        "    \"titre\": \"Café ☕ demain\",\n"
        "    \"messages\": [\n"
        "      {\n"
        "        \"role\": \"user\",\n"
        "        \"texte\": \"Café ☕ demain\\nà 8h 🙂 \\\"vite\\\"\",\n"
        "        \"heure\": \"14:30\"\n"
        "      },\n"
        "      {\n"
        "        \"role\": \"assistant\",\n"
        "        \"texte\": \"C'est noté.\",\n"
        "        \"heure\": \"14:31\"\n"
        "      }\n"
        "    ]\n"
        "  },\n"
        "  {\n"
        "    \"id\": \"20260105120000000001\",\n"
        "    \"titre\": \"Nouvelle conversation\",\n"
        "    \"messages\": []\n"
        "  }\n"
        "]");
    test::TempDir dir;
    const auto fichier = dir / "data" / "conversations.json";
    sauver_conversations(fichier, cs);
    QCOMPARE(lire_fichier(fichier).value(), attendu);
    // And it reads back to the same records.
    const auto relu = charger_conversations(fichier);
    QCOMPARE(en_texte(relu), attendu);
    QCOMPARE(en_texte({}), std::string("[]"));
  }

  void au_plus_trente_ecrites_les_plus_recentes() {
    std::vector<Conversation> cs;
    for (int i = 0; i < 35; ++i) cs.push_back(conv(std::to_string(1000 + i), "c" + std::to_string(i)));
    test::TempDir dir;
    const auto fichier = dir / "conversations.json";
    sauver_conversations(fichier, cs);
    const auto relu = charger_conversations(fichier);
    QCOMPARE(relu.size(), std::size_t(30));
    QCOMPARE(relu.front().id, std::string("1000"));
    QCOMPARE(relu.back().id, std::string("1029"));
    QCOMPARE(cs.size(), std::size_t(35));  // memory keeps them all
  }

  void fichiers_qui_ne_donnent_rien_data() {
    QTest::addColumn<QByteArray>("octets");
    QTest::newRow("objet") << QByteArray(R"({"id": "1", "titre": "x", "messages": []})");
    QTest::newRow("nombre") << QByteArray("42");
    QTest::newRow("json casse") << QByteArray(R"([{"id": "1",)");
    QTest::newRow("utf-8 invalide") << QByteArray("[{\"id\": \"1\", \"titre\": \"caf\xe9\"}]");
    QTest::newRow("vide") << QByteArray("");
  }
  void fichiers_qui_ne_donnent_rien() {
    QFETCH(QByteArray, octets);
    test::TempDir dir;
    std::ofstream(dir / "conversations.json", std::ios::binary) << octets.toStdString();
    QVERIFY(charger_conversations(dir / "conversations.json").empty());
    QVERIFY(charger_conversations(dir / "absent.json").empty());
  }

  void entrees_incompletes_gardees_sans_planter() {
    const auto cs = depuis_texte(R"([
      7,
      {"id": "1"},
      {"titre": "sans id", "messages": [{"role": "user"}, "x", {"texte": "t", "heure": 3}]},
      {"id": 12345, "titre": null, "messages": {}}
    ])");
    QCOMPARE(cs.size(), std::size_t(3));
    QCOMPARE(cs[0].id, std::string("1"));
    QVERIFY(!cs[0].titre);
    QCOMPARE(cs[1].id, std::string());
    QCOMPARE(cs[1].messages.size(), std::size_t(2));
    QCOMPARE(cs[1].messages[0].texte, std::string());
    QCOMPARE(cs[1].messages[1].heure, std::string("3"));
    QCOMPARE(cs[2].id, std::string("12345"));
    QCOMPARE(texte_bouton_sidebar(cs[0]), std::string("💬  Nouvelle conversation"));
  }

  void titres_coupes_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("bouton");
    QTest::newRow("45 caractères entourés d'espaces")
        << "   Peux-tu me rappeler d'appeler le plombier demain ?  \t"
        << "Peux-tu me rappeler d'appele"
        << "💬  Peux-tu me rappeler d'ap";
    QTest::newRow("sauts de ligne") << "Ligne un\nligne deux\r\nfin"
                                    << "Ligne un ligne deux fin"
                                    << "💬  Ligne un ligne deux fin";
    QTest::newRow("accents comptés en caractères") << "ééééééééééééééééééééééééééééééé"
                                                   << "éééééééééééééééééééééééééééé"
                                                   << "💬  éééééééééééééééééééééééé";
    QTest::newRow("blanc seulement") << " \n\t "
                                     << "Nouvelle conversation"
                                     << "💬  Nouvelle conversation";
  }
  void titres_coupes() {
    QFETCH(QString, message);
    QFETCH(QString, titre);
    QFETCH(QString, bouton);
    const std::string t = titre_depuis_message(message.toStdString());
    QCOMPARE(QString::fromStdString(t), titre);
    QCOMPARE(QString::fromStdString(texte_bouton_sidebar(conv("1", t))), bouton);
  }

  void identifiants_a_vingt_chiffres_distincts() {
    const auto t = std::chrono::system_clock::now();
    std::vector<Conversation> cs;
    for (int i = 0; i < 3; ++i) cs.insert(cs.begin(), conv(nouvel_id(t, cs), "x"));
    for (const auto& c : cs) {
      QCOMPARE(c.id.size(), std::size_t(20));
      QVERIFY(std::all_of(c.id.begin(), c.id.end(), [](char ch) { return ch >= '0' && ch <= '9'; }));
    }
    QVERIFY(cs[0].id != cs[1].id && cs[1].id != cs[2].id && cs[0].id != cs[2].id);
    QVERIFY(cs[2].id < cs[1].id && cs[1].id < cs[0].id);  // newer sorts later
  }

  void ecriture_impossible_laisse_l_ancien_fichier() {
    test::TempDir dir;
    const auto fichier = dir / "conversations.json";
    sauver_conversations(fichier, {conv("1", "a")});
    const auto avant = lire_fichier(fichier).value();
    std::filesystem::create_directories(dir / "bloque" / "conversations.json" / "x");
    QVERIFY_THROWS_EXCEPTION(std::system_error,
                             sauver_conversations(dir / "bloque" / "conversations.json", {}));
    QCOMPARE(lire_fichier(fichier).value(), avant);
  }
};

QTEST_APPLESS_MAIN(HistoryTest)
#include "history_test.moc"
