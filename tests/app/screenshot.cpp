// Saves pictures of the window for a person to look at: the home page at
// start, after a short typed exchange, the conversations page, the welcome
// dialog, the restaurants page with a few cards (at the default and the minimum
// size) and a registration window being filled, a long exchange at the
// window's minimum size and at 1920 x 1080, every page at both sizes, replies
// of an extreme shape, the settings page and the code search page with a
// report from a local GitHub stand-in; the later choices' sections at both
// sizes with the date in French, and the folder chooser.
// Usage: neria_screenshot <output folder>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

#include "app/pages/inscription_restaurant.h"
#include "app/pages/parametres_choix.h"
#include "app/window/langue_qt.h"
#include "core/path_text.h"
#include "engine/startup.h"
#include "fenetre.h"
#include "peers/github_peer.h"

using namespace nerio;

namespace {

bool attendre(const std::function<bool()>& condition, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

bool sauver(QWidget* w, const QString& dossier, const char* nom) {
  QTest::qWait(50);
  const QString chemin = dossier + QLatin1Char('/') + QLatin1String(nom);
  if (!w->grab().save(chemin)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
    return false;
  }
  std::printf("%s\n", qPrintable(chemin));
  return true;
}

void taper(QWidget* w, const QString& texte) {
  // One event per code point, so an emoji's two halves travel together.
  for (const char32_t cp : texte.toUcs4()) {
    const QString c = QString::fromUcs4(&cp, 1);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, c, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, c, Qt::NoModifier);
  }
}

// A photo of a menu: a coloured page with a title and lines of dishes.
std::string photo_menu(const std::filesystem::path& chemin, QColor fond, const QString& titre, QSize taille) {
  QImage image(taille, QImage::Format_RGB32);
  image.fill(fond);
  QPainter p(&image);
  p.setPen(Qt::white);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(taille.height() / 8);
  p.setFont(f);
  p.drawText(QRect(0, taille.height() / 12, taille.width(), taille.height() / 6), Qt::AlignCenter, titre);
  for (int i = 0; i < 5; ++i) {
    const int y = taille.height() * (7 + 3 * i) / 24;
    p.fillRect(taille.width() / 8, y, taille.width() * (5 + i % 3) / 12, taille.height() / 30,
               fond.lighter(160));
  }
  p.end();
  image.save(QString::fromStdString(utf8(chemin)));
  return utf8(chemin);
}

// The restaurants page with a few cards, and a registration window being filled.
bool restaurants(NerioPro& w, Noyau& noyau, const test::Bac& bac, const QString& dossier) {
  std::ofstream(bac.chemins.private_dir / "google_token.json") << "{}";
  noyau.restaurants.inscrire_restaurant(
      "Pizza Palace", "Pizza",
      photo_menu(bac.dir / "pizza.jpg", QColor(150, 40, 30), QStringLiteral("PIZZAS"), {1600, 1200}));
  noyau.restaurants.inscrire_restaurant(
      "Kebab du Coin", "Kebab",
      photo_menu(bac.dir / "kebab.png", QColor(30, 90, 60), QStringLiteral("KEBABS"), {1200, 300}));
  noyau.restaurants.inscrire_restaurant("Chez Léa & Fils", "Boulangerie");
  noyau.restaurants.inscrire_restaurant(
      "Sushi Zen", "Japonais",
      photo_menu(bac.dir / "sushi.webp", QColor(40, 50, 120), QStringLiteral("寿司"), {900, 1400}));
  noyau.restaurants.inscrire_restaurant("Le Café de la Gare, ouvert tous les jours de six heures à minuit",
                                        "Café");
  w.changer_page(QStringLiteral("restaurants"));
  w.afficher_restaurants(noyau.restaurants.get_tous_restaurants());
  bool ok = sauver(&w, dossier, "restaurants.png");

  w.ouvrir_inscription_restaurant();
  auto* fenetre = w.findChild<app::FenetreInscription*>();
  if (fenetre == nullptr || !QTest::qWaitForWindowExposed(fenetre)) return false;
  taper(fenetre->nom_entry(), QStringLiteral("Poulet Doré"));
  fenetre->categorie_combo()->setCurrentText(QStringLiteral("Poulet"));
  fenetre->choisir_menu();
  QFileDialog* d = fenetre->dialogue_fichier();
  d->selectFile(QString::fromStdString(photo_menu(bac.dir / "poulet_menu_du_jour.JPG", QColor(160, 110, 20),
                                                  QStringLiteral("POULET"), {1000, 700})));
  static_cast<QDialog*>(d)->accept();
  ok = sauver(fenetre, dossier, "inscription.png") && ok;
  fenetre->enregistrer();

  w.resize(w.minimumSize());
  QTest::qWait(50);
  ok = sauver(&w, dossier, "restaurants_min.png") && ok;
  return ok;
}

// The sections of the later choices at both window sizes, the dashboard's
// date in French, and the folder chooser.
bool choix_ajoutes(NerioPro& w, Noyau& noyau, const QString& dossier) {
  bool ok = true;
  auto* p = w.page_param();
  auto* section = p->findChild<app::SectionSauvegarde*>(QStringLiteral("section_sauvegarde"));
  noyau.settings.modifier_config("dates_francaises", true);
  for (const QSize taille : {w.minimumSize(), QSize(1920, 1080)}) {
    w.resize(taille);
    QTest::qWait(100);
    p->canvas()->ensureWidgetVisible(section, 0, 0);
    const QString nom = QStringLiteral("parametres_choix_%1x%2.png").arg(taille.width()).arg(taille.height());
    ok = sauver(&w, dossier, qPrintable(nom)) && ok;
  }
  w.resize(1500, 920);
  QTest::mouseClick(p->findChild<QWidget*>(QStringLiteral("dossier_sauvegarde_choisir")), Qt::LeftButton);
  if (QFileDialog* d = section->dialogue_dossier()) {
    ok = sauver(d, dossier, "dialogue_dossier.png") && ok;
    d->close();
  } else {
    ok = false;
  }
  noyau.settings.modifier_config("dates_francaises", false);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app::preparer_langue_qt(app);  // as the program does: Qt's dialogs in French
  const QString dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(dossier);
  qunsetenv("MIMO_API_KEY");  // the engine's own answers, never the network
  test::Bac bac;
  nerio::console_vers(nullptr);
  auto* noyau = new Noyau(Noyau::Options{bac.chemins, nullptr});
  ServicesNerio services = bac.services();
  services.settings = &noyau->settings;
  services.restaurants = &noyau->restaurants;
  services.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
    return m->repondre(t);
  };
  auto w = bac.fenetre(std::move(services));
  if (!QTest::qWaitForWindowExposed(w.get())) return 1;
  bool ok = sauver(w.get(), dossier, "accueil.png");

