/*
 * Decodes a picture from a file or from memory into 32-bit pixels. Both entry points wrap their
 * source in a Qt device and hand a QImageReader to decodeWith, which judges the size in the
 * header, asks targetSize for the size to deliver, and only then reads pixels. Sizes exist in two
 * forms along the way, as stored and as turned upright, and are swapped between them for quarter
 * turns. A refusal gives a Result with only the failure set.
 */
#include "platform/PictureDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace ossel {
namespace {

// The reader's allocation limit counts whole megabytes: the default budget of 64 * 1024 * 1024
// bytes gives 64. A smaller budget than one megabyte is raised to 1, since 0 would switch the
// limit off.
constexpr std::uint64_t MEGABYTE = 1024 * 1024;
constexpr std::uint64_t BYTES_PER_PIXEL = 4;
// Progress is reported in steps of at least this share of the file.
constexpr double REPORT_STEP = 0.05;

// A regular file read through its descriptor, reporting how much of it has been
// read. Unbuffered, so every read the picture reader makes is the file's own.
class RegularFileDevice : public QIODevice {
 public:
  RegularFileDevice(int fd, qint64 size, const PictureDecoder::Progress& progress)
      : _fd(fd), _size(size), _progress(progress) {}
  // Closes the Qt side first, then the descriptor, which this device owns from its construction
  // on.
  ~RegularFileDevice() override {
    close();
    ::close(_fd);
  }
  // A copy would close the same descriptor a second time.
  RegularFileDevice(const RegularFileDevice&) = delete;
  RegularFileDevice& operator=(const RegularFileDevice&) = delete;

