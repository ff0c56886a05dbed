#pragma once
// The UI's own art, drawn by code into the sprite library: logo, backdrops, panels, buttons,
// the progress bar and the spinner.
namespace golf::content {

// Adds the sprites once (again after the library was cleared).
void RegisterUiSprites();

}  // namespace golf::content
