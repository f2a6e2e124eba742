/*
 * Turns picture files, raw pixels, flat colours and SVG text into textures and supplies their
 * pixels at the density asked for. Each texture points to a Source that its sub-textures share, so
 * a raster made through one of them serves the others. Bitmap sources hold their image from the
 * start, while an SVG source holds text until drawnImage() or rasterFor() asks drawSvg() for
 * pixels. The opacity and edge checks read what rasterFor() returns; the exports read the image at
 * the texture's own scale. Const methods fill the source without a lock, so textures sharing one
 * must not be used from several threads at once.
 */
#include "platform/display/Texture.h"

#include "platform/SharedPixels.h"
#include "platform/display/RasterPrefetch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <limits>
#include <memory>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace ossel {

namespace {

// Premultiplied pixels are what Qt's raster painter blends fastest, so fromImage() and the scaled
// rasters convert to this format.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

std::shared_ptr<const QImage> shared(QImage image) { return std::make_shared<const QImage>(std::move(image)); }

}  // namespace

// What an SVG texture draws from: its text, its file (when it came from one) and its
// size in points. Shared by the texture, its sub-textures and its undrawn copies.
struct SvgSource {
  QByteArray svg;
  std::filesystem::path file;
  QSizeF points;
};

// Holds at most two finished pictures: `image` at `scale`, and `raster` at the one other density
// asked for last. For a bitmap, `image` is the original from which each raster is scaled, so it
// has to stay while a live texture uses the source.
struct Texture::Source {
  std::shared_ptr<const SvgSource> svg;  // null for a picture that did not come from SVG
  double scale = 1;
  std::shared_ptr<const QImage> image;   // at `scale`; drawn on first use for an SVG
  double rasterScale = 0;
  std::shared_ptr<const QImage> raster;
  // An SVG's pixels for one density being drawn off the main thread (drawAhead).
  double aheadScale = 0;
  // Valid from drawAhead() until drawSvg() collects the result for the same density; a request for
  // another density leaves it in place.
  std::shared_future<std::optional<DrawnSvg>> ahead;

  // Densities are computed doubles, so they match within 0.001: 2.0004 counts as 2, but 2.002 does
  // not. A drawing still under way counts as pixels too, which keeps drawAhead() from starting the
  // same one twice.
  bool hasPixelsFor(double pixelsPerPoint) const {
    const auto same = [pixelsPerPoint](double other) { return std::abs(other - pixelsPerPoint) < 1e-3; };
    return (same(scale) && image) || (raster && same(rasterScale)) || (ahead.valid() && same(aheadScale));
  }
  // The SVG drawn at `pixelsPerPoint`: drawn ahead (waiting for the rest of that),
  // prefetched, or drawn now.
  std::optional<DrawnSvg> drawSvg(double pixelsPerPoint) {
    std::optional<DrawnSvg> drawn;
    if (ahead.valid() && std::abs(aheadScale - pixelsPerPoint) < 1e-3) {
      // get() on a shared future gives a const reference, so `drawn` is a copy; clearing `ahead`
      // afterwards drops the future's own hold on the pixels and marks the result as used.
      drawn = ahead.get();
      ahead = {};
    }
    // An ahead drawing that came back empty falls through to here, so a failure there is not
    // final. SVG text given without a file has no path to look up and goes straight to
    // rasterise().
    if (!drawn && !svg->file.empty()) drawn = RasterPrefetch::instance().take(svg->file, pixelsPerPoint);
    if (!drawn) drawn = RasterPrefetch::rasterise(svg->svg, pixelsPerPoint);
    return drawn;
  }

