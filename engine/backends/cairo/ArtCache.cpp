#include "engine/backends/cairo/ArtCache.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define DH_RASTER_PAGES 1
#endif

#include "engine/services/Trace.h"
#include "engine/text/Decimal.h"

namespace eng {

namespace {
constexpr int kMaxSide = 8192;  // no raster grows beyond this many pixels across or down
// The budget that follows the picture: this many pictures' worth of pixels, and never less
// than the floor.
constexpr double kBudgetPictures = 3;
constexpr size_t kMinBudget = size_t(1) << 20;
// Rasters from this size on get pages of their own rather than the heap's: a dropped backdrop
// then goes back to the system at once instead of staying in the heap, where the next one may
// not fit in its place.
constexpr size_t kOwnPagesFrom = size_t(256) << 10;
// The size, in pixels along its longer side, of the small raster that tells where art draws.
constexpr double kInkProbePixels = 64;

#ifdef DH_RASTER_PAGES
struct Pages {
    void* at;
    size_t bytes;
};
const cairo_user_data_key_t kPagesKey{};
void unmapPages(void* p) {
    auto* pages = static_cast<Pages*>(p);
    munmap(pages->at, pages->bytes);
    delete pages;
}
#endif

// A cleared ARGB32 image for a raster.
cairo_surface_t* newRasterSurface(int w, int h) {
#ifdef DH_RASTER_PAGES
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const size_t bytes = size_t(stride) * size_t(h);
    // 256 KiB is a picture of 256 × 256 pixels at 4 bytes each. cairo answers a negative stride
    // for a width it refuses, and such a raster takes the plain path below.
    if (stride > 0 && bytes >= kOwnPagesFrom) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED) {  // fresh pages are zero: a cleared picture
            cairo_surface_t* s =
                cairo_image_surface_create_for_data(static_cast<unsigned char*>(at), CAIRO_FORMAT_ARGB32, w, h, stride);
            auto* pages = new Pages{at, bytes};
            // cairo does not own memory handed to it, so the pages are tied to the surface as user
            // data and are unmapped when its last reference goes.
            if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
                cairo_surface_set_user_data(s, &kPagesKey, pages, unmapPages) == CAIRO_STATUS_SUCCESS)
                return s;
            // The callback was not attached, so the pages are released by hand, after the surface
            // that points into them. The heap image below is then used instead.
            cairo_surface_destroy(s);
            unmapPages(pages);
        }
    }
#endif
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

bool isOpaque(cairo_surface_t* s) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        // ARGB32 pixels are native 32-bit words with alpha in the top byte, so reading whole words
        // works in either byte order. Rows are stepped by stride, which may be wider than the
        // pixels.
        auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}
}  // namespace

size_t ArtCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.art);
    // Mixing in shifted copies of h makes the order count: scales 1 and 2 hash differently from 2
    // and 1.
    h ^= std::hash<double>()(k.sx) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<double>()(k.sy) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

ArtCache::~ArtCache() {
    if (worker_.joinable()) {
        {
            // The flag is set under the mutex so that the worker cannot miss it between testing
            // its condition and going to sleep. A job already running is completed first, then the
            // worker sees the flag and returns.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queued_.clear();
        }
        wake_.notify_all();
        worker_.join();
    }
    // After the join no lock is needed. These results were not taken into the map, so clear would
    // not reach them.
    for (auto& j : finished_)
        if (j.surface) cairo_surface_destroy(j.surface);
    clear();
}

void ArtCache::fitBudgetTo(int width, int height) {
    if (budgetSet_ || width <= 0 || height <= 0) return;
    // Four bytes per pixel: 1200 × 800 gives 11,520,000 bytes, while 200 × 100 would give 240,000
    // and gets the 1 MiB floor.
    budget_ = std::max(kMinBudget, size_t(kBudgetPictures * double(width) * double(height) * 4));
}

// The map is keyed by art and scale together, so finding art at any scale takes a walk over all
// entries.
bool ArtCache::holds(const std::string& artKey, bool* madeWhileDrawing) const {
    for (auto& [k, e] : entries_)
        if (k.art == artKey) {
            if (madeWhileDrawing) *madeWhileDrawing = e.madeWhileDrawing;
            return true;
        }
    return false;
}

