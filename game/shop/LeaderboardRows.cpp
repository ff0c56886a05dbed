/*
 * Builds leaderboard rows from one page of backend entries at a time. Each call compares the new
 * page with the last row already present, so the top page has to be added before the page around
 * the player.
 */
#include "game/shop/LeaderboardRows.h"

#include <algorithm>

#include "game/account/PortraitDownloads.h"
#include "game/shop/ShopRules.h"

namespace golf {

bool PortraitUsable(const engine::Sprite* texture) { return PortraitDownloads::Usable(texture); }

void AddLeaderBoardRows(std::vector<LeaderBoardRow>& rows, const std::vector<engine::backend::LeaderboardEntry>& entries,
                        LeaderBoardType type, bool clear, bool addPosition, const std::string& ownBackendId) {
    if (entries.empty()) return;
    if (clear) rows.clear();
    auto listed = [&rows](const std::string& id) {
        return std::any_of(rows.begin(), rows.end(), [&](const LeaderBoardRow& r) { return !r.separator && r.entry.BackendId == id; });
    };
    if (addPosition && !rows.empty() && !rows.back().separator) {
        const auto& first = entries.front();
        if (rows.back().number < first.Position + 1) {
            LeaderBoardRow sep;
            sep.separator = true;
            sep.position = shop::Thousands(first.Position + 1) + " POSITION";
            sep.entry.Position = first.Position;  // a placeholder: the player there keeps a bar
            rows.push_back(sep);
        }
    }
    for (const auto& e : entries) {
        if (listed(e.BackendId)) continue;
        // After a last bar of rank 10, a page of ranks 5 to 15 gets no separator and adds only 11
        // to 15. A page starting at rank 1,230 gets one, and as the last row is then a separator,
        // its first entry passes this test.
        if (addPosition && !rows.empty() && !rows.back().separator && rows.back().number >= e.Position + 1) continue;
        LeaderBoardRow bar;
        bar.number = static_cast<int>(e.Position + 1);
        bar.me = e.BackendId == ownBackendId;
        bar.type = type == LeaderBoardType::distance ? LeaderBoardType::distance : LeaderBoardType::rookie;
        bar.username = e.DisplayName;
        bar.score = std::to_string(e.StatValue);
        bar.entry = e;
        rows.push_back(bar);
    }
}

}  // namespace golf
