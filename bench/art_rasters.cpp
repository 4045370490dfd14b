// Every piece of the content's art rasterised once, as the raster cache makes it, at the scales
// given (default 2, the window's 1200 × 800): the time each took, the slowest, and the total.
//   bench_art_rasters [--scale S]... [--only PREFIX] [--each] [--save DIR] [--compare DIR [--crops DIR]]
// --only keeps the art whose key starts so ("movies/"); --each prints the time of every raster,
// its whole box and what it kept.
// --save keeps every raster (its pixels and where they lie in the art's box) in DIR; --compare
// sets every raster beside the one kept in DIR, placed where each lies, and prints the largest
// and the mean difference of a channel over the art's pixels, the arts that differ most, and
// with --crops writes both pictures round the worst pixel of each of them as PNGs. Run under heaptrack for the
// peak of the heap while art is rasterised.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/backends/cairo/ArtCache.h"
#include "engine/content/ClipLibrary.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Picture {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> px;  // premultiplied ARGB, w × h
    uint32_t at(int ax, int ay) const {  // in the art's whole raster; clear outside
        ax -= x, ay -= y;
        return ax < 0 || ay < 0 || ax >= w || ay >= h ? 0 : px[size_t(ay) * w + ax];
    }
};

Picture pictureOf(const ArtCache::Raster& r) {
    Picture p{r.x, r.y, cairo_image_surface_get_width(r.surface), cairo_image_surface_get_height(r.surface), {}};
    const int stride = cairo_image_surface_get_stride(r.surface);
    const unsigned char* data = cairo_image_surface_get_data(r.surface);
    p.px.resize(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + size_t(y) * stride), p.w, p.px.begin() + size_t(y) * p.w);
    return p;
}

std::string fileName(const std::string& key, double scale) {
    std::string n = key;
    for (char& c : n)
        if (c == '/' || c == '#' || c == ',' || c == '=') c = '_';
    char s[32];
    std::snprintf(s, sizeof s, "@%g.raw", scale);
    return n + s;
}

void save(const Picture& p, const fs::path& file) {
    std::ofstream o(file, std::ios::binary);
    int32_t head[4] = {p.x, p.y, p.w, p.h};
    o.write(reinterpret_cast<const char*>(head), sizeof head);
    o.write(reinterpret_cast<const char*>(p.px.data()), std::streamsize(p.px.size() * 4));
}

