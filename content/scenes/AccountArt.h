#pragma once
// Pictures of the account screens, drawn by code into the sprite library: rank tiers, default
// portraits, picture frames, item pictures by grade and class, map-card art, box and currency
// icons, tab icons.
#include <string>

#include "engine/ui/Sprite.h"

namespace golf::content {

void RegisterAccountSprites();

// Sprite names.
std::string RankSpriteName(int tier);                                     // "Account/Rank0".."Rank5"
std::string ItemSpriteName(const std::string& itemClass, int grade);       // "Account/Item/driver/2"
std::string MapCardSpriteName(const std::string& mapName);                 // "Account/Map/<name>"
// Adds a map card picture: sky, ground and a variant of the hills.
void RegisterMapCardSprite(const std::string& mapName, engine::Color sky, engine::Color ground, int variant);

}  // namespace golf::content
