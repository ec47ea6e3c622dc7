// The desktop backend: the indexed 640 x 480 screen in an SDL2 window, the
// keyboard as a PC keyboard, and the Print Screen request. The window is kept
// alive from inside the drawing calls and key waits, so that a computation
// shows as it runs and can be interrupted without knowing about any of this.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <termios.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/sdl_keys.h"

namespace {

enum {
    DRAWS_PER_CLOCK_CHECK = 4096,  // drawing calls between looks at the clock
    FRAME_MS = 16,                 // events pumped, and at most one present, a frame
    PRESENT_SHARE = 20,            // while drawing, presenting takes at most 1/20 of the time
    REGISTER_WRITE_NS = 1000000,   // a register write takes about 1 ms
};

uint8_t framebuffer[SCREEN_WIDTH * SCREEN_HEIGHT];
uint8_t registers[256 * 3];
uint32_t register_colours[256];  // the registers as 8-bit ARGB, for presenting

SDL_Window *window;
SDL_Renderer *renderer;
SDL_Texture *texture;
char screen_error[256] = "no screen";
bool video_started;

// Drawing calls so far; the window is presented when it changed, and the
// clock is looked at only every DRAWS_PER_CLOCK_CHECK of them.
unsigned long draw_calls;
unsigned long presented_at_draw = ~0UL;
bool colours_changed;
Uint32 last_service_ms;
Uint32 last_present_ms;
Uint32 present_interval_ms = FRAME_MS;  // grows where presenting is slow (software GL)

KeyBuffer keys;

PrintScreenHandler print_screen_handler = platform_screenshot;
bool print_screen_requested;
bool handler_running;

struct timespec next_register_time;

// ---- presenting ----------------------------------------------------------------------

void update_register_colour(int reg) {
    const uint8_t *rgb = &registers[3 * reg];
    register_colours[reg] = 0xFF000000u | (uint32_t(widen_colour(rgb[0])) << 16) |
                            (uint32_t(widen_colour(rgb[1])) << 8) | widen_colour(rgb[2]);
    colours_changed = true;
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
        SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    presented_at_draw = draw_calls;
    colours_changed = false;
    Uint64 took_ms = (SDL_GetPerformanceCounter() - start) * 1000 / SDL_GetPerformanceFrequency();
    present_interval_ms = SDL_max(static_cast<Uint32>(FRAME_MS), static_cast<Uint32>(took_ms * PRESENT_SHARE));
    last_present_ms = SDL_GetTicks();
}

void present_if_changed(void) {
    if (draw_calls != presented_at_draw || colours_changed)
        present();
}

void toggle_fullscreen(void) {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    presented_at_draw = ~0UL;
}

// ---- events ------------------------------------------------------------------------------

void handle_key_down(const SDL_KeyboardEvent &event) {
    KeyMapping key = map_key_down(event.keysym.sym, event.keysym.mod);
    // Holding the window's own keys or Print Screen does not repeat them.
    if (key.action == KEY_FULLSCREEN) {
        if (!event.repeat)
            toggle_fullscreen();
    } else if (key.action == KEY_PRINT_SCREEN) {
        if (!event.repeat)
            print_screen_requested = true;
    } else {
        key_buffer_push(&keys, key);  // a full buffer drops the key, as a PC does
    }
}

void handle_event(const SDL_Event &event) {
    switch (event.type) {
    case SDL_QUIT:
        platform_exit(0);
    case SDL_KEYDOWN:
        handle_key_down(event.key);
        break;
    case SDL_TEXTINPUT: {
        int code = map_text_input(event.text.text);
        if (code >= 0)
            key_buffer_push(&keys, {KEY_PLAIN, code});
        break;
    }
    case SDL_WINDOWEVENT:
        presented_at_draw = ~0UL;  // exposed, resized, restored: draw again
        break;
    default:
        break;
    }
}

// The request runs the handler here, inside whatever call of the program
// pumped the events, as an interrupt would; the call then goes on.
void run_print_screen_request(void) {
    if (!print_screen_requested)
        return;
    print_screen_requested = false;
    deliver_print_screen(print_screen_handler, &handler_running);
}

void pump_events(void) {
    if (window == nullptr)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle_event(event);
    run_print_screen_request();
}

// From inside the program's work: events once a frame, and a present as
// often as it costs no more than a small share of the time.
void service_window(void) {
    Uint32 now = SDL_GetTicks();
    if (now - last_service_ms < FRAME_MS)
        return;
    last_service_ms = now;
    pump_events();
    if (now - last_present_ms >= present_interval_ms)
        present_if_changed();
}

inline void count_draw(void) {
    if (++draw_calls % DRAWS_PER_CLOCK_CHECK == 0)
        service_window();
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
    renderer = SDL_CreateRenderer(window, -1, renderer_flags);
    if (renderer == nullptr)
        return false;
    if (SDL_RenderSetLogicalSize(renderer, SCREEN_WIDTH, SCREEN_HEIGHT) != 0 ||
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE) != 0)
        return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                SCREEN_WIDTH, SCREEN_HEIGHT);
    return texture != nullptr;
}

void destroy_window(void) {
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

// Without a display SDL falls back to a driver that shows nothing; the
// program would then wait for keys no one can type. Such a driver is taken
// only when asked for by name.
bool start_video(void) {
    if (video_started)
        return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    if (window_less(SDL_GetCurrentVideoDriver()) && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display to open a window on");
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
    service_window();
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_register_time, nullptr) == EINTR) {
    }
}

}  // namespace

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
    SDL_StartTextInput();
    key_buffer_clear(&keys);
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
    service_window();
}

// ---- keyboard ---------------------------------------------------------------------------------

int read_key(void) {
    while (key_buffer_empty(&keys)) {
        if (window == nullptr) {
            // No window to type into: the terminal stands in, as after an
            // early failure.
            platform_wait_console_key();
            return KEY_ESC;
        }
        pump_events();
        present_if_changed();
        if (key_buffer_empty(&keys))
            SDL_WaitEventTimeout(nullptr, FRAME_MS);
    }
    return key_buffer_pop(&keys);
}

bool key_waiting(void) {
    pump_events();
    return !key_buffer_empty(&keys);
}

// ---- Print Screen -----------------------------------------------------------------------------

PrintScreenHandler get_print_screen_handler(void) { return print_screen_handler; }
void set_print_screen_handler(PrintScreenHandler handler) { print_screen_handler = handler; }

void platform_screenshot(void) {
    if (!save_screenshot(framebuffer, registers))
        std::fprintf(stderr, "orx: the screenshot could not be saved\n");
}

// ---- memory and the end -----------------------------------------------------------------------

void *far_alloc(size_t bytes) { return std::malloc(bytes); }
void far_free(void *block) { std::free(block); }

void platform_print(const char *text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A key, not a line: the terminal is taken out of line mode and echo for
// the one read (a key that sends several bytes is read whole) and then put
// back as it was.
void platform_wait_console_key(void) {
    if (!isatty(STDIN_FILENO))
        return;
    struct termios saved;
    bool keypress_mode = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (keypress_mode) {
        struct termios one_key = saved;
        one_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        one_key.c_cc[VMIN] = 1;
        one_key.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &one_key);
    }
    char bytes[16];
    while (read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno == EINTR) {
    }
    if (keypress_mode)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void platform_exit(int status) {
    discard_unfinished_writes();
    platform_close_screen();
    SDL_Quit();
    std::fflush(stdout);
    std::exit(status);
}
