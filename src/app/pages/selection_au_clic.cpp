#include "app/pages/selection_au_clic.h"

#include <QEvent>
#include <QFocusEvent>
#include <QObject>

namespace nerio::app {

namespace {

// The line edit places the cursor on press and again on release: selecting
// after the release is the only way the selection survives the click.
class SelectionAuClic : public QObject {
 public:
  explicit SelectionAuClic(QLineEdit* entree) : QObject(entree), entree_(entree) {}

  bool eventFilter(QObject* objet, QEvent* e) override {
    if (objet != entree_) return false;
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason) {
      a_selectionner_ = true;
    } else if (e->type() == QEvent::MouseButtonRelease && a_selectionner_) {
      a_selectionner_ = false;
      entree_->selectAll();
      return true;
    } else if (e->type() == QEvent::FocusOut) {
      a_selectionner_ = false;
    }
    return false;
  }

 private:
  QLineEdit* entree_;
  bool a_selectionner_ = false;
};

}  // namespace

void selectionner_au_premier_clic(QLineEdit* entree) {
  entree->installEventFilter(new SelectionAuClic(entree));
}

}  // namespace nerio::app