  const std::shared_ptr<const QImage>& drawnImage() {
    if (!image && svg) {
      // Drawn ahead or prefetched for the display, or drawn now.
      auto drawn = drawSvg(scale);
      if (!drawn) {
        // A failed drawing is stored as one transparent pixel. Callers then get a usable image,
        // and the same SVG is not tried again on every call. The texture's region, and so its size
        // in points, stays what the SVG declared.
        QImage nothing(1, 1, kFormat);
        nothing.fill(Qt::transparent);
        image = shared(std::move(nothing));
      } else {
        image = shared(std::move(drawn->image));
      }
    }
    return image;
  }
};

// The image may be null here; the constructor that receives the source then marks the texture
// disposed.
std::shared_ptr<Texture::Source> Texture::eagerSource(std::shared_ptr<const QImage> image, double scale) {
  auto source = std::make_shared<Source>();
  source->image = std::move(image);
  source->scale = scale;
  return source;
}

// A scale of zero or less becomes 1 in the source here and in the texture by the constructor
// called, so the two agree.
Texture::Texture(std::shared_ptr<const QImage> image, double scale, Rectangle region)
    : Texture(eagerSource(std::move(image), scale > 0 ? scale : 1), scale, region) {}

Texture::Texture(std::shared_ptr<Source> source, double scale, Rectangle region)
    : _scale(scale > 0 ? scale : 1), _region(region), _source(std::move(source)) {
  // Nothing to draw from makes the texture disposed from the start instead of failing: its size is
  // 0 and its readers return empty values.
  _disposed = !_source || (!_source->image && !_source->svg);
  // Only a picture already in memory can supply the whole-image region. An SVG has no image yet,
  // which is why fromSvgSource() works out the region itself.
  if (!_disposed && _region.isEmpty() && _source->image) {
    _region = {0, 0, double(_source->image->width()), double(_source->image->height())};
  }
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::undrawnCopy() const {
  if (_disposed || !_source->svg) return nullptr;
  // A new Source over the same SVG text: neither texture sees what the other draws or frees. The
  // region can be carried over as it is because it is measured in pixels of the same scale.
  auto source = std::make_shared<Source>();
  source->svg = _source->svg;
  source->scale = _source->scale;
  return std::make_shared<Texture>(std::move(source), _scale, _region);
}

bool Texture::hasPixels() const { return !_disposed && (_source->image || _source->raster); }

const std::shared_ptr<const QImage>& Texture::ownImage() const {
  // Callers receive a reference, so the disposed case needs a null pointer that outlives the call.
  static const std::shared_ptr<const QImage> none;
  return _disposed ? none : _source->drawnImage();
}

std::shared_ptr<Texture> Texture::fromImage(const QImage& image, double scale) {
  if (image.isNull()) return nullptr;
  // When the format already matches, convertToFormat() only shares the pixels, so a premultiplied
  // picture is not copied.
  return std::make_shared<Texture>(std::make_shared<const QImage>(image.convertToFormat(kFormat)), scale);
}

std::shared_ptr<Texture> Texture::fromSvg(const std::string& path, double scale) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return fromSvgSource(file.readAll(), scale, path);
}

std::shared_ptr<Texture> Texture::fromSvgData(const std::string& svg, double scale) {
  return fromSvgSource(QByteArray::fromStdString(svg), scale, {});
}

std::shared_ptr<Texture> Texture::fromSvgSource(QByteArray svg, double scale, const std::filesystem::path& file) {
  // The size is read before the text is moved into the source, and without drawing. A 24 by 24
  // point SVG at scale 2 gets a region of 48 by 48 pixels, and width() divides that back to 24.
  // Unlike the picture constructor, this refuses a scale of zero or less.
  const auto points = RasterPrefetch::svgSize(svg);
  if (!points || scale <= 0) return nullptr;
  auto source = std::make_shared<Source>();
  source->svg = std::make_shared<const SvgSource>(SvgSource{std::move(svg), file, *points});
  source->scale = scale;
  const Rectangle region{0, 0, points->width() * scale, points->height() * scale};
  return std::make_shared<Texture>(std::move(source), scale, region);
}

