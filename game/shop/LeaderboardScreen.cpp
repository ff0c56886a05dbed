/*
 * Runs the leaderboard screen: a tab click shows a board's contents and asks the backend for two
 * pages, the top entries and those around the signed-in player. Both pages are held until the
 * second arrives, and only then is the board's list refilled. Each load takes a new number from
 * request_, which its replies carry back so that outdated ones can be recognised. A tapped bar
 * starts a separate request for that player's data, and its reply fills the profile popup.
 */
#include "game/shop/LeaderboardScreen.h"

#include "engine/core/Log.h"
#include "game/account/AccountRules.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/shop/RewardWidgets.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;
using engine::backend::BackendError;
using engine::backend::LeaderboardEntry;
using engine::backend::UserDataResult;

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// The friends board has no statistic of its own: it ranks friends by "grade".
const char* StatisticOf(UILeaderboard::EBoard b) {
    return b == UILeaderboard::EBoard::Best ? "best" : b == UILeaderboard::EBoard::Total ? "total" : "grade";
}
// The keys asked for when a bar is tapped. A value read in OtherPlayerInfo or
// OnCompleteFriendSelect belongs here too, because the request names its keys.
const std::vector<std::string> kProfileKeys = {"Score", "Win", "Lose", "WinningStreak", "BestLongHit",
                                               "BestAddOn", "PracticeDistance", "driver", "driverUpgradeLevel", "PlayerState"};
std::optional<std::string> ValueOf(const UserDataResult& r, const std::string& key) {
    auto it = r.Data.find(key);
    if (it == r.Data.end()) return std::nullopt;
    return it->second.Value;
}
// Gives `otherwise` both for a missing key and for text that ParseDecimal can't read, so one bad
// value does not spoil the rest of a profile.
int IntOf(const UserDataResult& r, const std::string& key, int otherwise) {
    auto v = ValueOf(r, key);
    if (!v) return otherwise;
    auto n = account::ParseDecimal(*v);
    return n ? static_cast<int>(*n) : otherwise;
}
}  // namespace

LeaderBoardScroller* UILeaderboard::ListOf(EBoard board) const {
    switch (board) {
        case EBoard::Grade: return leaderBoardScrollerGrade.Get();
        case EBoard::Best: return leaderBoardScrollerBest.Get();
        case EBoard::Total: return leaderBoardScrollerTotal.Get();
        case EBoard::Friend: return leaderBoardScrollerFriend.Get();
    }
    return nullptr;
}

// Connects all four lists to FriendSelect and listens for the store's load event. The callbacks
// test their reference first, as they may run after the screen is gone.
void UILeaderboard::Start() {
    engine::Ref<UILeaderboard> self(this);
    for (auto* list : {leaderBoardScrollerGrade.Get(), leaderBoardScrollerBest.Get(), leaderBoardScrollerTotal.Get(),
                       leaderBoardScrollerFriend.Get()})
        if (list)
            list->selectAction = [self](int index, const LeaderBoardRow& row) {
                if (self) self->FriendSelect(index, row);
            };
    if (auto* store = PlayerData::Existing())
        listener_.Listen(*store, store->eventLoadBackendUserData, [self] {
            if (self) self->OnActionLoadBackendUserData();
        });
}

void UILeaderboard::OnEnable() {
    // The first showing after the start-up load reads the grade board.
    auto* store = PlayerData::Existing();
    // If the store isn't loaded or the player isn't logged in yet, nothing is asked here and the
    // load event heard in Start brings the board instead. Load sets loadedOnce_, so later showings
    // keep the rows they have.
    if (!loadedOnce_ && store && store->LoadCompleted() && store->Client().IsLoggedIn()) OnClickGrade(false);
}

// Best and total share recordContents and the middle tab, so their marks, headings and lists are
// switched separately. It also sets board_, which OnHalf uses to choose the list to fill, so it
// has to run before Load.
void UILeaderboard::ShowContents(EBoard board) {
    board_ = board;
    const bool record = board == EBoard::Best || board == EBoard::Total;
    SetActive(gradeContents, board == EBoard::Grade);
    SetActive(recordContents, record);
    SetActive(friendContents, board == EBoard::Friend);
    const int tab = board == EBoard::Grade ? 0 : record ? 1 : 2;
    for (size_t i = 0; i < tabMarks.size(); ++i) SetActive(tabMarks[i], static_cast<int>(i) == tab);
    SetActive(bestMark, board == EBoard::Best);
    SetActive(totalMark, board == EBoard::Total);
    if (record) {
        if (leaderBoardScrollerBest) leaderBoardScrollerBest->GetGameObject()->SetActive(board == EBoard::Best);
        if (leaderBoardScrollerTotal) leaderBoardScrollerTotal->GetGameObject()->SetActive(board == EBoard::Total);
    }
    SetActive(bestHeading, board == EBoard::Best);
    SetActive(totalHeading, board == EBoard::Total);
}