  // As a user would: start a conversation, then type.
  w->nouvelle_conversation(true);
  auto* entry = w->findChild<QLineEdit*>(QStringLiteral("entry"));
  w->focus_chat();
  taper(entry, QStringLiteral("Bonjour Neria, quelle heure est-il ? 🙂"));
  QTest::keyClick(entry, Qt::Key_Return);
  ok = attendre([&] { return w->activites().size() >= 3; }) && ok;
  w->demarrer_ecoute_vocale();
  ok = attendre([&] { return !w->micro_en_cours(); }) && ok;
  ok = sauver(w.get(), dossier, "echange.png") && ok;

  w->changer_page(QStringLiteral("conversations"));
  ok = sauver(w.get(), dossier, "conversations.png") && ok;

  // The welcome dialog, open since half a second after start (no sign-in stored).
  ok = attendre([&] { return w->login_popup() != nullptr; }) && ok;
  if (w->login_popup()) ok = sauver(w->login_popup(), dossier, "connexion.png") && ok;
  if (w->login_popup()) w->login_popup()->close();
  ok = restaurants(*w, *noyau, bac, dossier) && ok;

  // A long exchange: a message of 600 characters, accents, a word longer
  // than a line, cards among the bubbles; then the window at both ends.
  w->focus_chat();
  const QStringList messages = {
      QStringLiteral("Voici un très long message écrit pour voir comment le fil se comporte. ").repeated(9),
      QStringLiteral("Quelle heure est-il ?"),
      QStringLiteral("Raconte une blague, s'il te plaît, avec des accents : é è ê à ç ù ô î."),
      QStringLiteral("Unmotsansespacequinefinitjamaisetquidoitpasseralaligne").repeated(4),
      QStringLiteral("merci"),
  };
  for (const QString& m : messages) {
    const std::size_t avant = w->activites().size();
    taper(entry, m);
    QTest::keyClick(entry, Qt::Key_Return);
    ok = attendre([&] { return w->activites().size() >= avant + 2; }) && ok;
  }
  w->changer_page(QStringLiteral("securite"));
  w->scan_sec();
  ok = attendre([&] { return w->activites().back().titre == QStringLiteral("Sécurité"); }) && ok;
  w->changer_page(QStringLiteral("accueil"));
  for (const QSize taille : {w->minimumSize(), QSize(1920, 1080)}) {
    w->resize(taille);
    QTest::qWait(100);
    const QString nom = QStringLiteral("echange_long_%1x%2.png").arg(taille.width()).arg(taille.height());
    ok = sauver(w.get(), dossier, qPrintable(nom)) && ok;
  }
  w->resize(1500, 920);

