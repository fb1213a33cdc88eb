// One start of a program on an X display, timed from exec to the moment its
// window is on the screen with its content painted.
//
//   startup_probe [options] -- PROGRAM [ARGS...]
//
// The probe watches the root window for the first MapNotify, then reads the
// screen rectangle where the window shows (from the root window, so what is
// read is what a person would see) every --poll-us until it equals a picture
// taken earlier, once the same program had settled. At that moment it reads
// the program's peak resident memory (VmHWM) from /proc, prints one line of
// figures and ends the program.
//
//   --rect X,Y,W,H        the screen rectangle to read (default 99,90,428,315)
//   --reference FILE      the settled picture, a binary PPM (P6)
//   --save-reference      take the picture instead: wait for the window, wait
//                         until the rectangle has not changed for --settle-ms,
//                         and write it to --reference
//   --settle-ms N         (default 1500)
//   --poll-us N           pause between two reads of the rectangle (default 1000)
//   --timeout-ms N        give up after this long (default 20000)
//
// Output, one line of key=value pairs (times in milliseconds since exec):
//   map_ms     the first MapNotify on the root window
//   first_ms   the first read that differs from the empty screen
//   painted_ms the first read equal to the reference
//   hwm_kb rss_kb  VmHWM and VmRSS of the program when painted_ms was taken
//   reads      how many times the rectangle was read
// The exit status is 0 when the picture was matched, 2 on a time-out.
//
// Only the core X protocol is used (libxcb), so nothing but libxcb1-dev is
// needed to build it.

#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int x = 99, y = 90, w = 428, h = 315;
    std::string reference;
    bool saveReference = false;
    int settleMs = 1500;
    int pollUs = 1000;
    int timeoutMs = 20000;
    std::vector<char*> program;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "startup_probe: %s\n", message.c_str());
    std::exit(1);
}

Options Parse(int argc, char** argv) {
    Options o;
    int i = 1;
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= argc) Fail(std::string(name) + " needs a value");
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            for (++i; i < argc; ++i) o.program.push_back(argv[i]);
            break;
        }
        if (a == "--rect") {
            if (std::sscanf(value("--rect").c_str(), "%d,%d,%d,%d", &o.x, &o.y, &o.w, &o.h) != 4 || o.w <= 0 ||
                o.h <= 0)
                Fail("--rect wants X,Y,W,H");
        } else if (a == "--reference") {
            o.reference = value("--reference");
        } else if (a == "--save-reference") {
            o.saveReference = true;
        } else if (a == "--settle-ms") {
            o.settleMs = std::stoi(value("--settle-ms"));
        } else if (a == "--poll-us") {
            o.pollUs = std::stoi(value("--poll-us"));
        } else if (a == "--timeout-ms") {
            o.timeoutMs = std::stoi(value("--timeout-ms"));
        } else {
            Fail("unknown option " + a);
        }
    }
    if (o.program.empty()) Fail("no program given after --");
    if (o.reference.empty()) Fail("--reference FILE is needed");
    o.program.push_back(nullptr);
    return o;
}

// The rectangle as packed RGB, three bytes a pixel.
using Picture = std::vector<std::uint8_t>;

class Screen {
public:
    explicit Screen(const Options& o) : m_o(o) {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c)) Fail("cannot open the display (is DISPLAY set?)");
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int n = 0; n < screenNumber; ++n) xcb_screen_next(&it);
        m_screen = it.data;
        if (m_screen->root_depth != 24) Fail("the screen's depth must be 24 (Xvfb -screen 0 WxHx24)");
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    ~Screen() { xcb_disconnect(m_c); }

    // Whether a window was mapped on the root window since the last call.
    bool Mapped() {
        bool mapped = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) mapped = true;
            std::free(e);
        }
        if (xcb_connection_has_error(m_c)) Fail("lost the display");
        return mapped;
    }

    Picture Read() {
        const auto cookie =
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, static_cast<std::int16_t>(m_o.x),
                          static_cast<std::int16_t>(m_o.y), static_cast<std::uint16_t>(m_o.w),
                          static_cast<std::uint16_t>(m_o.h), ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(m_c, cookie, nullptr),
                                                                           &std::free);
        if (!reply) Fail("could not read the screen (is the rectangle on the screen?)");
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        const int length = xcb_get_image_data_length(reply.get());
        const std::size_t pixels = static_cast<std::size_t>(m_o.w) * static_cast<std::size_t>(m_o.h);
        if (static_cast<std::size_t>(length) < pixels * 4) Fail("unexpected image format (want 32 bits a pixel)");
        Picture p(pixels * 3);
        // Depth 24 in 32-bit pixels, least significant byte first on x86: B, G, R, pad.
        for (std::size_t i = 0; i < pixels; ++i) {
            p[i * 3 + 0] = data[i * 4 + 2];
            p[i * 3 + 1] = data[i * 4 + 1];
            p[i * 3 + 2] = data[i * 4 + 0];
        }
        return p;
    }

