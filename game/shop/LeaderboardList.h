#pragma once
// One board of the leaderboard screen: its top entries and then those around the signed-in
// player, with a separator where they part; portraits are downloaded once per player and kept in
// the player store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/shop/LeaderboardRows.h"

namespace golf {

class LeaderBoardScroller : public engine::Component {
public:
    std::vector<LeaderBoardRow> _data;
    engine::Ref<engine::ScrollRect> scroller;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::GameObject> emptyNote;  // shown while a loaded board has no rows
    // Run with the row index and the row when a player's bar is tapped (a separator has none).
    std::function<void(int, const LeaderBoardRow&)> selectAction;
    float barHeight = 150, separatorHeight = 90;

    void AddData(const std::vector<engine::backend::LeaderboardEntry>& entries, LeaderBoardType type, bool bClear,
                 bool bAddPosition);
    // Empties the board (a board nobody is on yet); downloads still running for it are dropped.
    void Clear();
    void CellViewSelected(int index);
    // A downloaded (or cached) picture for the bar of player `id` that AddData put at `row` in the
    // build `generation`: one for a row no longer shown is dropped (a valid picture is still
    // kept in the store's cache); a missing or small one gives the default picture and is not cached.
    void OnCompleteGetPictures(const std::string& id, int row, uint64_t generation, std::shared_ptr<engine::Sprite> texture);
    uint64_t Generation() const { return generation_; }
    int DownloadsStarted() const { return downloads_; }

private:
    void StartPortrait(size_t row);
    void Rebuild();
    void DrawPortrait(size_t row);
    std::vector<engine::Ref<engine::Image>> portraits_;  // per row, the bar's portrait image
    uint64_t generation_ = 0;                            // moves on every clearing
    int downloads_ = 0;
};

}  // namespace golf
