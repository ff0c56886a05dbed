#pragma once
// A course's match part: the map rows (turn time, arrow speed, wind rules) of the match maps
// played on it, read from the "match" object of the course file. Both seats of a match play
// from the course's one tee named as the map.
#include <optional>
#include <string>
#include <vector>

#include "game/core/MapRows.h"

namespace golf::content {

// The "match" object's map rows of a course file's text; an empty list when the course has no
// "match" object, nothing (and `error` naming the fault) when a row does not read.
std::optional<std::vector<MapDetaile>> ParseMatchMaps(const std::string& courseText, std::string& error);

// Every course file's match rows added to the game settings (each map once), so that a match
// map can be selected as soon as the players are paired, before its course has loaded.
void LoadMatchMaps();

// The course scene of a match was built: its rows are known, and a match under way on one of
// its maps selects its row again (it may have been paired before the rows were read).
void SetupMatchCourse();

}  // namespace golf::content
