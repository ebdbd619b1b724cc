// The smallest Qt Widgets window of the window's size, linked to Qt Widgets
// only: the start-up benchmark's yardstick.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget fenetre;
  fenetre.resize(1500, 920);
  auto* label = new QLabel(QStringLiteral("Bonjour"), &fenetre);
  label->move(20, 20);
  fenetre.show();
  return QApplication::exec();
}
