#pragma once
// What a match's seats tell the in-match screens: the opponent's equipment (its ball list, driver
// banner and avatar), the ball lists opened and closed on both machines, a ball picked or used up,
// and the emoticon bubbles. The screens implement IMatchItemsView; the seats send and check the
// messages (Player::SendEmoticon, Player::CallShowBallList, ...). Without such a view the
// messages are still checked and reported, and nothing is shown.
#include <string>
#include <vector>

#include "game/gameplay/RoundServices.h"
#include "game/network/MatchRecords.h"

namespace golf {

class IMatchItemsView {
public:
    virtual ~IMatchItemsView() = default;
    // The opponent's announced balls (an empty list hides its ball list), then its driver
    // banner and avatar.
    virtual void SetupOtherPlayer(const UsedItemData& items) = 0;
    // `own` is this machine's seat; otherwise the opponent's.
    virtual void ShowBallList(bool own) = 0;
    virtual void HideBallList(bool own) = 0;
    virtual void SetSelectedCard(bool own, const std::string& itemId) = 0;
    // The opponent used up its last ball of this item.
    virtual void RemoveOtherUseBall(const std::string& itemId) = 0;
    // The balls the opponent's list offers now (the computer golfer chooses among them).
    virtual std::vector<std::string> OtherBallIds() const = 0;
    // How many emoticon choices there are; an index outside [0, count) is dropped.
    virtual int EmoticonCount() const = 0;
    // `playerIndex` 0: this machine's bubble, 1: the opponent's.
    virtual void ShowEmoticon(int index, int playerIndex) = 0;
};

inline IMatchItemsView* MatchItemsView() { return FindCached<IMatchItemsView>(); }

// The emoticon choices when no screen says otherwise.
inline constexpr int kDefaultEmoticonCount = 4;

}  // namespace golf
