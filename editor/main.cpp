// Dorvik, the editor.
#include <QApplication>
#include <QMainWindow>

// Shows an empty main window and returns the exit code of Qt's event loop.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dorvik");
  QMainWindow w;
  w.setWindowTitle("Orvalen");
  w.resize(1024, 720);
  w.show();
  return app.exec();
}
