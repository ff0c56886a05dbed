#pragma once
// Pictures of the match screens, drawn by code into the sprite library: the roulette's portraits,
// the coin pile, the win and draw badges, the reward chest, the speech bubble and the emoticons.
#include <string>

namespace golf::content {

void RegisterMatchSprites();

constexpr int kMatchPortraitCount = 6;
constexpr int kEmoticonPictureCount = 4;
std::string MatchPortraitName(int i);  // "Match/Portrait0".."Portrait5"
std::string EmoticonPictureName(int i);  // "Match/Emoticon0".."Emoticon3"

}  // namespace golf::content