std::shared_ptr<Texture> Texture::fromPng(const std::string& path, double scale) {
  QImage image(QString::fromStdString(path));
  return fromImage(image, scale);
}

std::shared_ptr<Texture> Texture::fromPngData(const Bytes& data, double scale) {
  QImage image;
  if (!image.loadFromData(data.data(), static_cast<int>(data.size()))) return nullptr;
  return fromImage(image, scale);
}

std::shared_ptr<Texture> Texture::fromArgbPixels(int width, int height, const Bytes& argb, double scale) {
  if (width <= 0 || height <= 0) return nullptr;
  // Multiplied as size_t because the product can exceed an int: 50000 by 50000 is already 2.5
  // billion pixels before the factor of 4.
  if (argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return nullptr;
  QImage image(width, height, QImage::Format_ARGB32);
  const std::uint8_t* source = argb.data();
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    // qRgba() builds the word 0xAARRGGBB whatever the machine's byte order: the bytes 80 FF 00 00
    // become 0x80FF0000.
    for (int column = 0; column < width; ++column, source += 4)
      line[column] = qRgba(source[1], source[2], source[3], source[0]);
  }
  // Kept unpremultiplied so the pixels read back exactly as given.
  return std::make_shared<Texture>(std::make_shared<const QImage>(std::move(image)), scale);
}

std::shared_ptr<Texture> Texture::fromArgbPixels(int width, int height, Bytes&& argb, double scale) {
  // The row length passed to QImage below is an int of width * 4, hence the limit on the width.
  // Both checks come before the move, so a refused call has not touched the caller's bytes.
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / 4) return nullptr;
  if (argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return nullptr;
  // On the heap the Bytes object keeps one address, which the image's clean-up can delete later,
  // long after this function has returned.
  auto pixels = std::make_unique<Bytes>(std::move(argb));
  std::uint8_t* bytes = pixels->data();
  for (std::size_t at = 0; at < pixels->size(); at += 4) {
    // All four bytes are read into `pixel` before any is overwritten, since source and target are
    // the same place. memcpy avoids writing through a QRgb pointer into a byte buffer.
    const QRgb pixel = qRgba(bytes[at + 1], bytes[at + 2], bytes[at + 3], bytes[at]);
    std::memcpy(bytes + at, &pixel, sizeof pixel);
  }
  QImage image(pixels->data(), width, height, width * 4, QImage::Format_ARGB32,
               [](void* held) { delete static_cast<Bytes*>(held); }, pixels.get());
  // A picture Qt refused never calls the clean-up, so the buffer stays ours to free.
  if (image.isNull()) return nullptr;
  // From here the image's clean-up frees the buffer; keeping the unique_ptr as owner too would
  // free it twice.
  pixels.release();
  return std::make_shared<Texture>(std::make_shared<const QImage>(std::move(image)), scale);
}

std::shared_ptr<Texture> Texture::fromSharedPixels(const SharedPixels& pixels, double scale) {
  const auto format = pixels.alpha() == SharedPixels::Alpha::Premultiplied ? QImage::Format_ARGB32_Premultiplied
                                                                            : QImage::Format_ARGB32;
  // QImage does not own memory it is given. This heap copy of the owning pointer travels with the
  // image as its clean-up argument, so the pixels live until the last share of the image goes. It
  // is released below only once the image has accepted it.
  auto held = std::make_unique<std::shared_ptr<const void>>(pixels.keepAlive());
  // Read-only: a picture made over const bits copies them before any write.
  QImage image(reinterpret_cast<const uchar*>(pixels.words()), pixels.width(), pixels.height(), pixels.width() * 4,
               format, [](void* keep) { delete static_cast<std::shared_ptr<const void>*>(keep); }, held.get());
  if (image.isNull()) return nullptr;
  held.release();
  return std::make_shared<Texture>(std::make_shared<const QImage>(std::move(image)), scale);
}

