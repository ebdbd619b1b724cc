/*
 * Ties an editing area to one text file, in both directions. A click on the save button and the
 * end of a typing pause both lead to sauver, which differs between them only in whether a success
 * is announced. A failed save sets non_sauve_, and charger_notes then refuses to replace the area
 * until a later save succeeds. While charger_notes changes the text itself, chargement_ keeps
 * those changes from counting as typing and starting an automatic save.
 */
#include "app/pages/notes_page.h"

#include <QHBoxLayout>
#include <QTextDocument>
#include <QVBoxLayout>
#include <exception>
#include <system_error>

#include "app/model/activite.h"
#include "app/pages/commun.h"
#include "core/console.h"
#include "core/json_file.h"
#include "core/notes_file.h"
#include "core/path_text.h"
#include "core/plafonds.h"

namespace nerio::app {
namespace {

// Why a save failed, in the user's words; the console has the details.
QString raison_echec_ecriture(const std::exception& e) {
  // Filesystem errors derive from std::system_error, so they pass this cast too; any other
  // exception carries no code to sort by.
  const auto* se = dynamic_cast<const std::system_error*>(&e);
  if (se == nullptr) return QStringLiteral("erreur inattendue");
  // The portable condition lets one set of std::errc tests serve each platform's own codes: on
  // POSIX, EACCES becomes permission_denied.
  const std::error_condition c = se->code().default_error_condition();
  if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted ||
      c == std::errc::read_only_file_system) {
    return QStringLiteral("le fichier notes.txt est en lecture seule ou protégé");
  }
  if (c == std::errc::no_space_on_device || c == std::errc::file_too_large) {
    return QStringLiteral("le disque est plein");
  }
  if (c == std::errc::is_a_directory || c == std::errc::io_error) {
    return QStringLiteral("notes.txt ne peut être ni lu ni remplacé");
  }
  return QString::fromStdString(se->code().message());
}

}  // namespace

PageNotes::PageNotes(const Palette& c, std::filesystem::path fichier, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), fichier_(std::move(fichier)) {
  setObjectName(QStringLiteral("page_notes"));
  QVBoxLayout* l = colonne(this);
  titre_page(l, QStringLiteral("📝 NOTES"), c);

  auto* carte = new Cadre(c.dark_card);
  carte->setObjectName(QStringLiteral("notes_carte"));
  QVBoxLayout* cl = colonne(carte, QMargins(15, 15, 15, 15));

  notes_text_ = new QPlainTextEdit;
  notes_text_->setObjectName(QStringLiteral("notes_text"));
  notes_text_->setFont(police(11));
  notes_text_->setFrameShape(QFrame::NoFrame);
  QPalette pal = notes_text_->palette();
  pal.setColor(QPalette::Base, c.bg);
  pal.setColor(QPalette::Text, c.white);  // the insertion cursor is drawn in the text colour
  notes_text_->setPalette(pal);
  cl->addWidget(notes_text_, 1);

  auto* boutons = new Cadre(c.dark_card);
  QHBoxLayout* bl = rangee(boutons);
  sauver_button_ =
      bouton_releve(QStringLiteral("💾 Sauvegarder"), c.green, Palette::pure_white, police(10, true));
  sauver_button_->setObjectName(QStringLiteral("sauver_notes_button"));
  connect(sauver_button_, &QPushButton::clicked, this, &PageNotes::sauver_notes);
  dossier_button_ = bouton_releve(QStringLiteral("📂 Ouvrir dossier"), c.blue, c.white, police(10, true));
  dossier_button_->setObjectName(QStringLiteral("ouvrir_dossier_button"));
  // A signal connected to a signal: the page only passes the click on, and opening the folder is
  // up to whoever listens.
  connect(dossier_button_, &QPushButton::clicked, this, &PageNotes::ouvrir_dossier);
  bl->addSpacing(5);
  bl->addWidget(sauver_button_);
  bl->addSpacing(10);
  bl->addWidget(dossier_button_);
  bl->addStretch(1);
  placer(cl, boutons, QMargins(0, 5, 0, 5));
  statut_ = statut_ouverture(c);
  statut_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  placer(cl, statut_, QMargins(5, 0, 5, 0));

  placer(l, carte, QMargins(20, 20, 20, 20));
  // The card was placed last, so count() - 1 is its index; the stretch gives it the spare height
  // of the page.
  l->setStretch(l->count() - 1, 1);

  minuteur_ = new QTimer(this);
  minuteur_->setObjectName(QStringLiteral("notes_sauvegarde_auto"));
  // start() on a running timer begins the delay again. With 800 ms, changes at 0, 500 and 900 ms
  // give one save, at 1700 ms.
  minuteur_->setSingleShot(true);
  minuteur_->setInterval(DELAI_SAUVEGARDE_AUTO);
  connect(minuteur_, &QTimer::timeout, this, [this] { sauver(false); });
  // contentsChanged also fires for clear() and setPlainText(), hence the test of chargement_.
  connect(notes_text_->document(), &QTextDocument::contentsChanged, this, [this] {
    if (sauvegarde_auto_ && !chargement_) minuteur_->start();
  });
}

