#pragma once
// PNG files in and out (SDL2_image): screenshots and the sprites in content/sprites/.
#include <memory>
#include <string>

#include "engine/render/Raster.h"
#include "engine/ui/Sprite.h"

namespace engine {

bool SavePng(const RenderImage& img, const std::string& path);
// Null (with a log line) when the file is missing or not an image.
std::shared_ptr<Sprite> LoadPngSprite(const std::string& path, const std::string& name);
// An image file's bytes (a download) as a sprite; null (with a log line) when they are no image.
std::shared_ptr<Sprite> DecodeImageSprite(const std::string& bytes, const std::string& name);
// Adds every *.png under `folder` to the SpriteLibrary, named by its path below the folder
// without ".png" ("FX/Spark"); returns how many were added. Sprites already there are kept.
int LoadSpriteFolder(const std::string& folder);

}  // namespace engine
