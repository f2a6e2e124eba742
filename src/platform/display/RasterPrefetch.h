#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSizeF>

class QThreadPool;

namespace ossel {

// Draws ahead, in the background, the SVG pictures the first frames will show, while
// the start-up has to wait anyway (for the worker's state report): a texture that
// asks for the same file at the same density takes the finished pixels instead of
// drawing them then. Pictures are drawn at the display's density (the window's
// device pixels per point, which the window tells), the one they are shown at;
// what no texture has taken is let go with clear(). Nothing of this shows: without
// a prefetch every picture is drawn when a frame first shows it, as before.
// An SVG drawn at one density: its text, the pixels and the area they fill (the
// SVG's size in points times the density; the image is that rounded up).
struct DrawnSvg {
  QByteArray source;
  QImage image;
  QSizeF frame;
};

class RasterPrefetch {
 public:
  using Svg = DrawnSvg;

  static RasterPrefetch& instance();
  ~RasterPrefetch();
  RasterPrefetch(const RasterPrefetch&) = delete;
  RasterPrefetch& operator=(const RasterPrefetch&) = delete;

  // Draws SVG text at `scale` pixels per point; nothing when it is not SVG.
  [[nodiscard]] static std::optional<Svg> rasterise(const QByteArray& svg, double scale);
  // The size SVG text gives itself in points; nothing when it is not SVG.
  [[nodiscard]] static std::optional<QSizeF> svgSize(const QByteArray& svg);

  // The display's density; 0 (unknown) until a window tells it.
  void setDisplayDensity(double density);
  [[nodiscard]] double displayDensity() const;

  // Starts drawing the SVG files, and every SVG file under the folders (recursively),
  // at the display's density, or at `scale` while it is unknown. Missing files and
  // folders add nothing.
  void prefetch(const std::vector<std::filesystem::path>& filesAndFolders, double scale);
  // The file drawn at `scale` when it was prefetched and has not changed since,
  // waiting for a drawing still under way; handed out once.
  [[nodiscard]] std::optional<Svg> take(const std::filesystem::path& file, double scale);
  // Forgets everything prefetched (what is still being drawn finishes unseen).
  void clear();
  // Starts drawing SVG text at `scale` on the prefetch's threads; the result belongs
  // to the caller alone (nothing of it is kept here).
  [[nodiscard]] std::shared_future<std::optional<Svg>> drawInBackground(QByteArray svg, double scale);

 private:
  RasterPrefetch();

  using Key = std::tuple<std::string, long long>;  // file, density in thousandths
  // What the file was when it was drawn: its modification time and size.
  using Version = std::pair<std::filesystem::file_time_type, std::uintmax_t>;
  struct Entry {
    std::shared_future<std::optional<Svg>> result;
    Version version;
  };
  static Key keyOf(const std::filesystem::path& file, double scale);
  void prefetchFile(const std::filesystem::path& file, double scale);

  mutable std::mutex _mutex;
  std::map<Key, Entry> _entries;
  double _displayDensity = 0;
  std::unique_ptr<QThreadPool> _pool;
};

}  // namespace ossel
