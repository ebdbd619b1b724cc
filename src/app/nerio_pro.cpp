#include "app/nerio_pro.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

#include "app/conversations_page.h"
#include "app/images.h"
#include "app/pages/commun.h"
#include "core/console.h"
#include "core/langues.h"
#include "services/code_search.h"

namespace nerio {

using namespace app;

NerioPro::NerioPro(ServicesNerio services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), modele_(services_.chemins.conversations_file()) {
  root = this;
  setObjectName(QStringLiteral("root"));
  setWindowTitle(QStringLiteral("NERIA — Assistant IA"));
  resize(1500, 920);
  setMinimumSize(1250, 780);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Palette::window_bg);
  setPalette(pal);
  setAutoFillBackground(true);

  if (services_.settings == nullptr) {
    settings_propres_ = std::make_unique<Settings>(services_.chemins.config_file());
    services_.settings = settings_propres_.get();
  }
  reglages_ = new SignalReglages(settings(), this);
  connect(reglages_, &SignalReglages::change, this, &NerioPro::_reglage_change);
  listening = settings().ecoute_auto();
  neon_ = settings().neon();

  creer_sidebar();
  centre = new Cadre(couleurs.bg);
  centre->setObjectName(QStringLiteral("centre"));
  colonne(centre);
  dashboard = new Cadre(Palette::bg_dashboard, Palette::dashboard_outline);
  dashboard->setObjectName(QStringLiteral("dashboard"));
  dashboard->setFixedWidth(LARGEUR_DASHBOARD);
  colonne(dashboard, QMargins(1, 1, 1, 1));

  auto* principal = new Cadre(couleurs.bg, std::nullopt, this);
  principal->setObjectName(QStringLiteral("principal"));
  QHBoxLayout* colonnes = rangee(principal);
  colonnes->addWidget(sidebar);
  colonnes->addWidget(centre, 1);
  colonnes->addWidget(dashboard);
  colonne(this)->addWidget(principal);

  creer_dashboard();
  pages.clear();
  creer_pages();
  changer_page(QStringLiteral("accueil"));
  if (!est_connecte()) QTimer::singleShot(500, this, &NerioPro::afficher_connexion_demarrage);
  sidebar->installEventFilter(this);
  animer();
}

void NerioPro::creer_sidebar() {
  _google_button_photo =
      image_preparee(services_.chemins.images_dir() / "google_signin_official.png", dossier_cache_images());
  sidebar = new Sidebar(couleurs, _google_button_photo);
  google_button = sidebar->google_button;
  historique_sidebar = sidebar->historique_sidebar;
  connect(sidebar, &Sidebar::page_demandee, this, &NerioPro::changer_page);
  connect(sidebar, &Sidebar::connexion_demandee, this, &NerioPro::ouvrir_connexion_google);
  connect(sidebar, &Sidebar::conversation_demandee, this,
          [this](const QString& id) { ouvrir_conversation(id.toStdString()); });
  afficher_historique_sidebar();
}

std::filesystem::path NerioPro::dossier_cache_images() const {
  return services_.chemins.data_dir / "cache_images";
}

void NerioPro::creer_dashboard() {
  tableau =
      new Dashboard(couleurs, services_.chemins.images_dir(), settings().langue(), dossier_cache_images());
  dashboard->layout()->addWidget(tableau);
  connect(tableau, &Dashboard::focus_chat_demande, this, &NerioPro::focus_chat);
  connect(tableau, &Dashboard::page_demandee, this, &NerioPro::changer_page);
  connect(tableau, &Dashboard::langue_choisie, this, &NerioPro::_changer_langue_micro);
}

