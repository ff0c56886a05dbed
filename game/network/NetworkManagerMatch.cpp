// Matches through the relay: the room search, pairing and the profile exchange, the course scene
// loaded on both machines and switched to together, leaving and the loss of the other machine.
// Every wait that involves the other machine runs on wall time and has a time-out.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/NetClock.h"
#include "engine/net/NetworkConnection.h"
#include "game/core/GameSetting.h"
#include "game/network/MatchScreenLinks.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/RoomChoice.h"
#include "game/network/SeatLinks.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace golf {

using engine::Log;

namespace {
// Longest texts of a peer's profile kept, in bytes.
constexpr size_t kPeerNameBytes = 64;
constexpr size_t kPeerUrlBytes = 512;
constexpr size_t kPeerIdBytes = 64;

// Bounds a profile sent by the other machine before any of it is used: each text goes through
// CleanPeerText with its own byte limit and each number is raised to at least zero. It works on a
// copy taken by value. A coin count of -50 becomes 0, so the fee OnJoinerProfile derives from it
// cannot go negative through the joiner's side.
ProfileSnapshot CleanProfile(ProfileSnapshot p) {
    p.name = CleanPeerText(p.name, kPeerNameBytes);
    p.pictureURL = CleanPeerText(p.pictureURL, kPeerUrlBytes);
    p.backendId = CleanPeerText(p.backendId, kPeerIdBytes);
    p.teeName = CleanPeerText(p.teeName, kPeerNameBytes);
    p.sceneName = CleanPeerText(p.sceneName, kPeerNameBytes);
    p.score = std::max(0, p.score);
    p.coin = std::max(0, p.coin);
    p.gradeRankNumber = std::max(0, p.gradeRankNumber);
    return p;
}

// A condition for engine::WaitUntil. It holds a fixed point in wall time, not a length, so however
// often it is checked the end does not move; a wait of 0.25 started at 100.0 ends at the first
// check at or after 100.25.
struct WallDeadline {
    double at;
    bool operator()() const { return engine::NetWallTime() >= at; }
};
}  // namespace

// Observers hear of real changes only: setting the state already held does nothing. The field is
// written before the observer is called, so an observer that reads the state sees the new one.
void NetworkManager::SetState(ENetworkState s) {
    if (networkState_ == s) return;
    networkState_ = s;
    if (matchObservers.onState) matchObservers.onState(s);
}

void NetworkManager::ReportPresence(EPresence state) {
    SeatServices().ReportPresence(state);
    if (matchObservers.onPresence) matchObservers.onPresence(state);
}

// The observer is told first, whatever the interface can show. With a type other than None the
// follow-up goes to the error popup, or runs at once when there is no popup, so that the flow does
// not stall without an interface. With None the text is a passing notice and onConfirm is not
// called, so a follow-up needs another type.
void NetworkManager::ShowMatchNotice(const std::string& text, int type, std::function<void()> onConfirm) {
    if (matchObservers.onNotice) matchObservers.onNotice(text);
    InterfaceManager* im = InterfaceManager::Existing();
    if (type != static_cast<int>(EPopupType::None)) {
        auto* popup = im ? im->GetPopupComponent<ErrorPopup>("errorPopup") : nullptr;
        if (!popup) {
            Log::Info("[NetworkManager] " + text);
            if (onConfirm) onConfirm();
            return;
        }
        popup->Show(static_cast<EPopupType>(type), text, std::move(onConfirm), false, nullptr, true);
        return;
    }
    if (auto* notice = im ? im->GetPopupComponent<NoticePopup>("noticePopup") : nullptr) notice->Show(text, 2.0f, false);
    else Log::Info("[NetworkManager] " + text);
}

// ---- search ----------------------------------------------------------------------------------

bool NetworkManager::InSearch() const {
    // Room lists count only in these two states. In Pregame the machine has no room yet, in Search
    // it hosts one or sits in another's; once pairing moves the state to Connect, a late list can
    // no longer pull the machine into another room.
    return gameType_ == EGameType::Multiplay &&
           (networkState_ == ENetworkState::Pregame || networkState_ == ENetworkState::Search);
}

// Asks the relay for one page of rooms and routes the answer by friendList. The answer comes
// later, so the callback holds a reference it tests before use, and it carries the search
// generation that was current when the question was asked.
void NetworkManager::ListRooms(const std::string& nameFilter, bool friendList) {
    if (!matchMaker()) StartMatchMaker();
    engine::Ref<NetworkManager> self(this);
    // The number is copied now, not read in the callback: leaving or restarting raises
    // searchGeneration_, and the difference is what marks the answer as belonging to an abandoned
    // search. CreateRoom and JoinRoom do the same.
    const int generation = searchGeneration_;
    matchMaker()->ListMatches(
        static_cast<uint32_t>(matchPageNum_), static_cast<uint32_t>(matchPageSize), nameFilter, true, eloScore_, 0,
        [self, generation, friendList](bool ok, const std::string& info, const std::vector<engine::RoomSnapshot>& rooms) {
            NetworkManager* nm = self.Get();
            if (!nm) return;
            if (friendList) nm->OnFriendRoomListAnswer(generation, ok, info, rooms);
            else nm->OnRoomListAnswer(generation, ok, info, rooms);
        });
}