void ArtCache::clear() {
    // Jobs under way are waited for and taken in first; otherwise they would turn up in the
    // emptied cache later. Keys in broken_ stay there.
    finishPrepared();
    for (auto& [k, e] : entries_)
        if (e.raster.surface) cairo_surface_destroy(e.raster.surface);
    entries_.clear();
    bytes_ = 0;
}

void ArtCache::clampScale(const ArtSource& art, double& sx, double& sy) {
    // Each axis is limited by itself: art 4096 units wide asked for at scale 3 gets 2, and its
    // height may keep 3.
    sx = std::min(sx, kMaxSide / art.width);
    sy = std::min(sy, kMaxSide / art.height);
}

ArtCache::Entry& ArtCache::insert(Key key, cairo_surface_t* s, int x, int y) {
    Entry e;
    e.raster.surface = s;
    e.raster.x = x, e.raster.y = y;
    e.raster.opaque = isOpaque(s);
    e.bytes = size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s));
    e.lastUsed = frame_;
    bytes_ += e.bytes;
    return entries_.emplace(std::move(key), e).first->second;
}

const ArtCache::Raster* ArtCache::raster(const ArtSource& art, double& sx, double& sy) {
    if (broken_.count(art.key)) return nullptr;
    if (!(art.width > 0 && art.height > 0 && std::isfinite(art.width) && std::isfinite(art.height))) {
        trace("render", "art ", art.key, " has no size; it is not drawn");
        broken_.insert(art.key);
        return nullptr;
    }
    clampScale(art, sx, sy);
    Key key{art.key, sx, sy};
    auto it = entries_.find(key);
    if (it == entries_.end() && worker_.joinable()) {
        adoptFinished();
        it = entries_.find(key);
        if (it == entries_.end()) {
            waitFor(key);  // prepared but not finished: the worker is nearer to it than we are
            it = entries_.find(key);
        }
    }
    if (it == entries_.end()) {
        std::string why;
        int x = 0, y = 0;
        cairo_surface_t* s = rasterise(art, sx, sy, &why, x, y);
        ++rasterisations_, ++drawnRasterisations_;
        if (!s) {
            trace("render", "art ", art.key, why);
            broken_.insert(art.key);
            return nullptr;
        }
        Entry& e = insert(std::move(key), s, x, y);
        e.lastDrawn = frame_;
        e.madeWhileDrawing = true;
        drawnBytes_ += e.bytes;
        return &e.raster;
    }
    it->second.lastUsed = it->second.lastDrawn = frame_;
    it->second.awaitingShow = false;
    return &it->second.raster;
}

bool ArtCache::keyFor(const std::shared_ptr<const ArtSource>& art, double sx, double sy, Key& key) const {
    if (!art || broken_.count(art->key)) return false;
    if (!(art->width > 0 && art->height > 0 && std::isfinite(art->width) && std::isfinite(art->height))) return false;
    if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy))) return false;
    clampScale(*art, sx, sy);
    key = Key{art->key, sx, sy};
    return true;
}

size_t ArtCache::prepare(const std::shared_ptr<const ArtSource>& art, double sx, double sy) {
    Key key;
    if (!keyFor(art, sx, sy, key)) return 0;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;  // wanted again soon: kept until shown
        it->second.awaitingShow = true;
        return 0;
    }
    forShow_.insert(key);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (underWay_.count(key)) return 0;
    }
    size_t bytes = expectedBytes(*art, key.sx, key.sy);
    makeRoom(bytes);
    return enqueue(std::move(key), art, bytes);
}

size_t ArtCache::prefetch(const std::shared_ptr<const ArtSource>& art, double sx, double sy, bool start) {
    Key key;
    if (!keyFor(art, sx, sy, key)) return 0;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.prefetchRound = prefetchRound_;
        return 0;
    }
    if (!start) return 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (underWay_.count(key)) return 0;
    }
    size_t bytes = expectedBytes(*art, key.sx, key.sy);
    if (!makeRoomSparingRound(bytes)) return 0;
    return enqueue(std::move(key), art, bytes);
}