QWidget* NerioPro::creer_page_accueil() {
  auto* page = new Cadre(couleurs.bg);
  page->setObjectName(QStringLiteral("page_accueil"));
  QVBoxLayout* l = colonne(page);
  placer(l, etiquette(QStringLiteral("ACTIVITÉS RÉCENTES"), couleurs.white, police(17, true)),
         QMargins(20, 22, 20, 2), Qt::AlignLeft);
  placer(l,
         etiquette(QStringLiteral("Tout ce que Neria et ses agents accomplissent pour vous."), couleurs.gray,
                   police(9)),
         QMargins(20, 0, 20, 12), Qt::AlignLeft);
  feed = new Feed(couleurs);
  connect(feed, &Feed::copier, this, &NerioPro::copier_texte);
  connect(feed, &Feed::parler, this, [this](const QString& t) { _parler_en_fond(t.toStdString()); });
  auto* zone = new QHBoxLayout;
  zone->setContentsMargins(15, 0, 15, 0);
  zone->addWidget(feed);
  l->addLayout(zone, 1);
  barre = new InputBar(couleurs);
  connect(barre, &InputBar::envoyer, this, &NerioPro::envoyer_texte);
  connect(barre, &InputBar::micro, this, &NerioPro::demarrer_ecoute_vocale);
  placer(l, barre, QMargins(22, 8, 22, 18));
  return page;
}

void NerioPro::creer_pages() {
  // What the user sees at start comes first; every other page is built after
  // the first frame, or at once when it is shown or used. A page joins the
  // deferred ones with one line here; its factory builds and connects it.
  _enregistrer_page(QStringLiteral("accueil"), creer_page_accueil());
  differer_page(QStringLiteral("conversations"), [this] { return creer_page_conversations(); });
  differer_page(QStringLiteral("restaurants"), [this] {
    creer_page_restaurants();
    return page_rest;
  });
  differer_page(QStringLiteral("recherche"), [this] { return creer_page_recherche(); });
  differer_page(QStringLiteral("automatisation"),
                [this] { return page_auto = new PageAutomatisation(couleurs); });
  differer_page(QStringLiteral("videos"), [this] { return creer_page_videos(); });
  differer_page(QStringLiteral("notes"), [this] { return creer_page_notes(); });
  differer_page(QStringLiteral("securite"), [this] { return creer_page_securite(); });
  differer_page(QStringLiteral("parametres"), [this] { return creer_page_parametres(); });
}

void NerioPro::_enregistrer_page(const QString& id, QWidget* page) {
  page->hide();
  centre->layout()->addWidget(page);
  pages[id] = page;
}

void NerioPro::differer_page(const QString& id, std::function<QWidget*()> fabrique) {
  pages_differees_.ajouter(id, std::move(fabrique));
}

void NerioPro::construire_page(const QString& id) {
  pages_differees_.construire(id);
}

void NerioPro::construire_pages_restantes() {
  pages_differees_.construire_toutes();
}

bool NerioPro::eventFilter(QObject* objet, QEvent* e) {
  if (objet == sidebar && e->type() == QEvent::Paint) {
    // The sidebar paints within the window's first frame; a posted call runs
    // once that whole frame is on screen.
    sidebar->removeEventFilter(this);
    QTimer::singleShot(0, this, &NerioPro::_construire_page_suivante);
  }
  return QWidget::eventFilter(objet, e);
}

void NerioPro::_construire_page_suivante() {
  // One page per turn of the event loop, so input is handled in between.
  if (pages_differees_.construire_suivante())
    QTimer::singleShot(0, this, &NerioPro::_construire_page_suivante);
}

QWidget* NerioPro::creer_page_conversations() {
  auto* conv = new ConversationsPage(couleurs);
  connect(conv, &ConversationsPage::nouvelle_demandee, this, [this] { nouvelle_conversation(true); });
  return conv;
}

QWidget* NerioPro::creer_page_parametres() {
  page_param = new PageParametres(couleurs, settings(), services_.parler);
  connect(page_param, &PageParametres::activite, this,
          [this](const QString& emoji, const QString& titre, const QString& texte, Statut statut) {
            ajouter_carte(emoji, titre, texte, statut);
          });
  return page_param;
}

QWidget* NerioPro::creer_page_recherche() {
  page_rech =
      new PageRecherche(couleurs, [](const std::string& terme) { return chercher_et_verifier(terme); });
  rech_entry = page_rech->rech_entry;
  rech_result = page_rech->rech_result;
  return page_rech;
}