void UILeaderboard::OnClickGrade(bool isPopup) {
    ShowContents(EBoard::Grade);
    Load(EBoard::Grade, isPopup);
}

// With isLongHit set, as OnClickBest leaves it, the best board reappears with the rows its list
// already has and no new request; otherwise the total board is loaded.
void UILeaderboard::OnClickRecord() {
    if (!isLongHit) OnClickTotal(true);
    else ShowContents(EBoard::Best);
}

void UILeaderboard::OnClickBest(bool change) {
    if (!change) return;
    isLongHit = true;
    isAddUp = false;
    ShowContents(EBoard::Best);
    Load(EBoard::Best, true);
}

void UILeaderboard::OnClickTotal(bool change) {
    if (!change || isAddUp) return;
    isLongHit = false;
    ShowContents(EBoard::Total);
    Load(EBoard::Total, true);
}

// Only a social login has a friends board to load; other players see the connect prompt in its
// place.
void UILeaderboard::OnClickFriend() {
    ShowContents(EBoard::Friend);
    auto* store = PlayerData::Existing();
    const bool social = store && store->loginType == ELoginType::Social;
    SetActive(connectPrompt, !social);
    SetActive(friendBoard, social);
    if (!social) {
        ++request_;  // a board still loading is not shown any more
        return;
    }
    Load(EBoard::Friend, true);
}

// Opens again the board whose contents are active, and returns nothing. The friends board is the
// fallback when neither the grade nor the record contents are active.
void UILeaderboard::GetActiveGameobject() {
    if (gradeContents && gradeContents->ActiveSelf()) OnClickGrade(true);
    else if (recordContents && recordContents->ActiveSelf()) OnClickRecord();
    else OnClickFriend();
}

void UILeaderboard::UpdateGradeRankImage() {
    auto* store = PlayerData::Existing();
    if (rankImage && store) rankImage->sprite = store->GetRankImage(store->GetScore());
}

void UILeaderboard::OnClickWaitingPopup(bool bShow) {
    auto* ui = InterfaceManager::Existing();
    if (!ui) return;
    if (bShow) ui->ShowPopup("waitingPopup", false);
    else HideWaitingPopup();
}

// Does nothing without a store or a login. Otherwise both pages are emptied before the requests go
// out, so a page of the previous load can't be paired with one of this load.
void UILeaderboard::Load(EBoard board, bool isPopup) {
    auto* store = PlayerData::Existing();
    if (!store || !store->Client().IsLoggedIn()) return;
    loadedOnce_ = true;
    const uint64_t request = ++request_;
    LeaderboardTop.reset();
    LeaderboardAroundPlayer.reset();
    if (isPopup) OnClickWaitingPopup(true);
    engine::Ref<UILeaderboard> self(this);
    // Makes the success callback for one page; `top` tells OnHalf which of the two it brings.
    auto half = [self, request](bool top) {
        return [self, request, top](const Entries& e) {
            if (self) self->OnHalf(request, top, e);
        };
    };
    auto failed = [self, request](const BackendError& e) {
        // OnFailed reports to the store itself, so the error goes there directly only when the
        // screen is gone, and is reported once either way.
        if (self) self->OnFailed(request, e);
        else if (auto* s = PlayerData::Existing()) s->OnBackendError(e);
    };
    auto [okTop, errTop] = account::Tracked(half(true), failed);
    auto [okAround, errAround] = account::Tracked(half(false), failed);
    const std::string stat = StatisticOf(board);
    if (board == EBoard::Friend) {
        store->Client().GetFriendLeaderboard(stat, 0, 10, okTop, errTop);
        store->Client().GetFriendLeaderboardAroundPlayer(stat, aroundCount, okAround, errAround);
    } else {
        store->Client().GetLeaderboard(stat, 0, 10, okTop, errTop);
        store->Client().GetLeaderboardAroundPlayer(stat, aroundCount, okAround, errAround);
    }
}

// Called once for each page that arrives, in either order. If a grade load is number 4 and a tap
// on the best record makes it 5, pages still carrying 4 stop at the first test.
void UILeaderboard::OnHalf(uint64_t request, bool top, const Entries& entries) {
    if (request != request_) {
        Log::Info("[UILeaderboard] a reply for a board no longer asked for; dropped");
        return;
    }
    (top ? LeaderboardTop : LeaderboardAroundPlayer) = entries;
    // The first page to arrive waits here. If the other one fails, this test keeps the list from
    // being filled with half a board.
    if (!LeaderboardTop || !LeaderboardAroundPlayer) return;
    LeaderBoardScroller* list = ListOf(board_);
    const LeaderBoardType type =
        board_ == EBoard::Best || board_ == EBoard::Total ? LeaderBoardType::distance : LeaderBoardType::rookie;
    if (list) {
        // An empty top page would add nothing: the rows of an earlier load must not stay under the new ones.
        if (LeaderboardTop->empty()) list->Clear();
        // The top page clears the list and goes in first, because the second call compares its
        // ranks with the last top bar to place the separator and skip players already covered.
        list->AddData(*LeaderboardTop, type, true, false);
        list->AddData(*LeaderboardAroundPlayer, type, false, true);
    }
    auto* store = PlayerData::Existing();
    if (board_ == EBoard::Grade && store) {
        UpdateGradeRankImage();
        // The player's own rank is looked up in the page around them, since the top page may not
        // reach it; Position counts from 0, so 1 is added.
        for (const auto& e : *LeaderboardAroundPlayer)
            if (e.BackendId == store->BackendID) store->SetGradeRankNumber(static_cast<int>(e.Position + 1));
    }
    OnClickWaitingPopup(false);
}

