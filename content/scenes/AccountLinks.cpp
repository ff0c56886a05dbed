// Where the account meets the network manager: the seats read the player store's profile, a game
// start passes the maintenance gate and the round's resync text is stored through the store; the
// home screen's map cards start games through the network manager that the home scene makes and
// that lasts for the whole run.
#include "content/scenes/AccountScene.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/account/HomeScreens.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/network/MatchEconomy.h"
#include "game/network/MatchNetwork.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/RoomChoice.h"
#include "game/network/SeatLinks.h"
#include "game/shop/LeaderboardScreen.h"
#include "game/ui/InterfaceManager.h"

namespace golf::content {

namespace {
// The store is looked up anew in each call and no pointer to it is kept. That lets one instance be
// installed before the store component exists, as MakePlayerData does, and lets a course started
// without an account still get answers: plain defaults here, or the base class's own answer for
// the version, tee and scene questions.
class StoreSeatServices final : public ISeatServices {
public:
    std::string ProfileName() const override {
        auto* s = PlayerData::Existing();
        return s && !s->playerInfoData.name.empty() ? s->playerInfoData.name : "Player";
    }
    int ProfileScore() const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetScore() : 0;
    }
    // A start goes ahead at once when there is no store or its load has not completed. Otherwise
    // the callback is handed to the store, which then decides when the game proceeds, so a caller
    // must put everything that follows into proceed and not after the call.
    void CheckMaintenance(std::function<void()> proceed) override {
        auto* s = PlayerData::Existing();
        if (!s || !s->LoadCompleted()) {
            proceed();  // no signed-in player (a course started directly): nothing to check
            return;
        }
        s->GetMaintanenceTitleData(std::move(proceed));
    }
    std::string BackendId() const override {
        auto* s = PlayerData::Existing();
        return s ? s->BackendID : "";
    }
    std::string PictureUrl() const override {
        auto* s = PlayerData::Existing();
        return s ? s->playerInfoData.pictureURL : "";
    }
    // An index outside the list, a negative one or an empty picture slot gives an empty name, so
    // callers may pass an index received from elsewhere without checking it first.
    std::string DefaultPictureName(int index) const override {
        auto* s = PlayerData::Existing();
        if (!s || index < 0 || index >= static_cast<int>(s->defualtProfilePictures.size())) return "";
        const auto& picture = s->defualtProfilePictures[static_cast<size_t>(index)];
        return picture ? picture->name : "";
    }
    int Coin() const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetCoin() : 0;
    }
    // A store whose version text is still empty counts like no store at all: both take the base
    // class's version, so the seats do not compare an empty string.
    std::string MatchVersion() const override {
        auto* s = PlayerData::Existing();
        return s && !s->MatchVersion.empty() ? s->MatchVersion : ISeatServices::MatchVersion();
    }
    std::string EnterTeeByEntryFee(int fee) const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetEnterTeeMapByEntryFee(fee) : ISeatServices::EnterTeeByEntryFee(fee);
    }
    std::string EnterSceneName(const std::string& teeName) const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetEnterSceneName(teeName) : ISeatServices::EnterSceneName(teeName);
    }
    void UpdateSyncData(const std::string& json, std::function<void()> stored) override {
        if (auto* s = PlayerData::Existing()) s->UpdateSyncData(json, std::move(stored));
    }
    void LoadSyncData(const std::string& otherBackendId) override {
        if (auto* s = PlayerData::Existing()) s->GetSyncData(otherBackendId);
    }
    void ReportMatchState(const std::string& state) override {
        auto* s = PlayerData::Existing();
        if (s && s->LoadCompleted()) s->UpdateBackendState(state);
    }
    // The score comes from the caller but the coins are read from the store at this moment, so the
    // answer can change between two calls with the same arguments. It judges by the same rows as
    // EnterTeeForBoth.
    bool CanEnterMap(const std::string& teeName, int eloScore) const override {
        auto* s = PlayerData::Existing();
        if (!s) return ISeatServices::CanEnterMap(teeName, eloScore);
        return IsEnterMap(teeName, eloScore, s->GetCoin(), MapRows(*s));
    }
    // Draws one tee at random from those that both sides can enter with the given coins and score.
    // The empty list is answered before the draw, since indexing needs at least one tee; callers
    // must take an empty name as "no common map".
    std::string EnterTeeForBoth(int coin, int score) const override {
        auto* s = PlayerData::Existing();
        if (!s) return ISeatServices::EnterTeeForBoth(coin, score);
        const auto tees = TeesBothCanEnter(score, coin, MapRows(*s));
        if (tees.empty()) return "";
        return tees[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tees.size())))];
    }
    // Keeps the rows of type Multiplay, so the quick match, which has no course scene of its own,
    // can't be drawn or checked as a map. Of the seven rows that MakePlayerData fills in, six
    // pass. The values go in as tee name, score limit, fee; the limit and the fee are easily
    // swapped by mistake.
    static std::vector<MapEntryRow> MapRows(const PlayerData& s) {
        std::vector<MapEntryRow> rows;
        for (const auto& m : s.mapUIDatas)
            if (m.gameType == EGameType::Multiplay) rows.push_back({m.enterTeeName, m.entryrestrictionspoint, m.entryfee});
        return rows;
    }
    // Gathers what the own seat plays with. The selection gives the avatar and driver ids, the
    // inventory gives the driver's level and the balls. Without an inventory the level stays "1"
    // and the ball list stays as UsedItemData starts it.
    UsedItemData OwnUsedItems() const override {
        UsedItemData d;
        auto* s = PlayerData::Existing();
        if (!s) return d;
        d._avatarId = s->GetSelectItemId(ItemDefine::ECategory::avatar);
        d._driverId = s->GetSelectItemId(ItemDefine::ECategory::driver);
        // The default driver must be put in before the inventory lookup below, which searches by
        // this id to find the upgrade level.
        if (d._driverId.empty()) {
            engine::Log::Warning("Find Not Driver ID");
            d._driverId = s->GetDefaultDriver();
        }
        d._driverLevel.assign(1, '1');  // not = "1": GCC 12 warns of an overlap here that cannot be
        auto* inv = InventoryArchive::Existing();
        if (inv) {
            if (const auto* driver = inv->GetItem(ItemDefine::ECategory::driver, d._driverId)) {
                auto it = driver->CustomData.find("upgradelevel");
                if (it != driver->CustomData.end() && !it->second.empty()) d._driverLevel = it->second;
            }
            // The list keeps the inventory's places, so index i here is ball place i there. Three
            // places with nothing in the middle one give an id, an empty string and an id;
            // dropping the empty entry would shift the later balls.
            std::vector<std::string> balls;
            const int n = inv->GetCount(ItemDefine::ECategory::ball);
            for (int i = 0; i < n; ++i)
                if (const auto* b = inv->GetBallItemIndex(i)) balls.push_back(b->ItemId);
                else balls.emplace_back();  // a place without an item stays empty
            d._ballItemIds = std::move(balls);
        }
        return d;
    }
    std::string DefaultBallId() const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetDefaultBall() : "";
    }
    // The value is cast straight from one enum to the other, so EPresence and EPlayerState must
    // keep the same numbers for the same states. Adding or reordering an entry in one means
    // changing the other too.
    void ReportPresence(EPresence state) override {
        auto* s = PlayerData::Existing();
        if (s && s->LoadCompleted()) s->UpdatePlayerState(static_cast<EPlayerState>(state));
    }
    // Polling needs a loaded profile and a shared group to read from. StopMailboxPoll asks for
    // neither, so a poll can be stopped whatever the profile's state is by then.
    void StartMailboxPoll() override {
        auto* s = PlayerData::Existing();
        if (s && s->LoadCompleted() && !s->sharedGroupId.empty()) s->StartUpdateSharedGroupData();
    }
    void StopMailboxPoll() override {
        if (auto* s = PlayerData::Existing()) s->StopUpdateSharedGroupData();
    }
    // Unlike CheckMaintenance, this passes a second callback for a check that could not be made.
    // The player is coming back from a game and would otherwise be left without a home screen.
    void CheckMaintenanceAtHome(std::function<void()> proceed) override {
        auto* s = PlayerData::Existing();
        if (!s || !s->LoadCompleted()) {
            proceed();
            return;
        }
        // The callback is copied and not moved here, because both the normal path and the failure
        // path need their own.
        s->GetMaintanenceTitleData(proceed, [proceed] {
            engine::Log::Warning("[PlayerData] the maintenance check after the game could not be made; home comes back");
            proceed();
        });
    }
    // Without an interface manager or a screen group there is nothing to refresh and the call ends
    // quietly. The leaderboard's grade and the home panels are handled separately, so one missing
    // screen does not hold back the other.
    void RefreshHome() override {
        auto* ui = InterfaceManager::Existing();
        if (!ui || !ui->GetScreenGroup()) return;
        if (UIBase* board = ui->GetScreenGroup()->GetUI("leaderboard"))
            if (auto* list = board->GetGameObject()->GetComponentInChildren<UILeaderboard>(true)) list->OnUpdateGrade();
        if (auto* home = ui->GetUIComponent<UIHome>("home")) home->OnPlayShowAnim();
    }
    // The pairing starts the match's money: the backend records the opponent and sets the stake.
    void RecordOpponent(const std::string& backendId, int score, const std::string& teeName,
                        std::function<void()> done) override {
        MatchEconomy::Of().BeginMatch(backendId, score, teeName, std::move(done));
    }
};

