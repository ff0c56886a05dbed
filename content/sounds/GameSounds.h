#pragma once
// The game's sounds: a clip for every name the game plays, made in code unless a WAV file of that
// name lies in the sounds folder, and the sound manager object a scene plays them through.
#include <string>

namespace engine {
class GameObject;
}

namespace golf::content {

// Reads the WAV files of `folder` (each named after its file), then makes in code every game clip
// still missing. Safe to call again: clips already there are kept. Returns the WAV files read.
int LoadGameSounds(const std::string& folder);
// Makes in code every game clip the library lacks (what LoadGameSounds does after the files).
void MakeMissingGameSounds();

// A "SoundManager" object with its three players (effects on itself, "BGM" and "Loop" below it,
// both looping) and the game's clips, the music set on the music player. Clips missing from the
// library are logged.
engine::GameObject* BuildSoundManager();

// Routes the buttons' click sounds to the scene's sound manager; a scene without one logs the
// click it could not play.
void RouteUiSounds();

}  // namespace golf::content