void NetworkManager::CreateRoom(bool friendRoom) {
    if (!matchMaker()) StartMatchMaker();
    engine::Ref<NetworkManager> self(this);
    const int generation = searchGeneration_;
    matchMaker()->CreateMatch(matchNameFilter_, maxPlayerNum, true, "", "", "", eloScore_, 0,
                              [self, generation, friendRoom](bool ok, const std::string& info, const engine::MatchInfo& m) {
                                  if (NetworkManager* nm = self.Get())
                                      nm->OnRoomCreatedAnswer(generation, friendRoom, ok, info, m);
                              });
}

void NetworkManager::JoinRoom(engine::relay::NetworkId networkId) {
    if (!matchMaker()) StartMatchMaker();
    engine::Ref<NetworkManager> self(this);
    const int generation = searchGeneration_;
    matchMaker()->JoinMatch(networkId, "", "", "", 0, 0,
                            [self, generation](bool ok, const std::string& info, const engine::MatchInfo& m) {
                                if (NetworkManager* nm = self.Get()) nm->OnRoomJoinedAnswer(generation, ok, info, m);
                            });
}

// Begins a search from the start: list the rooms, and if none suits, OnRoomListAnswer opens an own
// room. The state must be Pregame before the list is asked for, because InSearch drops answers in
// other states. Rooms already tried stay in listEnteredMatchInfo_, so a restart does not go back
// to them.
void NetworkManager::StartMultyplayGame() {
    ++searchGeneration_;
    matchSearchingCount_ = 0;
    gameType_ = EGameType::Multiplay;
    profileReceived_ = false;
    SetState(ENetworkState::Pregame);
    if (!matchMaker()) StartMatchMaker();
    ListRooms(matchNameFilter_, false);
}

void NetworkManager::OnMatchList(bool success, const std::string& extendedInfo,
                                 const std::vector<engine::RoomSnapshot>& rooms) {
    OnRoomListAnswer(searchGeneration_, success, extendedInfo, rooms);
}

// Handles a public room list in one of three ways: take a room, open an own one, or, when already
// hosting, only move to the next page and let the search loop ask again. The base class gets the
// list before the generation is checked, so it sees outdated answers too.
void NetworkManager::OnRoomListAnswer(int generation, bool success, const std::string& extendedInfo,
                                      const std::vector<engine::RoomSnapshot>& rooms) {
    engine::NetworkManagerBase::OnMatchList(success, extendedInfo, rooms);
    if (generation != searchGeneration_) {
        Log::Info("[NetworkManager] a room list of an earlier search was ignored");
        return;
    }
    if (!InSearch()) {
        Log::Info("[NetworkManager] a room list outside a search was ignored");
        return;
    }
    if (matchObservers.onRoom) matchObservers.onRoom("list", std::to_string(rooms.size()));
    RoomChoiceRule rule;
    rule.isQuickMatch = isQuickMatch_;
    rule.nameFilter = matchNameFilter_;
    // A host's own room is in the relay's list as well; its id is handed over so the rule can tell
    // it apart. Zero stands for having no room of one's own.
    rule.ownRoom = matchInfo() && ServerActive() ? matchInfo()->networkId : 0;
    rule.tried = listEnteredMatchInfo_;
    const int elo = eloScore_;
    rule.canEnterMap = [elo](const std::string& tee) { return SeatServices().CanEnterMap(tee, elo); };
    // A failed request is treated as an empty list, so the search carries on as if nobody were
    // waiting. The chosen index is used on rooms itself further down, which holds because a
    // successful list is passed on with its order unchanged.
    RoomChoice choice = ChooseRoom(success ? rooms : std::vector<engine::RoomSnapshot>{}, rule,
                                   static_cast<uint32_t>(matchPageNum_), static_cast<uint32_t>(matchPageSize));
    if (choice.index) {
        // In a quick match the tee comes from the room taken, not from this player. When the room
        // names none, the scene name is cleared so that one left from an earlier search cannot be
        // loaded; the pairing fills it in.
        if (isQuickMatch_) {
            matchTeeName_ = choice.teeName;
            if (choice.takenHasTee) {
                enterMatchSceneName_ = SeatServices().EnterSceneName(choice.teeName);
                GameSetting::Instance()->SetMapDetaile(choice.teeName, gameType_);
            } else {
                enterMatchSceneName_.clear();
            }
        }
        TakeRoom(rooms[*choice.index]);
        return;
    }
    matchPageNum_ = static_cast<int>(choice.nextPage);
    // Only a machine still in Pregame opens a room. A host in Search arrives here on each turn of
    // its loop and must keep the room it has.
    if (!ServerActive() && networkState_ == ENetworkState::Pregame) CreateRoom(false);
}

