#pragma once

#include "configurations/ImportRecord.h"

namespace ossel {

// Takes the records of one reading of an Infobase file, each as it is read.
class InfobaseRecordSink {
 public:
  virtual ~InfobaseRecordSink() = default;
  virtual void domain(ImportRecord record) = 0;
  virtual void tray(ImportRecord record) = 0;
  virtual void subTray(ImportRecord record) = 0;
  virtual void item(ImportRecord record) = 0;
};

}  // namespace ossel
