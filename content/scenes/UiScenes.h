#pragma once
// Scene builders of the first scene ("Intro") and of "MainScene" as far as the UI layer goes:
// the screen group, the start-up logo with its progress bar, the loading overlay and the stock
// popups.
#include "engine/core/Component.h"

namespace golf::content {

// Registers "Intro" and "MainScene" with engine::SceneManager.
void RegisterUiScenes();

void BuildIntroScene();
void BuildMainScene();

// Stands in for the player store's start-up load until that store exists: fills the logo's
// progress bar over `seconds`, then asks the main group to fade the logo out.
class StartupLoadStandIn : public engine::Component {
public:
    float seconds = 1.0f;
    static bool& Enabled();  // scenes built while false get no stand-in (tests, the real store)
    void Update() override;

private:
    float elapsed_ = 0;
    bool done_ = false;
};

}  // namespace golf::content
