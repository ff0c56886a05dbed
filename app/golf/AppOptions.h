#pragma once
// Command-line options of the game client and the modes it can run in.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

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
    std::optional<unsigned> seed;   // --seed N
    int width = 0, height = 0;      // --size WxH of the window or screenshot (0: default)
    int versionCode = 1;            // --version-code N
};

// A way of running the client. Modes register themselves from their own source files; the first
// registered mode (by priority, highest first) that wants the options runs.
// A mode that reads options of its own adds them in `options` (on the command line parser,
// `#include "app/cli/CommandLine.h"`), storing their values where its `wants` and `run` find them;
// they are listed in --help under the mode's own heading, in the order of the modes' priorities.
struct AppMode {
    AppMode(std::string name_, int priority_, std::function<bool(const AppOptions&)> wants_,
            std::function<int(const AppOptions&)> run_, std::function<void(CLI::App&)> options_ = {})
        : name(std::move(name_)), priority(priority_), wants(std::move(wants_)), run(std::move(run_)),
          options(std::move(options_)) {}
    std::string name;
    int priority = 0;
    std::function<bool(const AppOptions&)> wants;
    std::function<int(const AppOptions&)> run;
    std::function<void(CLI::App&)> options;
};

std::vector<AppMode>& Modes();
struct ModeRegistrar {
    explicit ModeRegistrar(AppMode mode) { Modes().push_back(std::move(mode)); }
};

// Options that several modes read (a backend address, say), added by the file that owns them.
// `order` places their heading in --help among the modes' (higher first, like priorities).
struct OptionSet {
    std::string heading;
    int order = 0;
    std::function<void(CLI::App&)> options;
};
std::vector<OptionSet>& OptionSets();
struct OptionsRegistrar {
    explicit OptionsRegistrar(OptionSet set) { OptionSets().push_back(std::move(set)); }
};

// Prepares the process: data folder, version code, log switch. Every mode calls it first.
void PrepareProcess(const AppOptions& options);

}  // namespace golf::app
