// The tool buttons' pictures. See ToolIcons.h.
#include "output/forms/ToolIcons.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QSvgRenderer>

#include <map>
#include <string>
#include <utility>

// The resource of this static library is registered by its own object
// file; asking for it here also keeps a program that links the library
// from dropping it.
static void InitToolIconResources() { Q_INIT_RESOURCE(tool_icons); }

namespace vr {

namespace {

// Where the set lies among the resources (the prefix of its .qrc entry).
constexpr char kIconFolder[] = ":/vessa/tool-icons";
// The sizes an icon carries a picture of: the buttons' 16, the tool bars'
// 20 to 24, and the larger ones of menus and high-density screens.
constexpr int kIconSizes[] = {16, 20, 22, 24, 32, 48};

QString IconFile(const char* name) {
  static const bool registered = (InitToolIconResources(), true);
  (void)registered;
  return QString::fromLatin1(kIconFolder) + '/' + QString::fromUtf8(name) + QStringLiteral(".svg");
}

}  // namespace

QImage ToolIconImage(const char* name, int size) {
  if (!name || !*name || size <= 0) return {};
  static std::map<std::pair<std::string, int>, QImage> rendered;
  auto key = std::make_pair(std::string(name), size);
  if (auto it = rendered.find(key); it != rendered.end()) return it->second;
  QImage image;
  const QString file = IconFile(name);
  if (QFile::exists(file)) {
    QSvgRenderer renderer(file);
    if (renderer.isValid()) {
      image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter);
    }
  }
  rendered.emplace(std::move(key), image);
  return image;
}

QIcon ToolIcon(const char* name) {
  QIcon icon;
  for (int size : kIconSizes) {
    const QImage image = ToolIconImage(name, size);
    if (image.isNull()) return {};
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QStringList ToolIconNames() {
  IconFile("");
  QStringList names;
  for (const QString& file : QDir(QString::fromLatin1(kIconFolder)).entryList({QStringLiteral("*.svg")}, QDir::Files))
    names << file.chopped(4);
  names.sort();
  return names;
}

}  // namespace vr
