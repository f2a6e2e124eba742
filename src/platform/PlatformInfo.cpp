/*
 * Joins Qt's product type and kernel type with a space between them.
 */
#include "platform/PlatformInfo.h"

#include <QString>
#include <QSysInfo>

namespace ossel {

std::string PlatformInfo::manufacturer() {
  return (QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::kernelType()).toStdString();
}

}  // namespace ossel
