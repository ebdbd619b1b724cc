#pragma once
// A scroll bar whose look at rest over nothing to scroll (an empty list: the
// style's slowest drawing, several milliseconds a frame) is drawn once by the
// style and then copied: from memory while the size stays, and from a file
// of the data folder at the next start.
#include <QImage>
#include <QScrollBar>
#include <QString>
#include <filesystem>

namespace nerio::app {

// Where the drawings are kept between runs; none by default (memory only).
void definir_dossier_barres(const std::filesystem::path& dossier);

class BarreDefilement : public QScrollBar {
  Q_OBJECT
 public:
  explicit BarreDefilement(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage dessiner() const;

  QString cle_;  // what the drawing below shows
  QImage copie_;
  bool disque_lu_ = false;  // the file is looked at once, for the size at start
};

}  // namespace nerio::app