size_t ArtCache::expectedBytes(const ArtSource& art, double sx, double sy) {
    auto it = inkBoxes_.find(art.key);
    if (it == inkBoxes_.end()) {
        // A small raster tells where the art draws: the whole box is a poor guess for a
        // cutscene's layer that fills the stage's box with one small part.
        Rect ink{0, 0, art.width, art.height};
        double s = kInkProbePixels / std::max(art.width, art.height);
        int x = 0, y = 0;
        if (cairo_surface_t* probe = rasterise(art, s, s, nullptr, x, y)) {
            int w = cairo_image_surface_get_width(probe), h = cairo_image_surface_get_height(probe);
            // One probe pixel more on every side: what the probe rounds away.
            ink = Rect{(x - 1) / s, (y - 1) / s, (w + 2) / s, (h + 2) / s};
            cairo_surface_destroy(probe);
        }
        it = inkBoxes_.emplace(art.key, ink).first;
    }
    const Rect& ink = it->second;
    double w = std::min(ink.width, art.width), h = std::min(ink.height, art.height);
    return size_t(std::ceil(w * sx)) * size_t(std::ceil(h * sy)) * 4;
}

size_t ArtCache::enqueue(Key key, const std::shared_ptr<const ArtSource>& art, size_t bytes) {
    underWayBytes_ += bytes;
    std::lock_guard<std::mutex> lock(mutex_);
    underWay_.insert(key);
    queued_.push_back({std::move(key), art, bytes, nullptr});
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
    return bytes;
}

const ArtCache::Raster* ArtCache::held(const ArtSource& art, double& sx, double& sy) {
    if (broken_.count(art.key)) return nullptr;
    clampScale(art, sx, sy);
    auto it = entries_.find(Key{art.key, sx, sy});
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = it->second.lastDrawn = frame_;
    it->second.awaitingShow = false;
    return &it->second.raster;
}

void ArtCache::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;
        Job job = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        job.surface = rasterise(*job.art, job.key.sx, job.key.sy, nullptr, job.x, job.y);
        lock.lock();
        finished_.push_back(std::move(job));
        done_.notify_all();
        if (queued_.empty()) {
            lock.unlock();
            giveBackFreedMemory();
            lock.lock();
        }
    }
}

void ArtCache::giveBackFreedMemory() {
#ifdef __GLIBC__
    // What the drawing took on its way and freed again stays in the allocator's free lists
    // otherwise, counted in the process's memory, until something of its size comes again.
    malloc_trim(0);
#endif
}

void ArtCache::adoptFinished() {
    std::vector<Job> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_.empty()) return;
        done.swap(finished_);
        for (auto& j : done) underWay_.erase(j.key);
    }
    for (auto& j : done) {
        ++rasterisations_;
        underWayBytes_ -= std::min(underWayBytes_, j.bytes);
        bool forShow = forShow_.erase(j.key) > 0;
        // A failure is left to the drawing, which traces it when the art is shown.
        if (!j.surface) continue;
        if (entries_.count(j.key)) {
            cairo_surface_destroy(j.surface);
            continue;
        }
        Entry& e = insert(std::move(j.key), j.surface, j.x, j.y);
        e.awaitingShow = forShow;
        e.prefetchRound = prefetchRound_;
    }
}

void ArtCache::waitFor(const Key& key) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!underWay_.count(key)) return;
        done_.wait(lock, [&] {
            // Failed jobs are listed here too, with a null surface, so the wait ends for them as
            // well.
            for (auto& j : finished_)
                if (j.key == key) return true;
            return false;
        });
    }
    adoptFinished();
}

void ArtCache::finishPrepared() {
    if (!worker_.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // underWay_ also counts the job being made, which is in neither list, so equal sizes mean
        // that the worker is idle.
        done_.wait(lock, [&] { return queued_.empty() && underWay_.size() == finished_.size(); });
    }
    adoptFinished();
}

