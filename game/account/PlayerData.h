#pragma once
// The player store: everything the game knows of the signed-in player between backend exchanges
// (profile, balances, equipped items, catalog and custom data, shop slots, boxes and timers), the
// start-up load, and every backend request of the account. Backend replies arrive on the main
// thread; each start-up load has a generation number and replies of an older one are dropped.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/BackendClient.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/ui/Sprite.h"
#include "game/account/AccountRules.h"
#include "game/account/PortraitDownloads.h"
#include "game/core/GameTypes.h"
#include "game/core/ItemDefine.h"
#include "game/core/Singleton.h"

namespace golf {

using account::ELoginType;
using account::UtcMs;

enum class EPlayerState { None = 0, Idle = 1, Playing = 2, WaitMatch = 3, Matched = 4, Pause = 5, Quit = 6 };
const char* ToString(EPlayerState s);

struct PlayerInfo {
    std::shared_ptr<engine::Sprite> picture;
    std::shared_ptr<engine::Sprite> rankSprite;
    std::string name;
    std::string backendId;
    int score = 0;
    int gradeRankeNumber = 0;
    int winCount = 0, loseCount = 0, winningStreakCount = 0;
    int bestLongHitDist = 0, bestAddonDist = 0;
    std::string pictureURL;
};

struct RankInfo {
    std::shared_ptr<engine::Sprite> rankSprite;
    float standardScore = 0;
};

// The three pictures that identify a map card.
struct MapSpriteData {
    std::shared_ptr<engine::Sprite> rankTitleSprite, ribbonSprite, mapTitleSprite;
};

// Where the account meets parts of the game that other subsystems own (the network manager, the
// round controller, the reward-box screen). Unset links are skipped with a log line.
struct AccountLinks {
    std::function<void(EGameType, EModeType, ERuleType, const std::string& scene, const std::string& tee)> startGameplay;
    std::function<void()> startFriendMatch;
    std::function<void(const std::string& inviterId)> joinFriendMatch;
    std::function<bool()> isAtMain;  // the network manager is in its None or Main state
    std::function<void(const std::map<std::string, std::string>&)> setSyncData;
    std::function<void(const std::vector<std::string>& items, int boxType)> showRewardBox;
    std::function<void(int entryFee)> setMatchEntryFee;
    // The current engine's links.
    static AccountLinks& Current();
};

// Settings of the run: where the backend listens, and the store's clock.
struct AccountConfig {
    engine::backend::ClientSettings backend;
    bool keepLogOn = false;  // the log stays on although the build switch turns it off
    static AccountConfig& Current();
};

// What stops a player before home; the proof modes report it.
struct AccountStop {
    std::string kind;  // "update", "maintenance", "account", "network"
    std::string title;
    std::string message;
};

class PlayerData : public SingletonComponent<PlayerData> {
public:
    enum class BackendPacket {
        GetUserData = 0,
        GetUserReadOnlyData = 1,
        GetShopItemList = 2,
        GetUserInventory = 3,
        GetTitleData = 4,
        GetCatalogItems = 5,
        Count = 6
    };
    static const char* ToString(BackendPacket p);
    enum class EAdMovieType { None = 0, First = 1, Second = 2, Third = 3, Count = 4 };
    enum class EEntryfeeCheck { None = 0, Score = 1, EntryFee = 2, MovingBalloon = 3, CrossTheRiver = 4, DesertHighway = 5, EasyWarmUp = 6 };

    struct MapUIData {
        std::string name;
        int entryrestrictionspoint = 0;
        int coursemin = 0, coursemax = 0;
        int reward = 0;
        int entryfee = 0;
        EEntryfeeCheck entryfeeCheck = EEntryfeeCheck::None;
        EGameType gameType = EGameType::None;
        EModeType modeType = EModeType::None;
        std::string enterSceneName;
        std::string enterTeeName;
    };
    struct MenuUIData {
        std::string name, runMode;
        std::shared_ptr<engine::Sprite> image;
    };
    using Catalog = engine::backend::CatalogItem;
    using ScriptResult = engine::backend::ExecuteScriptResult;
    using BoxCallback = std::function<void(const std::string& result, const std::vector<std::string>* items)>;

    // ---- scene data
    std::vector<RankInfo> rankInfoArr;
    std::vector<MenuUIData> proMenuUIDatas, championMenuUIDatas;
    std::vector<std::shared_ptr<engine::Sprite>> ShopImagesList;
    std::vector<MapUIData> singleMapUIData;
    std::vector<MapUIData> mapUIDatas;
    std::vector<std::shared_ptr<engine::Sprite>> defualtProfilePictures;  // [0] own default
    std::vector<std::shared_ptr<engine::Sprite>> pictureFrames;           // 4 frames

