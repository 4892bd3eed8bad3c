// vessa-x-screenshot FILE.png: a picture of the whole X screen of $DISPLAY,
// as a person sees it (the window manager's frames included), for the tests
// that drive the designer program from outside.
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vessa-x-screenshot FILE.png\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vessa-x-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
