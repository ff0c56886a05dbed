#pragma once
// Plays single-play games to their ends as a person does: each game's round through the round
// bot, the rule popup started, the reward-box screen tapped through, the end popup answered with
// the chosen button; then the next game (a restart, or again from the home screen) or home.
// Besides the round's lines it reports the flow: "game", "goal", "popup" (id, title, text),
// "rewardBox" (items), "endPopup" (coin, timer, advert button shown) and "home".
#include <functional>
#include <string>

#include "content/courses/RoundBot.h"

namespace golf::content {

class SingleBot {
public:
    enum class EEnd { Exit, Restart, Advert };
    struct Settings {
        RoundBot::Settings round;
        int games = 1;
        // How each game's end popup is left; after the last game the bot always leaves (exit).
        EEnd end = EEnd::Exit;
        // The tee the home screen starts again after an exit; empty when the game was not started
        // from home (the bot then ends with the first exit).
        std::string homeTee;
        // One frame of the flow after a round (the reward calls run meanwhile); a plain engine step
        // when empty.
        std::function<void(engine::Engine&, float)> step;
    };
    static std::optional<EEnd> ParseEnd(const std::string& text);

    SingleBot(Settings settings, std::function<void(const std::string&)> emit);
    // From the first game's start (the course loading or loaded) to the last game's end and, when
    // the game came from home, the home screen again.
    RoundBot::Outcome Run(engine::Engine& engine, float secondsLimit, const std::function<void()>& onFrame = {});

    // Starts the tee's game as its home-screen card does; "" when it started, else why not (no
    // such card, or its map's timed box not yet to be had, which locks the card).
    static std::string StartFromHome(const std::string& tee);
    static bool AtHome();

private:
    struct Watch;
    Settings settings_;
    std::function<void(const std::string&)> emit_;
};

}  // namespace golf::content
