#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>


#include "platform/Value.h"
#include "platform/display/Rectangle.h"

class QByteArray;
class QImage;

namespace ossel {

class SharedPixels;

// A picture to draw: a shared image, its scale (image pixels per point) and the
// region of the image it covers (a sub-texture of an atlas shares its parent's
// image). Textures are shared: many images may show one texture.
//
// For the screen, a texture is rasterised again at the screen's density (device
// pixels per point), once, as a phone does for its screen: an SVG from its own
// source, any other picture scaled smoothly once. A frame then copies it 1:1.
//
// An SVG texture knows its size from its source and draws no pixel until one is
// asked for: a frame asks for the screen's density only, and its own scale is drawn
// only for what reads the texture's pixels (image(), toImage() ...). Its pixels go
// with the last texture that holds them.
class Texture {
 public:
  // What to draw at one density: the image, the region in its pixels and its scale.
  struct Raster {
    const QImage* image = nullptr;
    Rectangle region;  // in the image's pixels
    double scale = 1;
  };

  // `region` is in image pixels; an empty region means the whole image.
  Texture(std::shared_ptr<const QImage> image, double scale, Rectangle region = {});
  // An SVG texture of the same source that has drawn nothing yet (and holds none of
  // this texture's pixels); null for any other texture.
  [[nodiscard]] std::shared_ptr<Texture> undrawnCopy() const;
  // Whether any pixel of the texture has been drawn (for the lazily drawn SVG ones).
  [[nodiscard]] bool hasPixels() const;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> fromImage(const QImage& image, double scale = 1);
  // An SVG rasterised at `scale`: its width and height attributes are its size in points.
  // Null when the file cannot be read or is not SVG.
  static std::shared_ptr<Texture> fromSvg(const std::string& path, double scale = 1);
  static std::shared_ptr<Texture> fromSvgData(const std::string& svg, double scale = 1);
  // Null when the file cannot be read or decoded.
  static std::shared_ptr<Texture> fromPng(const std::string& path, double scale = 1);
  static std::shared_ptr<Texture> fromPngData(const Bytes& data, double scale = 1);
  // 4 bytes a pixel (alpha, red, green, blue), rows from top to bottom. Null when
  // the sizes do not match the byte count.
  static std::shared_ptr<Texture> fromArgbPixels(int width, int height, const Bytes& argb,
                                                 double scale = 1);
  // The same, taking the bytes over: the pixels are rearranged where they lie and the
  // picture keeps them, so no second picture-sized buffer is made. Null (the bytes
  // left as they were) when the sizes do not match the byte count.
  static std::shared_ptr<Texture> fromArgbPixels(int width, int height, Bytes&& argb, double scale = 1);
  // Shared pixels shown where they lie (no copy is made; the texture holds them).
  static std::shared_ptr<Texture> fromSharedPixels(const SharedPixels& pixels, double scale = 1);
  // A texture of one colour (0xAARRGGBB), `width` by `height` points.
  static std::shared_ptr<Texture> fromColor(double width, double height, std::uint32_t argb,
                                            double scale = 1);
  // A sub-texture: `regionInPoints` of `parent`.
  static std::shared_ptr<Texture> fromTexture(const std::shared_ptr<Texture>& parent,
                                              const Rectangle& regionInPoints);

  // Size in points.
  [[nodiscard]] double width() const;
  [[nodiscard]] double height() const;
  // Size in image pixels.
  [[nodiscard]] int nativeWidth() const;
  [[nodiscard]] int nativeHeight() const;
  [[nodiscard]] double scale() const { return _scale; }
  // The whole underlying image (premultiplied ARGB32) and the region in pixels.
  [[nodiscard]] const QImage& image() const;
  [[nodiscard]] const Rectangle& region() const { return _region; }
  // The texture rasterised for `pixelsPerPoint` device pixels per point; the texture
  // itself at its own scale (or when the density is unknown, 0). The raster of
  // another density is made once and kept until a third density is asked for.
  [[nodiscard]] Raster rasterFor(double pixelsPerPoint) const;
  // Whether every pixel of the texture, as rasterised for `pixelsPerPoint`, is opaque;
  // found once per raster.
  [[nodiscard]] bool isOpaqueFor(double pixelsPerPoint) const;
  // Whether every pixel along the four edges of the texture, as rasterised for
  // `pixelsPerPoint`, is fully transparent; found once per raster.
  [[nodiscard]] bool hasClearEdgesFor(double pixelsPerPoint) const;
  // Starts drawing an SVG texture for `pixelsPerPoint` off the main thread, so that
  // the frame that first shows it finds its pixels drawn (or waits only for the rest
  // of the drawing). Nothing for any other texture, one already drawn for that
  // density or one being drawn for it.
  void drawAhead(double pixelsPerPoint) const;
  // Whether the texture's pixels for `pixelsPerPoint` are drawn or being drawn ahead.
  [[nodiscard]] bool hasPixelsFor(double pixelsPerPoint) const;
  // A copy of just this texture's pixels.
  [[nodiscard]] QImage toImage() const;
  // The region's pixels as 4 bytes alpha, red, green, blue (not premultiplied), top row first.
  [[nodiscard]] Bytes toArgbPixels() const;
  // PNG bytes of the region; `compression` 0 (none) to 9 (smallest).
  [[nodiscard]] Bytes toPng(int compression = 6) const;

  // Frees the pixels; the texture then draws nothing and has size 0.
  void dispose();
  [[nodiscard]] bool isDisposed() const { return _disposed; }

 private:
  // The pixels of a texture and its sub-textures: the image at the texture's own
  // scale (drawn on first use for an SVG) and its raster at another density.
  struct Source;

 public:
  // Over the source it shares with its parent (for the sub-textures made here).
  Texture(std::shared_ptr<Source> source, double scale, Rectangle region);

 private:
  static std::shared_ptr<Source> eagerSource(std::shared_ptr<const QImage> image, double scale);
  // Null when the bytes are not SVG.
  static std::shared_ptr<Texture> fromSvgSource(QByteArray svg, double scale, const std::filesystem::path& file);
  // The image at the texture's own scale, drawn now if it was not yet; null once disposed.
  [[nodiscard]] const std::shared_ptr<const QImage>& ownImage() const;

  bool _disposed = false;
  // The rasters whose opacity and edges were looked at last (their cache keys) and
  // the findings.
  mutable long long _opacityKey = 0;
  mutable bool _opaque = false;
  mutable long long _edgesKey = 0;
  mutable bool _clearEdges = false;
  double _scale;
  Rectangle _region;
  std::shared_ptr<Source> _source;
};

}  // namespace ossel
