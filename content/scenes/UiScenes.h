#pragma once
// Scene builders of the first scene ("Intro") and of "MainScene" as far as the UI layer goes:
// the screen group, the start-up logo with its progress bar, the loading overlay and the stock
// popups.

namespace golf::content {

// Registers "Intro" and "MainScene" with engine::SceneManager.
void RegisterUiScenes();

void BuildIntroScene();
void BuildMainScene();

}  // namespace golf::content