cairo_surface_t* ArtCache::rasterise(const ArtSource& art, double sx, double sy, std::string* why, int& x, int& y) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(art.svg.data()), art.svg.size(), &err);
    if (!h) {
        if (why) *why = std::string(" cannot be read: ") + (err ? err->message : "unknown error");
        if (err) g_error_free(err);
        return nullptr;
    }
    const int w = std::clamp(int(std::ceil(art.width * sx - 1e-6)), 1, kMaxSide);
    const int hgt = std::clamp(int(std::ceil(art.height * sy - 1e-6)), 1, kMaxSide);
    PixelBox whole{0, 0, w, hgt};
    PixelBox box = inkPixels(h, art, sx, sy, whole);
    cairo_surface_t* s = box != whole ? drawCropped(art, sx, sy, box) : nullptr;
    if (!s) s = drawDocument(h, art, sx, sy, box, &err);
    // Paint on an edge of the box may go on beyond it (something fainter than the probe could
    // see, reaching further): then the whole box is drawn after all.
    if (s && box != whole && paintsAtInnerEdge(s, box, whole)) {
        cairo_surface_destroy(s);
        box = whole;
        s = drawDocument(h, art, sx, sy, box, &err);
    }
    g_object_unref(h);
    if (!s) {
        if (why) *why = std::string(" cannot be drawn: ") + (err ? err->message : "unknown error");
        if (err) g_error_free(err);
        return nullptr;
    }
    cairo_surface_t* t = trimmed(s, x, y);
    x += box.x0, y += box.y0;
    return t;
}

ArtCache::PixelBox ArtCache::inkPixels(RsvgHandle* h, const ArtSource& art, double sx, double sy, PixelBox whole) {
    // Only a raster several times the probe's size gains from it.
    const double probe = kInkProbePixels / std::max(art.width, art.height);
    if (std::max(whole.x1 - whole.x0, whole.y1 - whole.y0) < 4 * kInkProbePixels) return whole;
    const PixelBox probeBox{0, 0, std::max(1, int(std::ceil(art.width * probe))), std::max(1, int(std::ceil(art.height * probe)))};
    cairo_surface_t* s = drawDocument(h, art, probe, probe, probeBox, nullptr);
    if (!s) return whole;
    int px = 0, py = 0;
    s = trimmed(s, px, py);
    const int pw = cairo_image_surface_get_width(s), ph = cairo_image_surface_get_height(s);
    const uint32_t first = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    const bool drawn = pw > 1 || ph > 1 || (first >> 24);  // else the one clear pixel of nothing
    cairo_surface_destroy(s);
    if (!drawn) return whole;  // too faint for the probe: the whole box is drawn
    // One probe pixel more on every side (what the probe rounds away), and a pixel more for the
    // antialiased edges.
    auto at = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
    PixelBox b{at(std::floor((px - 1) / probe * sx) - 1, whole.x0, whole.x1),
               at(std::floor((py - 1) / probe * sy) - 1, whole.y0, whole.y1),
               at(std::ceil((px + pw + 1) / probe * sx) + 1, whole.x0, whole.x1),
               at(std::ceil((py + ph + 1) / probe * sy) + 1, whole.y0, whole.y1)};
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return whole;
    return b;
}

namespace {
// The document drawn into a new raster of w × h pixels through the scale, shifted by (tx, ty)
// pixels, its root laid out in the viewport; null when it cannot be drawn.
cairo_surface_t* paintDocument(RsvgHandle* h, int w, int hgt, double tx, double ty, double sx, double sy,
                               const RsvgRectangle& viewport, GError** err) {
    cairo_surface_t* s = newRasterSurface(w, hgt);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, sx, sy);
    bool ok = rsvg_handle_render_document(h, cr, &viewport, err);
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    return s;
}
}  // namespace

cairo_surface_t* ArtCache::drawDocument(RsvgHandle* h, const ArtSource& art, double sx, double sy, PixelBox box,
                                        GError** err) {
    // The document is stretched to the art's box; the surface holds the box's pixels from
    // (x0, y0), whole pixels away, so that every pixel is drawn as in the whole raster.
    return paintDocument(h, box.x1 - box.x0, box.y1 - box.y0, -box.x0, -box.y0, sx, sy,
                         RsvgRectangle{0, 0, art.width, art.height}, err);
}

