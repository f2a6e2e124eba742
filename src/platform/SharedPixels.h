#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// A picture that crosses the thread boundary by reference instead of as an encoded
// copy: the one kind of object the two threads share. It is immutable: its pixels
// are complete when it is made and never written afterwards, and each side holds it
// (reference-counted) for as long as it needs it.
//
// Pixels are 32-bit words 0xAARRGGBB in the machine's byte order, row after row,
// `width` words a row, with straight or premultiplied alpha.
class SharedPixels {
 public:
  enum class Alpha { Straight, Premultiplied };

  // Takes the words over; nothing when they do not hold width x height pixels.
  [[nodiscard]] static std::optional<SharedPixels> of(int width, int height, Alpha alpha,
                                                      std::vector<std::uint32_t> words);
  // Over width x height words that `owner` keeps alive (and never writes) as long as
  // the pixels are held; nothing for an empty size or no words.
  [[nodiscard]] static std::optional<SharedPixels> over(int width, int height, Alpha alpha,
                                                        const std::uint32_t* words,
                                                        std::shared_ptr<const void> owner);

  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  [[nodiscard]] Alpha alpha() const;
  [[nodiscard]] const std::uint32_t* words() const;
  [[nodiscard]] std::size_t pixelCount() const;
  // What keeps the words alive, for a picture that shows them where they lie.
  [[nodiscard]] std::shared_ptr<const void> keepAlive() const;

  // --- in a message
  // The value that stands for the pixels in a message. Put it in the message as an
  // element of its own (an argument, or a value of a reply) and send the message
  // while this object is still held: the pixels then travel with the message.
  [[nodiscard]] Value toMessageValue() const;
  // The pixels a value of the message being delivered stands for; nothing for any
  // other value, or once that delivery is over (keep the pixels, not the value).
  [[nodiscard]] static std::optional<SharedPixels> fromMessageValue(const Value& value);
  [[nodiscard]] static bool isMessageValue(const Value& value);

  // --- for the thread channel
  using Attachments = std::vector<std::pair<std::uint64_t, SharedPixels>>;
  // On the sending thread: the pixels the message's elements stand for.
  [[nodiscard]] static Attachments attachmentsOf(const Value& message);
  // On the receiving thread, while it delivers the message they came with.
  class Delivery {
   public:
    explicit Delivery(const Attachments& attachments);
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

   private:
    const Attachments* _previous;
  };

 private:
  struct Buffer;
  explicit SharedPixels(std::shared_ptr<const Buffer> buffer);
  std::shared_ptr<const Buffer> _buffer;
};

}  // namespace ossel
