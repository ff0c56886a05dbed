#pragma once
// The bot's single-play games: how many, how each end popup is left, and whether they start from
// the home screen after a sign-in (--login) or on the course itself.
#include <functional>
#include <string>

#include "content/courses/RoundBot.h"
#include "engine/core/Engine.h"

namespace golf::app {

// True when the single-play games start from the home screen (a --login was given).
bool SingleGamesFromHome();
// Plays the games of --games on `tee` in `engine`, whose first scene is loaded (the home scene
// when SingleGamesFromHome, else the course); every line goes to `emit`. Exit code 0 when they
// all ended (and, from home, home was reached again), 1 when stuck, 3 on a sign-in stop.
int RunSingleGames(engine::Engine& engine, const content::RoundBot::Settings& round, const std::string& tee,
                   float secondsLimit, const std::function<void()>& onFrame,
                   const std::function<void(const std::string&)>& emit);

}  // namespace golf::app