bool load(const fs::path& file, Picture& p) {
    std::ifstream i(file, std::ios::binary);
    int32_t head[4];
    if (!i.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    p.x = head[0], p.y = head[1], p.w = head[2], p.h = head[3];
    p.px.resize(size_t(p.w) * p.h);
    return bool(i.read(reinterpret_cast<char*>(p.px.data()), std::streamsize(p.px.size() * 4)));
}

struct Difference {
    std::string key;
    double scale = 0;
    int max = 0;          // the largest difference of a channel
    double mean = 0;      // of a channel, over the art's whole raster
    long differing = 0;   // pixels that differ at all
    int worstX = 0, worstY = 0;
};

Difference compare(const Picture& a, const Picture& b, int fullW, int fullH) {
    Difference d;
    double sum = 0;
    for (int y = 0; y < fullH; ++y)
        for (int x = 0; x < fullW; ++x) {
            uint32_t p = a.at(x, y), q = b.at(x, y);
            if (p == q) continue;
            ++d.differing;
            for (int c = 0; c < 32; c += 8) {
                int e = std::abs(int((p >> c) & 0xFF) - int((q >> c) & 0xFF));
                sum += e;
                if (e > d.max) d.max = e, d.worstX = x, d.worstY = y;
            }
        }
    d.mean = sum / (4.0 * std::max(1.0, double(fullW) * fullH));
    return d;
}

// A crop of the picture around (cx, cy), on white, written as a PNG.
void writeCrop(const Picture& p, int cx, int cy, const fs::path& file) {
    const int side = 160, x0 = cx - side / 2, y0 = cy - side / 2;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint32_t v = p.at(x0 + x, y0 + y), a = v >> 24, out = 0xFF000000u;
            for (int c = 0; c < 24; c += 8) out |= (((v >> c) & 0xFF) + (255 - a)) << c;  // over white
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = out;
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr size_t kListed = 12;  // the arts that differ most, listed (and cropped)
    std::vector<double> scales;
    fs::path saveDir, compareDir, cropDir;
    bool each = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc) scales.push_back(std::atof(argv[++i]));
        else if (a == "--each") each = true;
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--save" && i + 1 < argc) saveDir = argv[++i];
        else if (a == "--compare" && i + 1 < argc) compareDir = argv[++i];
        else if (a == "--crops" && i + 1 < argc) cropDir = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--scale S]... [--only PREFIX] [--each] [--save DIR] [--compare DIR [--crops DIR]]\n", argv[0]);
            return 2;
        }
    }
    if (scales.empty()) scales.push_back(2);
    if (!saveDir.empty()) fs::create_directories(saveDir);
    if (!cropDir.empty()) fs::create_directories(cropDir);

    // The art alone is kept: the library goes before anything is rasterised, so that the peak
    // of the heap is what rasterising takes.
    std::vector<std::shared_ptr<const ArtSource>> arts;
    std::map<std::string, std::shared_ptr<const ArtSource>> byKey;
    {
        ClipLibrary lib;
        lib.loadDirectory(ClipLibrary::contentDirectory());
        for (auto& key : lib.artKeys())
            if (auto a = lib.art(key); a && key.rfind(only, 0) == 0) arts.push_back(a), byKey[key] = a;
    }

    int failures = 0;
    for (double scale : scales) {
        double total = 0, slowest = 0;
        std::string slowestKey;
        std::vector<Difference> diffs;
        size_t missing = 0;
        for (auto& art : arts) {
            ArtCache cache;
            cache.setBudgetBytes(size_t(1) << 30);
            double sx = scale, sy = scale;
            auto t0 = std::chrono::steady_clock::now();
            const ArtCache::Raster* r = cache.raster(*art, sx, sy);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            total += ms;
            if (ms > slowest) slowest = ms, slowestKey = art->key;
            if (!r) {
                std::printf("  %s: not drawn\n", art->key.c_str());
                ++failures;
                continue;
            }
            Picture p = pictureOf(*r);
            if (each)
                std::printf("  %8.3f ms  %5.0f x %-5.0f kept %d x %d  %s\n", ms, std::ceil(art->width * sx), std::ceil(art->height * sy),
                            p.w, p.h, art->key.c_str());
            if (!saveDir.empty()) save(p, saveDir / fileName(art->key, scale));
            if (!compareDir.empty()) {
                Picture old;
                if (!load(compareDir / fileName(art->key, scale), old)) {
                    ++missing;
                    continue;
                }
                int fullW = int(std::ceil(art->width * sx - 1e-6)), fullH = int(std::ceil(art->height * sy - 1e-6));
                Difference d = compare(old, p, fullW, fullH);
                d.key = art->key, d.scale = scale;
                diffs.push_back(d);
            }
        }
        std::printf("scale %g: %zu arts rasterised in %.1f ms (the slowest %.1f ms, %s)\n", scale, arts.size(), total,
                    slowest, slowestKey.c_str());
        if (!compareDir.empty()) {
            std::sort(diffs.begin(), diffs.end(), [](auto& a, auto& b) { return a.max != b.max ? a.max > b.max : a.mean > b.mean; });
            int maxAll = 0;
            double meanAll = 0;
            size_t same = 0;
            for (auto& d : diffs) maxAll = std::max(maxAll, d.max), meanAll += d.mean, same += d.differing == 0;
            std::printf("  compared %zu (%zu identical, %zu not kept): largest difference %d, mean %.5f a channel\n",
                        diffs.size(), same, missing, maxAll, diffs.empty() ? 0.0 : meanAll / diffs.size());
            for (size_t i = 0; i < diffs.size() && i < kListed && diffs[i].differing; ++i) {
                const Difference& d = diffs[i];
                std::printf("  %-44s max %3d mean %.5f, %ld pixels differ (worst at %d, %d)\n", d.key.c_str(), d.max,
                            d.mean, d.differing, d.worstX, d.worstY);
                if (cropDir.empty()) continue;
                // Both pictures round the worst pixel, this build's rasterised again.
                Picture old, now;
                std::string base = fileName(d.key, scale);
                load(compareDir / base, old);
                ArtCache cache;
                double sx = scale, sy = scale;
                if (const ArtCache::Raster* r = cache.raster(*byKey.at(d.key), sx, sy)) now = pictureOf(*r);
                base.resize(base.size() - 4);
                writeCrop(old, d.worstX, d.worstY, cropDir / (base + "-before.png"));
                writeCrop(now, d.worstX, d.worstY, cropDir / (base + "-after.png"));
            }
        }
    }
    return failures ? 1 : 0;
}
