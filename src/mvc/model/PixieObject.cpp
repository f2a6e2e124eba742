/*
 * Converts the three picture lists to an object of text arrays and back.
 */
#include "mvc/model/PixieObject.h"

namespace ossel {

namespace {

// A missing key or a value that is no array gives an empty list. Entries that are not texts are
// skipped and later ones move up: ["a", 7, "b"] gives "a" at 0 and "b" at 1.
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
  Value value(Value::value_t::object);
  // Appends straight to the object's storage, so each key must be written just once.
  auto& fields = value.get_ref<Value::object_t&>();
  fields.reserve(3);
  fields.emplace_back("smallThumbnailURL", smallThumbnailURL);
  fields.emplace_back("largeThumbnailURL", largeThumbnailURL);
  fields.emplace_back("maxPictureURL", maxPictureURL);
  return value;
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
