#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/MessageCodec.h"
#include "platform/Value.h"
#include "platform/WorkerThread.h"

namespace ossel::storetest {

// Keeps what the worker sends, after a round through the message codec as between
// the threads.
class RecordingChannel : public WorkerChannel {
 public:
  bool send(const Value& message) override {
    const auto decoded = MessageCodec::decode(MessageCodec::encode(message));
    EXPECT_TRUE(decoded.has_value());
    if (decoded) messages.push_back(*decoded);
    return true;
  }
  std::vector<Value> messages;
};

}  // namespace ossel::storetest
