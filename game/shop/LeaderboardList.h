#pragma once
// The leaderboard screen's list: one board at a time (grade, best distance, total distance), its
// top entries and then those around the signed-in player, with a separator where they part.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/shop/LeaderboardRows.h"

namespace golf {

class LeaderBoardScroller : public engine::Component {
public:
    struct Board {
        std::string title, statistic;
        LeaderBoardType type = LeaderBoardType::rookie;
    };
    std::vector<Board> boards = {{"GRADE", "grade", LeaderBoardType::rookie},
                                 {"BEST", "best", LeaderBoardType::distance},
                                 {"TOTAL", "total", LeaderBoardType::distance}};
    std::vector<LeaderBoardRow> _data;
    engine::Ref<engine::ScrollRect> scroller;
    engine::Ref<engine::RectTransform> content;
    std::vector<engine::Ref<engine::GameObject>> tabMarks;  // one per board, shown on the chosen one
    std::function<void(int, const LeaderBoardRow&)> selectAction;
    int topCount = 10, aroundCount = 10;
    float barHeight = 150, separatorHeight = 90;

    void OnEnable() override;
    // Asks the backend for board `index`; the rows change when both pages have come.
    void ShowBoard(int index);
    int CurrentBoard() const { return board_; }
    void CellViewSelected(int index);
    void AddData(const std::vector<engine::backend::LeaderboardEntry>& entries, LeaderBoardType type, bool bClear,
                 bool bAddPosition);

private:
    void Rebuild();
    int board_ = 0;
    uint64_t request_ = 0;  // replies of an earlier request are dropped
    bool loaded_ = false;
};

}  // namespace golf
