/*
 * Hands the jobs of run() to Qt's global thread pool.
 */
#include "platform/BackgroundWork.h"

#include <QThreadPool>

namespace ossel {

void BackgroundWork::start(std::function<void()> job) {
  QThreadPool::globalInstance()->start(std::move(job));
}

}  // namespace ossel
