// The "🧠 IA" section names the model that answers: the setting, or the
// default; and says when the environment fixes the server.
#include <QLabel>

#include "engine/service_ia.h"
#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;

class ModeleIaTest : public QObject {
  Q_OBJECT
 private slots:
  void la_section_suit_le_reglage_du_modele() {
    Bac bac;
    auto w = bac.fenetre();
    // The same label is read after each change, with no page change or wait, so it must be updated
    // in place before `modifier_config` returns.
    QLabel* l = w->page_param()->modele_ia();
    QCOMPARE(l->text(), QStringLiteral("Modèle: mimo-v2.5"));
    bac.settings->modifier_config("ia_modele", Valeur("llama3.2"));
    QCOMPARE(l->text(), QStringLiteral("Modèle: llama3.2"));
    // A setting made only of spaces counts as unset and brings the default name back.
    bac.settings->modifier_config("ia_modele", Valeur("  "));
    QCOMPARE(l->text(), QStringLiteral("Modèle: mimo-v2.5"));
  }

  void le_serveur_fixe_par_l_environnement_est_nomme() {
    Bac bac;
    EnvironnementIa env;
    env.adresse = "http://127.0.0.1:11434/v1";
    env.adresse_vient = Provenance::Environnement;
    // Declared before the window, which receives only a pointer to it, so it is destroyed after
    // the window.
    ServiceIa service(*bac.settings, env, bac.chemins.private_dir / "ia_cle.json");
    // Changed before the window exists, so the label must be right from its first display.
    bac.settings->modifier_config("ia_modele", Valeur("qwen2.5"));
    ServicesNerio s = bac.services();
    s.service_ia = &service;
    auto w = bac.fenetre(std::move(s));
    QCOMPARE(
        w->page_param()->modele_ia()->text(),
        QStringLiteral("Modèle: qwen2.5 — serveur http://127.0.0.1:11434/v1 (fixé par l'environnement)"));
  }
};

QTEST_MAIN(ModeleIaTest)
#include "modele_ia_test.moc"
