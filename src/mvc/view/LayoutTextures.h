#pragma once

#include <string>

namespace ossel {

// The texture that an element of a loaded layout file names ("texturename"), or the
// element's own name when the file or the element is missing or names none.
std::string layoutTextureName(const std::string& layoutName, const std::string& entryName);

}  // namespace ossel
