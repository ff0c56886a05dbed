#pragma once
// Command-line options of the account: the backend's address, the login proof modes and the
// platform stand-ins (social user, advert outcome, UTC clock), and the scripted UI driver. They
// register themselves with the client's command line and take effect as they are parsed.
#include <string>
#include <vector>

namespace golf::app {

struct AccountOptions {
    std::string login;          // --login guest|social|platform
    std::string until;          // --until home
    double timeout = 30.0;      // --timeout S (wall seconds)
    std::string uiScript;       // --ui-script FILE ("-": standard input)
    std::string shotsDir = ".";  // --shots-dir DIR

    static AccountOptions& Current();
};

}  // namespace golf::app