    // ---- change events
    engine::Event<> eventJewelry, eventCoin, eventRewardPointBox, eventRewardBox, eventLoadBackendUserData,
        eventPlayerScore, eventLoadGradeLeaderboard, eventBadge;

    // ---- state
    int Jewelry = 0;
    int Coin = 0;
    bool isInitFreeBoxUpdateTime = false;
    UtcMs freeBoxUpdateTime = 0;
    UtcMs limitDateTimeFreeBox = 0;
    UtcMs shopUpdateTime = 0;
    UtcMs rewardPointBoxUpdateTime = 0;
    int RewardPoint = 0;
    int RewardPointMax = 10;
    int RewardBoxMax = 4;
    std::vector<std::string> listRewardBox;
    PlayerInfo playerInfoData;
    std::string playerDataFileName = "/PlayerData.bytes";
    ELoginType loginType = ELoginType::None;
    MapSpriteData selectMapSpriteData;
    std::string BackendID, MatchVersion, BackendCatalogVersion;
    std::map<std::string, std::shared_ptr<engine::Sprite>> dicPortraits;
    // Other players' pictures by their addresses, downloaded once (leaderboards, match opponents).
    PortraitDownloads portraits;
    std::map<BackendPacket, bool> dicCompleteBackendData;
    std::map<BackendPacket, int> dicRetryBackendData;
    std::map<ItemDefine::ECategory, std::string> selectItemIds;
    std::vector<std::pair<std::string, std::string>> dicShopData;  // in insertion order
    std::vector<Catalog> catalogOrder;                              // the catalog as it came
    std::map<std::string, size_t> dicCatalogs;                       // ItemId -> index in catalogOrder
    std::map<std::string, std::map<std::string, std::string>> dicCustomDatas;
    std::map<std::string, std::string> dicCustomDataKeys;
    std::string sharedGroupId;
    std::vector<std::string> listShopCustomDatas = {"BALLCARD", "BALLPOPUP", "COINCARD", "JEWELRYCARD", "MEGADEAL"};
    std::vector<std::string> listStats = {"WIND", "DISTANCE", "CONCENTRATION", "COINBONUS", "TIME", "BACKSPIN"};
    std::vector<std::string> listTitleKeys;
    std::string versionKey;
    std::map<std::string, BoxCallback> dicShoutOutBoxCallBacks;
    std::map<std::string, UtcMs> dicShotOutBoxUpdateTimes;
    std::map<std::string, std::function<void(bool)>> dicAdMovieCallBacs;
    std::vector<std::string> listShotOutBoxLabelUpdateTimes = {
        "EasyWarmUp-UpdateTime",      "MovingBalloonBox-UpdateTime", "CrossingRiverBox-UpdateTime",
        "DesertHighwayBox-UpdateTime", "TutorialBox-UpdateTime",      "AdMovieBox-UpdateTime"};
    std::string stringDefaultDriver, stringDefaultBall;
    int adMovieBoxCount = 0;
    int CurrentEntryFee = 0;
    bool isRewardedAdCompleted = false;
    std::function<void()> onMaintanenceResult;
    std::function<void(const std::map<std::string, int>&)> onRewardResult;
    std::function<void(const std::string&, int)> onSingleRewardResult;
    std::function<void()> updateOtherPlayerInfoResult;
    std::function<void()> onUpdateSyncDataReulst;
    std::function<void(const std::string&)> onPlayerStateResult;
    std::vector<std::string> listSharedGroupMembers;
    std::vector<std::string> listFriendBackendId;
    std::function<void()> onFriendMatchComplete;
    std::string matchRequestBackendId;

    // ---- the backend
    engine::backend::BackendClient& Client();
    // Requests sent by the account and not yet answered (headless runs wait for them).
    static int PendingRequests();
    // The last stop (update, maintenance, account, network) shown to the player; cleared by a retry.
    const std::optional<AccountStop>& LastStop() const { return lastStop_; }
    void SetStop(AccountStop stop) { lastStop_ = std::move(stop); }
    void ClearStop() { lastStop_.reset(); }
    bool LoadCompleted() const { return loadCompleted_; }
    uint64_t LoadGeneration() const { return loadGeneration_; }

