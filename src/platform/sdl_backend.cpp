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
#include "platform/help_overlay.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/scale.h"
#include "platform/sdl_keys.h"

namespace {

enum {
    DRAWS_PER_CLOCK_CHECK = 4096,  // drawing calls between looks at the clock
    FRAME_MS = 16,                 // events pumped, and at most one present, a frame
    PRESENT_SHARE = 20,            // while drawing, presenting takes at most 1/20 of the time
    REGISTER_WRITE_NS = 1000000,   // a register write takes about 1 ms
    TITLE_MS = 250,                // the title changes at most four times a second
    TICK_MS = 250,                 // the program's ticker runs as often
    POINTER_IDLE_MS = 3000,        // the pointer hides after this long without moving
    MOUSE_QUEUE = 8,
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
Uint32 present_interval_ms = FRAME_MS;  // grows where presenting is slow (software GL)

KeyBuffer keys;

PrintScreenHandler print_screen_handler = platform_screenshot;
bool print_screen_requested;
bool handler_running;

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
bool swallow_text;  // the text event of the key that closed the help

Ticker ticker;
Uint32 ticked_ms;
bool ticking;

// Mouse events wait here only while read_input waits.
bool taking_mouse;
MouseEvent mouse_queue[MOUSE_QUEUE];
int mouse_head, mouse_count;
MouseEvent last_mouse;
Uint32 pointer_moved_ms;
bool pointer_shown = true;

// ---- presenting ----------------------------------------------------------------------

void redraw_window(void) { presented_at_draw = ~0UL; }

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
    redraw_window();
}

// ---- the window around the screen: title, ticker, pointer, mouse ----------------------------

// The title follows the status at most every TITLE_MS; a notice stands in
// for the status until it expires.
void refresh_title(void) {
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

void run_ticker(void) {
    Uint32 now = SDL_GetTicks();
    if (ticker == nullptr || ticking || now - ticked_ms < TICK_MS)
        return;
    ticked_ms = now;
    ticking = true;
    ticker();
    ticking = false;
}

void show_pointer(void) {
    pointer_moved_ms = SDL_GetTicks();
    if (!pointer_shown)
        SDL_ShowCursor(SDL_ENABLE);
    pointer_shown = true;
}

void hide_idle_pointer(void) {
    if (pointer_shown && SDL_GetTicks() - pointer_moved_ms >= POINTER_IDLE_MS) {
        SDL_ShowCursor(SDL_DISABLE);
        pointer_shown = false;
    }
}

// A window position (in the window's own units, which high-DPI drawables
// multiply) as a screen pixel, through the same place the drawing uses.
bool window_to_screen(int wx, int wy, int *x, int *y) {
    int window_w, window_h, out_w, out_h;
    SDL_GetWindowSize(window, &window_w, &window_h);
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0 || window_w <= 0 || window_h <= 0)
        return false;
    double px = (wx + 0.5) * out_w / window_w, py = (wy + 0.5) * out_h / window_h;
    return screen_point_at(place_screen(out_w, out_h), px, py, x, y);
}

void queue_mouse(MouseKind kind, int wx, int wy, int wheel) {
    int x, y;
    if (!taking_mouse || mouse_count == MOUSE_QUEUE || !window_to_screen(wx, wy, &x, &y))
        return;
    mouse_queue[(mouse_head + mouse_count) % MOUSE_QUEUE] = MouseEvent{kind, x, y, wheel};
    ++mouse_count;
}

MouseEvent pop_mouse(void) {
    MouseEvent event = mouse_queue[mouse_head];
    mouse_head = (mouse_head + 1) % MOUSE_QUEUE;
    --mouse_count;
    return event;
}

// ---- events ------------------------------------------------------------------------------

bool is_modifier(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

// The help is the window's: the key or click that closes it goes no further.
void close_help(void) {
    help_open = false;
    redraw_window();
}

void handle_key_down(const SDL_KeyboardEvent &event) {
    swallow_text = false;
    if (help_open) {
        if (is_modifier(event.keysym.sym))
            return;
        close_help();
        swallow_text = map_key_down(event.keysym.sym, event.keysym.mod).action == KEY_IGNORED;
        return;
    }
    if (event.keysym.sym == SDLK_F1) {
        if (!event.repeat) {
            help_open = true;
            redraw_window();
        }
        return;
    }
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
        if (swallow_text || help_open) {
            swallow_text = false;
            break;
        }
        int code = map_text_input(event.text.text);
        if (code >= 0)
            key_buffer_push(&keys, {KEY_PLAIN, code});
        break;
    }
    case SDL_MOUSEMOTION:
        show_pointer();
        break;
    case SDL_MOUSEBUTTONDOWN:
        show_pointer();
        if (help_open)
            close_help();
        else if (event.button.button == SDL_BUTTON_LEFT)
            queue_mouse(event.button.clicks >= 2 ? MOUSE_DOUBLE_CLICK : MOUSE_CLICK,
                        event.button.x, event.button.y, 0);
        break;
    case SDL_MOUSEWHEEL: {
        show_pointer();
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        int x, y;
        SDL_GetMouseState(&x, &y);
        if (notches != 0 && !help_open)
            queue_mouse(MOUSE_WHEEL, x, y, notches);
        break;
    }
    case SDL_WINDOWEVENT:
        redraw_window();  // exposed, resized, restored: draw again
        break;
    default:
        break;
    }
}

