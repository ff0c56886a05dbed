#pragma once
// A course scene's round: the in-game UI group, the camera controller on the main camera, the
// golfer, ball and seat templates, the round controller and the network manager. A course scene
// started directly then plays a test round on a local host.
#include "engine/core/Engine.h"

namespace golf::content {

// How the course scenes of an engine seat their player: by default a person plays the seat; with
// `computerGolfer` the computer golfer plays it (the headless bot's --golfer computer).
struct RoundSeatOptions : engine::System {
    bool computerGolfer = false;
};

// Adds the round's objects to a course already built in the active scene.
void SetupRoundScene();
// Registers the networked classes of a round (once per process; safe to repeat).
void RegisterRoundNetworkClasses();
// Draws the round's UI art into the sprite library (once).
void RegisterRoundSprites();

}  // namespace golf::content