// The match calls go through the signed-in player store, which applies the coins and scores.
class StoreMatchBank final : public IMatchBank {
public:
    bool Available() const override {
        auto* s = PlayerData::Existing();
        return s && s->LoadCompleted();
    }
    int OwnScore() const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetScore() : 0;
    }
    // Store(done) has to run while done still holds its callable, because it may answer through
    // it. The move happens afterwards, and only on the path where the store takes the reply over;
    // the other bank calls follow the same pattern.
    void UpdateOtherPlayInfo(const std::string& otherBackendId, int otherScore, const std::string& mapName,
                             Reply done) override {
        if (auto* s = Store(done)) s->OnUpdateOtherPlayerInfo(otherBackendId, otherScore, mapName, nullptr, std::move(done));
    }
    void PayToEntryFee(const std::string& otherBackendId, const std::string& mapName, Reply done) override {
        if (auto* s = Store(done)) s->OnPayToEntryFee(otherBackendId, mapName, std::move(done));
    }
    void GetRewardCoin(bool isWin, const std::string& mapName, Reply done) override {
        if (auto* s = Store(done)) s->OnRewardCoin(isWin, mapName, nullptr, std::move(done));
    }
    void ReturnEntryFee(const std::string& mapName, Reply done) override {
        if (auto* s = Store(done)) s->OnReturnEntryFee(mapName, std::move(done));
    }
    void DisconnectReward(const std::string& mapName, Reply done) override {
        if (auto* s = Store(done)) s->OnDisconnectReward(mapName, std::move(done));
    }
    void AddRewardPoint() override {
        if (auto* s = PlayerData::Existing()) s->AddRewardPoint();
    }