// The request runs the handler here, inside whatever call of the program
// pumped the events, as an interrupt would; the call then goes on. The keys
// typed before the request are set aside while the handler runs: the
// interrupt menu reads only what is typed after Print Screen (an Esc typed
// earlier would close it at once), and they wait afterwards as before.
void run_print_screen_request(void) {
    if (!print_screen_requested)
        return;
    print_screen_requested = false;
    if (handler_running)
        return;
    KeyBuffer typed_ahead = keys;
    key_buffer_clear(&keys);
    deliver_print_screen(print_screen_handler, &handler_running);
    key_buffer_put_back(&keys, &typed_ahead);
}

void pump_events(void) {
    if (window == nullptr)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle_event(event);
    run_print_screen_request();
    run_ticker();
    refresh_title();
    hide_idle_pointer();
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
    SDL_SetWindowMinimumSize(window, SCREEN_WIDTH, SCREEN_HEIGHT);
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

// Waits for a key, or with `mouse` also for a mouse event (INPUT_MOUSE).
static int wait_for_input(bool mouse) {
    // Clicks wait only from one read_input to the next: a screen that reads
    // keys alone answers none of them, now or later.
    if (!mouse)
        mouse_count = 0;
    taking_mouse = mouse;
    while (key_buffer_empty(&keys) && mouse_count == 0) {
        if (window == nullptr) {
            // No window to type into: the terminal stands in, as after an
            // early failure.
            taking_mouse = false;
            platform_wait_console_key();
            return KEY_ESC;
        }
        pump_events();
        present_if_changed();
        if (key_buffer_empty(&keys) && mouse_count == 0)
            SDL_WaitEventTimeout(nullptr, FRAME_MS);
    }
    taking_mouse = false;
    if (!key_buffer_empty(&keys))
        return key_buffer_pop(&keys);
    last_mouse = pop_mouse();
    return INPUT_MOUSE;
}

int read_key(void) { return wait_for_input(false); }
int read_input(void) { return wait_for_input(true); }
MouseEvent last_mouse_event(void) { return last_mouse; }

bool key_waiting(void) {
    pump_events();
    return !key_buffer_empty(&keys);
}

// ---- Print Screen -----------------------------------------------------------------------------

PrintScreenHandler get_print_screen_handler(void) { return print_screen_handler; }
void set_print_screen_handler(PrintScreenHandler handler) { print_screen_handler = handler; }

void platform_keep_alive(void) { service_window(); }

void platform_screenshot(void) {
    if (!save_screenshot(framebuffer, registers, notice_text, sizeof notice_text))
        std::fprintf(stderr, "orx: %s\n", notice_text);
    notice_until_ms = SDL_GetTicks() + SCREENSHOT_NOTICE_MS;
    title_set_ms = 0;  // the notice shows at once
}

// ---- the window around the screen --------------------------------------------------------------

void platform_set_status(const char *text) {
    std::snprintf(status_text, sizeof status_text, "%s", text);
}

void platform_set_help(const char *text) {
    std::snprintf(help_text, sizeof help_text, "%s", text);
    if (help_open)
        redraw_window();
}

void platform_set_font(const uint8_t *glyphs, int count) { help_font = HelpFont{glyphs, count}; }
void platform_set_ticker(Ticker tick) { ticker = tick; }
uint32_t platform_milliseconds(void) { return SDL_GetTicks(); }

// ---- memory and the end -----------------------------------------------------------------------

void *far_alloc(size_t bytes) { return std::malloc(bytes); }
void far_free(void *block) { std::free(block); }

void platform_print(const char *text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void platform_report(const char *text) { std::fprintf(stderr, "orx: %s\n", text); }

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
