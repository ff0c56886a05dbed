#pragma once
// Command-line options of the game client and the modes it can run in.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace golf::app {

struct AppOptions {
    bool headless = false;
    bool realtime = false;
    double seconds = 5.0;           // --seconds: simulated time of a headless run
    std::string dataDir;            // --data-dir
    std::string scene;              // --scene: the scene to start with
    std::string screenshot;         // --screenshot FILE
    double at = 0.0;                // --at SECONDS: moment of the screenshot
    std::string course;             // --course NAME
    std::string shot;               // --shot SIDE,RATE,ARROW (raw text; the shot mode parses it)
    std::string wind;               // --wind X,Y,Z
    std::optional<unsigned> seed;   // --seed N
    int width = 0, height = 0;      // --size WxH of the window or screenshot (0: default)
    int versionCode = 1;            // --version-code N
};

// A way of running the client. Modes register themselves from their own source files; the first
// registered mode (by priority, highest first) that wants the options runs.
struct AppMode {
    std::string name;
    int priority = 0;
    std::function<bool(const AppOptions&)> wants;
    std::function<int(const AppOptions&)> run;
};

std::vector<AppMode>& Modes();
struct ModeRegistrar {
    explicit ModeRegistrar(AppMode mode) { Modes().push_back(std::move(mode)); }
};

// Prepares the process: data folder, version code, log switch. Every mode calls it first.
void PrepareProcess(const AppOptions& options);

}  // namespace golf::app
