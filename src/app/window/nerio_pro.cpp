#include "app/window/nerio_pro.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/drawing/barre_defilement.h"
#include "app/drawing/emoji.h"
#include "app/drawing/images.h"
#include "app/drawing/listes_sombres.h"
#include "app/pages/commun.h"
#include "app/pages/conversations_page.h"
#include "app/pages/service_ia_section.h"
#include "app/systeme/ui_post.h"
#include "app/window/disposition_compacte.h"
#include "app/window/taille_ecran.h"
#include "app/window/tampon_fenetre.h"
#include "auth/token_store.h"
#include "core/console.h"
#include "core/langues.h"
#include "core/mise_de_cote.h"
#include "core/path_text.h"
#include "platform/font_config.h"
#include "services/code_search.h"
#include "voice/modeles_whisper.h"
#include "voice/synthese_memoire.h"

namespace nerio {

using namespace app;

NerioPro::NerioPro(ServicesNerio services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      session_(services_.chemins.conversations_file(), [this] {
        ModeleSession::Options o;
        o.connecte = [jeton = services_.chemins.private_dir / auth::GOOGLE_TOKEN_FILE] {
          return auth::jeton_present(jeton);
        };
        // The entries' times follow the clock that decides what is due.
        if (services_.horloge) o.horloge = services_.horloge;
        return o;
      }()) {
  setObjectName(QStringLiteral("root"));
  setWindowTitle(QStringLiteral("NERIA — Assistant IA"));
  borner_a_l_ecran(this, QSize(1500, 920), QSize(1250, 780));
  if (isWindow()) {
    create();  // hidden until shown; its drawing buffer is made now
    app::preparer_tampon(this);
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Palette::window_bg);
  setPalette(pal);
  setAutoFillBackground(true);
  listes_deroulantes_sombres();  // before any list is made

  if (services_.settings == nullptr) {
    settings_propres_ = std::make_unique<Settings>(services_.chemins.config_file());
    services_.settings = settings_propres_.get();
  }
  reglages_ = new SignalReglages(settings(), this);
  connect(reglages_, &SignalReglages::change, this, &NerioPro::_reglage_change);
  listening_ = settings().ecoute_auto();
  neon_ = settings().neon();

  session_.set_afficher_source(settings().lire(reglage<bool>("afficher_source")));
  session_.ajouter_ecouteur([this](Changement c, std::size_t i) { _dessiner(c, i); });
  // A state file found unusable is kept beside itself: the feed says where.
  ecouter_mises_de_cote([fenetre = QPointer<NerioPro>(this)](const std::filesystem::path& fichier,
                                                             const std::filesystem::path& copie) {
    app::post_to_ui(fenetre, [fenetre, f = utf8(fichier.filename()), c = utf8(copie.filename())] {
      fenetre->session_.fichier_mis_de_cote(f, c);
    });
  });
  _ecouter_historique();
  definir_fichier_emoji(dossier_cache_images() / "emoji.bin");
  definir_dossier_barres(dossier_cache_images());
  creer_sidebar();
  centre_ = new Cadre(couleurs_.bg);
  centre_->setObjectName(QStringLiteral("centre"));
  colonne(centre_);
  dashboard_ = new Cadre(Palette::bg_dashboard, Palette::dashboard_outline);
  dashboard_->setObjectName(QStringLiteral("dashboard"));
  dashboard_->setFixedWidth(LARGEUR_DASHBOARD);
  colonne(dashboard_, QMargins(1, 1, 1, 1));

  auto* principal = new Cadre(couleurs_.bg, std::nullopt, this);
  principal->setObjectName(QStringLiteral("principal"));
  QHBoxLayout* colonnes = rangee(principal);
  colonnes->addWidget(sidebar_);
  colonnes->addWidget(centre_, 1);
  colonnes->addWidget(dashboard_);
  colonne(this)->addWidget(principal);

  creer_dashboard();
  new DispositionCompacte(this, sidebar_, dashboard_, tableau_, colonnes);
  pages_.clear();
  creer_pages();
  session_.etat().ajouter_ecouteur(
      [this](const std::string& page) { montrer_page(QString::fromStdString(page)); });
  changer_page(QStringLiteral("accueil"));
  if (!est_connecte() && settings().lire(reglage<bool>("proposer_connexion")))
    QTimer::singleShot(500, this, &NerioPro::afficher_connexion_demarrage);
  sidebar_->installEventFilter(this);
  _preparer_commandes_voix();
  _preparer_minuteurs();
  animer();
}

void NerioPro::creer_sidebar() {
  google_button_photo_ =
      image_preparee(services_.chemins.images_dir() / "google_signin_official.png", dossier_cache_images());
  sidebar_ = new Sidebar(couleurs_, google_button_photo_);
  connect(sidebar_, &Sidebar::page_demandee, this, &NerioPro::changer_page);
  connect(sidebar_, &Sidebar::connexion_demandee, this, &NerioPro::ouvrir_connexion_google);
  connect(sidebar_, &Sidebar::conversation_demandee, this,
          [this](const QString& id) { ouvrir_conversation(id.toStdString()); });
  afficher_historique_sidebar();
}

std::filesystem::path NerioPro::dossier_cache_images() const {
  return services_.chemins.data_dir / "cache_images";
}

void NerioPro::creer_dashboard() {
  tableau_ =
      new Dashboard(couleurs_, services_.chemins.images_dir(), settings().langue(), dossier_cache_images());
  tableau_->set_dates_francaises(settings().lire(reglage<bool>("dates_francaises")));
  for (const Agent& a : AGENTS) tableau_->set_agent_actif(a.reglage, settings().booleen(a.reglage));
  dashboard_->layout()->addWidget(tableau_);
  connect(tableau_, &Dashboard::focus_chat_demande, this, &NerioPro::focus_chat);
  connect(tableau_, &Dashboard::page_demandee, this, &NerioPro::changer_page);
  connect(tableau_, &Dashboard::langue_choisie, this, &NerioPro::_changer_langue_micro);
}

QWidget* NerioPro::creer_page_accueil() {
  // The input line lays its text out as soon as it is made: the first text
  // measured, so the font configuration must be loaded by now.
  platform::attendre_config_polices();
  auto* page = new Cadre(couleurs_.bg);
  page->setObjectName(QStringLiteral("page_accueil"));
  QVBoxLayout* l = colonne(page);
  placer(l, etiquette(QStringLiteral("ACTIVITÉS RÉCENTES"), couleurs_.white, police(17, true)),
         QMargins(20, 22, 20, 2), Qt::AlignLeft);
  placer(l,
         etiquette(QStringLiteral("Tout ce que Neria et ses agents accomplissent pour vous."), couleurs_.gray,
                   police(9)),
         QMargins(20, 0, 20, 12), Qt::AlignLeft);
  feed_ = new Feed(couleurs_);
  feed_->set_suivre_le_fil(settings().lire(reglage<bool>("suivre_le_fil")));
  connect(feed_, &Feed::copier, this, &NerioPro::copier_texte);
  connect(feed_, &Feed::action, this, &NerioPro::_action_carte);
  connect(feed_, &Feed::action_entree, this, &NerioPro::repondre_alerte);
  connect(feed_, &Feed::parler, this, [this](const QString& t) { _faire_parler(t.toStdString()); });
  auto* zone = new QHBoxLayout;
  zone->setContentsMargins(15, 0, 15, 0);
  zone->addWidget(feed_);
  l->addLayout(zone, 1);
  barre_ = new InputBar(couleurs_);
  connect(barre_, &InputBar::envoyer, this, &NerioPro::envoyer_texte);
  connect(barre_, &InputBar::micro, this, &NerioPro::demarrer_ecoute_vocale);
  placer(l, barre_, QMargins(22, 8, 22, 18));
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
    return page_rest_;
  });
  differer_page(QStringLiteral("recherche"), [this] { return creer_page_recherche(); });
  differer_page(QStringLiteral("automatisation"),
                [this] { return page_auto_ = new PageAutomatisation(couleurs_); });
  differer_page(QStringLiteral("videos"), [this] { return creer_page_videos(); });
  differer_page(QStringLiteral("notes"), [this] { return creer_page_notes(); });
  differer_page(QStringLiteral("securite"), [this] { return creer_page_securite(); });
  differer_page(QStringLiteral("parametres"), [this] { return creer_page_parametres(); });
}