void NetworkManager::TakeRoom(const engine::RoomSnapshot& room) {
    if (ServerActive()) {
        // Leaving the own room for another waiting player's.
        OnRemoveConnectPlayerAll();
        StopHost();
        StopMatchMaker();
        SetMatchInfo(std::nullopt);
        StartMatchMaker();
    }
    // The room is noted before the join is even asked for, so if the join fails the next list
    // passes over it and the search does not circle around one dead room.
    listEnteredMatchInfo_.push_back(room.networkId);
    JoinRoom(room.networkId);
}

void NetworkManager::OnMatchCreate(bool success, const std::string& extendedInfo, const engine::MatchInfo& info) {
    OnRoomCreatedAnswer(searchGeneration_, isFriendMatch_, success, extendedInfo, info);
}

// Checks that the new room is still wanted, then lets the base class take it over and moves to
// Search. A public host goes on looking for other rooms through the search loop while it waits; an
// inviter only waits.
void NetworkManager::OnRoomCreatedAnswer(int generation, bool friendRoom, bool success,
                                         const std::string& extendedInfo, const engine::MatchInfo& info) {
    if (generation != searchGeneration_ || gameType_ != EGameType::Multiplay ||
        networkState_ != ENetworkState::Pregame || ServerActive() || ClientActive()) {
        Log::Info(generation != searchGeneration_ ? "[NetworkManager] a room created for an earlier search is given up"
                                                  : "[NetworkManager] a room created outside a search is given up");
        // The relay has already opened this room although the search that wanted it is over.
        // Without the destroy it would stay there with nobody behind it. The answer is of no
        // interest, hence the empty callback.
        if (success && matchMaker())
            matchMaker()->DestroyMatch(info.networkId, info.domain, [](bool, const std::string&) {});
        return;
    }
    engine::NetworkManagerBase::OnMatchCreate(success, extendedInfo, info);
    // The relay's success is not enough: after the base handler has run, the local server must be
    // up too. Otherwise everything is stopped and the attempt begins again, as a friend room or as
    // a public search, under a new generation.
    if (!success || !ServerActive()) {
        Log::Error("[NetworkManager] Faild Create Match");
        StopHost();
        StopMatchMaker();
        SetMatchInfo(std::nullopt);
        if (friendRoom) CreateFriendMatchRoom();
        else StartMultyplayGame();
        return;
    }
    if (matchObservers.onRoom) matchObservers.onRoom("created", matchNameFilter_);
    if (friendRoom) {
        // The inviter waits in its room until the friend arrives or it leaves: no search loop.
        Log::Info("Create Friend Match Complete");
        SetState(ENetworkState::Search);
        return;
    }
    Log::Info("Create Match Complete");
    SetState(ENetworkState::Search);
    StopRoutine(joinedCheck_);
    StartSearchLoop();
}

// Stopping the former loop first keeps a single one running; two would count matchSearchingCount_
// up twice as fast. The generation is read here, so a caller that raises it must do so before this
// call.
void NetworkManager::StartSearchLoop() {
    StopRoutine(searchLoop_);
    searchLoop_ = StartRoutine(WaitForSerachMatchList(searchGeneration_));
}

void NetworkManager::StopSearchLoops() {
    StopRoutine(searchLoop_);
    StopRoutine(joinedCheck_);
}

// Each turn waits one interval and then asks for the list again. The loop ends by itself when the
// state leaves Search, when the generation moves on, or when a second player is seated.
engine::Routine NetworkManager::WaitForSerachMatchList(int generation) {
    while (networkState_ == ENetworkState::Search && generation == searchGeneration_) {
        co_await engine::WaitUntil(WallDeadline{engine::NetWallTime() + matchSearchIntervalTime});
        // Everything may have changed during the wait, so the conditions are tested again before
        // acting. A count above one means somebody has joined, and looking for another room would
        // tear the host away from that player.
        if (networkState_ != ENetworkState::Search || generation != searchGeneration_ || ConnectPlayerCount() > 1)
            co_return;
        ++matchSearchingCount_;
        // The comparison is strict: with an aiMatchCount of 3, turns one to three only list rooms
        // and the fourth tries the computer opponent. The count then starts from zero, so a
        // refused fallback is tried again after four more turns. Quick matches never fall back.
        if (!isQuickMatch_ && matchSearchingCount_ > aiMatchCount) {
            matchSearchingCount_ = 0;
            if (CanFallBackToComputer()) {
                SetupAIPlayer();
                co_return;
            }
            Log::Info("[NetworkManager] nobody came, but the room is not alone: the search goes on");
        }
        if (matchMaker()) {
            Log::Info("On Research Match List");
            ListRooms(matchNameFilter_, false);
        }
    }
}

void NetworkManager::OnMatchJoined(bool success, const std::string& extendedInfo, const engine::MatchInfo& info) {
    OnRoomJoinedAnswer(searchGeneration_, success, extendedInfo, info);
}