    // ---- general accessors
    int GetJewelry() const { return Jewelry; }
    int GetCoin() const { return Coin; }
    int GetScore() const { return playerInfoData.score; }
    std::shared_ptr<engine::Sprite> GetRankImage(int score) const;
    std::shared_ptr<engine::Sprite> GetPictureFrame(int number) const;
    std::shared_ptr<engine::Sprite> GetMyPictureFrame() const { return GetPictureFrame(playerInfoData.gradeRankeNumber); }
    std::string GetSelectItemId(ItemDefine::ECategory c) const;
    bool IsRematch() const { return Coin >= CurrentEntryFee; }
    void SetPlayerName(const std::string& name) { playerInfoData.name = name; }
    void SetPlayerPicture(std::shared_ptr<engine::Sprite> p) { playerInfoData.picture = std::move(p); }
    void UpdateBadge() { eventBadge.Invoke(); }
    static UtcMs GetDateTime();
    std::string GetVersion();

    // ---- start-up load
    void LoadBackendUserData();
    void SetCompleteBackendData(BackendPacket p);
    bool IsRetryBackendData(BackendPacket p);
    float LoadProgress() const { return progress_; }
    void OnBackendError(const engine::backend::BackendError& e);

    // ---- catalog and shop data
    const Catalog* GetCatalog(const std::string& itemId) const;
    std::optional<std::string> GetCatalogCustomData(const std::string& itemId, const std::string& key) const;
    int GetCatalogCustomDataInt(const std::string& itemId, const std::string& key) const;
    float GetCatalogCustomDataFloat(const std::string& itemId, const std::string& key) const;
    void GetCatalogStats(std::map<std::string, float>& out, const std::string& itemId) const;
    std::string GetCatalogCustomDataGradeString(const std::string& itemId) const;
    int GetCatalogCustomDataGradeIndex(const std::string& itemId) const;
    engine::Color GetCatalogCustomDataGradeColor(const std::string& itemId) const;
    std::shared_ptr<engine::Sprite> GetImageSprite(const std::string& name) const;
    void GetCatalogItemIdToBundleId(std::vector<std::string>& list, const std::string& itemId) const;
    const std::string& GetDefaultDriver() const { return stringDefaultDriver; }
    const std::string& GetDefaultBall() const { return stringDefaultBall; }
    void AddCustomDataKey(const std::string& key, const std::string& id);
    std::string GetCustomDataKey(const std::string& key) const;
    void AddShopData(const std::string& key, const std::string& value);
    void CheckAddShopData(const std::string& key, const std::string& value);
    std::string GetShopData(const std::string& key) const;
    void OnCompleteGetCatalogItems(const std::vector<Catalog>& items);
    void OnCompleteGetUserInventory(const engine::backend::InventoryResult& r);

    // ---- equipped items, balances, score
    const Catalog* GetSelectCatalogItem(ItemDefine::ECategory c) const;
    void SetSelectItemId(const std::string& itemId, bool isSendPacket);
    void SetSelectItemId(ItemDefine::ECategory c, const std::string& itemId, bool isSendPacket);
    void OnCompleteSelectItemIdGetUserData(const engine::backend::UserDataResult& r);
    bool ClearSelectItemId(ItemDefine::ECategory c);
    void SetJewelry(int v);
    void SetCoin(int v);
    void AddCoin(int v);
    bool CheckJewelry(int spend) const { return Jewelry >= spend; }
    bool CheckCoin(int spend) const { return Coin >= spend; }
    bool CheckBuyCoinVirtualCurrency(const Catalog* item) const;
    bool CheckBuyJewelryVirtualCurrency(const Catalog* item) const;
    void UpdateModifyUserVirtualCurrencyResult(const nlohmann::json& result);
    // The match record is the backend's (written when it settles a match); this keeps the
    // profile in step locally and reads the stored values back.
    void AddScore(bool isWin, int distance, ERuleType ruleType);
    void SetLeaderboardBest(int grade, int best);
    void SetLeaderboardTotal(int grade, int total);
    void UpdatePlayerStatistics(int grade, int best, int total);
    void OnUpdatePlayerScore(int score);
    static int GetCalculateScore(bool isWin, int myScore, int otherScore) {
        return account::ScoreAfterMatch(isWin, myScore, otherScore);
    }
    int GetRankLeaderBoard(int) const { return 2; }
    void SetGradeRankNumber(int v);