  // Every page at the minimum size and at full HD.
  for (const QSize taille : {w->minimumSize(), QSize(1920, 1080)}) {
    w->resize(taille);
    for (const char* page : {"accueil", "conversations", "restaurants", "recherche", "automatisation",
                             "videos", "notes", "securite", "parametres"}) {
      w->changer_page(QString::fromLatin1(page));
      QTest::qWait(50);
      const QString nom = QStringLiteral("page_%1_%2x%3.png")
                              .arg(QLatin1String(page))
                              .arg(taille.width())
                              .arg(taille.height());
      ok = sauver(w.get(), dossier, qPrintable(nom)) && ok;
    }
  }
  w->resize(1500, 920);

  // Replies of an extreme shape: one word of 4 MiB, then 100 000 short lines.
  w->changer_page(QStringLiteral("accueil"));
  QScrollBar* barre =
      w->feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->verticalScrollBar();
  w->ajouter_activite(QStringLiteral("ϟ"), QStringLiteral("Neria"), QStringLiteral("m").repeated(4 << 20));
  barre->setValue(barre->maximum());
  ok = sauver(w.get(), dossier, "reponse_mot_4_mio.png") && ok;
  QString lignes;
  for (int i = 0; i < 100000; ++i) lignes += QStringLiteral("ligne %1\n").arg(i);
  w->ajouter_activite(QStringLiteral("ϟ"), QStringLiteral("Neria"), lignes);
  barre->setValue(barre->maximum() - 5000);
  ok = sauver(w.get(), dossier, "reponse_100000_lignes.png") && ok;

  w->changer_page(QStringLiteral("parametres"));
  ok = sauver(w.get(), dossier, "parametres.png") && ok;
  // The push-to-talk field, and the tray's menu as it pops up.
  if (auto* champ = w->findChild<QWidget*>(QStringLiteral("champ_raccourci")))
    ok = sauver(champ->parentWidget(), dossier, "parametres_raccourci.png") && ok;
  w->zone()->menu()->popup(QPoint(0, 0));
  ok = sauver(w->zone()->menu(), dossier, "menu_zone.png") && ok;
  w->zone()->menu()->hide();
  ok = choix_ajoutes(*w, *noyau, dossier) && ok;

  std::vector<peers::Depot> depots;
  for (int i = 1; i <= 5; ++i) {
    depots.push_back({"outil-json-" + std::to_string(i), "equipe" + std::to_string(i),
                      "Bibliothèque JSON rapide pour C++ moderne, avec une longue description qui explique "
                      "ses usages, ses limites et sa licence, numéro " +
                          std::to_string(i),
                      "C++", 5000 - 100 * i});
  }
  peers::GithubPeer github(depots);
  qputenv("GITHUB_API_URL", QByteArray::fromStdString(github.base()));
  w->changer_page(QStringLiteral("recherche"));
  w->page_rech()->rech_entry()->setText(QStringLiteral("json"));
  w->lancer_recherche();
  ok = attendre([&] { return w->page_rech()->rech_result()->text().startsWith(QStringLiteral("🔍 **")); }) &&
       ok;
  w->resize(w->minimumSize());
  QTest::qWait(100);
  ok = sauver(w.get(), dossier, "recherche_minimum.png") && ok;
  return ok ? 0 : 1;
}