cairo_surface_t* ArtCache::drawCropped(const ArtSource& art, double sx, double sy, PixelBox box) {
    const std::string text = croppedDocument(art, sx, sy, box);
    if (text.empty()) return nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
    if (!h) return nullptr;
    const int w = box.x1 - box.x0, hgt = box.y1 - box.y0;
    cairo_surface_t* s = paintDocument(h, w, hgt, 0, 0, sx, sy, RsvgRectangle{0, 0, w / sx, hgt / sy}, nullptr);
    g_object_unref(h);
    return s;
}

namespace {
// The value of an attribute of a start tag, or nothing.
std::optional<std::string_view> attributeOf(std::string_view tag, std::string_view name) {
    for (size_t p = tag.find(name); p != std::string_view::npos; p = tag.find(name, p + 1)) {
        size_t q = p + name.size();
        while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
        if (!std::isspace(static_cast<unsigned char>(tag[p - 1])) || q >= tag.size() || tag[q] != '=') continue;
        ++q;
        while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return std::nullopt;
        const size_t close = tag.find(tag[q], q + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(q + 1, close - q - 1);
    }
    return std::nullopt;
}

// Where the root element's start tag begins, past the declaration, comments and doctype.
std::optional<size_t> rootStart(std::string_view svg) {
    size_t at = 0;
    for (;;) {
        while (at < svg.size() && std::isspace(static_cast<unsigned char>(svg[at]))) ++at;
        std::string_view rest = svg.substr(at);
        size_t skip = std::string_view::npos;
        if (rest.substr(0, 2) == "<?") skip = rest.find("?>"), skip += skip != std::string_view::npos ? 2 : 0;
        else if (rest.substr(0, 4) == "<!--") skip = rest.find("-->"), skip += skip != std::string_view::npos ? 3 : 0;
        else if (rest.substr(0, 4) == "<svg") return at;
        else return std::nullopt;  // a doctype, or no SVG root
        if (skip == std::string_view::npos) return std::nullopt;
        at += skip;
    }
}
}  // namespace

std::string ArtCache::croppedDocument(const ArtSource& art, double sx, double sy, PixelBox box) {
    const std::string_view svg = art.svg;
    // A style sheet might pick the root out by its place; text is laid out on the viewport's
    // grid, and would move by a fraction of a pixel.
    if (svg.find("<style") != std::string_view::npos || svg.find("<text") != std::string_view::npos) return {};
    auto start = rootStart(svg);
    if (!start) return {};
    const size_t end = svg.find('>', *start);
    if (end == std::string_view::npos) return {};
    const std::string_view tag = svg.substr(*start, end - *start);
    if (tag.size() < 5 || !std::isspace(static_cast<unsigned char>(tag[4]))) return {};
    // Nested, the root takes the place its width and height give it, at (0, 0): that is the
    // art's box when they are the box's own size and nothing else moves it.
    for (const char* moves : {"x", "y", "transform"})
        if (attributeOf(tag, moves)) return {};
    auto sizeIs = [&](const char* name, double size) {
        auto v = attributeOf(tag, name);
        if (!v) return false;
        std::string_view n = *v;
        if (n.size() > 2 && n.substr(n.size() - 2) == "px") n.remove_suffix(2);
        double d = 0;
        return readDecimal(n, d) && std::abs(d - size) <= 1e-6 * std::max(1.0, size);
    };
    if (!sizeIs("width", art.width) || !sizeIs("height", art.height)) return {};
    const double x = box.x0 / sx, y = box.y0 / sy, w = (box.x1 - box.x0) / sx, h = (box.y1 - box.y0) / sy;
    std::string out(svg.substr(0, *start));
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + formatDecimal(w) + "\" height=\"" + formatDecimal(h) +
           "\" viewBox=\"" + formatDecimal(x) + " " + formatDecimal(y) + " " + formatDecimal(w) + " " + formatDecimal(h) +
           "\" preserveAspectRatio=\"none\">";
    out += svg.substr(*start);
    out += "</svg>";
    return out;
}

bool ArtCache::paintsAtInnerEdge(cairo_surface_t* s, PixelBox box, PixelBox whole) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    auto alpha = [&](int c, int r) { return reinterpret_cast<const uint32_t*>(data + size_t(r) * stride)[c] >> 24; };
    auto rowPaints = [&](int r) {
        for (int c = 0; c < w; ++c)
            if (alpha(c, r)) return true;
        return false;
    };
    auto columnPaints = [&](int c) {
        for (int r = 0; r < h; ++r)
            if (alpha(c, r)) return true;
        return false;
    };
    return (box.y0 > whole.y0 && rowPaints(0)) || (box.y1 < whole.y1 && rowPaints(h - 1)) ||
           (box.x0 > whole.x0 && columnPaints(0)) || (box.x1 < whole.x1 && columnPaints(w - 1));
}

