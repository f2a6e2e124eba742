#pragma once

#include <functional>
#include <memory>

namespace ossel {

class Filter;
class Texture;

// A filter applied once to a texture's pixels, for a picture that is then shown
// unchanged: the filtered copy draws as fast as any texture, where a filter on the
// image would redraw its effect whenever the cached result goes stale.
class FilteredTexture {
 public:
  using Done = std::function<void(std::shared_ptr<Texture>)>;

  // A new texture of the same size and scale: the filter applied at the texture's own
  // resolution; what the effect would spread beyond the edges is cut off. Null for a
  // disposed texture.
  static std::shared_ptr<Texture> make(const Texture& texture, const Filter& filter);
  // The same on a background thread: the texture's pixels are taken at the call (a
  // later dispose() does not touch the work), and `done` gets the result on the
  // calling thread's loop, never from inside the call (null for a disposed
  // texture). The filter must not change meanwhile.
  static void makeInBackground(const Texture& texture, std::shared_ptr<const Filter> filter, Done done);
};

}  // namespace ossel
