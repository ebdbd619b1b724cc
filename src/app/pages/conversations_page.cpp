#include "app/pages/conversations_page.h"

#include <QVBoxLayout>

#include "app/model/qtexte.h"

namespace nerio::app {

namespace {

QString titre_de(const historique::Conversation& c) {
  // A title cut from the first message may end on a space.
  return q(c.titre.value_or(std::string(historique::TITRE_NOUVEAU))).trimmed();
}

QString details(const historique::Conversation& c) {
  const std::size_t n = c.messages.size();
  return q(historique::date_depuis_id(c.id)) + QStringLiteral(" · %1 message%2").arg(n).arg(n > 1 ? "s" : "");
}

}  // namespace

ConversationsPage::ConversationsPage(const Palette& c, QWidget* parent) : Cadre(c.bg, std::nullopt, parent) {
  setObjectName(QStringLiteral("page_conversations"));
  QVBoxLayout* l = colonne(this);
  placer(l, etiquette(QStringLiteral("💬 CONVERSATIONS"), c.gold, police(18, true)), QMargins(0, 20, 0, 20),
         Qt::AlignHCenter);
  nouvelle_button_ = new QPushButton(QStringLiteral("＋ Nouvelle conversation"));
  nouvelle_button_->setObjectName(QStringLiteral("nouvelle_conversation_button"));
  nouvelle_button_->setFont(police(10, true));
  nouvelle_button_->setCursor(Qt::PointingHandCursor);
  // An ordinary raised button, in the primary colour.
  nouvelle_button_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: 2px outset %3; padding: 4px 10px; }"
                     "QPushButton:pressed { border-style: inset; background: %4; }")
          .arg(c.blue.name(), Palette::pure_white.name(), Palette::blue_edge.name(),
               Palette::blue_pressed.name()));
  connect(nouvelle_button_, &QPushButton::clicked, this, &ConversationsPage::nouvelle_demandee);
  placer(l, nouvelle_button_, QMargins(0, 8, 0, 8), Qt::AlignHCenter);
  placer(l, etiquette(QStringLiteral("Historique des conversations avec Nerio"), c.gray, police(11)),
         QMargins(), Qt::AlignHCenter);

  recherche_ = new QLineEdit;
  recherche_->setObjectName(QStringLiteral("recherche_conversations"));
  recherche_->setPlaceholderText(QStringLiteral("🔍 Chercher dans les conversations…"));
  recherche_->setClearButtonEnabled(true);
  recherche_->setFont(police(11));
  recherche_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                           "padding: 6px 8px; }")
                                .arg(c.dark_card.name(), c.white.name(), Palette::steel.name()));
  connect(recherche_, &QLineEdit::textChanged, this, [this] { _remplir(); });
  placer(l, recherche_, QMargins(40, 16, 40, 6));

  resume_ = etiquette(QString(), c.gray, police(9));
  resume_->setObjectName(QStringLiteral("resume_conversations"));
  placer(l, resume_, QMargins(40, 0, 40, 4), Qt::AlignLeft);

  liste_ = new QListWidget;
  liste_->setObjectName(QStringLiteral("liste_conversations"));
  liste_->setFont(police(10));
  liste_->setWordWrap(true);
  liste_->setSpacing(3);
  liste_->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; border: none; }"
                                       "QListWidget::item { background: %3; padding: 8px; }"
                                       "QListWidget::item:hover { background: %4; }")
                            .arg(c.bg.name(), c.white.name(), c.dark_card.name(), Palette::raised.name()));
  connect(liste_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit ouverture_demandee(item->data(Qt::UserRole).toString()); });
  auto* zone = new QVBoxLayout;
  zone->setContentsMargins(40, 0, 40, 16);
  zone->addWidget(liste_, 1);
  l->addLayout(zone, 1);
}

void ConversationsPage::historique_change(const std::vector<historique::Conversation>& conversations) {
  conversations_ = &conversations;
  perime_ = true;
  if (isVisible()) afficher(conversations);
}

void ConversationsPage::showEvent(QShowEvent* e) {
  Cadre::showEvent(e);
  if (perime_ && conversations_ != nullptr) afficher(*conversations_);
}

void ConversationsPage::afficher(const std::vector<historique::Conversation>& conversations) {
  conversations_ = &conversations;
  perime_ = false;
  index_.indexer(conversations);
  _remplir();
}

void ConversationsPage::_remplir() {
  liste_->clear();
  if (conversations_ == nullptr) return;
  const auto& cs = *conversations_;
  const QString requete = recherche_->text().trimmed();
  const auto ajouter = [this](const historique::Conversation& c, const QString& texte) {
    auto* item = new QListWidgetItem(texte, liste_);
    item->setData(Qt::UserRole, q(c.id));
  };
  if (requete.isEmpty()) {
    for (const auto& c : cs) ajouter(c, titre_de(c) + QLatin1Char('\n') + details(c));
    resume_->setText(cs.empty()
                         ? QStringLiteral("Aucune conversation enregistrée.")
                         : QStringLiteral("%1 conversation%2").arg(cs.size()).arg(cs.size() > 1 ? "s" : ""));
    return;
  }
  const auto trouvees = index_.chercher(requete.toStdString());
  for (const auto& t : trouvees) {
    const auto& c = cs[t.conversation];
    ajouter(c, titre_de(c) + QStringLiteral(" — ") + details(c) + QStringLiteral("\n« ") + q(t.ligne) +
                   QStringLiteral(" »"));
  }
  resume_->setText(trouvees.empty() ? QStringLiteral("Aucune conversation ne contient « %1 ».").arg(requete)
                                    : QStringLiteral("%1 conversation%2 trouvée%2")
                                          .arg(trouvees.size())
                                          .arg(trouvees.size() > 1 ? "s" : ""));
}

}  // namespace nerio::app