    // ---- reward boxes, points, free box, shop refresh
    std::string GetRewardBox(int index) const;
    int GetRewardBoxCount() const { return static_cast<int>(listRewardBox.size()); }
    void SetRewardBox(int index, const std::string& state);
    bool IsRewardBoxFull() const;
    bool IsUnlockRewardBox() const;
    void AddRewardBox();
    void UnlockRewardBox(int index, std::function<void(const ScriptResult&)> cb);
    void TimeClearRewardBox(int index, std::function<void(const ScriptResult&)> cb);
    void OpenRewardBox(int index, std::function<void(const ScriptResult&)> cb);
    void OnCompleteRewardBox(const ScriptResult& r);
    int GetRewardPoint() const { return RewardPoint; }
    bool IsRewardPointBox() const { return RewardPoint >= RewardPointMax; }
    bool IsRewardPointBoxTime() const { return rewardPointBoxUpdateTime <= GetDateTime(); }
    void AddRewardPoint();
    void SetRewardPointBox(const std::string& text);
    void SetRewardPointBoxUpdateTime(const std::string& text);
    bool CheckFreeBox();
    void SetFreeBoxUpdateTime(const std::string& text);
    void SetShopUpdateTime(const std::string& text);
    bool CheckShopEvaluateRandom() const;
    // Applies a "rewardbox" grant; returns the item ids to show.
    std::vector<std::string> ApplyBoxGrant(const nlohmann::json& grant);

    // ---- timed boxes and single-play rewards
    void SetShotOutBoxUpdateTime(const std::string& key, const std::string& text);
    UtcMs GetShotOutBoxUpdateTime(const std::string& key) const;
    bool IsShotOutBox(const std::string& key) const;
    bool IsMovingBalloonBox() const { return IsShotOutBox("MovingBalloonBox-UpdateTime"); }
    bool IsCrossingRiverBox() const { return IsShotOutBox("CrossingRiverBox-UpdateTime"); }
    bool IsDesertHighwayBox() const { return IsShotOutBox("DesertHighwayBox-UpdateTime"); }
    bool IsEasyWarmUp() const { return IsShotOutBox("EasyWarmUp-UpdateTime"); }
    bool IsTutorialBox() const { return !dicShotOutBoxUpdateTimes.count("TutorialBox-UpdateTime"); }
    void GetShotOutBox(const std::string& label, int count, BoxCallback cb);
    void GetMovingBalloonBox(int count, BoxCallback cb) { GetShotOutBox("MovingBalloonBox", count, std::move(cb)); }
    void GetCrossingRiverBox(int count, BoxCallback cb) { GetShotOutBox("CrossingRiverBox", count, std::move(cb)); }
    void GetDesertHighwayBox(int count, BoxCallback cb) { GetShotOutBox("DesertHighwayBox", count, std::move(cb)); }
    void GetTutorialBox(BoxCallback cb) { GetShotOutBox("TutorialBox", 1, std::move(cb)); }
    int64_t GetAdMovieBoxTime() const;  // milliseconds left; negative when available
    bool IsAdMovieBox() const { return GetAdMovieBoxTime() < 0; }
    int GetAdMovieBoxCount() const { return adMovieBoxCount; }
    void GetAdMovieBox(int command, BoxCallback cb);
    void GetSingleRewardCoin(const std::string& label, int count, std::function<void(const std::string&, int)> cb);
    void OnCompleteGetShotOutBox(const ScriptResult& r);
    // Whether the timed box that opens a map card is ready (the card's entry check).
    bool IsTimedMapOpen(EEntryfeeCheck check) const;
    UtcMs TimedMapUpdateTime(EEntryfeeCheck check) const;

    // ---- match economy and map access
    // `replied`, when given, runs after the reply was applied, with the reply's "coin", "score",
    // "otherScore" and "pot" present -- or with nothing when the call was refused or failed.
    using MatchReply = std::function<void(std::optional<std::map<std::string, int>>)>;
    void OnUpdateOtherPlayerInfo(const std::string& otherBackendId, int otherScore, const std::string& mapName,
                                 std::function<void()> cb, MatchReply replied = nullptr);
    void OnPayToEntryFee(const std::string& otherBackendId, const std::string& mapName, MatchReply replied = nullptr);
    void OnRewardCoin(bool isWin, const std::string& mapName, std::function<void(const std::map<std::string, int>&)> cb,
                      MatchReply replied = nullptr);
    void OnReturnEntryFee(const std::string& mapName, MatchReply replied = nullptr);
    void OnDisconnectReward(const std::string& mapName, MatchReply replied = nullptr);
    int GetEntryFee(const std::string& teeName) const;
    std::string GetEnterSceneName(const std::string& teeName) const;
    std::string GetEnterTeeMapByEntryFee(int entryFee) const;
    std::string GetEnterTeeNameByScore(int score) const;

