#pragma once
// Creates the input, tween and animator frame systems up front. A system made on first use from
// inside another system's pass (a tween started by a contact callback) would be added to the
// engine's list while it is being walked; making them at scene start avoids that.
namespace golf {

void EnsureUiSystems();

}  // namespace golf