cairo_surface_t* ArtCache::trimmed(cairo_surface_t* s, int& x, int& y) {
    x = y = 0;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    auto row = [&](int r) { return reinterpret_cast<const uint32_t*>(data + size_t(r) * stride); };
    auto clearRow = [&](int r) {
        const uint32_t* p = row(r);
        for (int c = 0; c < w; ++c)
            if (p[c] >> 24) return false;
        return true;
    };
    int top = 0, bottom = h;
    while (top < h && clearRow(top)) ++top;
    if (top == h) {  // nothing drawn at all: one clear pixel stands for it
        cairo_surface_destroy(s);
        return newRasterSurface(1, 1);
    }
    while (bottom > top && clearRow(bottom - 1)) --bottom;
    int left = w, right = 0;
    for (int r = top; r < bottom; ++r) {
        const uint32_t* p = row(r);
        int c = 0;
        while (c < left && !(p[c] >> 24)) ++c;
        left = std::min(left, c);
        c = w;
        while (c > right && !(p[c - 1] >> 24)) --c;
        right = std::max(right, c);
    }
    // A margin of less than a tenth of the pixels is kept: a copy would gain nothing.
    const double kept = double(right - left) * double(bottom - top);
    if (kept > 0.9 * double(w) * double(h)) return s;
    cairo_surface_t* t = newRasterSurface(right - left, bottom - top);
    const int tstride = cairo_image_surface_get_stride(t);
    unsigned char* to = cairo_image_surface_get_data(t);
    for (int r = top; r < bottom; ++r)
        std::memcpy(to + size_t(r - top) * tstride, row(r) + left, size_t(right - left) * 4);
    cairo_surface_mark_dirty(t);
    cairo_surface_destroy(s);
    x = left, y = top;
    return t;
}

void ArtCache::beginPreparation() {
    for (auto& [k, e] : entries_) e.awaitingShow = false;
}

void ArtCache::makeRoom(size_t incoming) {
    if (bytes_ + underWayBytes_ + incoming <= budget_) return;
    std::vector<std::pair<uint64_t, Key>> old;
    for (auto& [k, e] : entries_)
        if (evictable(e)) old.emplace_back(e.lastUsed, k);
    dropOldest(old, incoming);
}

void ArtCache::dropOldest(std::vector<std::pair<uint64_t, Key>>& old, size_t incoming) {
    std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [used, k] : old) {
        if (bytes_ + underWayBytes_ + incoming <= budget_) break;
        auto it = entries_.find(k);
        bytes_ -= it->second.bytes;
        cairo_surface_destroy(it->second.raster.surface);
        entries_.erase(it);
    }
}

bool ArtCache::makeRoomSparingRound(size_t incoming) {
    if (bytes_ + underWayBytes_ + incoming <= budget_) return true;
    std::vector<std::pair<uint64_t, Key>> old;
    size_t freeable = 0;
    for (auto& [k, e] : entries_)
        if (evictable(e) && e.prefetchRound != prefetchRound_) old.emplace_back(e.lastUsed, k), freeable += e.bytes;
    // Nothing goes for art that would not fit even then.
    if (bytes_ - freeable + underWayBytes_ + incoming > budget_) return false;
    dropOldest(old, incoming);
    return true;
}

void ArtCache::endFrame() {
    // Results come in before the trim so that their real size counts. The frame number moves last:
    // during the trim, pictures drawn in this frame and the one before are both kept.
    if (worker_.joinable()) adoptFinished();
    makeRoom(0);
    ++frame_;
}

}  // namespace eng
