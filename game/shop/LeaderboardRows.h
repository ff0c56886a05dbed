#pragma once
// The rows of a leaderboard list: player bars from backend entries, and a separator naming the
// position where the entries around the signed-in player begin when they lie beyond the top ones.
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "engine/ui/Sprite.h"

namespace golf {

enum class LeaderBoardType { none = 0, distance = 1, rookie = 2, pro = 3, champ = 4, grand = 5 };

struct LeaderBoardRow {
    bool separator = false;
    std::string position;  // a separator's text, "1,230 POSITION"
    int number = 0;        // a bar's rank (position + 1)
    std::string username, score;
    bool me = false;
    LeaderBoardType type = LeaderBoardType::none;
    std::shared_ptr<engine::Sprite> portrait;  // empty until known
    engine::backend::LeaderboardEntry entry;  // a separator's is a placeholder with no player
};

// Whether a downloaded portrait is used: at least 64 x 64 pixels (smaller ones give the default).
bool PortraitUsable(const engine::Sprite* texture);

// Appends a page of entries. Nothing for an empty page; `clear` empties the rows first. With
// `addPosition`, entries already covered by the last bar's rank are skipped, and when the first
// new rank lies beyond the last bar a separator row names it; the player at that rank then starts
// the rows after it, so no player is left out. A player already listed is not listed again.
void AddLeaderBoardRows(std::vector<LeaderBoardRow>& rows, const std::vector<engine::backend::LeaderboardEntry>& entries,
                        LeaderBoardType type, bool clear, bool addPosition, const std::string& ownBackendId);

}  // namespace golf
