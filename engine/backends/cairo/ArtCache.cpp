#include "engine/backends/cairo/ArtCache.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/services/Trace.h"

namespace eng {

namespace {
constexpr int kMaxSide = 8192;  // no raster grows beyond this many pixels across or down

bool isOpaque(cairo_surface_t* s) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}
}  // namespace

size_t ArtCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.art);
    h ^= std::hash<double>()(k.sx) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<double>()(k.sy) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

ArtCache::~ArtCache() { clear(); }

void ArtCache::clear() {
    for (auto& [k, e] : entries_)
        if (e.raster.surface) cairo_surface_destroy(e.raster.surface);
    entries_.clear();
    bytes_ = 0;
}

const ArtCache::Raster* ArtCache::raster(const ArtSource& art, double& sx, double& sy) {
    if (broken_.count(art.key)) return nullptr;
    if (!(art.width > 0 && art.height > 0 && std::isfinite(art.width) && std::isfinite(art.height))) {
        trace("render", "art ", art.key, " has no size; it is not drawn");
        broken_.insert(art.key);
        return nullptr;
    }
    sx = std::min(sx, kMaxSide / art.width);
    sy = std::min(sy, kMaxSide / art.height);
    Key key{art.key, sx, sy};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        cairo_surface_t* s = rasterise(art, sx, sy);
        if (!s) {
            broken_.insert(art.key);
            return nullptr;
        }
        Entry e;
        e.raster.surface = s;
        e.raster.opaque = isOpaque(s);
        e.bytes = size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s));
        bytes_ += e.bytes;
        it = entries_.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = frame_;
    return &it->second.raster;
}

cairo_surface_t* ArtCache::rasterise(const ArtSource& art, double sx, double sy) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(art.svg.data()), art.svg.size(), &err);
    if (!h) {
        trace("render", "art ", art.key, " cannot be read: ", err ? err->message : "unknown error");
        if (err) g_error_free(err);
        return nullptr;
    }
    int w = std::clamp(int(std::ceil(art.width * sx - 1e-6)), 1, kMaxSide);
    int hgt = std::clamp(int(std::ceil(art.height * sy - 1e-6)), 1, kMaxSide);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
    cairo_t* cr = cairo_create(s);
    // The document is stretched to the art's box.
    cairo_scale(cr, sx, sy);
    RsvgRectangle viewport{0, 0, art.width, art.height};
    bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(h);
    ++rasterisations_;
    if (!ok) {
        trace("render", "art ", art.key, " cannot be drawn: ", err ? err->message : "unknown error");
        if (err) g_error_free(err);
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    return s;
}

void ArtCache::endFrame() {
    if (bytes_ > budget_) {
        std::vector<std::pair<uint64_t, Key>> old;
        for (auto& [k, e] : entries_)
            if (e.lastUsed != frame_) old.emplace_back(e.lastUsed, k);
        std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [used, k] : old) {
            if (bytes_ <= budget_) break;
            auto it = entries_.find(k);
            bytes_ -= it->second.bytes;
            cairo_surface_destroy(it->second.raster.surface);
            entries_.erase(it);
        }
    }
    ++frame_;
}

}  // namespace eng
