// The game client: `golf` opens the game; `golf --headless` runs it without a window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/golf/AppOptions.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "BuildInfo.h"

namespace golf::app {

std::vector<AppMode>& Modes() {
    static std::vector<AppMode> modes;
    return modes;
}

void PrepareProcess(const AppOptions& o) {
    if (!o.dataDir.empty()) engine::DataFolder::SetPath(o.dataDir);
    engine::Device::SetVersionCode(o.versionCode);
}

}  // namespace golf::app

namespace {

const char* kUsage =
    "usage: golf [options]\n"
    "  --headless            run without a window (simulated time)\n"
    "  --seconds N           simulated seconds of a headless run (default 5)\n"
    "  --realtime            let frames take real time in a headless run\n"
    "  --scene NAME          the scene to start with\n"
    "  --data-dir DIR        the persistent data folder (default $XDG_DATA_HOME/golf)\n"
    "  --screenshot FILE     render with the software renderer and write a PNG\n"
    "  --at SECONDS          the moment of the screenshot (default 0)\n"
    "  --size WxH            window or screenshot size in pixels\n"
    "  --course NAME         the course of a shot (with --shot)\n"
    "  --shot SIDE,RATE,ARROW  play one shot and print its result as JSON\n"
    "  --wind X,Y,Z          wind of the shot\n"
    "  --seed N              seed of the random source\n"
    "  --version-code N      the build's version code (default 1)\n"
    "  --version             print the version and exit\n"
    "  --help                print this text and exit\n";

bool ParseDouble(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s;
}

bool ParseInt(const char* s, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end && *end == '\0' && end != s;
}

int UsageError(const std::string& what) {
    std::fprintf(stderr, "golf: %s\n%s", what.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using golf::app::AppOptions;
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char*& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("golf %s\n", GOLF_APP_VERSION);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--seconds") {
            if (!value(v) || !ParseDouble(v, o.seconds) || o.seconds < 0) return UsageError("--seconds needs a number >= 0");
        } else if (a == "--at") {
            if (!value(v) || !ParseDouble(v, o.at) || o.at < 0) return UsageError("--at needs a number >= 0");
        } else if (a == "--seed") {
            long n;
            if (!value(v) || !ParseInt(v, n) || n < 0) return UsageError("--seed needs a whole number >= 0");
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--version-code") {
            long n;
            if (!value(v) || !ParseInt(v, n) || n < 0) return UsageError("--version-code needs a whole number >= 0");
            o.versionCode = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v) || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                return UsageError("--size needs WxH");
        } else if (a == "--data-dir") {
            if (!value(v)) return UsageError("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--scene") {
            if (!value(v)) return UsageError("--scene needs a name");
            o.scene = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return UsageError("--screenshot needs a file");
            o.screenshot = v;
        } else if (a == "--course") {
            if (!value(v)) return UsageError("--course needs a name");
            o.course = v;
        } else if (a == "--shot") {
            if (!value(v)) return UsageError("--shot needs SIDE,RATE,ARROW");
            o.shot = v;
        } else if (a == "--wind") {
            if (!value(v)) return UsageError("--wind needs X,Y,Z");
            o.wind = v;
        } else {
            return UsageError("unknown option '" + a + "'");
        }
    }
    auto modes = golf::app::Modes();
    std::stable_sort(modes.begin(), modes.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
    for (auto& m : modes)
        if (m.wants(o)) {
            golf::app::PrepareProcess(o);
            return m.run(o);
        }
    return UsageError("nothing to run with these options");
}
