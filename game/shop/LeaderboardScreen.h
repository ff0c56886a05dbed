#pragma once
// The leaderboard screen: the grade board, the two record boards (best and total distance) and
// the friends board, each in its own list that keeps what it showed last; a tapped bar opens that
// player's profile. A reply that comes after another board was asked for is dropped.
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/account/HomeScreens.h"
#include "game/shop/LeaderboardList.h"

namespace golf {

class LeaderBoardScroller;
struct PlayerInfo;

class UILeaderboard : public engine::Component {
public:
    enum class EBoard { Grade = 0, Best = 1, Total = 2, Friend = 3 };
    using Entries = std::vector<engine::backend::LeaderboardEntry>;

    // The contents of each board (its list and what sits around it); the active one shows.
    engine::Ref<engine::GameObject> gradeContents, recordContents, friendContents;
    engine::Ref<engine::GameObject> bestHeading, totalHeading;
    engine::Ref<engine::GameObject> connectPrompt, friendBoard;
    std::vector<engine::Ref<engine::GameObject>> tabMarks;  // grade, records, friends: shown on the chosen tab
    engine::Ref<engine::GameObject> bestMark, totalMark;     // the record tab's two choices
    engine::Ref<engine::Image> rankImage;
    engine::Ref<LeaderBoardScroller> leaderBoardScrollerGrade, leaderBoardScrollerBest, leaderBoardScrollerTotal,
        leaderBoardScrollerFriend;
    std::optional<Entries> LeaderboardTop, LeaderboardAroundPlayer;
    bool isLongHit = false, isAddUp = false;
    std::optional<engine::backend::LeaderboardEntry> selectFriend;
    std::string selectedFirendBackendId;
    int aroundCount = 11;

    void Start() override;
    void OnEnable() override;
    void OnClickGrade() { OnClickGrade(true); }
    void OnClickGrade(bool isPopup);
    void OnUpdateGrade() { OnClickGrade(false); }
    // The store has loaded the player's data (start-up, or again): the grade board is read anew.
    void OnActionLoadBackendUserData() { OnClickGrade(false); }
    void OnClickRecord();
    void OnClickBest(bool change);
    void OnClickTotal(bool change);
    void OnClickFriend();
    void GetActiveGameobject();
    void UpdateGradeRankImage();
    void OnClickWaitingPopup(bool bShow);
    void FriendSelect(int iselect, const LeaderBoardRow& row);
    void OnCompleteFriendSelect(const engine::backend::UserDataResult& r);

    EBoard CurrentBoard() const { return board_; }
    LeaderBoardScroller* ListOf(EBoard board) const;
    // The profile of another player from its public user data and its leaderboard entry.
    static PlayerInfo OtherPlayerInfo(const engine::backend::UserDataResult& r, const engine::backend::LeaderboardEntry& entry);

private:
    void ShowContents(EBoard board);
    void Load(EBoard board, bool isPopup);
    void OnHalf(uint64_t request, bool top, const Entries& entries);
    void OnFailed(uint64_t request, const engine::backend::BackendError& e);
    EBoard board_ = EBoard::Grade;
    uint64_t request_ = 0;  // replies of an earlier request are dropped
    bool loadedOnce_ = false;
    StoreListener listener_;
};

}  // namespace golf