std::shared_ptr<Texture> Texture::fromColor(double width, double height, std::uint32_t argb, double scale) {
  // At least one pixel, so a width of 0.2 at scale 1 still shows. The texture's size then follows
  // from the pixels, not from the request: 10.3 points at scale 2 is 21 pixels, and width()
  // reports 10.5.
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(argb));
  return fromImage(image, scale);
}

std::shared_ptr<Texture> Texture::fromTexture(const std::shared_ptr<Texture>& parent, const Rectangle& regionInPoints) {
  if (!parent || parent->isDisposed()) return nullptr;
  const Rectangle& base = parent->_region;
  const double s = parent->_scale;
  // Offsets count from the parent's region, not from the image's corner, so a sub-texture of a
  // sub-texture lands correctly.
  Rectangle region{base.x + regionInPoints.x * s, base.y + regionInPoints.y * s, regionInPoints.width * s,
                   regionInPoints.height * s};
  // Keep the region inside the parent's.
  region.x = std::clamp(region.x, base.x, base.right());
  // The corner is clamped before the size because the room left depends on it. With a parent
  // region from 100 to 150 at scale 2, asking for x 20 and width 10 gives x 140 and width 20, cut
  // to 10.
  region.y = std::clamp(region.y, base.y, base.bottom());
  region.width = std::clamp(region.width, 0.0, base.right() - region.x);
  region.height = std::clamp(region.height, 0.0, base.bottom() - region.y);
  if (region.isEmpty()) return nullptr;
  return std::make_shared<Texture>(parent->_source, s, region);
}

double Texture::width() const { return _disposed ? 0 : _region.width / _scale; }
double Texture::height() const { return _disposed ? 0 : _region.height / _scale; }
int Texture::nativeWidth() const { return _disposed ? 0 : static_cast<int>(std::lround(_region.width)); }
int Texture::nativeHeight() const { return _disposed ? 0 : static_cast<int>(std::lround(_region.height)); }

const QImage& Texture::image() const {
  static const QImage empty;
  const auto& own = ownImage();
  return own ? *own : empty;
}

// The returned image pointer belongs to the source. Asking for another density, through this
// texture or one sharing its source, can replace that raster, and dispose() can free it, so use
// the result before either.
Texture::Raster Texture::rasterFor(double pixelsPerPoint) const {
  const QRectF ownRegion(_region.x, _region.y, _region.width, _region.height);
  if (_disposed || pixelsPerPoint <= 0 || std::abs(pixelsPerPoint - _scale) < 1e-3) {
    return {&image(), _region, _scale};
  }
  Source& source = *_source;
  if (!source.raster || std::abs(source.rasterScale - pixelsPerPoint) > 1e-3) {
    QImage raster;
    if (source.svg) {
      // Drawn from the SVG at this density alone: the texture's own scale is not drawn for it.
      auto drawn = source.drawSvg(pixelsPerPoint);
      raster = drawn ? std::move(drawn->image) : QImage();
    } else {
      // A live texture without SVG has its image, so no check is needed. The whole image is
      // scaled, not just the region, because the sub-textures use the same raster.
      const QImage& own = *source.image;
      const double factor = pixelsPerPoint / _scale;
      const int w = std::max(1, static_cast<int>(std::lround(own.width() * factor)));
      const int h = std::max(1, static_cast<int>(std::lround(own.height() * factor)));
      raster = own.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(kFormat);
    }
    // A failed drawing leaves the raster slot unchanged and falls back to the picture at its own
    // scale; the caller sees that from the scale returned.
    if (raster.isNull()) return {&image(), _region, _scale};
    source.raster = shared(std::move(raster));
    source.rasterScale = pixelsPerPoint;
  }
  // The region in whole pixels of the raster, so that a frame copies it straight.
  const double factor = pixelsPerPoint / _scale;
  const QRect bounds = source.raster->rect();
  const QRectF scaled(ownRegion.x() * factor, ownRegion.y() * factor, ownRegion.width() * factor,
                      ownRegion.height() * factor);
  // The edges are rounded, not the size, so neighbours in an atlas still meet: at factor 1.5,
  // regions 0 to 5 and 5 to 10 become pixels 0 to 7 and 8 to 14. The -1 is there because QRect's
  // bottom-right point is inclusive. The image's size was rounded separately, so the result is cut
  // to its bounds.
  const QRect whole = QRect(QPoint(static_cast<int>(std::lround(scaled.left())), static_cast<int>(std::lround(scaled.top()))),
                            QPoint(static_cast<int>(std::lround(scaled.right())) - 1,
                                   static_cast<int>(std::lround(scaled.bottom())) - 1))
                          .intersected(bounds);
  return {source.raster.get(), Rectangle{double(whole.x()), double(whole.y()), double(whole.width()), double(whole.height())},
          pixelsPerPoint};
}