  [[nodiscard]] bool isSequential() const override { return false; }
  [[nodiscard]] qint64 size() const override { return _size; }
  // The base class keeps a position of its own, while readData reads at the descriptor's. Both
  // must move together.
  bool seek(qint64 position) override {
    return QIODevice::seek(position) && ::lseek(_fd, position, SEEK_SET) == position;
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    ssize_t read = 0;
    // A signal may interrupt a read before it has delivered anything; that is no error, so it is
    // tried again.
    do {
      read = ::read(_fd, data, static_cast<std::size_t>(maxSize));
    } while (read < 0 && errno == EINTR);
    if (read < 0) return -1;
    report();
    return read;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  void report() {
    if (!_progress || _size <= 0) return;
    // Asks the descriptor where it is instead of adding up reads, because a reader may seek and
    // read parts twice.
    const off_t position = ::lseek(_fd, 0, SEEK_CUR);
    // The file can grow after its size was taken, so the share is capped at 1.
    const double ratio = std::min(1.0, static_cast<double>(position) / static_cast<double>(_size));
    // After a report at 0.40 the next comes at 0.45 or later, so seeking back reports nothing. The
    // second condition lets the final 1 through once, even when it is less than a step away.
    if (ratio < _reported + REPORT_STEP && !(ratio >= 1 && _reported < 1)) return;
    _reported = ratio;
    _progress(ratio);
  }

  int _fd;
  qint64 _size;
  // Only a reference, so the callback must outlive the device.
  const PictureDecoder::Progress& _progress;
  double _reported = 0;
};

bool swapsSides(QImageIOHandler::Transformations transformation) {
  // Qt builds the 270 degree turn and the mirrored quarter turns with this same flag, so one test
  // covers them all.
  return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

BitmapData toBitmap(QImage decoded) {
  const QImage image = std::move(decoded).convertToFormat(QImage::Format_ARGB32);
  BitmapData bitmap;
  bitmap.width = image.width();
  bitmap.height = image.height();
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // The pixels are packed without gaps, so row y starts at y * width: with a width of 4, row 2
    // starts at index 8.
    std::copy(line, line + bitmap.width, bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
  }
  return bitmap;
}

PictureDecoder::Result failed(PictureDecoder::Failure failure) {
  PictureDecoder::Result result;
  result.failure = failure;
  return result;
}

PictureDecoder::Result decodeWith(QImageReader& reader, const PictureDecoder::Options& options) {
  reader.setAutoTransform(true);
  // No picture the readers make may exceed the budget: a header that understates the
  // picture (a GIF's frame inside a far larger screen) is caught here.
  reader.setAllocationLimit(static_cast<int>(std::max<std::uint64_t>(1, options.maxDecodeBytes / MEGABYTE)));
  // This is the size as stored, not yet turned upright. A picture whose size cannot be told before
  // decoding is refused below.
  const QSize stored = reader.size();
  if (!reader.canRead() || !stored.isValid() || stored.isEmpty()) return failed(PictureDecoder::Failure::NotAPicture);
  // Widened before multiplying, as the product of two int sides can overflow an int.
  const auto pixels = static_cast<std::uint64_t>(stored.width()) * static_cast<std::uint64_t>(stored.height());
  if (pixels > options.maxPixels) return failed(PictureDecoder::Failure::TooLarge);
  // A reader that cannot scale while it reads holds the whole picture first.
  if (!reader.supportsOption(QImageIOHandler::ScaledSize) && pixels * BYTES_PER_PIXEL > options.maxDecodeBytes) {
    return failed(PictureDecoder::Failure::TooLarge);
  }
  PictureDecoder::Result result;
  // The limits in the options apply to the upright picture. Stored as 4000 x 3000 with a quarter
  // turn, it counts as 3000 x 4000; a maxWidth of 1500 gives 1500 x 2000, and the reader is asked
  // for 2000 x 1500.
  const bool swapped = swapsSides(reader.transformation());
  result.sourceWidth = swapped ? stored.height() : stored.width();
  result.sourceHeight = swapped ? stored.width() : stored.height();
  const auto target = PictureDecoder::targetSize(result.sourceWidth, result.sourceHeight, options);
  if (target.width != result.sourceWidth || target.height != result.sourceHeight) {
    // The reader scales the picture as stored, before turning it upright.
    reader.setScaledSize(swapped ? QSize(target.height, target.width) : QSize(target.width, target.height));
  }
  QImage image = reader.read();
  // Damaged pixel data and a picture over the allocation limit both end here, with the same
  // failure.
  if (image.isNull()) return failed(PictureDecoder::Failure::NotAPicture);
  result.bitmap = toBitmap(std::move(image));
  return result;
}

}  // namespace

// Both sides must be above zero, as they are divided by; decodeWith has refused empty sizes before
// it calls this.
PictureDecoder::Size PictureDecoder::targetSize(int width, int height, const Options& options) {
  double factor = 1;
  if (options.minShortSide > 0) {
    factor = std::min(factor, static_cast<double>(options.minShortSide) / std::min(width, height));
  }
  if (options.maxWidth > 0) factor = std::min(factor, static_cast<double>(options.maxWidth) / width);
  if (factor >= 1) return {width, height};
  // The small addition keeps a product that lands just under a whole number from losing a pixel.
  // The lower bound of 1 keeps thin pictures alive: 10000 x 3 at a maxWidth of 100 would otherwise
  // get a height of 0.
  Size size{std::max(1, static_cast<int>(std::floor(width * factor + 1e-9))),
            std::max(1, static_cast<int>(std::floor(height * factor + 1e-9)))};
  // Rounding must not take the shorter side below the length asked for.
  int& shorter = width <= height ? size.width : size.height;
  if (options.minShortSide > 0 && shorter < options.minShortSide) shorter = options.minShortSide;
  return size;
}

PictureDecoder::Result PictureDecoder::decodeFile(const std::filesystem::path& path, const Options& options,
                                                  const Progress& progress) {
  // Not blocking: opening a pipe for reading would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed(Failure::Unreadable);
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // path changes meanwhile.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return failed(Failure::Unreadable);
  }
  // From here on the device closes the descriptor, also on the early return below. It is declared
  // before the reader so that it outlives it.
  RegularFileDevice device(fd, static_cast<qint64>(status.st_size), progress);
  if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return failed(Failure::Unreadable);
  QImageReader reader(&device);
  return decodeWith(reader, options);
}

PictureDecoder::Result PictureDecoder::decodeBytes(const Bytes& data, const Options& options) {
  // The bytes are viewed, not copied, so data must stay unchanged until decodeWith returns.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return decodeWith(reader, options);
}

}  // namespace ossel
