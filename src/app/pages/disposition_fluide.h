#pragma once
// A row of widgets that continues on a new line when the width runs out, so a
// narrow window shows every button instead of cutting the row off.
#include <QLayout>
#include <QList>

namespace nerio::app {

class DispositionFluide : public QLayout {
 public:
  // `marge`: space on each side of every widget (two widgets stand 2 x marge apart).
  explicit DispositionFluide(int marge, QWidget* parent = nullptr);
  ~DispositionFluide() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(elements_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& zone) override;

 private:
  int _disposer(const QRect& zone, bool appliquer) const;  // returns the height used

  int marge_;
  QList<QLayoutItem*> elements_;
};

}  // namespace nerio::app
