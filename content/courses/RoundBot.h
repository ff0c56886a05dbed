#pragma once
// Plays a test round through the real engine input: for each planned turn it presses on the ball
// image, drags to the pull that gives the planned rate and side, and releases in the fixed step
// where the swinging arrow is nearest the planned angle; a "timeout" turn lets the timer run out.
// It reports each event as one JSON object. Frames are one fixed step each, so runs repeat.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"
#include "game/core/GameTypes.h"

namespace golf::content {

struct BotTurn {
    bool timeout = false;
    float side = 0, rate = 1.0f, arrow = 0;
    // "result:DIST:SURFACE": no shot; the turn's rest is reported as given (no physics), so that
    // the rules' arithmetic can be checked exactly.
    std::optional<std::pair<float, EFieldType>> result;
};

// A surface by its name (none, hazard, fairway, rough, road, bunker, fairway2) or its number.
std::optional<EFieldType> ParseSurface(const std::string& text);

// "SIDE,RATE,ARROW;timeout;result:DIST:SURFACE;..." -> turns; nothing (with the reason) when a
// part does not read.
std::optional<std::vector<BotTurn>> ParseBotPlan(const std::string& text, std::string& error);

class RoundBot {
public:
    struct Settings {
        std::vector<BotTurn> plan;
        float swipePixels = 0;                 // a camera swipe before each pull
        std::optional<engine::Vector3> wind;   // every turn's wind, instead of the drawn one
        // In a match the bot plays only the turns of this machine's golfer and watches the others.
        bool ownTurnsOnly = false;
        // The computer golfer plays the seat: the bot injects nothing and reports what it does.
        bool computerGolfer = false;
        // When set: a ready turn is played only once this holds (a tutorial step that allows a shot).
        std::function<bool()> mayPull = nullptr;
        // When set and true after a frame, the run ends as a round that ended.
        std::function<bool()> finished = nullptr;
        // Steps one frame (default: the engine's own step).
        std::function<void(engine::Engine&, float)> step = nullptr;
    };
    enum class Outcome { Running, Ended, Stuck };

    RoundBot(Settings settings, std::function<void(const std::string&)> emit);
    // Runs the round in the engine's active course scene, one fixed step per frame, until it ends
    // or `secondsLimit` of engine time have passed. `onFrame` runs after every frame.
    Outcome Run(engine::Engine& engine, float secondsLimit, const std::function<void()>& onFrame = {});
    static constexpr float kFrame = 0.02f;

private:
    struct Impl;
    Settings settings_;
    std::function<void(const std::string&)> emit_;
};

}  // namespace golf::content