// An outdated failure is still reported, but the waiting popup is left alone, as it may belong to
// the newer request.
void UILeaderboard::OnFailed(uint64_t request, const BackendError& e) {
    if (auto* s = PlayerData::Existing()) s->OnBackendError(e);
    // The board keeps what it showed; the waiting popup does not stay over it.
    if (request == request_) OnClickWaitingPopup(false);
}

void UILeaderboard::FriendSelect(int iselect, const LeaderBoardRow& row) {
    if (row.separator || row.entry.BackendId.empty()) return;
    Log::Info("FriendSelect " + std::to_string(iselect) + " " + row.entry.BackendId + " " + row.entry.DisplayName);
    // The entry is kept until the reply comes, because the profile needs its name and statistic
    // value as well as the user data.
    selectFriend = row.entry;
    selectedFirendBackendId = row.entry.BackendId;
    auto* store = PlayerData::Existing();
    if (!store) return;
    engine::Ref<UILeaderboard> self(this);
    const std::string id = row.entry.BackendId;
    auto [ok, err] = account::Tracked(
        [self, id](const UserDataResult& r) {
            // Only the last tapped player's data opens the profile.
            if (self && self->selectedFirendBackendId == id) self->OnCompleteFriendSelect(r);
        },
        [self, id](const BackendError& e) {
            if (auto* s = PlayerData::Existing()) s->OnBackendError(e);
            // A failure for an earlier tap must not discard the entry of the player tapped since,
            // so the id is compared here too.
            if (self && self->selectedFirendBackendId == id) self->selectFriend.reset();
        });
    store->Client().GetUserData(id, kProfileKeys, ok, err);
}

// Counts missing from the user data become 0. The picture is the cached portrait or else the first
// default one; no download is started here, and without a store the profile has neither picture
// nor rank image.
PlayerInfo UILeaderboard::OtherPlayerInfo(const UserDataResult& r, const LeaderboardEntry& entry) {
    auto* store = PlayerData::Existing();
    PlayerInfo info;
    info.backendId = entry.BackendId;
    info.name = entry.DisplayName;
    info.score = IntOf(r, "Score", static_cast<int>(entry.StatValue));
    if (store) info.rankSprite = store->GetRankImage(info.score);
    info.winCount = IntOf(r, "Win", 0);
    info.loseCount = IntOf(r, "Lose", 0);
    info.winningStreakCount = IntOf(r, "WinningStreak", 0);
    info.bestLongHitDist = IntOf(r, "BestLongHit", 0);
    info.bestAddonDist = IntOf(r, "BestAddOn", 0);
    if (store) {
        if (auto it = store->dicPortraits.find(entry.BackendId); it != store->dicPortraits.end()) info.picture = it->second;
        else if (!store->defualtProfilePictures.empty()) info.picture = store->defualtProfilePictures[0];
    }
    return info;
}

void UILeaderboard::OnCompleteFriendSelect(const UserDataResult& r) {
    // Two quick taps on the same player give two replies with the same id; the first uses up the
    // entry, and the second ends here.
    if (!selectFriend) return;
    // Copied before the reset, which destroys the stored entry.
    const LeaderboardEntry entry = *selectFriend;
    selectFriend.reset();
    auto* store = PlayerData::Existing();
    PlayerInfo info = OtherPlayerInfo(r, entry);
    // A missing key and an empty value are treated alike: the driver becomes the store's default
    // and the level "1".
    std::string driver = ValueOf(r, "driver").value_or("");
    if (driver.empty() && store) driver = store->GetDefaultDriver();
    std::string level = ValueOf(r, "driverUpgradeLevel").value_or("");
    if (level.empty()) level = "1";
    // A stranger's state (idle, in a match) is not shown.
    const std::string state = store && store->IsFriend(entry.BackendId) ? ValueOf(r, "PlayerState").value_or("") : "";
    auto* ui = InterfaceManager::Existing();
    auto* popup = ui ? ui->GetPopupComponent<ProfilePopup>("profilePopup") : nullptr;
    if (!popup) {
        Log::Warning("[UILeaderboard] no profile popup for " + entry.BackendId);
        return;
    }
    // `info` is a local, so the pointer handed over is valid only during this call.
    popup->SetOtherPlayerProfile(&info, entry.BackendId, driver, level, state);
}

}  // namespace golf
