#pragma once
// `--wind X,Y,Z`, read by the shot mode and the bot: the raw text, parsed by each mode.
#include <string>

namespace golf::app {
const std::string& WindOptionText();
}
