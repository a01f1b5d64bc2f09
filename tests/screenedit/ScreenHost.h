// What the on-screen tests of the editors and dialogs share: a virtual X server, a host program
// run on it, and the window dumps (xwd) of its windows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Graphics.h"

namespace screenedit {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls `done` every 50 ms for at most `seconds`; answers whether it became true.
inline bool WaitFor(double seconds, const std::function<bool()>& done) {
    for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A child process of the test, ended (and waited for) when it goes.
struct Child {
    pid_t pid = -1;
    int status = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    [[nodiscard]] bool Ended() {
        int s = 0;
        if (pid > 0 && waitpid(pid, &s, WNOHANG) == pid) {
            pid = -1;
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        }
        return pid < 0;
    }
};

// Starts a virtual X server on a free display; gives its name (":N"), empty when it could not.
inline std::string StartXvfb(Child& server, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return why = "no pipe", "";
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               nullptr);
        _exit(127);
    }
    close(fds[1]);
    // The server writes the number and the line end in two writes: the pipe stays open until
    // the line end came, else the second write fails and the server ends.
    std::string number;
    for (auto end = Clock::now() + std::chrono::seconds(30); number.find('\n') == std::string::npos && Clock::now() < end;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // the server ended
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not start";
        return "";
    }
    number.erase(number.find('\n'));
    return ":" + number;
}

inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An X window dump (xwd, 24-bit TrueColor ZPixmap) as a bitmap.
inline bool ReadXwd(const std::string& d, Graphics::TBitmap& bitmap) {
    if (d.size() < 100) return false;
    const auto u32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(d[at])) << 24) | (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(d[at + 2])) << 8) | std::uint32_t(std::uint8_t(d[at + 3]));
    };
    const std::uint32_t header = u32(0), width = u32(16), height = u32(20), byteOrder = u32(28), bpp = u32(44),
                        perLine = u32(48), colors = u32(76);
    const std::size_t start = header + colors * 12;
    if (bpp != 32 || byteOrder != 0 || d.size() < start + std::size_t(perLine) * height) return false;
    bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t(y) * perLine + x * 4;
            const std::uint8_t b = std::uint8_t(d[at]), g = std::uint8_t(d[at + 1]), r = std::uint8_t(d[at + 2]);
            bitmap.SetPixel(static_cast<int>(x), static_cast<int>(y), Graphics::TColor(r | (g << 8) | (b << 16)));
        }
    return true;
}

}  // namespace screenedit