void NetworkManager::OnRoomJoinedAnswer(int generation, bool success, const std::string& extendedInfo,
                                        const engine::MatchInfo& info) {
    if (generation != searchGeneration_ || gameType_ != EGameType::Multiplay ||
        networkState_ != ENetworkState::Pregame || ServerActive() || ClientActive()) {
        Log::Info(generation != searchGeneration_ ? "[NetworkManager] a join answered for an earlier search is given up"
                                                  : "[NetworkManager] a join answered outside a search is given up");
        // A join that succeeded has taken a seat in the other player's room even though this
        // machine no longer wants it. Dropping it at the relay gives the seat back.
        if (success && matchMaker())
            matchMaker()->DropConnection(info.networkId, info.nodeId, info.domain, [](bool, const std::string&) {});
        return;
    }
    engine::NetworkManagerBase::OnMatchJoined(success, extendedInfo, info);
    // As with a created room, success needs the local client running after the base handler. A
    // failure goes back to searching, and the room is already on the tried list.
    if (!success || !ClientActive()) {
        Log::Error("[NetworkManager] Faild Match Joined");
        DoResearchingMatch();
        return;
    }
    Log::Info("Join Match Complete");
    if (matchObservers.onRoom) matchObservers.onRoom("joined", std::to_string(info.networkId));
    SetState(ENetworkState::Search);
    StopRoutine(searchLoop_);
    StopRoutine(joinedCheck_);
    joinedCheck_ = StartRoutine(WaitForMatchDisconnect(searchGeneration_));
}

// A single check after matchJoinedWaitTime. If pairing has succeeded the state is Connect by then
// and nothing happens; if it is still Search, the host has not completed the pairing and the
// client moves on. Waiting for a late tee in WaitForSetupMatchTeeName also happens in Search, so
// this time runs on during that wait.
engine::Routine NetworkManager::WaitForMatchDisconnect(int generation) {
    co_await engine::WaitUntil(WallDeadline{engine::NetWallTime() + matchJoinedWaitTime});
    if (generation != searchGeneration_) co_return;
    if (!ServerActive() && networkState_ == ENetworkState::Search) {
        if (matchObservers.onRoom) matchObservers.onRoom("dropped", "the host did not answer");
        DoMatchDisconnectToResearch();
    }
}

// Gives up the present partner and searches again. A host keeps its room and simply resumes. A
// client with a relay seat gives that up first and resumes when the relay answers; one without
// relay details has nothing to drop and starts over directly.
void NetworkManager::DoMatchDisconnectToResearch() {
    if (ServerActive()) {
        DoResearchingMatch();
        return;
    }
    if (!matchMaker() || !matchInfo()) {
        StopClient();
        StopMatchMaker();
        SetMatchInfo(std::nullopt);
        StartMultyplayGame();
        return;
    }
    // Queued before the drop is asked for, because OnDropConnection runs whatever is in the queue
    // when the answer comes. It does so on failure as well, so a refused drop does not leave the
    // search hanging.
    onDisconnectResult_.push_back([this] { DoResearchingMatch(); });
    DropConnection(matchInfo()->networkId, matchInfo()->nodeId, 0);
}

// Resumes the search with a fresh generation, raised first because the loop and the list request
// below both copy it. A host returns to Search in its existing room and asks for a list at once
// instead of waiting out the loop's first interval. A client clears its connection and goes back
// to Pregame, from where it may also open a room.
void NetworkManager::DoResearchingMatch() {
    ++searchGeneration_;
    // Pairing accepts one profile; without this reset the next opponent's would be dropped as
    // outside the pairing.
    profileReceived_ = false;
    if (ServerActive()) {
        SetState(ENetworkState::Search);
        // A friend's room only waits for that friend.
        if (!isFriendMatch_) StartSearchLoop();
    } else {
        SetState(ENetworkState::Pregame);
        OnRemoveConnectPlayerAll();
        StopClient();
        StopMatchMaker();
        SetMatchInfo(std::nullopt);
        StartMatchMaker();
    }
    if (isFriendMatch_) {
        // The friend's room is gone: a friend match never turns into a search of its own.
        if (!ServerActive()) ListRooms(friendInviterId_, true);
        return;
    }
    ListRooms(matchNameFilter_, false);
}

// ---- friend match ------------------------------------------------------------------------

void NetworkManager::StartFriendMatch() {
    // A friend match resets the fields of the running game, so it may begin only where no search
    // or match is under way.
    if (networkState_ != ENetworkState::None && networkState_ != ENetworkState::Main) {
        Log::Warning("[NetworkManager] a friend match asked for outside the home screen was not started");
        return;
    }
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (im->GetScreenGroup() && im->GetScreenGroup()->GetUI("match")) im->Show("match", true);
    ReportPresence(EPresence::WaitMatch);
    isQuickMatch_ = true;
    isFriendMatch_ = true;
    isDisconnectPlayer_ = false;
    leaving_ = false;
    enteredDirectly_ = false;
    gameType_ = EGameType::Multiplay;
    eloScore_ = SeatServices().ProfileScore();
    matchModeType_ = EModeType::Multiplay;
    matchRuleType_ = ERuleType::AddOn;
    friendInviterId_.clear();
    // The room's name is the whole agreement between the two friends: the inviter builds it from
    // its own id, the invited player from the inviter's id, and OnFriendRoomListAnswer accepts
    // only an exact match.
    matchNameFilter_ = SeatServices().BackendId() + kFriendMatchSuffix;
    enterMatchSceneName_.clear();
    matchTeeName_.clear();
    // The maintenance check may answer after the player has moved on, so the friend match must
    // still be the chosen game and the state still Main before a room is opened.
    SeatServices().CheckMaintenance([this] {
        if (gameType_ == EGameType::Multiplay && isFriendMatch_ && networkState_ == ENetworkState::Main)
            CreateFriendMatchRoom();
    });
}