void Texture::drawAhead(double pixelsPerPoint) const {
  if (_disposed || !_source->svg || pixelsPerPoint <= 0) return;
  Source& source = *_source;
  if (source.hasPixelsFor(pixelsPerPoint)) return;
  // There is one slot, so a request for another density replaces an earlier one not yet collected.
  // The density is stored beside it because drawSvg() accepts the result only on a match.
  source.ahead = RasterPrefetch::instance().drawInBackground(source.svg->svg, pixelsPerPoint);
  source.aheadScale = pixelsPerPoint;
}

bool Texture::hasPixelsFor(double pixelsPerPoint) const {
  if (_disposed) return false;
  // Zero or less stands for the texture's own scale, as in rasterFor().
  return _source->hasPixelsFor(pixelsPerPoint > 0 ? pixelsPerPoint : _source->scale);
}

bool Texture::isOpaqueFor(double pixelsPerPoint) const {
  if (_disposed) return false;
  // This may draw or scale the raster first, so the question can cost as much as showing the
  // texture.
  const Raster raster = rasterFor(pixelsPerPoint);
  const QImage& image = *raster.image;
  // The finding is kept per texture, not in the shared source, because each sub-texture looks at
  // its own region. Only the last raster is remembered, so alternating between two densities scans
  // again each time.
  if (image.cacheKey() == _opacityKey) return _opaque;
  _opacityKey = image.cacheKey();
  _opaque = true;
  if (!image.hasAlphaChannel()) return _opaque;
  if (image.depth() != 32) return _opaque = false;  // every texture's raster has 32-bit pixels
  // Rounds outwards so that partly covered pixels are checked too: 10.4 to 20.6 covers pixels 10
  // to 20.
  const QRect region = QRectF(raster.region.x, raster.region.y, raster.region.width, raster.region.height)
                           .toAlignedRect()
                           .intersected(image.rect());
  for (int row = region.top(); row <= region.bottom() && _opaque; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    _opaque = std::all_of(line + region.left(), line + region.right() + 1,
                          [](QRgb pixel) { return qAlpha(pixel) == 255; });
  }
  return _opaque;
}

bool Texture::hasClearEdgesFor(double pixelsPerPoint) const {
  if (_disposed) return false;
  const Raster raster = rasterFor(pixelsPerPoint);
  const QImage& image = *raster.image;
  if (image.cacheKey() == _edgesKey) return _clearEdges;
  _edgesKey = image.cacheKey();
  const QRect region = QRectF(raster.region.x, raster.region.y, raster.region.width, raster.region.height)
                           .toAlignedRect()
                           .intersected(image.rect());
  // Without an alpha channel no edge can be clear, and an empty region counts as not clear. Either
  // result also stops the loops below before clear() reads a pixel.
  _clearEdges = image.hasAlphaChannel() && image.depth() == 32 && !region.isEmpty();
  const auto clear = [&](int x, int y) {
    return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]) == 0;
  };
  for (int x = region.left(); x <= region.right() && _clearEdges; ++x)
    _clearEdges = clear(x, region.top()) && clear(x, region.bottom());
  for (int y = region.top(); y <= region.bottom() && _clearEdges; ++y)
    _clearEdges = clear(region.left(), y) && clear(region.right(), y);
  return _clearEdges;
}

