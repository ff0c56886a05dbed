/*
 * Plays a rewarded video with the sound muted, then restores the sound and restarts the game.
 */
#include "game/ui/SinglePopupActions.h"

#include "engine/core/Log.h"

namespace golf {

void SinglePopupActions::MuteAndShowAdvert(const std::string& who, std::function<void(bool)> done) const {
    if (setVolume) setVolume(0);
    // The advert function receives a copy, so done can still be called below.
    if (showAdvert && showAdvert(done)) return;
    engine::Log::Warning("[" + who + "] no advert could be shown; the game restarts without it");
    done(false);
}

void SinglePopupActions::UnmuteAndRestart(const std::string& who) const {
    if (setVolume) setVolume(1);
    if (restart) restart();
    else engine::Log::Warning("[" + who + "] no round to restart");
}

}  // namespace golf