private:
    const Options& m_o;
    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

void WritePpm(const std::string& path, const Options& o, const Picture& p) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << o.w << ' ' << o.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    if (!out) Fail("cannot write " + path);
}

Picture ReadPpm(const std::string& path, const Options& o) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (!in || magic != "P6" || max != 255) Fail(path + " is not a binary PPM");
    if (w != o.w || h != o.h) Fail(path + " is not the size of --rect");
    Picture p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    in.read(reinterpret_cast<char*>(p.data()), static_cast<std::streamsize>(p.size()));
    if (!in) Fail(path + " is cut short");
    return p;
}

struct Memory {
    long hwmKb = -1;
    long rssKb = -1;
};

Memory ReadMemory(pid_t pid) {
    Memory m;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) m.hwmKb = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return m;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    for (int n = 0; n < 200; ++n) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    Screen screen(o);

    std::optional<Picture> reference;
    if (!o.saveReference) reference = ReadPpm(o.reference, o);

    // The window of an earlier run may still be on the screen for a moment
    // after that program ended: wait until the rectangle no longer shows it.
    const Picture empty = [&] {
        const auto until = Clock::now() + std::chrono::seconds(2);
        Picture p = screen.Read();
        while (reference && p == *reference && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            p = screen.Read();
        }
        return p;
    }();
    screen.Mapped();  // forget what happened before the start

    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (const int err = posix_spawn(&pid, o.program[0], nullptr, nullptr, o.program.data(), environ); err != 0)
        Fail(std::string("cannot start ") + o.program[0] + ": " + std::strerror(err));

    const auto deadline = start + std::chrono::milliseconds(o.timeoutMs);
    const auto pause = std::chrono::microseconds(o.pollUs);
    std::optional<Clock::time_point> mapAt, firstAt, paintedAt;
    Memory memory;
    long reads = 0;
    Picture last;
    Clock::time_point lastChange{};
    int exitStatus = 2;

    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "startup_probe: %s ended before its window was painted\n", o.program[0]);
            return 1;
        }
        if (!mapAt) {
            if (screen.Mapped()) {
                mapAt = Clock::now();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
        }
        Picture p = screen.Read();
        const Clock::time_point now = Clock::now();
        ++reads;
        if (!firstAt && p != empty) firstAt = now;
        if (o.saveReference) {
            if (p != last) {
                last = std::move(p);
                lastChange = now;
            } else if (firstAt && Ms(lastChange, now) >= o.settleMs) {
                WritePpm(o.reference, o, last);
                paintedAt = lastChange;
                memory = ReadMemory(pid);
                exitStatus = 0;
                break;
            }
        } else if (p == *reference) {
            paintedAt = now;
            memory = ReadMemory(pid);
            exitStatus = 0;
            break;
        }
        std::this_thread::sleep_for(pause);
    }
    End(pid);

    auto field = [&](const std::optional<Clock::time_point>& t) {
        std::ostringstream s;
        if (t) {
            s.setf(std::ios::fixed);
            s.precision(2);
            s << Ms(start, *t);
        } else {
            s << "none";
        }
        return s.str();
    };
    std::printf("map_ms=%s first_ms=%s painted_ms=%s hwm_kb=%ld rss_kb=%ld reads=%ld\n", field(mapAt).c_str(),
                field(firstAt).c_str(), field(paintedAt).c_str(), memory.hwmKb, memory.rssKb, reads);
    if (exitStatus != 0) std::fprintf(stderr, "startup_probe: timed out before the picture matched\n");
    return exitStatus;
}
