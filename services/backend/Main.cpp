// golf-backend: the game backend server.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "app/cli/CommandLine.h"
#include "services/backend/Backend.h"
#include "services/backend/HttpServer.h"
#include "engine/platform/ContentDir.h"

using namespace golf::backend;

namespace {

// Settles the server's settings, checks its input files and then runs the server until SIGINT or
// SIGTERM. The data folder comes from XDG_DATA_HOME, then HOME, then the current folder, and an
// empty variable counts as unset. main parses the options, loads the title data and any extra
// catalog rows into BackendOptions, and only then builds Backend and, on top of it, HttpServer.
// Signals are blocked before those two exist; a separate thread waits for one and calls Stop,
// which ends the blocking Serve in main.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/golf";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/golf";
    return ".";
}

}  // namespace

int main(int argc, char** argv) {
    int port = 47100;
    std::string db, dataDir = DefaultDataDir();
    std::string titlePath = engine::ContentPath("backend/title-data.json");
    uint64_t seed = 0;
    bool testClock = false;
    std::string catalogExtraPath;
    CLI::App app("The game backend: HTTP and JSON on 127.0.0.1 over one SQLite file.", "golf-backend");
    golf::cli::Prepare(app);
    golf::cli::AddPort(app, port, "listen on 127.0.0.1:N (default 47100; 0 picks a free port)");
    app.add_option("--db", db, "SQLite database (default <data dir>/backend.db)")->type_name("FILE");
    app.add_option("--data-dir", dataDir, "data folder (default $XDG_DATA_HOME/golf)")
        ->type_name("DIR");
    app.add_option("--title-data", titlePath,
                   "title data JSON object (default: the shipped one)")
        ->type_name("FILE");
    golf::cli::AddSeed(app, seed, "seed of the box and shop draws (default: random)");
    app.add_flag("--test-clock", testClock, "enable the /Admin/ operations (tests only)");
    app.add_option("--catalog-extra", catalogExtraPath, "add the catalog rows of a JSON array (tests only; needs --test-clock)")
        ->type_name("FILE");
    if (auto code = golf::cli::Parse(app, argc, argv)) return *code;
    if (!catalogExtraPath.empty() && !testClock) {
        std::cerr << "golf-backend: --catalog-extra is for tests only and needs --test-clock\n";
        return 2;
    }
    // The data folder is created only when it is used: with --db given, --data-dir has no effect
    // and no folder is made. A failure to create it is kept in ec and does not end the program
    // here.
    if (db.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        db = dataDir + "/backend.db";
    }

    BackendOptions options;
    options.dbPath = db;
    options.seed = seed;
    if (!catalogExtraPath.empty()) {
        std::ifstream in(catalogExtraPath);
        if (!in) {
            std::cerr << "golf-backend: cannot read the extra catalog rows " << catalogExtraPath << "\n";
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        // With exceptions turned off, a syntax error comes back as a discarded value. It is thrown
        // again inside the try so that bad JSON and bad rows from ParseCatalogRows share one
        // message and exit code 2.
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        try {
            if (j.is_discarded()) throw std::runtime_error("not JSON");
            options.catalogExtra = ParseCatalogRows(j);
        } catch (const std::exception& e) {
            std::cerr << "golf-backend: extra catalog rows " << catalogExtraPath << ": " << e.what() << "\n";
            return 2;
        }
    }
    {
        std::ifstream in(titlePath);
        if (!in) {
            std::cerr << "golf-backend: cannot read title data " << titlePath << "\n";
            return 1;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            std::cerr << "golf-backend: title data " << titlePath << " is not a JSON object\n";
            return 1;
        }
        // Title data is a flat map from key to text, so a number or a nested object is refused
        // with its key named; structured values have to be JSON written inside a string.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!it->is_string()) {
                std::cerr << "golf-backend: title data value of '" << it.key() << "' is not a string\n";
                return 1;
            }
        options.titleData = j;
    }

    // Signals are taken by a thread of their own so that stopping the server runs outside a
    // signal handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // A new thread inherits the signal mask of its creator. Blocking here, before Backend and
    // HttpServer are built, keeps later threads from taking SIGINT or SIGTERM with the default
    // action, which would kill the process at once.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    Clock clock;
    try {
        // The order of declaration matters: server refers to backend, and backend to clock, so
        // they must be destroyed in the reverse order.
        Backend backend(options, clock);
        HttpServer server(backend, testClock);
        int bound = server.Bind(port);
        if (bound <= 0) {
            std::cerr << "golf-backend: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        // Prints the bound port and not the requested one, since port 0 lets the system choose.
        // The flush is needed because stdout to a pipe is buffered, and a parent process waiting
        // for this line would not see it.
        std::printf("golf-backend listening on 127.0.0.1:%d\n", bound);
        std::fflush(stdout);
        std::thread signals([&] {
            int sig = 0;
            sigwait(&set, &sig);
            server.Stop();
        });
        signals.detach();
        server.Serve();
    } catch (const std::exception& e) {
        std::cerr << "golf-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
