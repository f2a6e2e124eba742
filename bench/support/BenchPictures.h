#pragma once

#include <filesystem>
#include <string>

namespace ossel {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double statusKilobytes(const std::string& field);
// Starts a new peak at the current resident size.
void resetPeak();
// A 12-megapixel JPEG (4000 x 3000) of a landscape.
void writePhoto(const std::filesystem::path& file);

}  // namespace ossel
