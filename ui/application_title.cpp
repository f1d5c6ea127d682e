/*
 * Derives a caption from the executable's path: "/a/TOOL.x.bin" gives "Tool".
 */
#include "ui/application_title.h"

#include <QFileInfo>

QString ApplicationTitle(const QString& executable_path) {
  const QString name = QFileInfo(executable_path).fileName().section('.', 0, 0);
  return name.left(1) + name.mid(1).toLower();
}
