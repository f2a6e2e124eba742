#pragma once

#include <string>

#include "mvc/model/vODataObject.h"

namespace ossel::test {

// A unit as the screens store one: of a type (0 a tray, 1 a jot, 2 a snippet, 3 a photo
// group), in a slice (domain), under a parent within a top-level tray (region), enabled,
// with its name as its content too.
inline vODataObject unitRecord(int type, int domain, int parent, int region, const std::string& name) {
  vODataObject record;
  record.typeId = type;
  record.domainId = domain;
  record.parentId = parent;
  record.region = region;
  record.name = name;
  record.content = name;
  record.isEnabled = true;
  return record;
}

}  // namespace ossel::test
