#pragma once
// What the network manager tells the matchmaking screen: the opponent was found (the screen shows
// it, counts the pot and then lets the course load), and the search starts again after the other
// player left. Without such a screen (a course started directly, a test) the course loads at once.
#include <functional>

#include "game/gameplay/RoundServices.h"
#include "game/network/MatchRecords.h"

namespace golf {

class IMatchScreenHost {
public:
    virtual ~IMatchScreenHost() = default;
    // `enterScene` runs once the screen has shown the pairing; it may never run when the screen
    // goes away first (then the network manager's own time-outs apply).
    virtual void OnOpponentFound(const ProfileSnapshot& other, std::function<void()> enterScene) = 0;
    virtual void OnSearchRestart() = 0;
};

inline IMatchScreenHost* MatchScreenHost() { return FindCached<IMatchScreenHost>(); }

}  // namespace golf