// Serves the first attempt and the retry after a failed creation alike. The generation is raised
// before CreateRoom copies it, so an answer to the former attempt is given up.
void NetworkManager::CreateFriendMatchRoom() {
    ++searchGeneration_;
    profileReceived_ = false;
    SetState(ENetworkState::Pregame);
    if (!matchMaker()) StartMatchMaker();
    CreateRoom(true);
}

void NetworkManager::OnJoinedFriendMatch(const std::string& inviterBackendId) {
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (im->GetScreenGroup() && im->GetScreenGroup()->GetUI("match")) im->Show("match", true);
    ReportPresence(EPresence::WaitMatch);
    isQuickMatch_ = true;
    isFriendMatch_ = true;
    isDisconnectPlayer_ = false;
    leaving_ = false;
    enteredDirectly_ = false;
    gameType_ = EGameType::Multiplay;
    eloScore_ = SeatServices().ProfileScore();
    matchModeType_ = EModeType::Multiplay;
    matchRuleType_ = ERuleType::AddOn;
    friendInviterId_ = CleanPeerText(inviterBackendId, kPeerIdBytes);
    matchNameFilter_ = friendInviterId_ + kFriendMatchSuffix;
    enterMatchSceneName_.clear();
    matchTeeName_.clear();
    ++searchGeneration_;
    profileReceived_ = false;
    SetState(ENetworkState::Pregame);
    matchSearchingCount_ = 0;
    matchPageNum_ = 0;
    if (!matchMaker()) StartMatchMaker();
    // The relay is asked with the inviter's id alone, while the full name with its suffix stays in
    // matchNameFilter_ for the exact comparison when the list arrives.
    ListRooms(friendInviterId_, true);
}

// Looks for the one room the inviter opened and takes it. No room is ever created here: a failed
// request, an empty list or a list without that room all end in the notice, and confirming it
// leads home.
void NetworkManager::OnFriendRoomListAnswer(int generation, bool success, const std::string& extendedInfo,
                                            const std::vector<engine::RoomSnapshot>& rooms) {
    engine::NetworkManagerBase::OnMatchList(success, extendedInfo, rooms);
    if (generation != searchGeneration_) {
        Log::Info("[NetworkManager] a room list of an earlier search was ignored");
        return;
    }
    if (!InSearch() || !isFriendMatch_) {
        Log::Info("[NetworkManager] a friend's room list outside a friend match was ignored");
        return;
    }
    if (matchObservers.onRoom) matchObservers.onRoom("list", std::to_string(rooms.size()));
    matchTeeName_.clear();
    enterMatchSceneName_.clear();
    const engine::relay::NetworkId own = matchInfo() && ServerActive() ? matchInfo()->networkId : 0;
    if (success)
        for (const auto& room : rooms) {
            // Exactly one member means the inviter is waiting alone; with two the room is already
            // full for a match.
            if (room.currentSize != 1 || (own != 0 && room.networkId == own)) continue;
            if (std::find(listEnteredMatchInfo_.begin(), listEnteredMatchInfo_.end(), room.networkId) !=
                listEnteredMatchInfo_.end())
                continue;
            // Only the inviter's own room: the list's filter also matches longer names.
            if (room.name != matchNameFilter_) continue;
            TakeRoom(room);
            return;
        }
    ShowMatchNotice("Your friend has just left the match", static_cast<int>(EPopupType::Notice),
                    [this] { OnHideMatchScreen(); });
}

// Takes a waiting or paired match down without a scene change, since the course has not been
// switched to yet. Raising the generation first makes answers still on their way come to nothing,
// and ArrivedHome then runs the same steps as a return from a course.
void NetworkManager::OnHideMatchScreen() {
    ++searchGeneration_;
    StopMatchRoutines();
    InterfaceManager* im = InterfaceManager::Existing();
    if (im && im->GetScreenGroup() && im->GetScreenGroup()->GetUI("match")) im->Hide("match");
    // Must come before StopHost: the removal asks ServerActive to decide whether the objects are
    // destroyed through the server or only on this machine.
    OnRemoveConnectPlayerAll();
    if (ServerActive()) StopHost();
    else StopClient();
    StopMatchMaker();
    SetMatchInfo(std::nullopt);
    listEnteredMatchInfo_.clear();
    isFriendMatch_ = false;
    gameType_ = EGameType::None;
    SetState(ENetworkState::Main);
    ArrivedHome();
}

