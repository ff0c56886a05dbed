#pragma once
// Registers every scene the client can load, and names the one it starts with.
#include <string>

namespace golf::app {

void RegisterGameScenes();
std::string DefaultSceneName();

}  // namespace golf::app
