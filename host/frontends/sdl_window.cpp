// The window frontend: the virtual PC's screen in an SDL window, on the real clock, keys from the keyboard.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "host/frontends/frontend.h"
#include "platform/vpc/machine.h"
#include "host/frontends/sdl_keys.h"
#include "host/frontends/sdl_library.h"
#include "host/frontends/text_screen.h"

namespace vpc {

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr uint64_t kFrameMs = 16;     // the quickest refresh
constexpr uint64_t kIdleFrameMs = 500;  // the refresh while a wait goes on
constexpr int kTitleBarAllowance = 64;  // the desktop's usable area still holds the window frame

uint32_t localHundredthsSinceMidnight() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return uint32_t((local.tm_hour * 60 + local.tm_min) * 60 + seconds) * 100 + uint32_t(now.tv_nsec / 10000000);
}

// The largest whole factor at which the 640 x 480 screen fits the desktop.
int fittingScale(const SdlLibrary& sdl) {
    SDL_Rect usable;
    if (sdl.GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = std::min(usable.w / kScreenWidth, (usable.h - kTitleBarAllowance) / kScreenHeight);
    return scale < 1 ? 1 : scale;
}

// Xlib ends the process with status 1 when the connection to the X server
// breaks, and 1 means "no VBE" here. Its handler for that is replaced in the
// copy of Xlib that SDL loaded, when there is one.
void reportLostDisplay() {
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
        set([](void*) -> int {
            std::fputs("pixmora: lost the connection to the display\n", stderr);
            _exit(kExitNoDisplay);
        });
    }
    dlclose(xlib);
}

class WindowFrontend final : public Frontend {
public:
    explicit WindowFrontend(const SdlLibrary& sdl) : sdl_(&sdl) {}

    ~WindowFrontend() override {
        if (texture_) sdl_->DestroyTexture(texture_);
        if (renderer_) sdl_->DestroyRenderer(renderer_);
        if (window_) sdl_->DestroyWindow(window_);
        sdl_->Quit();
    }

    bool open(int scale, std::string& error) {
        // Ctrl+C in the terminal stays a plain interrupt rather than a closed window.
        sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl_->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        if (sdl_->Init(SDL_INIT_VIDEO) != 0) {
            error = sdl_->GetError();
            return false;
        }
        reportLostDisplay();
        // Without a reachable display SDL falls back to drivers that show nothing.
        std::string driver = sdl_->GetCurrentVideoDriver();
        if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
            error = "no display could be reached";
            return false;
        }
        if (scale == 0) scale = fittingScale(*sdl_);
        window_ = sdl_->CreateWindow("Pixmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                                   kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
        if (window_) renderer_ = sdl_->CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            error = sdl_->GetError();
            return false;
        }
        sdl_->StartTextInput();
        return true;
    }

    int run(const Card& card, const Options& options, ProgramEntry program) override {
        Options windowed = options;
        windowed.clockStart = localHundredthsSinceMidnight();
        uint64_t start = sdl_->GetTicks64();
        windowed.realClock = [this, start] { return uint32_t((sdl_->GetTicks64() - start) / 10); };
        windowed.pollHook = [this] { poll(); };
        return runProgram(card, windowed, program);
    }

private:
    // Every keyboard poll: take the window's events, show the screen now and
    // then, and rest a millisecond so that waiting does not keep a core busy.
    // The program draws only between its waits, so the screen needs showing
    // when a wait begins; within one it is refreshed only slowly.
    void poll() {
        SDL_Event event;
        while (sdl_->PollEvent(&event)) {
            if (event.type == SDL_QUIT) closed_ = true;
            if (event.type == SDL_WINDOWEVENT) stale_ = true;
            if (event.type == SDL_KEYDOWN) {
                DosKey key;
                if (dosKeyForKeyDown(event.key.keysym.sym, event.key.keysym.mod, key)) pushKey(key.ascii, key.scan);
            }
            if (event.type == SDL_TEXTINPUT)
                for (const DosKey& key : dosKeysForText(event.text.text)) pushKey(key.ascii, key.scan);
        }
        if (closed_ && textColumns() != 0) {
            // In text mode only the wait after "VESA not supported" can be
            // going on: a key ends it, with the status of that path.
            if (!closeKeySent_) pushKey(27, 0x01);
            closeKeySent_ = true;
        } else if (closed_) {
            // As Esc at the menu: back to text mode, normal end.
            returnToTextMode();
            throw ProgramExit{0};
        }
        size_t waits = timedWaitStartTimes().size();
        if (waits != waitsShown_) stale_ = true;
        uint64_t now = sdl_->GetTicks64();
        if (now - lastFrame_ >= (stale_ ? kFrameMs : kIdleFrameMs)) {
            lastFrame_ = now;
            waitsShown_ = waits;
            stale_ = false;
            present();
        }
        sdl_->Delay(1);
    }

    void present() {
        Screen screen = visibleScreen();
        if (screen.width == 0) screen = currentTextScreen();
        if (!texture_ || screen.width != textureWidth_ || screen.height != textureHeight_) {
            if (texture_) sdl_->DestroyTexture(texture_);
            texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                         screen.height);
            textureWidth_ = screen.width;
            textureHeight_ = screen.height;
        }
        sdl_->UpdateTexture(texture_, nullptr, screen.rgb.data(), screen.width * 4);
        // A smaller screen (the 640 x 400 text screen) sits in the middle of the 640 x 480 area.
        int areaWidth = std::max(screen.width, kScreenWidth), areaHeight = std::max(screen.height, kScreenHeight);
        sdl_->RenderSetLogicalSize(renderer_, areaWidth, areaHeight);
        SDL_Rect place{(areaWidth - screen.width) / 2, (areaHeight - screen.height) / 2, screen.width, screen.height};
        sdl_->SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl_->RenderClear(renderer_);
        sdl_->RenderCopy(renderer_, texture_, nullptr, &place);
        sdl_->RenderPresent(renderer_);
    }

    const SdlLibrary* sdl_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    uint64_t lastFrame_ = 0;
    size_t waitsShown_ = 0;  // timed waits begun when the screen was last shown
    bool stale_ = true;
    bool closed_ = false;
    bool closeKeySent_ = false;
};

}  // namespace

std::unique_ptr<Frontend> makeWindowFrontend(int scale, std::string& error) {
    const SdlLibrary* sdl = loadSdl(error);
    if (!sdl) return nullptr;
    auto frontend = std::make_unique<WindowFrontend>(*sdl);
    if (!frontend->open(scale, error)) return nullptr;
    return frontend;
}

}  // namespace vpc
