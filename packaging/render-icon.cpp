// Draws the game's SVG icon as square PNG files, one for each size asked for:
//   render-icon ICON.svg OUTDIR 16 32 48 ...   writes OUTDIR/16.png, OUTDIR/32.png, ...
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // The count includes the program's own name, so 4 means an icon, a folder and at least one
    // size. Exit code 2 stands for bad arguments, 1 for a failure to load, draw or write.
    if (argc < 4) {
        std::fprintf(stderr, "usage: render-icon ICON.svg OUTDIR SIZE...\n");
        return 2;
    }
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(argv[1], &err);
    if (!h) {
        std::fprintf(stderr, "render-icon: %s: %s\n", argv[1], err ? err->message : "unreadable");
        return 1;
    }
    int rc = 0;
    // The first failure ends the loop through rc, but PNG files already written for earlier sizes
    // stay.
    for (int i = 3; i < argc && rc == 0; ++i) {
        // atoi gives 0 for text that does not start with a number, so such words fail the range
        // check below.
        int size = std::atoi(argv[i]);
        if (size < 1 || size > 4096) {
            std::fprintf(stderr, "render-icon: not a size: %s\n", argv[i]);
            rc = 2;
            break;
        }
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(s);
        RsvgRectangle box{0, 0, double(size), double(size)};
        if (!rsvg_handle_render_document(h, cr, &box, &err)) {
            std::fprintf(stderr, "render-icon: %s\n", err ? err->message : "cannot draw");
            rc = 1;
        }
        cairo_destroy(cr);
        std::string out = std::string(argv[2]) + "/" + std::to_string(size) + ".png";
        // A failed drawing skips the write but still reaches the release of the surface.
        if (rc == 0 && cairo_surface_write_to_png(s, out.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "render-icon: cannot write %s\n", out.c_str());
            rc = 1;
        }
        cairo_surface_destroy(s);
    }
    g_object_unref(h);
    return rc;
}
