// The window frontend: the virtual PC's screen in an SDL window, on the real clock, keys from the keyboard.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "host/frontends/frontend.h"
#include "host/frontends/sdl_keys.h"
#include "host/frontends/sdl_library.h"
#include "host/frontends/text_screen.h"
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
constexpr uint64_t FRAME_MS = 16;        // the quickest refresh
constexpr uint64_t IDLE_FRAME_MS = 500;  // the refresh while a wait goes on
constexpr int TITLE_BAR_ALLOWANCE = 64;  // the desktop's usable area still holds the window frame

uint32_t LocalHundredthsSinceMidnight() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return uint32_t((local.tm_hour * 60 + local.tm_min) * 60 + seconds) * 100 + uint32_t(now.tv_nsec / 10000000);
}

// The largest whole factor at which the 640 x 480 screen fits the desktop.
int FittingScale(const SdlLibrary& sdl) {
    SDL_Rect usable;
    if (sdl.getDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = std::min(usable.w / SCREEN_WIDTH, (usable.h - TITLE_BAR_ALLOWANCE) / SCREEN_HEIGHT);
    return scale < 1 ? 1 : scale;
}

// Xlib ends the process with status 1 when the connection to the X server
// breaks, and 1 means "no VBE" here. Its handler for that is replaced in the
// copy of Xlib that SDL loaded, when there is one.
void ReportLostDisplay() {
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
        set([](void*) -> int {
            std::fputs("pixmora: lost the connection to the display\n", stderr);
            _exit(EXIT_NO_DISPLAY);
        });
    }
    dlclose(xlib);
}

class WindowFrontend final : public Frontend {
public:
    explicit WindowFrontend(const SdlLibrary& sdl) : sdl(&sdl) {}

    ~WindowFrontend() override {
        if (texture) sdl->destroyTexture(texture);
        if (renderer) sdl->destroyRenderer(renderer);
        if (window) sdl->destroyWindow(window);
        sdl->quit();
    }

    bool Open(int scale, std::string& error) {
        // Ctrl+C in the terminal stays a plain interrupt rather than a closed window.
        sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl->setHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        if (sdl->init(SDL_INIT_VIDEO) != 0) {
            error = sdl->getError();
            return false;
        }
        ReportLostDisplay();
        // Without a reachable display SDL falls back to drivers that show nothing.
        std::string driver = sdl->getCurrentVideoDriver();
        if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
            error = "no display could be reached";
            return false;
        }
        if (scale == 0) scale = FittingScale(*sdl);
        window = sdl->createWindow("Pixmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * scale,
                                   SCREEN_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
        if (window) renderer = sdl->createRenderer(window, -1, 0);
        if (!renderer) {
            error = sdl->getError();
            return false;
        }
        sdl->startTextInput();
        return true;
    }

    int Run(const Card& card, const Options& options, ProgramEntry program) override {
        Options windowed = options;
        windowed.clockStart = LocalHundredthsSinceMidnight();
        uint64_t start = sdl->getTicks64();
        windowed.realClock = [this, start] { return uint32_t((sdl->getTicks64() - start) / 10); };
        windowed.pollHook = [this] { Poll(); };
        return RunProgram(card, windowed, program);
    }

private:
    // Every keyboard poll: take the window's events, show the screen now and
    // then, and rest a millisecond so that waiting does not keep a core busy.
    // The program draws only between its waits, so the screen needs showing
    // when a wait begins; within one it is refreshed only slowly.
    void Poll() {
        SDL_Event event;
        while (sdl->pollEvent(&event)) {
            if (event.type == SDL_QUIT) closed = true;
            if (event.type == SDL_WINDOWEVENT) stale = true;
            if (event.type == SDL_KEYDOWN) {
                DosKey key;
                if (DosKeyForKeyDown(event.key.keysym.sym, event.key.keysym.mod, key)) PushKey(key.ascii, key.scan);
            }
            if (event.type == SDL_TEXTINPUT)
                for (const DosKey& key : DosKeysForText(event.text.text)) PushKey(key.ascii, key.scan);
        }
        if (closed && TextColumns() != 0) {
            // In text mode only the wait after "VESA not supported" can be
            // going on: a key ends it, with the status of that path.
            if (!closeKeySent) PushKey(27, 0x01);
            closeKeySent = true;
        } else if (closed) {
            // As Esc at the menu: back to text mode, normal end.
            ReturnToTextMode();
            throw ProgramExit{0};
        }
        size_t waits = TimedWaitStartTimes().size();
        if (waits != waitsShown) stale = true;
        uint64_t now = sdl->getTicks64();
        if (now - lastFrame >= (stale ? FRAME_MS : IDLE_FRAME_MS)) {
            lastFrame = now;
            waitsShown = waits;
            stale = false;
            Present();
        }
        sdl->delay(1);
    }

    void Present() {
        Screen screen = VisibleScreen();
        if (screen.width == 0) screen = CurrentTextScreen();
        if (!texture || screen.width != textureWidth || screen.height != textureHeight) {
            if (texture) sdl->destroyTexture(texture);
            texture = sdl->createTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                         screen.height);
            textureWidth = screen.width;
            textureHeight = screen.height;
        }
        sdl->updateTexture(texture, nullptr, screen.rgb.data(), screen.width * 4);
        // A smaller screen (the 640 x 400 text screen) sits in the middle of the 640 x 480 area.
        int areaWidth = std::max(screen.width, SCREEN_WIDTH), areaHeight = std::max(screen.height, SCREEN_HEIGHT);
        sdl->renderSetLogicalSize(renderer, areaWidth, areaHeight);
        SDL_Rect place{(areaWidth - screen.width) / 2, (areaHeight - screen.height) / 2, screen.width, screen.height};
        sdl->setRenderDrawColor(renderer, 0, 0, 0, 255);
        sdl->renderClear(renderer);
        sdl->renderCopy(renderer, texture, nullptr, &place);
        sdl->renderPresent(renderer);
    }

    const SdlLibrary* sdl;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    uint64_t lastFrame = 0;
    size_t waitsShown = 0;  // timed waits begun when the screen was last shown
    bool stale = true;
    bool closed = false;
    bool closeKeySent = false;
};

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend(int scale, std::string& error) {
    const SdlLibrary* sdl = LoadSdl(error);
    if (!sdl) return nullptr;
    auto frontend = std::make_unique<WindowFrontend>(*sdl);
    if (!frontend->Open(scale, error)) return nullptr;
    return frontend;
}

}  // namespace vpc
