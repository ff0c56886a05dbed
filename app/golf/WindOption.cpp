/*
 * Registers the --wind option during static initialisation and keeps its text unparsed; the text
 * stays empty when the option is not given.
 */
#include "app/golf/WindOption.h"

#include "app/cli/CommandLine.h"
#include "app/golf/AppOptions.h"

namespace golf::app {
namespace {
std::string g_wind;
const OptionsRegistrar kWind(OptionSet{"wind", 5, [](CLI::App& app) {
    app.add_option("--wind", g_wind, "the wind of a shot or of every bot turn: X side -1, 0 or 1; Y power; Z forward -1, 0 or 1")
        ->type_name("X,Y,Z");
}});
}  // namespace
const std::string& WindOptionText() { return g_wind; }
}  // namespace golf::app
