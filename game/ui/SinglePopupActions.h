#pragma once
// What the single-play end popups ask of the round, the sound and the advert service. The scene
// that builds the popups fills these in; an action left empty is skipped with a log line.
#include <functional>
#include <string>

namespace golf {

struct SinglePopupActions {
    std::function<void()> restart;         // a new game on the same mode, the rule popup not shown again
    std::function<void()> returnToMain;    // the round ends and the game goes back to the main scene
    std::function<void(float)> setVolume;  // all sound: 0 mutes, 1 restores
    // Asks the first advert network for a rewarded video. False when no video could start; the
    // callback is then never called.
    std::function<bool(std::function<void(bool watched)>)> showAdvert;

    // Mutes the sound and asks for the video; `done` runs with the outcome when it ends, or at
    // once with false when none could start. `who` names the popup in the log.
    void MuteAndShowAdvert(const std::string& who, std::function<void(bool watched)> done) const;
    // The sound back and a new game, whatever the video did.
    void UnmuteAndRestart(const std::string& who) const;
};

}  // namespace golf
