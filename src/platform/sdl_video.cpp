// The desktop backend's window and screen: the indexed 640 x 480 framebuffer
// and the colour registers, presented in an SDL2 window at any size, with the
// title, the help over the screen and the screenshot. The drawing calls keep
// the window alive, so that a computation shows as it runs and can be
// interrupted without knowing about any of this.
#include <SDL.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/help_overlay.h"
#include "platform/platform.h"
#include "platform/scale.h"
#include "platform/sdl_backend.h"

namespace {

enum {
    DRAWS_PER_CLOCK_CHECK = 4096,  // drawing calls between looks at the clock
    PRESENT_SHARE = 20,            // while drawing, presenting takes at most 1/20 of the time
    REGISTER_WRITE_NS = 1000000,   // a register write takes about 1 ms
    TITLE_MS = 250,                // the title changes at most four times a second
    STATUS_SIZE = 512,
    HELP_SIZE = 4096,
};

uint8_t framebuffer[SCREEN_WIDTH * SCREEN_HEIGHT];
uint8_t registers[256 * 3];
uint32_t register_colours[256];  // the registers as 8-bit ARGB, for presenting

SDL_Window *window;
SDL_Renderer *renderer;
SDL_Texture *texture;
SDL_Texture *upscaled;  // the crisp whole-number copy that is reduced smoothly
int upscaled_factor;
char screen_error[256] = "no screen";
bool video_started;

// Drawing calls so far; the window is presented when it changed, and the
// clock is looked at only every DRAWS_PER_CLOCK_CHECK of them.
unsigned long draw_calls;
unsigned long presented_at_draw = ~0UL;
bool colours_changed;
Uint32 last_service_ms;
Uint32 last_present_ms;
Uint32 present_interval_ms = SDL_FRAME_MS;  // grows where presenting is slow (software GL)

struct timespec next_register_time;

// The title: the program's status, or a screenshot's notice for a while.
char status_text[STATUS_SIZE] = "";
char notice_text[STATUS_SIZE] = "";
Uint32 notice_until_ms;
char shown_title[STATUS_SIZE + 8] = "ORX";
Uint32 title_set_ms;

// The help over the screen.
char help_text[HELP_SIZE] = "ORX";
HelpFont help_font;
bool help_open;

// ---- presenting ----------------------------------------------------------------------

void update_register_colour(int reg) {
    const uint8_t *rgb = &registers[3 * reg];
    register_colours[reg] = 0xFF000000u | (uint32_t(widen_colour(rgb[0])) << 16) |
                            (uint32_t(widen_colour(rgb[1])) << 8) | widen_colour(rgb[2]);
    colours_changed = true;
}

ScreenPlace current_place(void) {
    int width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
    if (renderer != nullptr)
        SDL_GetRendererOutputSize(renderer, &width, &height);
    return place_screen(width, height);
}

// The whole-number copy exists in the size the place needs; false when it
// cannot be had (the screen is then reduced straight from 1x).
bool prepare_upscaled(int factor) {
    if (upscaled != nullptr && upscaled_factor == factor)
        return true;
    if (upscaled != nullptr)
        SDL_DestroyTexture(upscaled);
    upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor);
    upscaled_factor = factor;
    if (upscaled == nullptr)
        return false;
    SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
    return true;
}

// A whole scale is drawn straight; any other size is first scaled up by a
// whole number (nearest) and then reduced (linear) to the place.
void copy_to_window(void) {
    ScreenPlace place = current_place();
    SDL_Rect to{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (place.whole || !prepare_upscaled(place.upscale) ||
        SDL_SetRenderTarget(renderer, upscaled) != 0) {
        SDL_RenderCopy(renderer, texture, nullptr, &to);
        return;
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, upscaled, nullptr, &to);
}

void present(void) {
    if (renderer == nullptr)
        return;
    Uint64 start = SDL_GetPerformanceCounter();
    void *pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
            const uint8_t *source = &framebuffer[y * SCREEN_WIDTH];
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                row[x] = register_colours[source[x]];
        }
        if (help_open)
            draw_help_overlay(static_cast<uint32_t *>(pixels), pitch / 4, register_colours,
                              help_text, help_font);
        SDL_UnlockTexture(texture);
    }
    copy_to_window();
    SDL_RenderPresent(renderer);
    presented_at_draw = draw_calls;
    colours_changed = false;
    Uint64 took_ms = (SDL_GetPerformanceCounter() - start) * 1000 / SDL_GetPerformanceFrequency();
    present_interval_ms = SDL_max(static_cast<Uint32>(SDL_FRAME_MS), static_cast<Uint32>(took_ms * PRESENT_SHARE));
    last_present_ms = SDL_GetTicks();
}

inline void count_draw(void) {
    if (++draw_calls % DRAWS_PER_CLOCK_CHECK == 0)
        sdl_service_window();
}

