// A small X client for the window tests: finds a window, compares or saves its contents, closes it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Windows come and go while the tree is walked (SDL makes and drops windows of its own as it
// starts): a request about one that is gone fails, and the walk goes on without it. Xlib's own
// handler would end the probe on the first BadWindow instead.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The first window below root whose name is title, searched depth first.
Window FindWindow(Display* d, Window under, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, under, &name) && name) {
        bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return under;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(d, children[i], title);
    if (children) XFree(children);
    return found;
}

bool WritePng(const char* path, int width, int height, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Picture Grab(Display* d, Window w) {
    Picture pic;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return pic;
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return pic;
    pic.width = a.width;
    pic.height = a.height;
    pic.rgb.resize(size_t(a.width) * a.height * 3);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            uint8_t* out = &pic.rgb[(size_t(y) * a.width + x) * 3];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
        }
    XDestroyImage(image);
    return pic;
}

bool ReadPng(const char* path, Picture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr) != 0;
}

// Waits until the window shows exactly the picture of the PNG file.
int Match(Display* d, Window w, const char* path, int seconds) {
    Picture want;
    if (!ReadPng(path, want)) {
        std::fprintf(stderr, "x_probe: cannot read %s\n", path);
        return 2;
    }
    size_t differ = 0;
    for (int tries = 0; tries <= seconds * 10; ++tries) {
        Picture got = Grab(d, w);
        if (got.width == want.width && got.height == want.height) {
            differ = 0;
            for (size_t i = 0; i < got.rgb.size(); i += 3)
                differ +=
                    got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] || got.rgb[i + 2] != want.rgb[i + 2];
            if (differ == 0) return 0;
        }
        usleep(100000);
    }
    std::fprintf(stderr, "x_probe: after %d s the window still differs from %s in %zu pixels\n", seconds, path, differ);
    return 1;
}

// What a window manager does when the user clicks the close button.
int Close(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
}

// Finds the window named argv[2], then does the command with it.
int Run(Display* d, const std::string& command, int argc, char** argv) {
    Window w = 0;
    for (int tries = 0; tries < 100 && !w; ++tries) {
        w = FindWindow(d, DefaultRootWindow(d), argv[2]);
        if (!w) usleep(100000);
    }
    if (!w) {
        std::fprintf(stderr, "x_probe: no window named %s\n", argv[2]);
        return 1;
    }
    if (command == "wait") {
        std::printf("%lu\n", w);
        return 0;
    }
    if (command == "shot") {
        if (argc < 4) return 2;
        Picture pic = Grab(d, w);
        return pic.width && WritePng(argv[3], pic.width, pic.height, pic.rgb) ? 0 : 1;
    }
    if (command == "match") return argc > 4 ? Match(d, w, argv[3], std::atoi(argv[4])) : 2;
    return Close(d, w);
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (argc < 3 || (command != "wait" && command != "shot" && command != "match" && command != "close")) {
        std::fprintf(stderr,
                     "usage: x_probe wait TITLE | shot TITLE FILE.png | match TITLE FILE.png SECONDS | close TITLE\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x_probe: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    int result = Run(d, command, argc, argv);
    XCloseDisplay(d);
    return result;
}
