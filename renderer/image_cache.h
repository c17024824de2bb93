/* SPDX-License-Identifier: MIT */
// image_cache.h: decoded images kept by key within a budget of bytes, the
// least recently used given up first.
//
// A metafile may place one bitmap many times (a logo on every page, a tile,
// twenty records of the same 8192-pixel PNG); decoding it once for all of
// them is what keeps the time linear in the pictures rather than in the
// records. The budget keeps the memory bounded by the picture whatever the
// number of distinct bitmaps.
#ifndef ZORA_RENDERER_IMAGE_CACHE_H
#define ZORA_RENDERER_IMAGE_CACHE_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "dib.h"

namespace zrender {

class ImageCache {
public:
    explicit ImageCache(size_t budgetBytes) : budget_(budgetBytes) {}

    // The image kept under `key`, now the most recently used; null if none.
    std::shared_ptr<const Image> Find(uint64_t key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
    }

    // Keeps `image` under `key` (an image larger than the budget is not
    // kept), giving up the least recently used images as the budget needs.
    std::shared_ptr<const Image> Put(uint64_t key, Image image) {
        auto kept = std::make_shared<const Image>(std::move(image));
        const size_t bytes = Bytes(*kept);
        if (bytes > budget_ || index_.count(key) != 0) return kept;
        while (used_ + bytes > budget_ && !order_.empty()) {
            used_ -= Bytes(*order_.back().second);
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, kept);
        index_[key] = order_.begin();
        used_ += bytes;
        return kept;
    }

    size_t Used() const { return used_; }
    size_t Count() const { return index_.size(); }

private:
    static size_t Bytes(const Image& image) { return image.pixels.size() * sizeof(uint32_t) + sizeof(Image); }

    size_t budget_, used_ = 0;
    std::list<std::pair<uint64_t, std::shared_ptr<const Image>>> order_;
    std::unordered_map<uint64_t, std::list<std::pair<uint64_t, std::shared_ptr<const Image>>>::iterator> index_;
};

// A hash of bytes (the standard library's, 64 bits here) with `seed`
// mixed in: the key of a bitmap's bytes and of what is made of them.
inline uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 0) {
    const uint64_t h = std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
    return h ^ (seed + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

}  // namespace zrender

#endif  // ZORA_RENDERER_IMAGE_CACHE_H