// ---- opening -------------------------------------------------------------------------------

int starting_scale(void) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    // Leave room for the window's title bar and border.
    int scale = SDL_min((usable.w - 16) / SCREEN_WIDTH, (usable.h - 48) / SCREEN_HEIGHT);
    return SDL_max(scale, 1);
}

void remember_error(void) {
    std::snprintf(screen_error, sizeof screen_error, "%s", SDL_GetError());
}

bool create_window(Uint32 renderer_flags) {
    int scale = starting_scale();
    window = SDL_CreateWindow("ORX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr)
        return false;
    renderer = SDL_CreateRenderer(window, -1, renderer_flags | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(window, -1, renderer_flags);
    if (renderer == nullptr)
        return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                SCREEN_WIDTH, SCREEN_HEIGHT);
    if (texture == nullptr)
        return false;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    // Only now: an OpenGL renderer makes the X11 window afresh, and the
    // size hints given before it are lost with the old one.
    SDL_SetWindowMinimumSize(window, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_SetWindowTitle(window, shown_title);
    return true;
}

void destroy_window(void) {
    if (upscaled)
        SDL_DestroyTexture(upscaled);
    upscaled = nullptr;
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

bool window_less(const char *driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// A closed terminal ends the program as Ctrl+C and kill do: SIGHUP is
// passed on as SIGTERM, which SDL's own handler turns into a quit event (so
// that unfinished saves are discarded), unless SIGHUP was ignored from the
// start (nohup) or has a handler already.
void hang_up(int) { raise(SIGTERM); }

void follow_sigterm_on_sighup(void) {
    struct sigaction term {}, hangup {};
    if (sigaction(SIGTERM, nullptr, &term) == 0 && term.sa_handler != SIG_DFL && term.sa_handler != SIG_IGN &&
        sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_DFL)
        signal(SIGHUP, hang_up);
}

// What a user without a desktop is told, in place of SDL's own words.
const char no_display[] =
    "no display to open a window on: the explorer needs a desktop (X11 or Wayland); "
    "orxtool works without one (orxtool --help)";

bool set_in_environment(const char *name) {
    const char *value = SDL_getenv(name);
    return value != nullptr && value[0] != 0;
}

// The display SDL is to open, unless a driver is asked for by name: none
// without DISPLAY and WAYLAND_DISPLAY, and then SDL is not even started
// (its Wayland probe prints complaints of its own); X11 alone with DISPLAY
// alone, so that an X display that cannot be reached is not followed by a
// search for a Wayland one.
bool choose_video_driver(void) {
    if (set_in_environment("SDL_VIDEODRIVER"))
        return true;
    bool x11 = set_in_environment("DISPLAY"), wayland = set_in_environment("WAYLAND_DISPLAY");
    if (!x11 && !wayland)
        return false;
    if (!wayland)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return true;
}

// Without a display SDL falls back to a driver that shows nothing; the
// program would then wait for keys no one can type. Such a driver is taken
// only when asked for by name.
bool start_video(void) {
    if (video_started)
        return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!choose_video_driver()) {
        SDL_SetError("%s", no_display);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
        SDL_SetError("%s (%s)", no_display, reason);
        return false;
    }
    follow_sigterm_on_sighup();
    if (window_less(SDL_GetCurrentVideoDriver()) && !set_in_environment("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("%s", no_display);
        return false;
    }
    video_started = true;
    return true;
}

// ---- pacing of single register writes -------------------------------------------------------

long nanoseconds_until(const struct timespec &t, const struct timespec &now) {
    return (t.tv_sec - now.tv_sec) * 1000000000L + (t.tv_nsec - now.tv_nsec);
}

void advance(struct timespec *t, long ns) {
    t->tv_nsec += ns;
    t->tv_sec += t->tv_nsec / 1000000000L;
    t->tv_nsec %= 1000000000L;
}

// Each write ends about 1 ms after the one before, measured from a deadline
// that is carried forward, so that sleeping's coarseness does not add up.
void pace_register_write(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (nanoseconds_until(next_register_time, now) < -REGISTER_WRITE_NS)
        next_register_time = now;  // after a pause: start afresh, no catching up
    advance(&next_register_time, REGISTER_WRITE_NS);
    sdl_service_window();
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_register_time, nullptr) == EINTR) {
    }
}

}  // namespace

// ---- what the other files of the backend ask -----------------------------------------------

bool sdl_window_open(void) { return window != nullptr; }

void sdl_redraw_window(void) { presented_at_draw = ~0UL; }

void sdl_present_if_changed(void) {
    if (draw_calls != presented_at_draw || colours_changed)
        present();
}

void sdl_service_window(void) {
    Uint32 now = SDL_GetTicks();
    if (now - last_service_ms < SDL_FRAME_MS)
        return;
    last_service_ms = now;
    sdl_pump_events();
    if (now - last_present_ms >= present_interval_ms)
        sdl_present_if_changed();
}

void sdl_toggle_fullscreen(void) {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl_redraw_window();
}

// The title follows the status at most every TITLE_MS; a notice stands in
// for the status until it expires.
void sdl_refresh_title(void) {
    Uint32 now = SDL_GetTicks();
    if (now - title_set_ms < TITLE_MS)
        return;
    bool notice = notice_text[0] != 0 && static_cast<Sint32>(notice_until_ms - now) > 0;
    const char *text = notice ? notice_text : status_text;
    char title[sizeof shown_title];
    std::snprintf(title, sizeof title, text[0] != 0 ? "ORX - %s" : "ORX", text);
    if (std::strcmp(title, shown_title) == 0)
        return;
    std::memcpy(shown_title, title, sizeof title);
    SDL_SetWindowTitle(window, shown_title);
    title_set_ms = now;
}

// A window position (in the window's own units, which high-DPI drawables
// multiply) as a screen pixel, through the same place the drawing uses.
bool sdl_window_to_screen(int wx, int wy, int *x, int *y) {
    int window_w, window_h, out_w, out_h;
    SDL_GetWindowSize(window, &window_w, &window_h);
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0 || window_w <= 0 || window_h <= 0)
        return false;
    double px = (wx + 0.5) * out_w / window_w, py = (wy + 0.5) * out_h / window_h;
    return screen_point_at(place_screen(out_w, out_h), px, py, x, y);
}

