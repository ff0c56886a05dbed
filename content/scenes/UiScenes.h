#pragma once
// Scene builders of the first scene ("Intro") and of "MainScene" as far as the UI layer goes:
// the screen group, the start-up logo with its progress bar, the loading overlay and the stock
// popups.

namespace golf {
class ErrorPopup;
}
namespace engine {
class GameObject;
}

namespace golf::content {

// The common error popup (title, message, confirm and refuse buttons) under `parent`, hidden.
golf::ErrorPopup* MakeErrorPopup(engine::GameObject* parent);

// Registers "Intro" and "MainScene" with engine::SceneManager.
void RegisterUiScenes();

void BuildIntroScene();
void BuildMainScene();

}  // namespace golf::content
