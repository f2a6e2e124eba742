#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/MessageCodec.h"
#include "platform/SharedPixels.h"
#include "platform/Value.h"
#include "platform/WorkerThread.h"

namespace ossel::storetest {

// Keeps what the worker sends, after a round through the message codec as between
// the threads, with the shared pictures that travel with each message.
class RecordingChannel : public WorkerChannel {
 public:
  bool send(const Value& message) override {
    const auto decoded = MessageCodec::decode(MessageCodec::encode(message));
    EXPECT_TRUE(decoded.has_value());
    if (!decoded) return true;
    messages.push_back(*decoded);
    pictures.push_back(SharedPixels::attachmentsOf(message));
    return true;
  }
  std::vector<Value> messages;
  std::vector<SharedPixels::Attachments> pictures;
};

}  // namespace ossel::storetest
