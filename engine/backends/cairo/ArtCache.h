#pragma once
// Rasterised SVG art: each piece of art is rasterised once per raster scale and kept, keyed by
// its source key, so a new object showing the same art draws from the cache.
//
// The cache keeps its surfaces within a byte budget, dropping the least recently used ones
// that the frame being drawn has not used. Art that cannot be read is traced once and then
// drawn as nothing.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/display/Art.h"

namespace eng {

class ArtCache {
public:
    struct Raster {
        cairo_surface_t* surface = nullptr;
        bool opaque = false;  // every pixel fully opaque
    };

    ArtCache() = default;
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The art rasterised at scaleX and scaleY pixels per stage unit across and down; the
    // surface's pixel (0, 0) is the top left of the art's box. Very large rasters are made at
    // a smaller scale, answered in scaleX and scaleY. Null when the art cannot be drawn. The
    // surface stays valid until the end of the current frame (see endFrame).
    cairo_surface_t* surface(const ArtSource& art, double& scaleX, double& scaleY) {
        const Raster* r = raster(art, scaleX, scaleY);
        return r ? r->surface : nullptr;
    }
    const Raster* raster(const ArtSource& art, double& scaleX, double& scaleY);

    // Called after every frame: trims the cache to its budget.
    void endFrame();
    void clear();
    void setBudgetBytes(size_t b) { budget_ = b; }
    size_t bytes() const { return bytes_; }
    size_t entries() const { return entries_.size(); }
    // How many rasterisations have been made since the cache was created.
    uint64_t rasterisations() const { return rasterisations_; }

private:
    struct Key {
        std::string art;
        double sx, sy;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Raster raster;
        size_t bytes = 0;
        uint64_t lastUsed = 0;
    };
    cairo_surface_t* rasterise(const ArtSource& art, double sx, double sy);

    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::unordered_set<std::string> broken_;  // art keys that failed, traced once
    size_t bytes_ = 0;
    size_t budget_ = size_t(48) << 20;
    uint64_t frame_ = 1;
    uint64_t rasterisations_ = 0;
};

}  // namespace eng
