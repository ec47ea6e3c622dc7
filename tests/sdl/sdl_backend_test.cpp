// The desktop backend run for real on SDL's window-less video driver: the
// two ways of opening, what reaches the window, key events as PC codes, the
// Print Screen request inside a drawing call, register pacing and the end.
#include <gtest/gtest.h>

#include <SDL.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

struct DummyVideo : ::testing::Environment {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};
const auto *dummy_video = ::testing::AddGlobalTestEnvironment(new DummyVideo);

class SdlBackend : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window-less driver has no accelerated renderer: the first
        // attempt fails with SDL's reason and the software one opens.
        EXPECT_FALSE(platform_open_screen(0));
        EXPECT_STRNE(platform_screen_error(), "");
        ASSERT_TRUE(platform_open_screen(1));
        while (key_waiting())
            read_key();
    }
    void TearDown() override {
        set_print_screen_handler(platform_screenshot);
        platform_close_screen();
    }
};

void push_key(SDL_Keycode key, Uint16 modifiers = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void push_text(const char *text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

SDL_Renderer *the_renderer() {
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window *window = SDL_GetWindowFromID(id))
            return SDL_GetRenderer(window);
    return nullptr;
}

int handler_runs;
int key_read_in_handler;
long draws_when_handled;
long draws;

// Acts as the interrupt menu does: reads a key and draws, and meanwhile the
// user presses Print Screen again, which must not start it a second time.
void menu_like_handler() {
    ++handler_runs;
    draws_when_handled = draws;
    push_key(SDLK_PRINTSCREEN);
    push_text("c");
    key_read_in_handler = read_key();
    for (int i = 0; i < 10000; ++i)
        put_pixel(i % 640, 0, 3);
    key_waiting();
}

}  // namespace

TEST_F(SdlBackend, KeyEventsBecomePcCodesOnce) {
    push_key(SDLK_UP);
    push_key(SDLK_a);         // its text event carries the character
    push_text("a");
    push_key(SDLK_KP_ENTER);
    push_key(SDLK_RETURN, KMOD_LALT);  // fullscreen, not passed on
    push_key(SDLK_F11);
    push_key(SDLK_ESCAPE);
    const int expected[] = {0, 72, 'a', 13, 27};
    for (int code : expected)
        EXPECT_EQ(read_key(), code);
    EXPECT_FALSE(key_waiting());
}

TEST_F(SdlBackend, KeysTypedWhileBusyWaitInABoundedBuffer) {
    for (int i = 0; i < 40; ++i)
        push_text("k");
    int codes = 0;
    while (key_waiting()) {
        EXPECT_EQ(read_key(), 'k');
        ++codes;
    }
    EXPECT_EQ(codes, 30);
}

TEST_F(SdlBackend, TheWindowShowsTheFramebufferThroughTheRegisters) {
    set_colour_register(5, 63, 32, 20);
    put_pixel(639, 479, 5);
    put_pixel(-5, 3, 5);  // off the screen: ignored
    EXPECT_EQ(get_pixel(639, 479), 5);
    EXPECT_EQ(get_pixel(-5, 3), 0);
    platform_bar(10, 10, 12, 11, 5);
    platform_line(20, 20, 22, 20, 5);
    push_text("x");
    read_key();  // presents while waiting
    SDL_Renderer *renderer = the_renderer();
    ASSERT_NE(renderer, nullptr);
    struct Probe {
        int x, y;
        bool lit;
    } probes[] = {{639, 479, true}, {638, 479, false}, {10, 10, true}, {12, 11, true},
                  {13, 11, false}, {20, 20, true},  {22, 20, true},   {23, 20, false}};
    for (const Probe &p : probes) {
        SDL_Rect one = {p.x, p.y, 1, 1};
        Uint32 pixel = 0;
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        EXPECT_EQ(pixel & 0xFFFFFF, p.lit ? 0xFF8251u : 0u) << p.x << "," << p.y;
    }
}

TEST_F(SdlBackend, PrintScreenSuspendsTheDrawingRunsTheHandlerOnceAndResumes) {
    handler_runs = 0;
    draws = 0;
    set_print_screen_handler(menu_like_handler);
    EXPECT_EQ(get_print_screen_handler(), menu_like_handler);
    push_key(SDLK_PRINTSCREEN);
    auto start = std::chrono::steady_clock::now();
    while (milliseconds_since(start) < 300) {
        put_pixel(static_cast<int>(draws % 640), 100, 1);
        ++draws;
    }
    EXPECT_EQ(handler_runs, 1);
    EXPECT_EQ(key_read_in_handler, 'c');
    EXPECT_GT(draws_when_handled, 0);
    EXPECT_GT(draws, draws_when_handled) << "the drawing goes on after the handler";
    // Pause asks as well: desktops often keep Print Screen for themselves.
    push_key(SDLK_PAUSE);
    push_text("d");
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(handler_runs, 2);
}

TEST_F(SdlBackend, SingleRegisterWritesArePacedButTheKeyTestAnswersAtOnce) {
    auto start = std::chrono::steady_clock::now();
    for (int reg = 1; reg <= 250; ++reg)
        set_colour_register(reg, 1, 2, 3);
    double pass = milliseconds_since(start);
    EXPECT_GE(pass, 230.0);
    EXPECT_LE(pass, 1000.0);
    push_text("z");
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(key_waiting());
    EXPECT_LT(milliseconds_since(start), 20.0);
    uint8_t block[256 * 3] = {};
    start = std::chrono::steady_clock::now();
    set_colour_registers(block, 0, 256);
    EXPECT_LT(milliseconds_since(start), 20.0);
}

// Where there is no display, SDL would fall back to a driver that shows
// nothing; the screen must then fail to open instead of waiting unseen.
TEST(SdlBackendWithoutDisplay, RefusesAWindowNoOneCanSee) {
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            bool opened = platform_open_screen(0) || platform_open_screen(1);
            const char *driver = SDL_GetCurrentVideoDriver();
            bool unseen = opened && driver != nullptr &&
                          (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
            std::fprintf(stderr, "%s\n", opened ? "opened" : platform_screen_error());
            std::_Exit(unseen || (!opened && platform_screen_error()[0] == '\0') ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Closing the window, Ctrl+C and a polite kill all end the program as Esc in
// the file menu does, even in the middle of drawing.
TEST_F(SdlBackend, ClosingTheWindowOrASignalEndsTheProgramWithStatusZero) {
    EXPECT_EXIT(
        {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            for (;;)
                put_pixel(0, 0, 1);
        },
        ::testing::ExitedWithCode(0), "");
    for (int signal_number : {SIGINT, SIGTERM})
        EXPECT_EXIT(
            {
                raise(signal_number);
                for (;;)
                    put_pixel(0, 0, 1);
            },
            ::testing::ExitedWithCode(0), "")
            << signal_number;
}

// When no screen opens, the message waits for a key on the terminal: one
// key, not a whole line ended by Enter, and the terminal is left as it was.
TEST(SdlConsoleKey, OneKeyWithoutEnterEndsTheWaitAndTheTerminalIsRestored) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    pid_t child = fork();
    if (child == 0) {
        dup2(terminal, STDIN_FILENO);
        platform_wait_console_key();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // A key, again and again, but never Enter.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        ASSERT_EQ(write(master, "x", 1), 1);
        usleep(100000);
        ended = waitpid(child, &status, WNOHANG) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "still waiting after keys without Enter";
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct termios after;
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    close(terminal);
    close(master);
}