void NerioPro::_enregistrer_page(const QString& id, QWidget* page) {
  page->hide();
  centre_->layout()->addWidget(page);
  pages_[id] = page;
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
  if (objet == sidebar_ && e->type() == QEvent::Paint) {
    // The sidebar paints within the window's first frame; a posted call runs
    // once that whole frame is on screen.
    sidebar_->removeEventFilter(this);
    QTimer::singleShot(0, this, &NerioPro::_construire_page_suivante);
  }
  return QWidget::eventFilter(objet, e);
}

void NerioPro::_construire_page_suivante() {
  // One page per turn of the event loop, so input is handled in between.
  if (pages_differees_.construire_suivante()) {
    QTimer::singleShot(0, this, &NerioPro::_construire_page_suivante);
  } else {
    enregistrer_emoji();  // every page has drawn its emoji by now
  }
}

QWidget* NerioPro::creer_page_conversations() {
  auto* conv = new ConversationsPage(couleurs_);
  connect(conv, &ConversationsPage::nouvelle_demandee, this, [this] { nouvelle_conversation(true); });
  connect(conv, &ConversationsPage::ouverture_demandee, this,
          [this](const QString& id) { ouvrir_conversation(id.toStdString()); });
  page_conv_ = conv;
  conv->historique_change(session_.conversations().conversations());
  return conv;
}