// ---- pairing -------------------------------------------------------------------------------

void NetworkManager::OnJoinerProfile(Player* from, ProfileSnapshot info) {
    // Runs on the host alone. The host's own player is passed over, as only the joiner's profile
    // says anything about the opponent.
    if (!ServerActive() || !from || from->hasAuthority()) return;
    if (profileReceived_ || (networkState_ != ENetworkState::Search && networkState_ != ENetworkState::Pregame)) {
        Log::Warning("[NetworkManager] a profile outside the pairing was dropped");
        return;
    }
    profileReceived_ = true;
    info = CleanProfile(std::move(info));
    if (info.teeName.empty()) {
        // The joiner took a quick-match or friend room: the host chooses a map both can pay.
        // Both must be able to enter it: the fee within both players' coins and the minimum score
        // within both scores.
        const int fee = std::min(info.coin, SeatServices().Coin());
        // Both limits take the lower of the two players. With a joiner at 500 coins and score 1200
        // and a host at 300 coins and score 1500, the tee is sought for 300 coins and score 1200.
        const std::string tee = SeatServices().EnterTeeForBoth(fee, std::min(info.score, SeatServices().ProfileScore()));
        if (tee.empty()) {
            Log::Warning("[NetworkManager] no map both players can pay for: the match is left");
            Disconnect();
            return;
        }
        SetupMatchInfo(tee);
        // The joiner has no tee yet, so the host's choice is sent to it; there OnMatchTeeName
        // stores it, which also ends a running WaitForSetupMatchTeeName.
        if (Player* own = GetOwnerPlayer()) own->CallRpcSetMatchTeeName(tee);
    } else {
        // The joiner came with a tee, and the host follows it. The scene name sent along is
        // preferred; the host looks it up by tee only when it is missing.
        SetSyncMatchInfo(info.sceneName.empty() ? SeatServices().EnterSceneName(info.teeName) : info.sceneName,
                         info.teeName);
    }
    // Last on purpose: this call moves to Connect and records the opponent together with
    // matchTeeName_, which must be settled by then.
    SetConnectedPlayerProfile(info);
}

// The client's half of the pairing. The host's profile and its choice of tee are separate
// messages, so the profile may arrive while no tee is known; then it is set aside in a routine
// until the tee comes.
void NetworkManager::OnHostProfile(ProfileSnapshot info) {
    if (ServerActive()) return;
    if (profileReceived_ || networkState_ != ENetworkState::Search) {
        Log::Warning("[NetworkManager] a profile outside the pairing was dropped");
        return;
    }
    profileReceived_ = true;
    info = CleanProfile(std::move(info));
    if (info.teeName.empty() && matchTeeName_.empty()) {
        StopRoutine(teePoll_);
        teePoll_ = StartRoutine(WaitForSetupMatchTeeName(std::move(info), searchGeneration_));
        return;
    }
    // A tee already known, from the room list or from the host's message, is kept; the one in the
    // profile only fills a gap.
    if (matchTeeName_.empty()) SetSyncMatchInfo(info.sceneName, info.teeName);
    SetConnectedPlayerProfile(info);
}

// Looks every quarter of a second whether OnMatchTeeName has filled in the tee, for at most
// peerWaitTimeout. The profile is passed by value because the routine outlives the call that
// started it. The generation is tested before the time-out, so an abandoned search does not report
// a lost opponent.
engine::Routine NetworkManager::WaitForSetupMatchTeeName(ProfileSnapshot info, int generation) {
    const double until = engine::NetWallTime() + peerWaitTimeout;
    while (matchTeeName_.empty()) {
        co_await engine::WaitUntil(WallDeadline{engine::NetWallTime() + 0.25});
        if (generation != searchGeneration_) co_return;
        if (engine::NetWallTime() >= until) {
            Log::Warning("[NetworkManager] the host chose no tee in time: the other player counts as lost");
            OnPeerLost(true);
            co_return;
        }
    }
    SetConnectedPlayerProfile(info);
}

void NetworkManager::OnMatchTeeName(const std::string& teeName) {
    const std::string tee = CleanPeerText(teeName, kPeerNameBytes);
    // An empty tee is ignored and not stored, so a client waiting for one goes on waiting until
    // its time-out.
    if (tee.empty()) return;
    SetupMatchInfo(tee);
}

// Takes the scene name as the other machine gave it, whereas SetupMatchInfo looks it up from the
// tee on this machine. Both leave the tee, the scene and GameSetting in agreement, so a change to
// one of the three belongs here or there.
void NetworkManager::SetSyncMatchInfo(const std::string& sceneName, const std::string& teeName) {
    enterMatchSceneName_ = sceneName;
    matchTeeName_ = teeName;
    GameSetting::Instance()->SetMapDetaile(teeName, gameType_);
}

void NetworkManager::SetupMatchInfo(const std::string& teeName) {
    matchTeeName_ = teeName;
    enterMatchSceneName_ = SeatServices().EnterSceneName(teeName);
    GameSetting::Instance()->SetMapDetaile(teeName, gameType_);
}

