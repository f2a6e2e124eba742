/*
 * Rasterises SVG files on a small thread pool and keeps each pending result under its path and
 * density until it is taken or cleared. prefetch() queues the files, and take() removes an entry,
 * checks that the file is unchanged and waits for its pixels. The mutex guards the entries and the
 * display density, while drawing and waiting happen outside it. drawInBackground() shares the
 * threads but bypasses the entries.
 */
#include "platform/display/RasterPrefetch.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace ossel {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
constexpr int MAX_THREADS = 4;

// The size an SVG gives itself in points: defaultSize() cuts sizes to whole pixels,
// the view box keeps sizes such as 70.5 when it is the picture's own size.
QSizeF ownSize(const QSvgRenderer& renderer) {
  const QSizeF rounded = renderer.defaultSize();
  const QSizeF exact = renderer.viewBoxF().size();
  // A default size of 70 with a view box of 70.5 differs by less than 1, so 70.5 is used; a view
  // box of 24 on a default size of 48 is another coordinate system and is ignored.
  const bool exactMatches = std::abs(exact.width() - rounded.width()) < 1 &&
                            std::abs(exact.height() - rounded.height()) < 1;
  return exactMatches ? exact : QSizeF(rounded);
}

std::pair<std::filesystem::file_time_type, std::uintmax_t> versionOf(const std::filesystem::path& file) {
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(file, error);
  const auto size = std::filesystem::file_size(file, error);
  // A size that cannot be read counts as 0, so a missing file still yields a comparable value.
  return {modified, error ? 0 : size};
}

}  // namespace

RasterPrefetch& RasterPrefetch::instance() {
  static RasterPrefetch prefetch;
  return prefetch;
}

RasterPrefetch::RasterPrefetch() : _pool(std::make_unique<QThreadPool>()) {
  // Half the cores, between 1 and 4: 1 core gives 1 thread, 4 give 2, and 16 give 4.
  _pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, MAX_THREADS));
  // The drawing threads end with the Qt application, which their thread storage
  // belongs to.
  if (QCoreApplication::instance() != nullptr) qAddPostRoutine([] { instance()._pool->waitForDone(); });
}

RasterPrefetch::~RasterPrefetch() { _pool->waitForDone(); }

std::optional<QSizeF> RasterPrefetch::svgSize(const QByteArray& svg) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return std::nullopt;
  return ownSize(renderer);
}

std::optional<RasterPrefetch::Svg> RasterPrefetch::rasterise(const QByteArray& svg, double scale) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid() || scale <= 0) return std::nullopt;
  const QSizeF size = ownSize(renderer);
  // Rounded up so that no partial pixel is cut off, and at least 1 so that the image is never
  // empty.
  const int w = std::max(1, static_cast<int>(std::ceil(size.width() * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(size.height() * scale)));
  QImage image(w, h, kFormat);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF frame(size.width() * scale, size.height() * scale);
  // Drawn into the exact frame, not the rounded image: 70.5 points at 1.5 fill 105.75 of 106
  // pixels, which keeps the scale true.
  renderer.render(&painter, QRectF(QPointF(0, 0), frame));
  painter.end();
  return Svg{svg, std::move(image), frame};
}

void RasterPrefetch::setDisplayDensity(double density) {
  const std::lock_guard lock(_mutex);
  _displayDensity = density > 0 ? density : 0;
}

double RasterPrefetch::displayDensity() const {
  const std::lock_guard lock(_mutex);
  return _displayDensity;
}

RasterPrefetch::Key RasterPrefetch::keyOf(const std::filesystem::path& file, double scale) {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(file, error);
  // The canonical path lets different spellings of one file share an entry, and whole thousandths
  // avoid comparing doubles: 1.25 becomes 1250.
  return {(error ? file : canonical).string(), std::llround(scale * 1000)};
}

void RasterPrefetch::prefetch(const std::vector<std::filesystem::path>& filesAndFolders, double scale) {
  const double known = displayDensity();
  // A known display density overrides the caller's scale, so take() finds the entry only when
  // asked for that density.
  const double density = known > 0 ? known : scale;
  for (const auto& path : filesAndFolders) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
      if (path.extension() == ".svg") prefetchFile(path, density);
      continue;
    }
    // An error while opening or stepping through a folder ends the walk of that folder only; the
    // next path starts afresh.
    for (std::filesystem::recursive_directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
      if (entry->is_regular_file(error) && entry->path().extension() == ".svg") prefetchFile(entry->path(), density);
    }
  }
}

void RasterPrefetch::prefetchFile(const std::filesystem::path& file, double scale) {
  const Key key = keyOf(file, scale);
  // Held by a shared_ptr because a packaged_task cannot be copied, while the pool takes a copyable
  // function.
  auto task = std::make_shared<std::packaged_task<std::optional<Svg>()>>([file, scale]() -> std::optional<Svg> {
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
    return rasterise(input.readAll(), scale);
  });
  {
    const std::lock_guard lock(_mutex);
    // Already queued at this density: the new task is dropped without being started.
    if (_entries.count(key) != 0) return;
    // The version is recorded before the drawing starts, so a file edited between queueing and
    // reading no longer matches in take().
    _entries[key] = Entry{task->get_future().share(), versionOf(file)};
  }
  _pool->start([task] { (*task)(); });
}

std::optional<RasterPrefetch::Svg> RasterPrefetch::take(const std::filesystem::path& file, double scale) {
  Entry entry;
  {
    const std::lock_guard lock(_mutex);
    const auto found = _entries.find(keyOf(file, scale));
    if (found == _entries.end()) return std::nullopt;
    entry = std::move(found->second);
    // Removed under the lock, so two callers cannot receive the same entry; the wait below then
    // holds up nobody else.
    _entries.erase(found);
  }
  // A changed file loses its entry and yields nothing, without waiting for the outdated drawing.
  if (entry.version != versionOf(file)) return std::nullopt;
  return entry.result.get();
}

std::shared_future<std::optional<RasterPrefetch::Svg>> RasterPrefetch::drawInBackground(QByteArray svg, double scale) {
  auto task = std::make_shared<std::packaged_task<std::optional<Svg>()>>(
      [svg = std::move(svg), scale] { return rasterise(svg, scale); });
  auto result = task->get_future().share();
  _pool->start([task] { (*task)(); });
  return result;
}

void RasterPrefetch::clear() {
  const std::lock_guard lock(_mutex);
  // Running tasks hold their own shared state, so dropping the futures neither blocks nor disturbs
  // them.
  _entries.clear();
}

}  // namespace ossel
