#pragma once
// Pictures of the match screens, drawn by code into the sprite library: the roulette's portraits,
// the coin pile, the win and draw badges, the reward chest, the speech bubble and the emoticons.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace golf::content {

// The match screens' colours and their centred labels and pictures (pictures take no taps).
inline const engine::Color kMatchGold = engine::Color::FromBytes(250, 200, 40);
inline const engine::Color kMatchLight = engine::Color::FromBytes(230, 240, 230);
engine::Text* MatchLabel(engine::GameObject* parent, const char* name, const std::string& text, engine::Vector2 pos,
                         engine::Vector2 size, int font, engine::Color color);
engine::Image* MatchPicture(engine::GameObject* parent, const char* name, const std::string& sprite, engine::Vector2 pos,
                            engine::Vector2 size, engine::Color color = engine::Color::white());

// A profile picture shown round, as its round frame holds it (a downloaded one is square): the
// picture inside a round mask of its size, named `name` + "Mask".
engine::Image* MatchRoundPicture(engine::GameObject* parent, const char* name, const std::string& sprite, engine::Vector2 pos,
                                 engine::Vector2 size);

void RegisterMatchSprites();

constexpr int kMatchPortraitCount = 6;
constexpr int kEmoticonPictureCount = 4;
std::string MatchPortraitName(int i);  // "Match/Portrait0".."Portrait5"
std::string EmoticonPictureName(int i);  // "Match/Emoticon0".."Emoticon3"

}  // namespace golf::content