QWidget* NerioPro::creer_page_parametres() {
  app::ServicesVoix voix;
  voix.cle_reconnaissance = services_.cle_reconnaissance;
  voix.phrase_de_test = [] { return synthetiser_en_memoire(PHRASE_DE_TEST); };
  voix.dossier_modeles = dossier_modeles(services_.chemins.data_dir);
  page_param_ =
      new PageParametres(couleurs_, settings(), services_.parler, nullptr, services_.service_ia, std::move(voix));
  // The model's download shows in the feed too, with its own way to stop it.
  SectionVoix* section = page_param_->section_voix();
  connect(section, &SectionVoix::telechargement_commence, this,
          [this](const QString& t) { session_.commencer_telechargement(t); });
  connect(section, &SectionVoix::telechargement_progresse, this,
          [this](const QString& t) { session_.progres_telechargement(t); });
  connect(section, &SectionVoix::telechargement_termine, this,
          [this](bool reussi, const QString& t) { session_.telechargement_fini(reussi, t); });
  connect(page_param_, &PageParametres::activite, this,
          [this](const QString& emoji, const QString& titre, const QString& texte, Statut statut) {
            ajouter_carte(emoji, titre, texte, statut);
          });
  _relier_page_parametres();
  connect(page_param_->section_ia(), &SectionServiceIa::connexion_reussie, this,
          &NerioPro::_proposer_comprehension_precise);
  return page_param_;
}

QWidget* NerioPro::creer_page_recherche() {
  // Settings guards itself with a mutex: the search thread reads the switch at each search.
  page_rech_ = new PageRecherche(couleurs_, [reglages = &settings()](const std::string& terme) {
    OptionsGithub options = OptionsGithub::depuis_env();
    options.remarques_securite = reglages->lire(reglage<bool>("verif_securite"));
    return chercher_et_verifier(terme, options);
  });
  page_rech_->set_active(settings().lire(reglage<bool>("github_on")));
  return page_rech_;
}

QWidget* NerioPro::creer_page_videos() {
  page_vid_ = new PageVideos(couleurs_);
  connect(page_vid_, &PageVideos::ouvrir_url, this, [this](const QString& adresse) {
    if (!services_.ouvrir_url) return;
    ouvrir_en_fond(
        page_vid_->statut(), [o = services_.ouvrir_url, a = adresse.toStdString()] { return o(a); },
        ECHEC_RUNWAY, "Navigateur");
  });
  return page_vid_;
}

QWidget* NerioPro::creer_page_notes() {
  page_notes_ = new PageNotes(couleurs_, services_.chemins.notes_file());
  connect(page_notes_, &PageNotes::activite, this, &NerioPro::ajouter_carte);
  connect(page_notes_, &PageNotes::ouvrir_dossier, this, [this] {
    if (!services_.ouvrir_dossier) return;
    ouvrir_en_fond(
        page_notes_->statut(),
        [o = services_.ouvrir_dossier, d = services_.chemins.data_dir] { return o(d); }, ECHEC_DOSSIER,
        "Gestionnaire de fichiers");
  });
  page_notes_->set_sauvegarde_auto(settings().lire(reglage<bool>("notes_auto_save")));
  page_notes_->charger_notes();
  return page_notes_;
}

