// The game client: `golf` opens the game; `golf --headless` runs it without a window.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/cli/CommandLine.h"
#include "app/golf/AppOptions.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "BuildInfo.h"

namespace golf::app {

// The list is built on the first call, so code that runs during another file's static
// initialisation can already add to it, whatever order the files start in.
std::vector<AppMode>& Modes() {
    static std::vector<AppMode> modes;
    return modes;
}

std::vector<OptionSet>& OptionSets() {
    static std::vector<OptionSet> sets;
    return sets;
}

// An empty folder option leaves the data folder as it was. main calls this before the chosen mode
// runs, so the mode starts with both settings in place.
void PrepareProcess(const AppOptions& o) {
    if (!o.dataDir.empty()) engine::DataFolder::SetPath(o.dataDir);
    engine::Device::SetVersionCode(o.versionCode);
}

namespace {

// The options every mode may read.
void AddCommonOptions(CLI::App& app, AppOptions& o) {
    app.add_flag("--headless", o.headless, "run without a window, on simulated time");
    cli::AddDecimal(app, "--seconds", o.seconds, "simulated seconds of a headless run (default 5)", 0.0,
                    std::numeric_limits<double>::max());
    app.add_flag("--realtime", o.realtime, "let a headless run take real time");
    app.add_option("--scene", o.scene, "the scene to start with (default \"Intro\")")->type_name("NAME");
    app.add_option("--data-dir", o.dataDir, "the persistent data folder")
        ->type_name("DIR");
    app.add_option("--screenshot", o.screenshot,
                   "draw the moment --at with the software renderer to a PNG and exit")
        ->type_name("FILE");
    cli::AddDecimal(app, "--at", o.at, "the moment of the screenshot (default 0)", 0.0,
                    std::numeric_limits<double>::max(), "SECONDS");
    app.add_option_function<std::string>(
           "--size",
           [&o](const std::string& text) { std::sscanf(text.c_str(), "%dx%d", &o.width, &o.height); },
           "window or screenshot size in pixels")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int w = 0, h = 0;
                char rest = 0;
                // The trailing %c catches extra text: "640x480" fills two values and passes,
                // "640x480p" fills three and fails, "640x" fills one and fails. The character test
                // then refuses what sscanf would accept, such as a leading space or a plus sign.
                if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) == 2 && w > 0 && h > 0 &&
                    text.find_first_not_of("0123456789x") == std::string::npos)
                    return {};
                return "'" + text + "' is not a size WxH of two whole numbers above 0";
            },
            "", "size"));
    app.add_option("--course", o.course, "the course to play (default EasyWarmUp)")->type_name("NAME");
    cli::AddSeed(app, o.seed, "seed of the random source");
    cli::AddWhole(app, "--version-code", o.versionCode, "the build's version code (default 1)", 0,
                  std::numeric_limits<int>::max());
}

// Adds a block of options and lists them under one heading in --help.
void AddUnderHeading(CLI::App& app, const std::string& heading, const std::function<void(CLI::App&)>& add) {
    if (!add) return;
    // Options are kept in the order they were added, so those from this count on belong to the
    // block. With 12 options before and 15 after, indexes 12 to 14 get the heading.
    const auto before = app.get_options().size();
    add(app);
    auto options = app.get_options([](CLI::Option*) { return true; });
    for (std::size_t i = before; i < options.size(); ++i) options[i]->group(heading);
}

}  // namespace
}  // namespace golf::app

int main(int argc, char** argv) {
    using namespace golf::app;
    AppOptions o;
    CLI::App app("The golf game: a window, or --headless without one; proof modes print JSON lines.", "golf");
    golf::cli::Prepare(app);
    app.set_version_flag("--version", std::string("golf ") + GOLF_APP_VERSION, "print the version and exit");
    AddCommonOptions(app, o);

    // A copy, so sorting leaves the registry in its own order. Modes of equal priority stay in the
    // order they registered.
    auto modes = Modes();
    std::stable_sort(modes.begin(), modes.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
    // Headings in a fixed order whatever order the files registered in: by priority, then name.
    struct Block {
        std::string heading;
        int order;
        // Points into the local modes or into the registered option sets, so neither list may grow
        // or be reordered while the blocks are in use.
        const std::function<void(CLI::App&)>* add;
    };
    std::vector<Block> blocks;
    for (auto& m : modes) blocks.push_back({m.name + " mode", m.priority, &m.options});
    for (auto& s : OptionSets()) blocks.push_back({s.heading, s.order, &s.options});
    // The higher order comes first and equal orders go by heading, so the until-home mode at 60 is
    // listed ahead of the wind options at 5.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return a.order != b.order ? a.order > b.order : a.heading < b.heading;
    });
    for (auto& b : blocks) AddUnderHeading(app, b.heading, *b.add);

    // A value from the parser ends the program with that exit code. Only past this point do the
    // options hold what the user gave, so no mode is asked before it.
    if (auto code = golf::cli::Parse(app, argc, argv)) return *code;
    // The first mode that wants the options runs alone. When several would accept them, the
    // highest priority wins.
    for (auto& m : modes)
        if (m.wants(o)) {
            PrepareProcess(o);
            int code = m.run(o);
            engine::Http::Shutdown();  // the workers end while the statics they use still exist
            return code;
        }
    return golf::cli::UsageError(app, "nothing to run with these options");
}