bool sdl_help_open(void) { return help_open; }

void sdl_show_help(bool open) {
    help_open = open;
    sdl_redraw_window();
}

// ---- screen -----------------------------------------------------------------------------------

bool platform_open_screen(int attempt) {
    if (!start_video()) {
        remember_error();
        return false;
    }
    Uint32 flags = attempt == 0 ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    if (!create_window(flags)) {
        remember_error();
        destroy_window();
        return false;
    }
    sdl_start_input();
    for (int reg = 0; reg < 256; ++reg)
        update_register_colour(reg);
    present();
    last_service_ms = SDL_GetTicks();
    return true;
}

const char *platform_screen_error(void) { return screen_error; }

void platform_close_screen(void) {
    destroy_window();
    if (video_started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started = false;
}

void put_pixel(int x, int y, uint8_t colour) {
    if (static_cast<unsigned>(x) < SCREEN_WIDTH && static_cast<unsigned>(y) < SCREEN_HEIGHT)
        framebuffer[y * SCREEN_WIDTH + x] = colour;
    count_draw();
}

uint8_t get_pixel(int x, int y) {
    if (static_cast<unsigned>(x) < SCREEN_WIDTH && static_cast<unsigned>(y) < SCREEN_HEIGHT)
        return framebuffer[y * SCREEN_WIDTH + x];
    return 0;
}

void platform_line(int x1, int y1, int x2, int y2, uint8_t colour) {
    draw_line_by_pixels(x1, y1, x2, y2, colour);
}

void platform_bar(int x1, int y1, int x2, int y2, uint8_t colour) {
    fill_bar(framebuffer, x1, y1, x2, y2, colour);
    count_draw();
}

void set_colour_register(int reg, uint8_t red, uint8_t green, uint8_t blue) {
    if (reg < 0 || reg > 255)
        return;
    const uint8_t rgb[3] = {red, green, blue};
    store_registers(registers, rgb, reg, 1);
    update_register_colour(reg);
    pace_register_write();
}

void set_colour_registers(const uint8_t *rgb, int first, int count) {
    store_registers(registers, rgb, first, count);
    for (int reg = SDL_max(first, 0); reg < SDL_min(first + count, 256); ++reg)
        update_register_colour(reg);
    sdl_service_window();
}

// ---- the window around the screen --------------------------------------------------------------

void platform_screenshot(void) {
    if (!save_screenshot(framebuffer, registers, notice_text, sizeof notice_text))
        std::fprintf(stderr, "orx: %s\n", notice_text);
    notice_until_ms = SDL_GetTicks() + SCREENSHOT_NOTICE_MS;
    title_set_ms = 0;  // the notice shows at once
}

void platform_set_status(const char *text) {
    std::snprintf(status_text, sizeof status_text, "%s", text);
}

void platform_set_help(const char *text) {
    std::snprintf(help_text, sizeof help_text, "%s", text);
    if (help_open)
        sdl_redraw_window();
}

void platform_set_font(const uint8_t *glyphs, int count) { help_font = HelpFont{glyphs, count}; }

void platform_set_clipboard(const char *text) {
    if (SDL_SetClipboardText(text) != 0)
        std::fprintf(stderr, "orx: nothing copied: %s\n", SDL_GetError());
}
