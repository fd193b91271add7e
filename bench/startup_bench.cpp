// From starting a program to its first window on screen: the editor and a bare Qt Widgets window of the
// same size, each started as a process on the X display in DISPLAY (without a window manager, e.g.
// under `xvfb-run -a`). The window counts as on screen when the X server sends it its first Expose
// event, which this benchmark watches from outside; the programs are not changed for it.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// One connection for the whole run: a server such as Xvfb resets when its last client leaves, and a
// program started during the reset could not connect.
xcb_connection_t* Display() {
    static const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    xcb_connection_t* const x = connection.get();
    if (const int error = xcb_connection_has_error(x))
        throw std::runtime_error("cannot reach the X display (error " + std::to_string(error) +
                                 "): run under xvfb-run -a");
    return x;
}

// The processor time a process has used so far, in seconds (user and system).
double ProcessorTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // Fields 14 and 15; the command name in field 2 holds no spaces here.
    for (int i = 1; i < 14 && stat >> field; ++i) {
    }
    long user = 0, system = 0;
    stat >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

struct TStart {
    double Seconds;    // wall-clock time to the first window
    double Processor;  // processor time the program used until then
};

// From spawning program (with one argument, if any) to the first Expose of a top-level window of the display.
TStart TimeToFirstExpose(const char* program, const char* argument = nullptr) {
    xcb_connection_t* const x = Display();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    // Events of the program before are of no interest.
    while (xcb_generic_event_t* old = xcb_poll_for_event(x)) std::free(old);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error(std::string("cannot start ") + program);

    double seconds = -1;
    double processor = 0;
    const auto shown = [&] {
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        processor = ProcessorTime(pid);
    };
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (seconds < 0 && std::chrono::duration<double>(Clock::now() - start).count() < 30) {
        std::unique_ptr<xcb_generic_event_t, void (*)(void*)> event(xcb_poll_for_event(x), std::free);
        if (!event) {
            if (xcb_connection_has_error(x)) break;
            poll(&fd, 1, 100);
            continue;
        }
        switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                // Watch every new top-level window for exposure; one mapped before the watch began
                // counts as shown now.
                const xcb_window_t window = reinterpret_cast<xcb_create_notify_event_t*>(event.get())->window;
                mask = XCB_EVENT_MASK_EXPOSURE;
                xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &mask);
                std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> attributes(
                    xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr),
                    std::free);
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) shown();
                break;
            }
            case XCB_EXPOSE:
                shown();
                break;
            default:
                break;
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (seconds < 0) throw std::runtime_error(std::string(program) + " showed no window");
    return {seconds, processor};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration starts the bare window and then the editor, so both see the same load on the machine;
// the iteration's time is the editor's, the counters give both medians and their ratio. A third program,
// the bare window with a menu bar and a line of Chinese text, shows what showing any text costs.
void BM_StartUpSideBySide(benchmark::State& state) {
    std::vector<double> bare, mosvane, bareProcessor, mosvaneProcessor, withText;
    try {
        // Brings both programs and their libraries into the page cache.
        TimeToFirstExpose(BARE_WINDOW_PROGRAM);
        TimeToFirstExpose(MOSVANE_PROGRAM);
        for (auto _ : state) {
            const TStart b = TimeToFirstExpose(BARE_WINDOW_PROGRAM);
            const TStart m = TimeToFirstExpose(MOSVANE_PROGRAM);
            withText.push_back(TimeToFirstExpose(BARE_WINDOW_PROGRAM, "--text").Seconds);
            bare.push_back(b.Seconds);
            mosvane.push_back(m.Seconds);
            bareProcessor.push_back(b.Processor);
            mosvaneProcessor.push_back(m.Processor);
            state.SetIterationTime(m.Seconds);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["mosvane_ms"] = Median(mosvane) * 1000;
    state.counters["bare_qt_window_ms"] = Median(bare) * 1000;
    state.counters["ratio"] = Median(mosvane) / Median(bare);
    // Processor time is steadier than wall-clock time on a busy machine; shown beside it.
    state.counters["processor_ratio"] = Median(mosvaneProcessor) / Median(bareProcessor);
    std::printf("median time to first window: mosvane %.1f ms, bare Qt window %.1f ms, ratio %.2f\n",
                Median(mosvane) * 1000, Median(bare) * 1000, Median(mosvane) / Median(bare));
    state.counters["bare_window_with_text_ms"] = Median(withText) * 1000;
    std::printf("median time to first window: bare Qt window with a menu bar and Chinese text %.1f ms; "
                "mosvane over it %.2f\n",
                Median(withText) * 1000, Median(mosvane) / Median(withText));
    std::printf("median processor time until then: mosvane %.0f ms, bare Qt window %.0f ms, ratio %.2f\n",
                Median(mosvaneProcessor) * 1000, Median(bareProcessor) * 1000,
                Median(mosvaneProcessor) / Median(bareProcessor));
}
BENCHMARK(BM_StartUpSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
}  // namespace

BENCHMARK_MAIN();
