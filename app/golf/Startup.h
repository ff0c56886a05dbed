#pragma once
// The one start-up path of every run mode: the same content (sprites, sounds, scenes, courses) in
// every engine; the modes differ only in how frames are shown and how time passes.
#include <string>

#include "app/golf/AppOptions.h"
#include "engine/core/Engine.h"

namespace engine {
class SoftwareRenderer;
class WindowRenderer;
}  // namespace engine

namespace golf::app {

// Where the frames go: nowhere, into an image for a PNG, or into a desktop window.
enum class RendererKind { Null, Software, Window };
// How time passes: frames as fast as they are computed, or paced to the wall clock.
enum class ClockKind { Simulated, RealTime };

struct Presentation {
    RendererKind renderer = RendererKind::Null;
    ClockKind clock = ClockKind::Simulated;
    int width = 0, height = 0;  // of the image or window; 0 takes the renderer's default
    bool drawEveryFrame = true; // software renderer: off draws only when the mode asks
};

// What start-up made for a mode to use; the engine owns all of it.
struct StartedGame {
    engine::SoftwareRenderer* image = nullptr;   // with RendererKind::Software
    engine::WindowRenderer* window = nullptr;    // with RendererKind::Window
    bool audible = false;                        // a sound device plays (else sounds are only recorded)
};

// Every frame of a run lasts this long in engine time; the real-time clock waits out the rest.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Makes `engine` a game engine: the random seed, the sprites and sounds of the content folder
// (read once per process), input, the renderer of `p` (a window also opens the sound device),
// every play request logged, the scenes, a sound manager in every scene that lacks one with the
// buttons' sounds routed to it, and the clock of `p`. A closed window asks the engine to quit.
// False, logged, when the window cannot open.
bool StartGame(engine::Engine& engine, const AppOptions& o, const Presentation& p, StartedGame& out);

// Loads --scene or the default first scene; false, logged, when no scene has that name.
bool LoadFirstScene(engine::Engine& engine, const AppOptions& o);

}  // namespace golf::app
