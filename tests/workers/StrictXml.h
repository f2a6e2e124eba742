#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <string>
#include <vector>

namespace ossel::test {

// A document read with Qt's XML 1.0 parser, which refuses every character reference
// and character that XML 1.0 forbids (pugixml accepts them). On success `error` is
// empty and `elements` holds each element's name and attributes in document order.
struct StrictXml {
  struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
  };
  std::string error;
  std::vector<Element> elements;

  static StrictXml read(const std::string& text) {
    StrictXml result;
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    while (!reader.atEnd()) {
      if (reader.readNext() != QXmlStreamReader::StartElement) continue;
      Element element{reader.name().toString().toStdString(), {}};
      for (const auto& attribute : reader.attributes()) {
        element.attributes[attribute.name().toString().toStdString()] = attribute.value().toString().toStdString();
      }
      result.elements.push_back(std::move(element));
    }
    if (reader.hasError()) result.error = reader.errorString().toStdString();
    return result;
  }

  // The first element with that name and attribute value, or null.
  [[nodiscard]] const Element* find(const std::string& name, const std::string& attribute,
                                    const std::string& value) const {
    for (const auto& element : elements) {
      const auto found = element.attributes.find(attribute);
      if (element.name == name && found != element.attributes.end() && found->second == value) return &element;
    }
    return nullptr;
  }
};

}  // namespace ossel::test