QWidget* NerioPro::creer_page_videos() {
  page_vid = new PageVideos(couleurs);
  connect(page_vid, &PageVideos::ouvrir_url, this, [this](const QString& adresse) {
    if (!services_.ouvrir_url) return;
    ouvrir_en_fond(
        page_vid->statut, [o = services_.ouvrir_url, a = adresse.toStdString()] { return o(a); },
        ECHEC_RUNWAY, "Navigateur");
  });
  return page_vid;
}

QWidget* NerioPro::creer_page_notes() {
  page_notes = new PageNotes(couleurs, services_.chemins.notes_file());
  notes_text = page_notes->notes_text;
  connect(page_notes, &PageNotes::activite, this, &NerioPro::_ajouter_activite_page);
  connect(page_notes, &PageNotes::ouvrir_dossier, this, [this] {
    if (!services_.ouvrir_dossier) return;
    ouvrir_en_fond(
        page_notes->statut, [o = services_.ouvrir_dossier, d = services_.chemins.data_dir] { return o(d); },
        ECHEC_DOSSIER, "Gestionnaire de fichiers");
  });
  page_notes->charger_notes();
  return page_notes;
}

QWidget* NerioPro::creer_page_securite() {
  page_sec = new PageSecurite(couleurs);
  sec_label = page_sec->sec_label;
  connect(page_sec, &PageSecurite::activite, this, &NerioPro::_ajouter_activite_page);
  return page_sec;
}

void NerioPro::_ajouter_activite_page(const QString& emoji, const QString& titre, const QString& texte,
                                      Statut statut) {
  ajouter_carte(emoji, titre, texte, statut);
}

void NerioPro::lancer_recherche() {
  construire_page(QStringLiteral("recherche"));
  page_rech->lancer_recherche();
}

void NerioPro::charger_notes() {
  construire_page(QStringLiteral("notes"));
  page_notes->charger_notes();
}

void NerioPro::sauver_notes() {
  construire_page(QStringLiteral("notes"));
  page_notes->sauver_notes();
}

void NerioPro::scan_sec() {
  construire_page(QStringLiteral("securite"));
  page_sec->scan_sec();
}

void NerioPro::changer_page(const QString& page) {
  page_courante = page;
  construire_page(page);
  sidebar->surligner(page);
  const auto it = pages.find(page);
  QWidget* cible = it != pages.end() ? it->second : nullptr;
  // The page already shown stays shown: hiding it, even for an instant, would
  // take the keyboard focus away from the entry the user is typing in.
  for (QWidget* w : centre->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w != cible) w->hide();
  }
  if (cible != nullptr) cible->show();
  if (page == QStringLiteral("notes")) charger_notes();
}

void NerioPro::focus_chat() {
  changer_page(QStringLiteral("accueil"));
  barre->entry->setFocus(Qt::OtherFocusReason);
}

void NerioPro::animer() {
  tableau->rafraichir(page_courante == QStringLiteral("accueil"), neon_, listening);
  QTimer::singleShot(500, this, &NerioPro::animer);
}

void NerioPro::_changer_langue_micro() {
  const QString nom = tableau->quick_langue_var();
  const auto [code, locale] = langue_pour_nom(nom.toStdString());
  settings().modifier_config("langue", code);
  tableau->set_status(QStringLiteral("Micro prêt • ") + nom, Palette::status_green);
}

void NerioPro::_reglage_change(const QString& cle) {
  if (cle == QStringLiteral("neon")) {
    neon_ = settings().neon();
    tableau->rafraichir(page_courante == QStringLiteral("accueil"), neon_, listening);
  } else if (cle == QStringLiteral("langue")) {
    // Both language boxes show the one setting, whichever of them changed it.
    const std::string code = settings().langue();
    tableau->montrer_langue(code);
    if (page_param != nullptr) page_param->montrer_langue(code);
  }
}

int NerioPro::run() {
  show();
  return QApplication::exec();
}

void NerioPro::_lancer(std::function<void()> travail) {
  try {
    std::thread(std::move(travail)).detach();
  } catch (const std::exception& e) {
    console_ligne(std::string("Tâche de fond impossible: ") + e.what());
  }
}

}  // namespace nerio