    // ---- any server-side script of the account: a refused call is logged and hides the waiting
    // popup; the reply (a script error included) goes to `ok`.
    void ExecuteScript(const std::string& name, const nlohmann::json& args, bool playStream,
                       std::function<void(const ScriptResult&)> ok, std::function<void()> failed = nullptr);
    void SendSyncData(const std::string& data);

    // ---- gates
    void GetMaintanenceTitleData(std::function<void()> cb);
    // The same; `onFailed` runs when the title data could not be read.
    void GetMaintanenceTitleData(std::function<void()> cb, std::function<void()> onFailed);

    // ---- presence and sync data
    void UpdatePlayerState(EPlayerState state);
    void UpdateBackendState(const std::string& state);
    void UpdateBackendState(const std::string& state, const std::string& data, std::function<void()> cb);
    void UpdateSyncData(const std::string& data, std::function<void()> cb);
    void GetSyncData(const std::string& backendId);
    void GetFriendState(const std::string& backendId, std::function<void(const std::string&)> cb);

    // ---- friend-match mailbox
    void CreateSharedGroup();
    void StartUpdateSharedGroupData();
    void StopUpdateSharedGroupData();
    bool IsPolling() const { return pollRoutine_.Running(); }
    void ClearSharedGroupData();
    void SetMatchRequest(const std::string& friendBackendId, std::function<void()> cb);
    void OnJoinFriendMatch();
    void OnJoinMatchFriend(const std::string& state);
    bool IsFriend(const std::string& backendId) const;
    // An invitation read from the mailbox ("id-name", split at the first "-").
    void OnMailboxValue(const std::string& value);

    // ---- rewarded adverts
    bool ShowAdMovie(EAdMovieType type, std::function<void(bool)> cb);
    // The first network's event texts (approved reward, video closed, loaded, failed to load).
    void OnFirstNetworkEvent(const std::string& text);
    // The fourth network: kept loaded, never shown.
    void RequestRewardBasedVideo();
    bool IsLoadedrewardBasedVideo() const;

    // ---- the item source of the shot and the settings
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void SavePlayerData();

    // Runs `fn` later only if no newer load has started (for start-up replies).
    template <class F>
    auto Guard(F fn) {
        uint64_t gen = loadGeneration_;
        engine::Ref<PlayerData> self(this);
        return [self, gen, fn = std::move(fn)](auto&&... args) {
            if (!self) return;
            if (self->loadGeneration_ != gen) {
                engine::Log::Warning("[PlayerData] a reply of an earlier load is dropped");
                return;
            }
            fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    bool ShowAdMovieInternal(int network);
    void AnswerAdMovie(const std::string& typeName, bool watched);
    void LoadPlayerData();
    void OnCompleteGetTitleData(const std::map<std::string, std::string>& data);
    void GetBackendUserDataComplete(const engine::backend::UserDataResult& r);
    void OnPrivateCompleteGetUserInventory(const engine::backend::InventoryResult& r);
    void OnCompleteGetUserReadOnlyData(const engine::backend::UserDataResult& r);
    void OnCompleteGetShopItemList(const ScriptResult& r);
    void OnCompleteBackendData();
    void FailLoad(const std::string& why);
    void SendInventoryRequest();
    void OnRewardComplete(const ScriptResult& r, bool callback);
    void RunMatchScript(const std::string& name, const nlohmann::json& args, bool rewardCallback, MatchReply replied);
    void GetFriend();
    void GetFriendComplete(const std::vector<engine::backend::FriendInfo>& friends);
    engine::Routine UpdateSharedGroupData();
    void ShowErrorPopup(const std::string& message, std::function<void()> onConfirm);

    std::unique_ptr<engine::backend::BackendClient> client_;
    std::optional<AccountStop> lastStop_;
    bool loadCompleted_ = false;
    uint64_t loadGeneration_ = 0;
    uint64_t maintanenceRequest_ = 0;  // the match gate's latest request: only its reply runs the callback
    float progress_ = 0;
    engine::RoutineHandle pollRoutine_;
    // Snapshot uploads go one at a time (the client sends in parallel), so an older one can never
    // land after a newer one; only the newest waiting one is kept.
    bool syncInFlight_ = false;
    std::optional<std::string> pendingSync_;
    // The same for presence changes: the backend ends on the last one reported.
    bool stateInFlight_ = false;
    std::optional<EPlayerState> pendingState_;
    void SendPlayerState(EPlayerState state);
    std::unique_ptr<PlayerItemSource> itemSource_;
};

}  // namespace golf
