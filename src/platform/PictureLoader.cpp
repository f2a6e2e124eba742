/*
 * Runs one background decode job per load and passes its progress and result on only while that
 * load is current. The job's callbacks hold shared flags instead of the loader, so they may run
 * after it is gone. A new load, a close or the destructor clears the flag of the load before it,
 * and its late answer then stops there.
 */
#include "platform/PictureLoader.h"

#include <utility>

#include "platform/FileSystem.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureJobs.h"

namespace ossel {

namespace {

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
  auto reported = std::make_shared<double>(0);
  PictureJobs::run<PictureDecoder::Result>(
      [path = pathOf(urlOrPath)](const PictureJobs::Progress& report) {
        return PictureDecoder::decodeFile(path, PictureDecoder::Options(), report);
      },
      TIME_LIMIT,
      [current, reported, progress](double ratio) {
        *reported = ratio;
        if (*current && progress) progress(ratio);
      },
      [current, reported, loading = _loading, progress, complete = std::move(complete)](std::optional<PictureDecoder::Result> decoded) {
        // A dropped load must leave the loading flag alone: the loader's loads share it, and a
        // newer one may have set it.
        if (!*current) return;
        *loading = false;
        const bool ok = decoded && decoded->ok();
        // The whole file has been read once its picture is there.
        if (ok && *reported < 1 && progress) progress(1);
        // The loading flag is already false here, so the callback may start the next load itself.
        if (complete) complete(ok ? std::optional<BitmapData>(std::move(decoded->bitmap)) : std::nullopt);
      });
}

}  // namespace ossel
