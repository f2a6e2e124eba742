#include "platform/PictureLoader.h"

#include <QByteArray>
#include <QImage>
#include <QThreadPool>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/RunLoop.h"

namespace ossel {

namespace {

constexpr std::size_t CHUNK_BYTES = 256 * 1024;

std::optional<BitmapData> decode(const QByteArray& bytes) {
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes)) return std::nullopt;
  image = image.convertToFormat(QImage::Format_ARGB32);
  BitmapData bitmap{image.width(), image.height(), {}};
  bitmap.pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  for (int row = 0; row < image.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    bitmap.pixels.insert(bitmap.pixels.end(), line, line + image.width());
  }
  return bitmap;
}

std::filesystem::path pathOf(const std::string& urlOrPath) {
  if (urlOrPath.rfind("file:", 0) == 0) return FileSystem::urlToPath(urlOrPath).value_or(std::filesystem::path());
  return urlOrPath;
}

}  // namespace

PictureLoader::PictureLoader() : _loading(std::make_shared<bool>(false)) {}

PictureLoader::~PictureLoader() { close(); }

void PictureLoader::close() {
  if (_current) *_current = false;
  _current.reset();
  *_loading = false;
}

bool PictureLoader::isLoading() const { return *_loading; }

void PictureLoader::load(const std::string& urlOrPath, Progress progress, Complete complete) {
  close();
  auto current = std::make_shared<std::atomic<bool>>(true);
  _current = current;
  *_loading = true;
  const RunLoop::Handle caller = RunLoop::current().handle();
  const auto report = [caller, current](std::function<void()> task) {
    caller.post([current, task = std::move(task)] {
      if (*current) task();
    });
  };
  QThreadPool::globalInstance()->start([path = pathOf(urlOrPath), report, progress = std::move(progress),
                                        complete = std::move(complete), loading = _loading, current]() {
    QByteArray bytes;
    std::ifstream in(path, std::ios::binary);
    const auto total = FileSystem::size(path).value_or(0);
    if (in && !path.empty()) {
      std::vector<char> chunk(CHUNK_BYTES);
      while (*current && in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())).gcount() > 0) {
        bytes.append(chunk.data(), static_cast<qsizetype>(in.gcount()));
        const double ratio = total > 0 ? std::min(1.0, static_cast<double>(bytes.size()) / static_cast<double>(total)) : 1;
        if (progress) report([progress, ratio] { progress(ratio); });
      }
    }
    auto bitmap = std::make_shared<std::optional<BitmapData>>(*current ? decode(bytes) : std::nullopt);
    report([complete, bitmap, loading] {
      *loading = false;
      if (complete) complete(std::move(*bitmap));
    });
  });
}

}  // namespace ossel