QImage Texture::toImage() const {
  if (_disposed) return {};
  // Reads the picture at the texture's own scale, so an SVG not yet drawn at that scale is drawn
  // now. copy() gives the result its own pixels, which stay valid after dispose().
  return image().copy(static_cast<int>(_region.x), static_cast<int>(_region.y), nativeWidth(), nativeHeight());
}

namespace {

// Writes one row of ARGB32 pixels as bytes alpha, red, green, blue.
void writeArgbRow(const QRgb* line, int width, std::uint8_t* out) {
  for (int column = 0; column < width; ++column, out += 4) {
    const QRgb pixel = line[column];
    out[0] = static_cast<std::uint8_t>(qAlpha(pixel));
    out[1] = static_cast<std::uint8_t>(qRed(pixel));
    out[2] = static_cast<std::uint8_t>(qGreen(pixel));
    out[3] = static_cast<std::uint8_t>(qBlue(pixel));
  }
}

bool isOpaque(const QRgb* line, int width) {
  return std::all_of(line, line + width, [](QRgb pixel) { return qAlpha(pixel) == 255; });
}

}  // namespace

Bytes Texture::toArgbPixels() const {
  if (_disposed) return {};
  const QImage& own = image();
  // The corner is truncated and the size rounded exactly as in toImage(), so both branches below
  // export the same pixels.
  const int left = static_cast<int>(_region.x);
  const int top = static_cast<int>(_region.y);
  const int width = nativeWidth();
  const int height = nativeHeight();
  Bytes bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (own.format() != QImage::Format_ARGB32_Premultiplied) {
    // Pixels already in plain ARGB32 pass through this conversion unchanged, so what
    // fromArgbPixels() was given comes out with the same values.
    const QImage image = toImage().convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < height; ++row) {
      writeArgbRow(reinterpret_cast<const QRgb*>(image.constScanLine(row)), width, bytes.data() + row * rowBytes);
    }
    return bytes;
  }
  // Premultiplied rows are read in place: an opaque row is the same unpremultiplied,
  // any other row is converted by Qt as the whole picture would be.
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(own.constScanLine(top + row)) + left;
    if (isOpaque(line, width)) {
      writeArgbRow(line, width, bytes.data() + row * rowBytes);
      continue;
    }
    // The inner QImage only borrows the row; the conversion writes to new memory. A
    // half-transparent red stored as 0x80800000 becomes 0x80FF0000.
    const QImage converted =
        QImage(reinterpret_cast<const uchar*>(line), width, 1, QImage::Format_ARGB32_Premultiplied)
            .convertToFormat(QImage::Format_ARGB32);
    writeArgbRow(reinterpret_cast<const QRgb*>(converted.constScanLine(0)), width, bytes.data() + row * rowBytes);
  }
  return bytes;
}

Bytes Texture::toPng(int compression) const {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  // Qt's PNG quality runs the other way, with 100 the least compressed: 0 gives 100, 6 gives 34
  // and 9 gives 0. Values outside 0 to 9 are clamped.
  const int quality = 100 - std::clamp(compression, 0, 9) * 100 / 9;
  toImage().save(&buffer, "PNG", quality);
  return Bytes(data.begin(), data.end());
}

void Texture::dispose() {
  // The flag is what stops further drawing: the SVG text stays in the source, so pixels could
  // otherwise be made again.
  _disposed = true;
  // A sub-texture's pixels are its parent's too; only the texture that holds the
  // source alone lets them go.
  if (_source.use_count() == 1) {
    _source->image.reset();
    _source->raster.reset();
    _source->ahead = {};
  }
}

}  // namespace ossel
