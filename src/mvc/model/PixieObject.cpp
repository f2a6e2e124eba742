#include "mvc/model/PixieObject.h"

namespace ossel {

namespace {

std::vector<std::string> readList(const Value& value, const char* key) {
  std::vector<std::string> list;
  const auto found = value.find(key);
  if (found == value.end() || !found->is_array()) return list;
  for (const Value& entry : *found) {
    if (entry.is_string()) list.push_back(entry.get<std::string>());
  }
  return list;
}

}  // namespace

Value PixieObject::toValue() const {
  return Value{{"smallThumbnailURL", smallThumbnailURL},
               {"largeThumbnailURL", largeThumbnailURL},
               {"maxPictureURL", maxPictureURL}};
}

std::shared_ptr<PixieObject> PixieObject::fromValue(const Value& value) {
  if (!value.is_object()) return nullptr;
  auto lists = std::make_shared<PixieObject>();
  lists->smallThumbnailURL = readList(value, "smallThumbnailURL");
  lists->largeThumbnailURL = readList(value, "largeThumbnailURL");
  lists->maxPictureURL = readList(value, "maxPictureURL");
  return lists;
}

}  // namespace ossel