private:
    // Gives the store, or answers the caller with nullopt straight away and returns null. A match
    // step waiting for its reply therefore goes on even with no store. An empty done is allowed
    // and is simply not called.
    static PlayerData* Store(const Reply& done) {
        auto* s = PlayerData::Existing();
        if (!s && done) done(std::nullopt);
        return s;
    }
};
// The player store's catalog, as the balls and the computer golfer read item statistics.
class StoreItemStats final : public IItemStats {
public:
    std::optional<std::string> GetCatalogCustomData(const std::string& itemId, const std::string& key) const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetCatalogCustomData(itemId, key) : std::nullopt;
    }
};
}  // namespace

// The service objects are function statics because the installed pointers must stay valid for the
// whole run. A second call installs the same objects again and replaces the callbacks with equal
// ones.
void InstallAccountLinks() {
    static StoreSeatServices services;
    InstallSeatServices(&services);
    static StoreItemStats stats;
    IItemStats::Install(&stats);
    static StoreMatchBank bank;
    MatchEconomy::Of().InstallBank(&bank);
    // The network manager is fetched when the game starts and not captured now, since
    // MakePlayerData installs these links without needing one to exist.
    AccountLinks::Current().startGameplay = [](EGameType g, EModeType m, ERuleType r, const std::string& scene,
                                               const std::string& tee) {
        auto* nm = NetworkManager::Instance();
        if (!nm) {
            engine::Log::Warning("[PlayerData] no network manager in this scene: the game on " + tee + " is not started");
            return;
        }
        nm->StartGameplay(g, m, r, scene, tee);
    };
    AccountLinks::Current().startFriendMatch = [] {
        if (auto* nm = NetworkManager::Instance()) nm->StartFriendMatch();
        else engine::Log::Warning("[PlayerData] no network manager in this scene: the friend match is not started");
    };
    AccountLinks::Current().joinFriendMatch = [](const std::string& inviterId) {
        if (auto* nm = NetworkManager::Instance()) nm->OnJoinedFriendMatch(inviterId);
        else engine::Log::Warning("[PlayerData] no network manager in this scene: the friend match is not joined");
    };
    // The other player's round data, read back from the backend, goes to the own seat's resync.
    AccountLinks::Current().setSyncData = [](const std::map<std::string, std::string>& data) {
        auto* nm = NetworkManager::Instance();
        // Both a missing manager and a manager without an own seat end in the same warning. Data
        // that arrives after the match has gone is dropped and not kept for the next one.
        if (Player* own = nm ? nm->GetOwnerPlayer() : nullptr) own->OnRoundDataLoaded(data);
        else engine::Log::Warning("[PlayerData] round data arrived without a match; dropped");
    };
    // No manager at all counts as being at the main screen, just like the states None and Main.
    // Any other state means a match is being arranged or played.
    AccountLinks::Current().isAtMain = [] {
        auto* nm = NetworkManager::Instance();
        return !nm || nm->NetworkState() == NetworkManager::ENetworkState::None ||
               nm->NetworkState() == NetworkManager::ENetworkState::Main;
    };
}

// Returns the manager that is already running if there is one, so building the home scene again
// keeps its connection and state and does not register the player class a second time.
NetworkManager* MakeNetworkManager() {
    if (NetworkManager* live = NetworkManager::Instance()) return live;
    // Registered before the network is set up, so that the player class is already known when the
    // network comes to need it.
    Player::RegisterClass();
    // The relay of this run (--relay), which a match started from home asks.
    return EnsureMatchNetwork(RelaySettings::Current().host, RelaySettings::Current().port);
}

}  // namespace golf::content