void PageNotes::set_sauvegarde_auto(bool oui) {
  // Switching on does not start the timer: text typed before waits for the next change or a click.
  // Switching off cancels a save already waiting.
  sauvegarde_auto_ = oui;
  if (!oui) minuteur_->stop();
}

QString PageNotes::texte() const {
  // The raw text separates paragraphs with U+2029 and line breaks with U+2028; both become "\n"
  // here, while a no-break space stays as it is.
  QString t = notes_text_->document()->toRawText();
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  t.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return t;
}

void PageNotes::charger_notes() {
  // After a failed save the area holds the only copy of the text: it stays
  // until a save succeeds.
  if (non_sauve_) return;
  // Without this flag, emptying the area would start the timer, and an automatic save could write
  // the empty text over the file.
  chargement_ = true;
  minuteur_->stop();
  notes_text_->clear();
  chargement_ = false;
  std::error_code ec;
  // The error_code overload does not throw. A file that does not exist leaves the area empty, with
  // no console line.
  if (!std::filesystem::exists(fichier_, ec)) return;
  // A folder or other special file is never handed to lire_fichier; it ends in the same branch as
  // a failed read.
  const auto octets =
      std::filesystem::is_regular_file(fichier_, ec) ? lire_fichier(fichier_, PLAFOND_NOTES) : std::nullopt;
  if (!octets) {
    // The window goes on with an empty area; the file stays untouched until a save.
    console_ligne("Notes illisibles: " + utf8(fichier_));
    return;
  }
  chargement_ = true;
  notes_text_->setPlainText(QString::fromStdString(notes_depuis_octets(*octets)));
  chargement_ = false;
}

void PageNotes::sauver_notes() {
  sauver(true);
}

void PageNotes::sauver(bool carte_si_reussie) {
  // Stopped first, so a click during a typing pause is not followed by a second, automatic save.
  // After a failure nothing tries again until the next change or click.
  minuteur_->stop();
  try {
    ecrire_notes(fichier_, texte().toStdString());
  } catch (const std::exception& e) {
    // The stored notes stay as they were; the area keeps what was typed.
    console_ligne(std::string("Notes non sauvegardées: ") + e.what());
    non_sauve_ = true;
    statut_->setText(QStringLiteral("❌ Notes non sauvegardées : ") + raison_echec_ecriture(e) +
                     QStringLiteral(". Le texte reste ici."));
    emit activite(QStringLiteral("📝"), QStringLiteral("Notes"), QStringLiteral("Sauvegarde impossible!"),
                  Statut::erreur);
    return;
  }
  // Reached only when ecrire_notes has returned without throwing, so charger_notes may replace the
  // area again.
  non_sauve_ = false;
  statut_->clear();
  if (!carte_si_reussie) return;
  emit activite(QStringLiteral("📝"), QStringLiteral("Notes"), QStringLiteral("Sauvegardées!"),
                Statut::terminee);
}

}  // namespace nerio::app