// The point where both halves of the pairing meet. The state becomes Connect first, then the
// opponent is recorded, shown on the match screen if there is one, and the course entered. The
// profile is also kept in opponentProfile_, since the other seat may be absent or go later.
void NetworkManager::SetConnectedPlayerProfile(const ProfileSnapshot& info) {
    SetState(ENetworkState::Connect);
    ReportPresence(EPresence::Matched);
    SeatServices().StopMailboxPoll();
    if (Player* other = GetOtherPlayer()) other->Info() = info;
    opponentProfile_ = info;
    if (matchObservers.onPaired) matchObservers.onPaired(info, ServerActive());
    const int generation = searchGeneration_;
    SeatServices().RecordOpponent(info.backendId, info.score, matchTeeName_, [this, generation, info] {
        // Recording and showing the opponent both take time, and either player may leave
        // meanwhile. The generation and the state are therefore tested after each of the two
        // steps, or a match already given up would still load its course.
        if (generation != searchGeneration_ || networkState_ != ENetworkState::Connect) return;
        auto enter = [this, generation] {
            if (generation != searchGeneration_ || networkState_ != ENetworkState::Connect) return;
            OnEnterMatchScene();
        };
        if (IMatchScreenHost* screen = MatchScreenHost()) screen->OnOpponentFound(info, enter);
        else enter();
    });
}

// Empties the seats along with their objects. A host destroys them through the server, any other
// machine only its own copies, so this has to run while the server is still up.
void NetworkManager::OnRemoveConnectPlayerAll() {
    for (Player* p : GetAllConnectedPlayers()) {
        engine::GameObject* go = p->GetGameObject();
        if (ServerActive()) Server().Destroy(go);
        else engine::GameObject::Destroy(go);
    }
    connectedPlayers_.clear();
}

// ---- the course scene, in step ------------------------------------------------------------

void NetworkManager::OnEnterMatchScene() {
    if (isDisconnectPlayer_) return;
    if (IsAIPlay()) {
        // A computer game loads its course on this machine alone.
        StopRoutine(sceneRoutine_);
        sceneRoutine_ = StartRoutine(WaitForEnterScene(enterMatchSceneName_, searchGeneration_));
        return;
    }
    if (ServerActive() && matchMaker() && matchInfo())
        SetMatchAttributes(matchInfo()->networkId, false, 0);  // the room leaves the list
    // Pairing succeeded, so the rooms tried on the way are forgotten and the next search may use
    // them again.
    listEnteredMatchInfo_.clear();
    StopRoutine(sceneRoutine_);
    sceneRoutine_ = StartRoutine(UpdateEnterScene(enterMatchSceneName_, searchGeneration_));
}