QWidget* NerioPro::creer_page_securite() {
  page_sec_ = new PageSecurite(couleurs_);
  connect(page_sec_, &PageSecurite::activite, this, &NerioPro::ajouter_carte);
  return page_sec_;
}

void NerioPro::lancer_recherche() {
  construire_page(QStringLiteral("recherche"));
  page_rech_->lancer_recherche();
}

void NerioPro::charger_notes() {
  construire_page(QStringLiteral("notes"));
  page_notes_->charger_notes();
}

void NerioPro::sauver_notes() {
  construire_page(QStringLiteral("notes"));
  page_notes_->sauver_notes();
}

void NerioPro::scan_sec() {
  construire_page(QStringLiteral("securite"));
  page_sec_->scan_sec();
}

void NerioPro::changer_page(const QString& page) {
  session_.etat().changer_page(page.toStdString());
}

void NerioPro::montrer_page(const QString& page) {
  construire_page(page);
  sidebar_->surligner(page);
  const auto it = pages_.find(page);
  QWidget* cible = it != pages_.end() ? it->second : nullptr;
  // The page already shown stays shown: hiding it, even for an instant, would
  // take the keyboard focus away from the entry the user is typing in.
  for (QWidget* w : centre_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w != cible) w->hide();
  }
  if (cible != nullptr) cible->show();
  if (page == QStringLiteral("notes")) charger_notes();
}

void NerioPro::focus_chat() {
  changer_page(QStringLiteral("accueil"));
  barre_->entry()->setFocus(Qt::OtherFocusReason);
}

void NerioPro::animer() {
  tableau_->rafraichir(session_.etat().accueil(), neon_, listening_);
  QTimer::singleShot(500, this, &NerioPro::animer);
}

void NerioPro::_changer_langue_micro() {
  const QString nom = tableau_->quick_langue_var();
  const auto [code, locale] = langue_pour_nom(nom.toStdString());
  settings().modifier_config("langue", code);
  tableau_->set_status(QStringLiteral("Micro prêt • ") + nom, Palette::status_green);
}

void NerioPro::_reglage_change(const QString& cle) {
  if (cle == QStringLiteral("neon") || cle == QStringLiteral("dates_francaises")) {
    neon_ = settings().neon();
    tableau_->set_dates_francaises(settings().lire(reglage<bool>("dates_francaises")));
    tableau_->rafraichir(session_.etat().accueil(), neon_, listening_);
  } else if (cle == QStringLiteral("ia_modele") || cle == QStringLiteral("ia_adresse")) {
    if (page_param_ != nullptr) page_param_->montrer_modele_ia();
  } else if (cle == QStringLiteral("afficher_source")) {
    session_.set_afficher_source(settings().lire(reglage<bool>("afficher_source")));
  } else if (cle == QStringLiteral("sefa_actif") || cle == QStringLiteral("dravo_actif")) {
    const std::string k = cle.toStdString();
    tableau_->set_agent_actif(k, settings().booleen(k));
  } else if (cle == QStringLiteral("notes_auto_save")) {
    if (page_notes_ != nullptr) page_notes_->set_sauvegarde_auto(settings().lire(reglage<bool>("notes_auto_save")));
  } else if (cle == QStringLiteral("github_on")) {
    if (page_rech_ != nullptr) page_rech_->set_active(settings().lire(reglage<bool>("github_on")));
  } else if (cle == QStringLiteral("suivre_le_fil")) {
    feed_->set_suivre_le_fil(settings().lire(reglage<bool>("suivre_le_fil")));
  } else if (cle == QStringLiteral("langue")) {
    // Both language boxes show the one setting, whichever of them changed it.
    const std::string code = settings().langue();
    tableau_->montrer_langue(code);
    if (page_param_ != nullptr) page_param_->montrer_langue(code);
  }
}

int NerioPro::run() {
  show();
  return QApplication::exec();
}

}  // namespace nerio
