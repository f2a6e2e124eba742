#include "platform/SharedPixels.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace ossel {
namespace {

// The subtype of the binary value that stands for shared pixels in a message; its
// eight bytes are the pixels' number for the journey.
constexpr std::uint8_t MESSAGE_SUBTYPE = 0x50;

std::atomic<std::uint64_t> lastNumber{0};

}  // namespace

struct SharedPixels::Buffer {
  int width = 0;
  int height = 0;
  Alpha alpha = Alpha::Straight;
  const std::uint32_t* words = nullptr;
  std::shared_ptr<const void> owner;
};

namespace {

// The pixels this thread has put into messages not sent yet, by their number. Held
// weakly: the sender holds them until its message is sent, and nothing stays behind
// for a message that never goes.
thread_local std::map<std::uint64_t, std::weak_ptr<const void>> outgoing;
// The pixels that came with the message this thread delivers now.
thread_local const SharedPixels::Attachments* arrived = nullptr;

std::optional<std::uint64_t> numberOf(const Value& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != MESSAGE_SUBTYPE || bytes.size() != 8) return std::nullopt;
  std::uint64_t number = 0;
  for (std::uint8_t byte : bytes) number = (number << 8) | byte;
  return number;
}

}  // namespace

std::optional<SharedPixels> SharedPixels::of(int width, int height, Alpha alpha, std::vector<std::uint32_t> words) {
  if (width <= 0 || height <= 0 || words.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return std::nullopt;
  }
  auto held = std::make_shared<const std::vector<std::uint32_t>>(std::move(words));
  const std::uint32_t* start = held->data();
  return over(width, height, alpha, start, std::move(held));
}

std::optional<SharedPixels> SharedPixels::over(int width, int height, Alpha alpha, const std::uint32_t* words,
                                               std::shared_ptr<const void> owner) {
  if (width <= 0 || height <= 0 || words == nullptr) return std::nullopt;
  return SharedPixels(std::make_shared<const Buffer>(Buffer{width, height, alpha, words, std::move(owner)}));
}

SharedPixels::SharedPixels(std::shared_ptr<const Buffer> buffer) : _buffer(std::move(buffer)) {}

int SharedPixels::width() const { return _buffer->width; }
int SharedPixels::height() const { return _buffer->height; }
SharedPixels::Alpha SharedPixels::alpha() const { return _buffer->alpha; }
const std::uint32_t* SharedPixels::words() const { return _buffer->words; }
std::size_t SharedPixels::pixelCount() const {
  return static_cast<std::size_t>(_buffer->width) * static_cast<std::size_t>(_buffer->height);
}
std::shared_ptr<const void> SharedPixels::keepAlive() const { return _buffer; }

Value SharedPixels::toMessageValue() const {
  const std::uint64_t number = ++lastNumber;
  outgoing[number] = _buffer;
  Bytes bytes(8);
  for (int index = 7, shift = 0; index >= 0; --index, shift += 8) bytes[index] = static_cast<std::uint8_t>(number >> shift);
  return Value::binary(std::move(bytes), MESSAGE_SUBTYPE);
}

bool SharedPixels::isMessageValue(const Value& value) { return numberOf(value).has_value(); }

std::optional<SharedPixels> SharedPixels::fromMessageValue(const Value& value) {
  const auto number = numberOf(value);
  if (!number || arrived == nullptr) return std::nullopt;
  const auto found = std::find_if(arrived->begin(), arrived->end(), [&](const auto& entry) { return entry.first == *number; });
  if (found == arrived->end()) return std::nullopt;
  return found->second;
}

SharedPixels::Attachments SharedPixels::attachmentsOf(const Value& message) {
  Attachments attachments;
  if (message.is_array()) {
    for (const Value& element : message) {
      const auto number = numberOf(element);
      if (!number) continue;
      const auto found = outgoing.find(*number);
      if (found == outgoing.end()) continue;
      if (auto buffer = std::static_pointer_cast<const Buffer>(found->second.lock())) {
        attachments.emplace_back(*number, SharedPixels(std::move(buffer)));
      }
      outgoing.erase(found);
    }
  }
  // What was never sent, and is held by nobody any more, is forgotten.
  std::erase_if(outgoing, [](const auto& entry) { return entry.second.expired(); });
  return attachments;
}

SharedPixels::Delivery::Delivery(const Attachments& attachments) : _previous(arrived) { arrived = &attachments; }
SharedPixels::Delivery::~Delivery() { arrived = _previous; }

}  // namespace ossel