// Loads the course in the background and holds it until both machines are ready. Each reports
// through its own player; the host watches for all reports and sends the switch notice, which
// leads to OnStartSceneChanged. The scene name is a copy because the routine runs on after its
// caller returns.
engine::Routine NetworkManager::UpdateEnterScene(std::string sceneName, int generation) {
    SetState(ENetworkState::LoadingScene);
    if (!engine::Engine::Current()->HasScene(sceneName)) {
        Log::Error("[NetworkManager] no scene named '" + sceneName + "' for the match");
        ReturnToMainScene();
        co_return;
    }
    sceneAsyncOper_ = engine::SceneManager::LoadSceneAsync(sceneName);
    // Keeps the loaded course from appearing by itself. Progress then stops at 0.9, which is why
    // the loop takes 0.9 and not 1.0 as loaded; WaitForReady lifts the hold.
    sceneAsyncOper_->allowSceneActivation = false;
    const double until = engine::NetWallTime() + peerWaitTimeout;
    bool sent = false;
    while (generation == searchGeneration_ && sceneAsyncOper_ && !sceneAsyncOper_->isDone) {
        if (sceneAsyncOper_->progress >= 0.9f) {
            Player* own = GetOwnerPlayer();
            if (ServerActive()) {
                // The host's own report is made once and then read back from the player, and only
                // afterwards is the full count tested. The own player is fetched anew on each
                // frame and may be null, in which case the loop just waits.
                if (own && !own->IsSceneChangedReady()) own->CallCmdSetSceneChangeReady();
                if (own && IsAllSceneChangeReady()) {
                    own->CallRpcStartSceneChanged();
                    co_return;
                }
            } else if (own && !sent) {
                // The client goes on waiting for the host's switch notice, within the same time.
                own->CallCmdSetSceneChangeReady();
                sent = true;
            }
        }
        // The time runs from the start of the load, so it covers this machine's own loading as
        // well as the wait for the other. The argument names the lost side: on a client it is the
        // host.
        if (engine::NetWallTime() >= until) {
            Log::Warning(ServerActive() ? "[NetworkManager] the other machine did not load the course in time"
                                        : "[NetworkManager] the host's scene switch did not come in time");
            OnPeerLost(!ServerActive());
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void NetworkManager::OnStartSceneChanged() {
    // The notice has meaning only while a course is held ready; without a pending load there would
    // be nothing to activate.
    if (networkState_ != ENetworkState::LoadingScene || !sceneAsyncOper_) {
        Log::Warning("[NetworkManager] a scene switch outside a loading match was ignored");
        return;
    }
    auto& changed = engine::SceneManager::activeSceneChanged();
    if (sceneChangedHandler_) changed.Remove(sceneChangedHandler_);
    // The scene may become active after the other player was lost. The handler then turns straight
    // back to the main scene instead of starting a round for one.
    sceneChangedHandler_ = changed.Add([this](const std::string& from, const std::string& to) {
        if (isDisconnectPlayer_) {
            Log::Info("OnDisconnectToReturnMain");
            engine::SceneManager::activeSceneChanged().Remove(sceneChangedHandler_);
            sceneChangedHandler_ = 0;
            ReturnToMainScene();
            return;
        }
        OnSceneChanged(from, to);
    });
    // On a client UpdateEnterScene is still counting towards its time-out here. Stopping it keeps
    // it from reporting the host as lost after the switch has begun.
    StopRoutine(sceneRoutine_);
    sceneRoutine_ = StartRoutine(WaitForReady(searchGeneration_));
}

// Brings both machines to the switch together: the host marks every client not ready, and each
// machine waits until its own client shows that. A short common delay follows, then the held
// course is activated. OnSceneChanged makes the client ready again.
engine::Routine NetworkManager::WaitForReady(int generation) {
    if (ServerActive()) Server().SetAllClientsNotReady();
    const double until = engine::NetWallTime() + peerWaitTimeout;
    while (Client().IsReady()) {
        if (engine::NetWallTime() >= until) {
            Log::Warning("[NetworkManager] the host's switch notice did not come: the other player counts as lost");
            OnPeerLost(true);
            co_return;
        }
        co_await engine::NextFrame{};
        if (generation != searchGeneration_) co_return;
    }
    co_await engine::WaitUntil(WallDeadline{engine::NetWallTime() + sceneSwitchDelay});
    // The match may have been left during the delay, and ReturnToMainScene clears the load, so the
    // pointer is tested as well as the generation.
    if (generation != searchGeneration_ || !sceneAsyncOper_) co_return;
    sceneAsyncOper_->allowSceneActivation = true;
}

// Starts the game side once the course is active. The handler that led here is replaced by one for
// the way back, because the next change that matters is the return to the main scene.
void NetworkManager::OnSceneChanged(const std::string&, const std::string& to) {
    auto& changed = engine::SceneManager::activeSceneChanged();
    changed.Remove(sceneChangedHandler_);
    sceneChangedHandler_ = changed.Add([this](const std::string& from, const std::string& next) {
        OnMainSceneChanged(from, next);
    });
    SetState(ENetworkState::LoadingGame);
    isEnterSceneReady_ = false;
    // The load is finished and let go, so a later ReturnToMainScene finds no pending load to
    // cancel.
    sceneAsyncOper_.reset();
    (void)to;
    SetState(ENetworkState::InGame);
    ReportPresence(EPresence::Playing);
    if (ServerActive()) Server().SpawnObjects();
    if (!Client().IsReady()) Client().Ready();
    auto players = GetAllConnectedPlayers();
    // Names and ids follow the seat order, so two players become Player_0 and Player_1. Only the
    // host assigns ids, and it does so before OnEnterScene, so that the player already has its
    // number there.
    for (size_t i = 0; i < players.size(); ++i) {
        players[i]->GetGameObject()->SetName("Player_" + std::to_string(i));
        if (ServerActive()) players[i]->SetPlayerId(static_cast<int>(i));
        players[i]->OnEnterScene();
    }
    if (matchObservers.onSceneActive) matchObservers.onSceneActive();
}

// Copies the prefabs and player templates held by the course scene's own manager into this one.
// The spawn prefabs are replaced and registered even when that copy has no player prefab; the
// templates are then left as they are.
void NetworkManager::AdoptSceneTemplates(const NetworkManager& sceneCopy) {
    spawnPrefabs = sceneCopy.spawnPrefabs;
    for (auto& p : spawnPrefabs)
        if (p) engine::NetworkClient::RegisterPrefab(p.Get());
    Player* from = sceneCopy.playerPrefab ? sceneCopy.playerPrefab->GetComponent<Player>() : nullptr;
    if (!from) return;
    // The seated players already exist and would not pick up a change to the prefab, so they are
    // updated one by one; the prefab joins the list so that players made from it later match them.
    std::vector<Player*> seats = GetAllConnectedPlayers();
    if (playerPrefab)
        if (Player* own = playerPrefab->GetComponent<Player>()) seats.push_back(own);
    for (Player* p : seats) {
        p->ballTemplate = from->ballTemplate;
        p->golferTemplate = from->golferTemplate;
        p->tutorialGolferTemplate = from->tutorialGolferTemplate;
    }
}

}  // namespace golf
