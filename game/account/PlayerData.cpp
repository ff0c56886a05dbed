/*
 * Holds the signed-in player's account state as a copy of what the backend stores, and sends the
 * requests that change it. LoadBackendUserData runs the start-up load: title data leads on to the
 * catalog and the read-only data, while user data and inventory run beside it. Each finished step
 * goes through SetCompleteBackendData, and the last of the six lets the game begin. Match, reward
 * and presence calls go through ExecuteScript; their replies update the fields and fire events.
 * Many completion callbacks live in members, so a newer call replaces the callback of an older
 * one. Mailbox polling and rewarded adverts follow at the end.
 */
#include "game/account/PlayerData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Adverts.h"
#include "game/account/OfferwallManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UtcClock.h"
#include "game/account/InventoryArchive.h"
#include "game/account/LoginManager.h"
#include "game/account/Requests.h"
#include "game/core/BuildDefine.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/IntroScreen.h"
#include "game/ui/StockPopups.h"

namespace golf {

using engine::Log;
using engine::backend::BackendError;
using json = nlohmann::json;
using C = ItemDefine::ECategory;

const char* ToString(EPlayerState s) {
    switch (s) {
        case EPlayerState::Idle: return "Idle";
        case EPlayerState::Playing: return "Playing";
        case EPlayerState::WaitMatch: return "WaitMatch";
        case EPlayerState::Matched: return "Matched";
        case EPlayerState::Pause: return "Pause";
        case EPlayerState::Quit: return "Quit";
        default: return "None";
    }
}

// Each engine keeps its own links: a scene of one engine never calls into another's objects.
AccountLinks& AccountLinks::Current() { return engine::ServiceRegistry::Current().Get<AccountLinks>(); }

// Unlike AccountLinks, this is one object for the whole process, so all engines share its
// settings.
AccountConfig& AccountConfig::Current() {
    static AccountConfig c;
    return c;
}

const char* PlayerData::ToString(BackendPacket p) {
    switch (p) {
        case BackendPacket::GetUserData: return "GetUserData";
        case BackendPacket::GetUserReadOnlyData: return "GetUserReadOnlyData";
        case BackendPacket::GetShopItemList: return "GetShopItemList";
        case BackendPacket::GetUserInventory: return "GetUserInventory";
        case BackendPacket::GetTitleData: return "GetTitleData";
        case BackendPacket::GetCatalogItems: return "GetCatalogItems";
        default: return "Count";
    }
}

// ------------------------------------------------------------------ requests in flight

namespace {
using account::Tracked;

// Null when there is no InterfaceManager. The popup helpers below then do nothing, so requests and
// their replies also work without a user interface.
InterfaceManager* UI() { return InterfaceManager::Existing(); }

void HideWaiting() {
    if (auto* ui = UI()) ui->HidePopup("waitingPopup", false);
}

void ShowWaiting() {
    if (auto* ui = UI()) ui->ShowPopup("waitingPopup", false);
}

ErrorPopup* ErrorPopupOf() {
    auto* ui = UI();
    return ui ? ui->GetPopupComponent<ErrorPopup>("errorPopup") : nullptr;
}

void Quit() {
    if (auto* e = engine::Engine::Current()) e->RequestQuit();
}

// Reads one value out of a script reply's user data, which may have two shapes:
// {"Data":{"Win":{"Value":"12"}}} and {"Data":{"Win":"12"}} both give "12". A missing key, a
// number in place of a string, or a reply that is not an object gives nullopt, so the caller can
// leave its field as it was.
std::optional<std::string> DataValue(const json& userData, const std::string& key) {
    if (!userData.is_object()) return std::nullopt;
    auto d = userData.find("Data");
    if (d == userData.end() || !d->is_object()) return std::nullopt;
    auto it = d->find(key);
    if (it == d->end()) return std::nullopt;
    if (it->is_object()) {
        auto v = it->find("Value");
        if (v != it->end() && v->is_string()) return v->get<std::string>();
        return std::nullopt;
    }
    if (it->is_string()) return it->get<std::string>();
    return std::nullopt;
}

// Only a missing key gives nullopt; an empty text is still a value and is passed on as one.
std::optional<std::string> RecordValue(const engine::backend::UserDataResult& r, const std::string& key) {
    auto it = r.Data.find(key);
    if (it == r.Data.end()) return std::nullopt;
    return it->second.Value;
}

// Answers questions about equipped items and map fees for game code that knows only
// PlayerItemSource. It looks PlayerData up at each call instead of keeping a pointer, so with no
// PlayerData it answers nullopt, 0 or an empty text.
class StoreItemSource final : public PlayerItemSource {
public:
    std::optional<float> EquippedStatValue(ItemDefine::ECategory c, const std::string& key) const override {
        auto* s = PlayerData::Existing();
        if (!s) return std::nullopt;
        std::string id = s->GetSelectItemId(c);
        if (id.empty()) return std::nullopt;
        // An equipped item without this stat gives 0, not nullopt. Nullopt means that nothing is
        // equipped in the category or that there is no PlayerData.
        return s->GetCatalogCustomDataFloat(id, key);
    }
    std::optional<std::string> EquippedItemId(ItemDefine::ECategory c) const override {
        auto* s = PlayerData::Existing();
        if (!s) return std::nullopt;
        std::string id = s->GetSelectItemId(c);
        if (id.empty()) return std::nullopt;
        return id;
    }
    std::optional<float> EquippedDriverDistance() const override {
        auto* s = PlayerData::Existing();
        auto* inv = InventoryArchive::Existing();
        if (!s || !inv) return std::nullopt;
        std::string id = s->GetSelectItemId(C::driver);
        if (id.empty()) return std::nullopt;
        return inv->GetItemUpgradeLevelDistance(id);
    }
    int EntryFee(const std::string& mapName) const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetEntryFee(mapName) : 0;
    }
    std::string DefaultDriverId() const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetDefaultDriver() : "";
    }
    std::string DefaultBallId() const override {
        auto* s = PlayerData::Existing();
        return s ? s->GetDefaultBall() : "";
    }
};
}  // namespace

int PlayerData::PendingRequests() { return account::RequestsInFlight(); }

namespace account {
namespace {
// A type of its own, because ServiceRegistry finds its services by type; a bare int could not be
// told apart from another one.
struct InFlightCount {
    int n = 0;
};
}  // namespace
int& RequestsInFlight() { return engine::ServiceRegistry::Current().Get<InFlightCount>().n; }
}  // namespace account

// Built at the first request and kept from then on, so AccountConfig's backend settings have to be
// in place before that.
engine::backend::BackendClient& PlayerData::Client() {
    if (!client_) client_ = std::make_unique<engine::backend::BackendClient>(AccountConfig::Current().backend);
    return *client_;
}

// UTC milliseconds. The windows, countdowns and daily checks below are all computed from this one
// clock, so their results can be compared with each other.
UtcMs PlayerData::GetDateTime() { return engine::UtcClock::NowMs(); }

// ------------------------------------------------------------------ creation

void PlayerData::Awake() {
    // The build's log switch (off in release builds); the proof modes print their results anyway.
    Log::SetEnabled(BuildDefine::logEnabled || AccountConfig::Current().keepLogOn);
    // The base call comes first because IsDuplicate is asked right after it. A duplicate has to
    // stop there, or it would put its own item source and consume sender in place of the live
    // ones.
    SingletonComponent<PlayerData>::Awake();
    if (IsDuplicate()) return;
    // Networks 1 to 3 serve ShowAdMovie, network 4 serves RequestRewardBasedVideo. Loading starts
    // this early so that a video can be ready by the time one is asked for.
    for (int k = 1; k <= 4; ++k) {
        engine::AdNetworkOf(k).Initialize();
        engine::AdNetworkOf(k).Load();
    }
    // The defaults have to be set before CheckFreeBox below, which compares freeBoxUpdateTime with
    // the current window.
    LoadPlayerData();
    if (!defualtProfilePictures.empty()) playerInfoData.picture = defualtProfilePictures[0];
    // Called for its side effect, which is to set limitDateTimeFreeBox; the answer is not used
    // here.
    CheckFreeBox();
    // OnCompleteGetTitleData looks for this key in the reply, so it must be in the list before
    // LoadBackendUserData sends the request.
    listTitleKeys.push_back(GetVersion());
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    itemSource_ = std::make_unique<StoreItemSource>();
    // Install takes a plain pointer while itemSource_ keeps the ownership, so OnDestroy has to
    // withdraw the source before this object goes.
    PlayerItemSource::Install(itemSource_.get());
    auto* inv = InventoryArchive::Instance();
    // The archive sends its consume requests through this hook. Both answers look the archive up
    // again when they arrive, and the failure passes instanceId along so that the archive knows
    // which item was not consumed.
    inv->consumeSender = [this](const std::string& instanceId, int count) {
        auto [ok, err] = Tracked(
            [](const engine::backend::ConsumeItemResult& r) {
                if (auto* i = InventoryArchive::Existing()) i->OnCompleteConsumeItem(r);
            },
            [this, instanceId](const BackendError& e) {
                OnBackendError(e);
                if (auto* i = InventoryArchive::Existing()) i->OnFailedConsumeItem(instanceId, e.code);
            });
        Client().ConsumeItem(instanceId, count, ok, err);
    };
}

void PlayerData::OnDestroy() {
    if (IsDuplicate()) return;
    // Withdraws only its own source: if another one has been installed since, that one stays in
    // place.
    if (&PlayerItemSource::Current() == itemSource_.get()) PlayerItemSource::Install(nullptr);
}

void PlayerData::LoadPlayerData() {
    UtcMs now = GetDateTime();
    isInitFreeBoxUpdateTime = false;
    freeBoxUpdateTime = now;
    // The start of yesterday, so CheckShopEvaluateRandom is true until the backend's own time
    // replaces it. On a Tuesday at 15:00 this is Monday 00:00.
    shopUpdateTime = account::StartOfDay(now) - account::kDayMs;
    // The integer division drops the milliseconds before the hour is taken off: 7200999 becomes
    // 7200000 and then 3600000.
    rewardPointBoxUpdateTime = now / 1000 * 1000 - account::kHourMs;
    RewardPoint = 0;
    // One text per slot, where "none" means an empty slot. The list must have its full length
    // here, since SetRewardBox ignores an index beyond the end instead of growing it.
    listRewardBox.assign(static_cast<size_t>(RewardBoxMax), "none");
    adMovieBoxCount = 0;
    // These three keys decide what can be equipped: SetSelectItemId and ClearSelectItemId ignore a
    // category that is not in the map.
    selectItemIds = {{C::avatar, ""}, {C::ball, ""}, {C::driver, ""}};
    dicShopData.clear();
    // Makes 12 empty slots, from "Avatar-1-Slot-Result" to "Driver-3-Slot-Buy". CheckAddShopData
    // fills only keys that already exist, so the slots must be here before the backend's values
    // arrive.
    for (const char* kind : {"Result", "Buy"})
        for (const char* cat : {"Avatar", "Driver"})
            for (int i = 1; i <= 3; ++i)
                dicShopData.emplace_back(std::string(cat) + "-" + std::to_string(i) + "-Slot-" + kind, "");
}

void PlayerData::OnApplicationPause(bool paused) {
    if (paused) SavePlayerData();
}
void PlayerData::OnApplicationQuit() { SavePlayerData(); }

void PlayerData::SavePlayerData() {
    engine::File::WriteAllText(engine::DataFolder::File(playerDataFileName), R"({"keys":[],"values":[]})");
}

// Besides returning the key it keeps it in versionKey, which the title-data step and the match
// gate look up later. Awake calls this, so the key is set before either of them runs.
std::string PlayerData::GetVersion() {
    versionKey = account::VersionKey(ApplicationVersion(), AndroidVersion::GetVersionCode());
    Log::Info("GetVersion : " + versionKey);
    return versionKey;
}

// ------------------------------------------------------------------ general accessors

std::shared_ptr<engine::Sprite> PlayerData::GetRankImage(int score) const {
    // The result of RankIndex is used without a range check, so an empty table has to be turned
    // away first.
    if (rankInfoArr.empty()) return nullptr;
    std::vector<float> scores;
    for (auto& r : rankInfoArr) scores.push_back(r.standardScore);
    return rankInfoArr[account::RankIndex(scores, score)].rankSprite;
}

std::shared_ptr<engine::Sprite> PlayerData::GetPictureFrame(int number) const {
    // A number beyond the list and a null entry are treated alike, so both fall back to frame 0.
    // With frames 0 and 1 present, number 1 gives frame 1, while 3 and 7 give frame 0. The result
    // is null when frame 0 is missing too.
    auto at = [&](size_t i) { return i < pictureFrames.size() ? pictureFrames[i] : nullptr; };
    if (number >= 1 && number <= 3 && at(static_cast<size_t>(number))) return at(static_cast<size_t>(number));
    return at(0);
}

std::string PlayerData::GetSelectItemId(C c) const {
    auto it = selectItemIds.find(c);
    return it == selectItemIds.end() ? "" : it->second;
}

// ------------------------------------------------------------------ start-up load

void PlayerData::OnBackendError(const BackendError& e) { Log::Error("Backend : " + e.Report()); }

// The popup gets its confirm action from the caller; without an error popup in the scene the
// message is not shown and onConfirm is not run.
void PlayerData::ShowErrorPopup(const std::string& message, std::function<void()> onConfirm) {
    if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Error, message, std::move(onConfirm), false, nullptr, false);
}

// Starts the whole load from nothing, at the first sign-in as well as on a retry from FailLoad.
// The step flags, retry counts and progress are reset before the first request goes out, because
// each reply marks its step in them.
void PlayerData::LoadBackendUserData() {
    ++loadGeneration_;
    loadCompleted_ = false;
    progress_ = 0;
    ShowWaiting();
    dicCompleteBackendData.clear();
    dicRetryBackendData.clear();
    for (int i = 0; i < static_cast<int>(BackendPacket::Count); ++i) {
        dicCompleteBackendData[static_cast<BackendPacket>(i)] = false;
        // Three extra tries for each step. OnPrivateCompleteGetUserInventory is the one that uses
        // them, for an empty inventory.
        dicRetryBackendData[static_cast<BackendPacket>(i)] = 3;
    }
    if (auto* logo = LogoScreen::Existing()) logo->SetProgress(0);

    // Keeps only the pointer to the text until the reply arrives, so what has to be a string
    // literal, as it is in the calls below.
    auto fail = [this](const char* what) {
        return Guard([this, what](const BackendError& e) {
            OnBackendError(e);
            FailLoad(std::string(what) + ": " + e.Report());
        });
    };
    {
        // The catalog and the read-only data are not asked for here, although they are steps of
        // the load too. They wait for the title data, which brings the catalog version that the
        // catalog request and the shop script need.
        auto [ok, err] = Tracked(Guard([this](const std::map<std::string, std::string>& d) { OnCompleteGetTitleData(d); }),
                                 fail("title data"));
        Client().GetTitleData(listTitleKeys, ok, err);
    }
    {
        auto [ok, err] = Tracked(Guard([this](const engine::backend::UserDataResult& r) { GetBackendUserDataComplete(r); }),
                                 fail("user data"));
        Client().GetUserData(BackendID, {}, ok, err);
    }
    // Cleared here and not in SendInventoryRequest, so that sending the inventory request again
    // does not repeat it.
    InventoryArchive::Instance()->ClearBadge();
    SendInventoryRequest();
}

// Used for the first request and for each resend, so both have the same handlers and the same way
// of failing.
void PlayerData::SendInventoryRequest() {
    auto [ok, err] = Tracked(
        Guard([this](const engine::backend::InventoryResult& r) { OnPrivateCompleteGetUserInventory(r); }),
        Guard([this](const BackendError& e) {
            OnBackendError(e);
            FailLoad("inventory: " + e.Report());
        }));
    Client().GetUserInventory(ok, err);
}

// Ends the load in a stop state and offers a retry. Confirming starts the whole load again, not
// just the failed step, since later steps build on earlier ones. The stop is cleared before the
// restart so that the new attempt can set its own.
void PlayerData::FailLoad(const std::string& why) {
    Log::Error("[PlayerData] the start-up load failed (" + why + ")");
    HideWaiting();
    const std::string message = "Could not reach the game server.\nTap OK to try again.";
    SetStop({"network", "ERROR", message});
    ShowErrorPopup(message, [this] {
        ClearStop();
        LoadBackendUserData();
    });
}

void PlayerData::OnCompleteGetTitleData(const std::map<std::string, std::string>& data) {
    // Cleared first, so that a retry cannot go on with the catalog version of an earlier answer.
    // MatchVersion is different: it keeps its value unless the new text brings one.
    BackendCatalogVersion = "";
    auto it = data.find(versionKey);
    // No entry for this version key means that the build has to be updated. The load ends here: no
    // further request goes out, the title-data step stays unmarked, and confirming the notice
    // quits the game.
    if (it == data.end()) {
        SetStop({"update", "NOTICE", account::kUpdateMessage});
        if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Notice, account::kUpdateMessage, Quit, false, nullptr, false);
        return;
    }
    // An empty value does not stop the load. It goes on and asks for the catalog with an empty
    // version.
    if (it->second.empty()) {
        Log::Warning("[PlayerData] the version value of " + versionKey + " is empty; the catalog version stays empty");
    } else {
        auto v = account::SplitVersionValue(it->second);
        // Each half of the version value is optional, so a text that holds only one of them leaves
        // the other field alone.
        if (v.catalogVersion) BackendCatalogVersion = *v.catalogVersion;
        if (v.matchVersion) MatchVersion = *v.matchVersion;
    }
    Log::Info("OnCompleteGetTitleData " + versionKey + " " + it->second);
    auto fail = [this](const char* what) {
        return Guard([this, what](const BackendError& e) {
            OnBackendError(e);
            FailLoad(std::string(what) + ": " + e.Report());
        });
    };
    {
        auto [ok, err] = Tracked(Guard([this](const std::vector<Catalog>& items) { OnCompleteGetCatalogItems(items); }),
                                 fail("catalog"));
        Client().GetCatalogItems(BackendCatalogVersion, ok, err);
    }
    {
        auto [ok, err] = Tracked(Guard([this](const engine::backend::UserDataResult& r) { OnCompleteGetUserReadOnlyData(r); }),
                                 fail("read-only data"));
        Client().GetUserReadOnlyData("", {}, ok, err);
    }
    SetCompleteBackendData(BackendPacket::GetTitleData);
}

void PlayerData::GetBackendUserDataComplete(const engine::backend::UserDataResult& r) {
    // A missing key leaves the field as it is without a word; a text that is not a whole number
    // does the same but is logged. One bad record therefore does not fail the load.
    auto readInt = [&](const char* key, int& field) {
        auto v = RecordValue(r, key);
        if (!v) return;
        auto n = account::ParseDecimal(*v);
        if (!n) {
            Log::Warning(std::string("[PlayerData] user data '") + key + "' is not a whole number: " + *v);
            return;
        }
        field = static_cast<int>(*n);
    };
    // The score alone starts again from 0, so a player without a score record gets the rank of 0
    // points. The counters below keep their old value when their key is missing.
    playerInfoData.score = 0;
    readInt("Score", playerInfoData.score);
    playerInfoData.rankSprite = GetRankImage(playerInfoData.score);
    readInt("Win", playerInfoData.winCount);
    readInt("Lose", playerInfoData.loseCount);
    readInt("WinningStreak", playerInfoData.winningStreakCount);
    readInt("BestLongHit", playerInfoData.bestLongHitDist);
    readInt("BestAddOn", playerInfoData.bestAddonDist);
    // Takes the equipped items from the same reply. This has to happen before the step is marked,
    // because marking it may complete the load and start the game.
    OnCompleteSelectItemIdGetUserData(r);
    eventPlayerScore.Invoke();
    SetCompleteBackendData(BackendPacket::GetUserData);
}

void PlayerData::OnPrivateCompleteGetUserInventory(const engine::backend::InventoryResult& r) {
    // The order of the two tests matters: IsRetryBackendData uses up a try when asked, so it is
    // asked only for an empty inventory. Once the tries are gone, an empty inventory is accepted
    // as it is and the load goes on.
    if (!r.Inventory.empty() || !IsRetryBackendData(BackendPacket::GetUserInventory)) {
        OnCompleteGetUserInventory(r);
        SetCompleteBackendData(BackendPacket::GetUserInventory);
        return;
    }
    Log::Info("Inventory Resend");
    SendInventoryRequest();
}

// Asking takes a try. From 3 the count goes to 2, 1 and 0, and each of those calls answers true;
// at 0 the entry is erased, so the fourth call answers false. An inventory that stays empty is
// thus requested four times in all.
bool PlayerData::IsRetryBackendData(BackendPacket p) {
    auto it = dicRetryBackendData.find(p);
    if (it == dicRetryBackendData.end()) return false;
    int n = --it->second;
    Log::Info("IsRetryBackendData " + std::to_string(n));
    if (n <= 0) dicRetryBackendData.erase(it);
    return true;
}

void PlayerData::OnCompleteGetUserReadOnlyData(const engine::backend::UserDataResult& r) {
    // An empty Data map is data with no keys.
    for (const auto& [key, rec] : r.Data) CheckAddShopData(key, rec.Value);
    if (auto v = RecordValue(r, "FreeBox-UpdateTime")) SetFreeBoxUpdateTime(*v);
    if (auto v = RecordValue(r, "Shop-UpdateTime")) SetShopUpdateTime(*v);
    if (auto v = RecordValue(r, "RewardPointBox")) SetRewardPointBox(*v);
    if (auto v = RecordValue(r, "RewardPointBox-UpdateTime")) SetRewardPointBoxUpdateTime(*v);
    // The backend numbers the boxes from 1 and the list counts from 0: "RewardBox-1" goes to slot
    // 0. A box missing from the reply keeps its state.
    for (int i = 0; i < RewardBoxMax; ++i)
        if (auto v = RecordValue(r, "RewardBox-" + std::to_string(i + 1))) SetRewardBox(i, *v);
    for (const auto& key : listShotOutBoxLabelUpdateTimes)
        if (auto v = RecordValue(r, key)) SetShotOutBoxUpdateTime(key, *v);
    if (auto v = RecordValue(r, "AdMovieBox-Count")) {
        auto n = account::ParseDecimal(*v);
        adMovieBoxCount = n ? static_cast<int>(*n) : 0;
    }
    // Reads shopUpdateTime, so it has to come after SetShopUpdateTime above. When the shop is due,
    // the script's reply completes the shop step. Otherwise the shop values just applied stay
    // valid and the step is marked at once; without that the load would wait at five of six for
    // ever.
    if (CheckShopEvaluateRandom()) {
        Log::Info("CheckShopEvaluateRandom true");
        uint64_t gen = loadGeneration_;
        auto [ok, err] = Tracked(Guard([this](const ScriptResult& sr) { OnCompleteGetShopItemList(sr); }),
                                 Guard([this](const BackendError& e) {
                                     OnBackendError(e);
                                     FailLoad("shop list: " + e.Report());
                                 }));
        (void)gen;
        Client().ExecuteScript("GetShopItemList", json{{"catalogversion", BackendCatalogVersion}}, true, ok, err);
    } else {
        Log::Info("CheckShopEvaluateRandom false");
        SetCompleteBackendData(BackendPacket::GetShopItemList);
    }
    SetCompleteBackendData(BackendPacket::GetUserReadOnlyData);
}

void PlayerData::OnCompleteGetShopItemList(const ScriptResult& r) {
    // A script that ran but reported an error fails the load just like a refused request, because
    // the shop step would otherwise stay open.
    if (r.Error) {
        Log::Error("GetShopItemList : " + r.Error->StackTrace);
        FailLoad("shop list script: " + r.Error->Message);
        return;
    }
    // Any other answer leaves the shop data as it is and still completes the step.
    if (r.Text("result") == "ok" && r.Text("action") == "update") {
        json data = r.Json("data");
        // DataValue starts from the object that holds "Data", so the loop supplies only the keys
        // and passes the whole object each time.
        if (data.is_object() && data.contains("Data") && data["Data"].is_object())
            for (auto it = data["Data"].begin(); it != data["Data"].end(); ++it)
                if (auto v = DataValue(data, it.key())) CheckAddShopData(it.key(), *v);
    }
    SetCompleteBackendData(BackendPacket::GetShopItemList);
}

void PlayerData::SetCompleteBackendData(BackendPacket p) {
    auto it = dicCompleteBackendData.find(p);
    if (it != dicCompleteBackendData.end()) {
        it->second = true;
        Log::Info(std::string("SetCompleteBackendData ") + ToString(p));
    } else {
        Log::Warning(std::string("OnCompleteBackendData invalid packet ") + ToString(p));
    }
    // Counted afresh from the flags at each call, so a step reported twice counts once: with three
    // flags set, the progress is 0.5 both times.
    int done = 0;
    for (auto& [k, v] : dicCompleteBackendData) done += v ? 1 : 0;
    const int total = static_cast<int>(BackendPacket::Count);
    // Completed steps out of six; the bar never goes back.
    progress_ = std::max(progress_, static_cast<float>(done) / total);
    if (auto* logo = LogoScreen::Existing()) logo->SetProgress(progress_);
    // Without loadCompleted_, a step reported again after the last one would start the game a
    // second time.
    if (done == total && !loadCompleted_) {
        // The friend mailbox is set up only now. Its requests are not steps of the load, so a
        // failure there is logged and does not hold the game back.
        CreateSharedGroup();
        progress_ = 1;
        if (auto* logo = LogoScreen::Existing()) logo->SetProgress(1);
        OnCompleteBackendData();
    }
}

void PlayerData::OnCompleteBackendData() {
    Log::Info("OnCompleteBackendData");
    // Set before the event and the screens run, so that a step reported from one of their handlers
    // cannot come back here.
    loadCompleted_ = true;
    HideWaiting();
    eventLoadBackendUserData.Invoke();
    if (auto* lm = LoginManager::Existing()) lm->OnLoginComplete();
    if (auto* g = MainScreenGroup::Instance()) g->OnFadeOutLogo();
    UpdatePlayerState(EPlayerState::Idle);
}

// ------------------------------------------------------------------ catalog and shop data

const PlayerData::Catalog* PlayerData::GetCatalog(const std::string& itemId) const {
    // dicCatalogs holds positions instead of pointers, because catalogOrder may move its items
    // while it grows. The returned pointer is good only until the next catalog reply, which clears
    // the list.
    auto it = dicCatalogs.find(itemId);
    return it == dicCatalogs.end() ? nullptr : &catalogOrder[it->second];
}

// An unknown item and a missing key both give nullopt. The number readers below turn that into 0,
// so a caller that must tell "absent" from 0 has to ask here.
std::optional<std::string> PlayerData::GetCatalogCustomData(const std::string& itemId, const std::string& key) const {
    auto it = dicCustomDatas.find(itemId);
    if (it == dicCustomDatas.end()) return std::nullopt;
    auto k = it->second.find(key);
    if (k == it->second.end()) return std::nullopt;
    return k->second;
}

int PlayerData::GetCatalogCustomDataInt(const std::string& itemId, const std::string& key) const {
    auto v = GetCatalogCustomData(itemId, key);
    if (!v) return 0;
    auto n = account::ParseDecimal(*v);
    return n ? static_cast<int>(*n) : 0;
}

float PlayerData::GetCatalogCustomDataFloat(const std::string& itemId, const std::string& key) const {
    auto v = GetCatalogCustomData(itemId, key);
    if (!v || v->empty()) return 0;
    try {
        size_t used = 0;
        // std::stof stops at the first character it cannot use, so the length is compared to
        // refuse trailing text: "1.5" gives 1.5, but "1.5m" gives 0. Text that holds no number, or
        // one out of range, throws and gives 0 too.
        float f = std::stof(*v, &used);
        return used == v->size() ? f : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void PlayerData::GetCatalogStats(std::map<std::string, float>& out, const std::string& itemId) const {
    out.clear();
    if (!dicCustomDatas.count(itemId)) return;
    // The presence is tested first because the float reader gives 0 for a missing stat. The result
    // thus names only stats the item carries; one that is present but unreadable is listed as 0.
    for (const auto& k : listStats)
        if (GetCatalogCustomData(itemId, k)) out[k] = GetCatalogCustomDataFloat(itemId, k);
}

std::string PlayerData::GetCatalogCustomDataGradeString(const std::string& itemId) const {
    return account::GradeName(GetCatalogCustomData(itemId, "grade").value_or(""));
}
int PlayerData::GetCatalogCustomDataGradeIndex(const std::string& itemId) const {
    return account::GradeIndex(GetCatalogCustomData(itemId, "grade").value_or(""));
}
engine::Color PlayerData::GetCatalogCustomDataGradeColor(const std::string& itemId) const {
    return account::GradeColor(GetCatalogCustomData(itemId, "grade").value_or(""));
}

std::shared_ptr<engine::Sprite> PlayerData::GetImageSprite(const std::string& name) const {
    if (name.empty()) return nullptr;
    // The shop's own list comes first, so a sprite in it takes the place of one with the same name
    // in the library. Null entries in the list are passed over.
    for (auto& s : ShopImagesList)
        if (s && s->name == name) return s;
    return engine::SpriteLibrary::Find(name);
}

// Adds to the list without clearing it, so results for several items can be gathered, each id
// once. A bundle is found by its first content only: one that holds ball A and then ball B is
// found for A, not for B.
void PlayerData::GetCatalogItemIdToBundleId(std::vector<std::string>& list, const std::string& itemId) const {
    for (const auto& c : catalogOrder)
        if (c.Bundle && !c.Bundle->BundledItems.empty() && c.Bundle->BundledItems[0] == itemId &&
            std::find(list.begin(), list.end(), c.ItemId) == list.end())
            list.push_back(c.ItemId);
}

// emplace keeps an existing entry, so a key carried by several items stays tied to the first item
// that brought it.
void PlayerData::AddCustomDataKey(const std::string& key, const std::string& id) { dicCustomDataKeys.emplace(key, id); }

std::string PlayerData::GetCustomDataKey(const std::string& key) const {
    auto it = dicCustomDataKeys.find(key);
    return it == dicCustomDataKeys.end() ? "" : it->second;
}

void PlayerData::AddShopData(const std::string& key, const std::string& value) {
    // A list of pairs searched from the front: a known key gets its new value in place, so the
    // entries keep the order in which they were first added.
    for (auto& [k, v] : dicShopData)
        if (k == key) {
            v = value;
            return;
        }
    dicShopData.emplace_back(key, value);
}

// Never adds a key, unlike AddShopData. The read-only data is passed through here whole, and keys
// that are no shop entry, such as "Shop-UpdateTime", must not end up in the shop list.
void PlayerData::CheckAddShopData(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    for (auto& [k, v] : dicShopData)
        if (k == key) {
            v = value;
            return;
        }
}

// An unknown key and an empty slot look the same to the caller: both give an empty text.
std::string PlayerData::GetShopData(const std::string& key) const {
    for (auto& [k, v] : dicShopData)
        if (k == key) return v;
    return "";
}

void PlayerData::OnCompleteGetCatalogItems(const std::vector<Catalog>& items) {
    std::string line = "OnCompleteGetCatalogItems " + std::to_string(items.size());
    if (!items.empty()) line += " " + items[0].CatalogVersion;
    Log::Info(line);
    // The three containers are emptied together, because the positions in dicCatalogs refer to
    // catalogOrder and would point at wrong items otherwise.
    catalogOrder.clear();
    dicCatalogs.clear();
    dicCustomDatas.clear();
    for (const auto& item : items) {
        // When an id comes twice the first entry wins.
        if (dicCatalogs.count(item.ItemId)) continue;
        // Taken before push_back, so the size is the position the item is about to get: 0 for the
        // first one.
        dicCatalogs[item.ItemId] = catalogOrder.size();
        catalogOrder.push_back(item);
        // The item is already in the catalog at this point; without custom data it merely has no
        // stats, grade or cards.
        if (item.CustomData.empty()) continue;
        // The false makes parse return a discarded value instead of throwing, so one unreadable
        // item is left out of the custom data while the rest of the catalog still loads.
        auto j = json::parse(item.CustomData, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Warning("[PlayerData] custom data of " + item.ItemId + " is not a JSON object; it is left out");
            continue;
        }
        std::map<std::string, std::string> values;
        std::vector<std::string> order;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Strings are stored without their quotes and other values as JSON text, so 12 and
            // "12" both become the text 12 and the number readers accept either.
            std::string v = it->is_string() ? it->get<std::string>() : it->dump();
            values[it.key()] = v;
            order.push_back(it.key());
        }
        dicCustomDatas[item.ItemId] = values;
        for (const auto& k : order) AddCustomDataKey(k, item.ItemId);
        // Turns a card value into a shop entry that names the item: for a card key "Card" with the
        // value 2, the entry "Card-2" holds this item's id. GetShopData can then go from a card
        // place to its item.
        for (const auto& card : listShopCustomDatas)
            if (auto it = values.find(card); it != values.end()) AddShopData(card + "-" + it->second, item.ItemId);
        // The key's presence marks the default driver, whatever its value is.
        if (values.count("DefaultDriver")) {
            stringDefaultDriver = item.ItemId;
            // Only an empty slot takes the default. User data and catalog may arrive in either
            // order: a driver the player chose is kept here if it came first, and overwrites this
            // default if it comes later.
            if (selectItemIds[C::driver].empty()) selectItemIds[C::driver] = item.ItemId;
        }
        if (values.count("DefaultBall")) {
            stringDefaultBall = item.ItemId;
            if (selectItemIds[C::ball].empty()) selectItemIds[C::ball] = item.ItemId;
        }
    }
    SetCompleteBackendData(BackendPacket::GetCatalogItems);
}

void PlayerData::OnCompleteGetUserInventory(const engine::backend::InventoryResult& r) {
    auto* inv = InventoryArchive::Instance();
    // The reply is the complete inventory, so the archive is emptied first; items used up since
    // the last reply would otherwise remain.
    inv->ClearAll();
    for (const auto& i : r.Inventory) inv->AddItem(i);
    // A currency missing from the reply keeps its balance and fires no event.
    if (auto it = r.VirtualCurrency.find("GJ"); it != r.VirtualCurrency.end()) {
        Jewelry = static_cast<int>(it->second);
        eventJewelry.Invoke();
    }
    if (auto it = r.VirtualCurrency.find("GC"); it != r.VirtualCurrency.end()) {
        Coin = static_cast<int>(it->second);
        eventCoin.Invoke();
    }
}

// ------------------------------------------------------------------ equipped items, balances, score

const PlayerData::Catalog* PlayerData::GetSelectCatalogItem(C c) const {
    auto it = selectItemIds.find(c);
    if (it == selectItemIds.end() || it->second.empty()) return nullptr;
    return GetCatalog(it->second);
}

// The category is derived from the catalog, so this overload does nothing before the catalog is
// loaded or for an id it does not hold. The overload that is given a category makes no such check
// and accepts an empty id as well.
void PlayerData::SetSelectItemId(const std::string& itemId, bool isSendPacket) {
    const Catalog* c = itemId.empty() ? nullptr : GetCatalog(itemId);
    C cat = c ? InventoryArchive::GetItemCategory(c->ItemClass) : C::none;
    if (cat == C::none) return;
    SetSelectItemId(cat, itemId, isSendPacket);
}

void PlayerData::SetSelectItemId(C c, const std::string& itemId, bool isSendPacket) {
    auto it = selectItemIds.find(c);
    if (it == selectItemIds.end()) return;
    // Taken over on the device first, so the screens show the choice without waiting. If the
    // backend refuses it, the read-back below puts the stored item in its place.
    it->second = itemId;
    if (!isSendPacket) return;
    // The backend checks that the item is owned and sets the driver's upgrade level itself.
    std::string key = c == C::driver ? "driver" : c == C::ball ? "ball" : "avatar";
    auto [ok, err] = Tracked(
        [this, key] {
            auto [ok2, err2] = Tracked([this](const engine::backend::UserDataResult& r) { OnCompleteSelectItemIdGetUserData(r); },
                                       [this](const BackendError& e) { OnBackendError(e); });
            // Only the changed key is read back, so the answer cannot overwrite a choice made
            // meanwhile in another category.
            Client().GetUserData(BackendID, {key}, ok2, err2);
        },
        [this, key](const BackendError& e) {
            OnBackendError(e);
            // Refused (not owned, or a transport failure): read back what the backend holds.
            auto [ok2, err2] = Tracked([this](const engine::backend::UserDataResult& r) { OnCompleteSelectItemIdGetUserData(r); },
                                       [this](const BackendError& e2) { OnBackendError(e2); });
            Client().GetUserData(BackendID, {key}, ok2, err2);
        });
    Client().UpdateUserData({{key, itemId}}, c == C::driver ? "Public" : "", ok, err);
}

void PlayerData::OnCompleteSelectItemIdGetUserData(const engine::backend::UserDataResult& r) {
    // The false is essential: these values come from the backend, and sending them again would
    // lead to another read-back, which would send again, without end. A key missing from the reply
    // leaves its category alone.
    for (auto [c, key] : {std::pair{C::avatar, "avatar"}, std::pair{C::ball, "ball"}, std::pair{C::driver, "driver"}})
        if (auto v = RecordValue(r, key)) SetSelectItemId(c, *v, false);
}

// Changes the device's copy only; nothing is sent to the backend. The category itself stays in the
// map, so it can be equipped again.
bool PlayerData::ClearSelectItemId(C c) {
    auto it = selectItemIds.find(c);
    if (it == selectItemIds.end()) return false;
    it->second.clear();
    return true;
}

void PlayerData::SetJewelry(int v) {
    Jewelry = v;
    eventJewelry.Invoke();
}
void PlayerData::SetCoin(int v) {
    Coin = v;
    eventCoin.Invoke();
}
// For changes rather than balances: a negative value takes coins away. A balance reported by the
// backend belongs in SetCoin.
void PlayerData::AddCoin(int v) {
    Coin += v;
    eventCoin.Invoke();
}

// An item without a coin price passes, so true means only that coins are no obstacle. An item
// priced in both currencies needs both checks. A price of 100 passes with 100 coins and fails with
// 99; a null item fails.
bool PlayerData::CheckBuyCoinVirtualCurrency(const Catalog* item) const {
    if (!item) return false;
    auto it = item->VirtualCurrencyPrices.find("GC");
    return it == item->VirtualCurrencyPrices.end() || Coin >= it->second;
}
bool PlayerData::CheckBuyJewelryVirtualCurrency(const Catalog* item) const {
    if (!item) return false;
    auto it = item->VirtualCurrencyPrices.find("GJ");
    return it == item->VirtualCurrencyPrices.end() || Jewelry >= it->second;
}

// Takes a new balance, not a change: {"VirtualCurrency":"GC","Balance":250} sets the coins to 250,
// whatever they were. A balance that is missing or not a number is turned away first, because
// get<int> would throw on it.
void PlayerData::UpdateModifyUserVirtualCurrencyResult(const json& r) {
    if (!r.is_object()) return;
    std::string code = r.value("VirtualCurrency", "");
    if (!r.contains("Balance") || !r["Balance"].is_number()) return;
    int balance = r["Balance"].get<int>();
    if (code == "GJ") SetJewelry(balance);
    else if (code == "GC") SetCoin(balance);
}

// Shows the match result on the device at once, ahead of the record read back at the end. A loss
// after three wins sets the streak to 0. The best distances count for a lost match too, but each
// only under its own rule type.
void PlayerData::AddScore(bool isWin, int distance, ERuleType ruleType) {
    auto& p = playerInfoData;
    if (isWin) {
        ++p.winCount;
        ++p.winningStreakCount;
    } else {
        ++p.loseCount;
        p.winningStreakCount = 0;
    }
    if (ruleType == ERuleType::AddOn && distance > p.bestAddonDist) p.bestAddonDist = distance;
    if (ruleType == ERuleType::LongHit && distance > p.bestLongHitDist) p.bestLongHitDist = distance;
    eventPlayerScore.Invoke();
    // The record itself is written by the backend when it settles the match; read it back.
    auto [ok, err] = Tracked(
        [this](const engine::backend::UserDataResult& r) {
            // The settled record overwrites the counts made above. A value that is missing or
            // unreadable leaves the local count standing.
            auto take = [&](const char* key, int& field) {
                if (auto v = RecordValue(r, key))
                    if (auto n = account::ParseDecimal(*v)) field = static_cast<int>(*n);
            };
            take("Win", playerInfoData.winCount);
            take("Lose", playerInfoData.loseCount);
            take("WinningStreak", playerInfoData.winningStreakCount);
            take("BestLongHit", playerInfoData.bestLongHitDist);
            take("BestAddOn", playerInfoData.bestAddonDist);
            eventPlayerScore.Invoke();
        },
        [this](const BackendError& e) { OnBackendError(e); });
    // The score is not in this list, since it arrives with the reward replies through
    // OnUpdatePlayerScore.
    Client().GetUserData(BackendID, {"Win", "Lose", "WinningStreak", "BestLongHit", "BestAddOn"}, ok, err);
}

void PlayerData::SetLeaderboardBest(int, int best) {
    auto [ok, err] = Tracked([] {}, [this](const BackendError& e) { OnBackendError(e); });
    Client().UpdatePlayerStatistics({{"best", best}}, ok, err);
}
void PlayerData::SetLeaderboardTotal(int, int total) {
    auto [ok, err] = Tracked([] {}, [this](const BackendError& e) { OnBackendError(e); });
    Client().UpdatePlayerStatistics({{"total", total}}, ok, err);
}
// A value of 0 or less is left out of the update: best 120 with total 0 sends "best" alone.
void PlayerData::UpdatePlayerStatistics(int, int best, int total) {
    std::vector<engine::backend::StatisticUpdate> list;
    if (best > 0) list.push_back({"best", best});
    if (total > 0) list.push_back({"total", total});
    auto [ok, err] = Tracked([] {}, [this](const BackendError& e) { OnBackendError(e); });
    Client().UpdatePlayerStatistics(list, ok, err);
}

// The rank sprite depends on the score, so both are set here together before the event tells the
// screens to redraw.
void PlayerData::OnUpdatePlayerScore(int score) {
    playerInfoData.score = score;
    playerInfoData.rankSprite = GetRankImage(score);
    eventPlayerScore.Invoke();
}

void PlayerData::SetGradeRankNumber(int v) {
    playerInfoData.gradeRankeNumber = v;
    eventLoadGradeLeaderboard.Invoke();
}

// ------------------------------------------------------------------ script calls

void PlayerData::ExecuteScript(const std::string& name, const json& args, bool playStream,
                               std::function<void(const ScriptResult&)> ok, std::function<void()> failed) {
    std::string label;
    // The box name is picked out now because the failure handler below needs it to find the
    // waiting callback. Some calls pass null as their arguments, which the object test lets
    // through.
    if (args.is_object())
        for (const char* k : {"Box", "Label"})
            if (args.contains(k) && args[k].is_string()) label = args[k].get<std::string>();
    // The error handler is for requests that were refused or got no answer. A script that ran and
    // reported an error arrives in ok with r.Error set, so each ok handler has to look at that
    // itself.
    auto [okW, errW] = Tracked(std::move(ok), [this, name, label, failed](const BackendError& e) {
        OnBackendError(e);
        if (failed) failed();
        // A refused call ends like a script error: nothing applied, waiting popups hidden, the
        // box callback waiting for it told "StackError".
        HideWaiting();
        if (name == "GetRewardBox" && !label.empty())
            if (auto it = dicShoutOutBoxCallBacks.find(label); it != dicShoutOutBoxCallBacks.end() && it->second) {
                // A copy is called, because the callback may ask for the same box again and so
                // replace the map entry it came from.
                auto cb = it->second;
                cb("StackError", nullptr);
            }
    });
    Client().ExecuteScript(name, args, playStream, okW, errW);
}

// ------------------------------------------------------------------ reward boxes, points, free box

std::string PlayerData::GetRewardBox(int index) const {
    // An index outside the list reads like an empty slot.
    if (index < 0 || index >= static_cast<int>(listRewardBox.size())) return "none";
    return listRewardBox[static_cast<size_t>(index)];
}

void PlayerData::SetRewardBox(int index, const std::string& state) {
    if (index < 0 || index >= static_cast<int>(listRewardBox.size())) return;
    listRewardBox[static_cast<size_t>(index)] = state;
}

// A box that is already open still takes up its slot until the state becomes "none" again.
bool PlayerData::IsRewardBoxFull() const {
    return std::none_of(listRewardBox.begin(), listRewardBox.end(), [](auto& s) { return s == "none"; });
}

// True when some slot holds a text other than these three words: "none", "unlock" and "x" give
// true because of "x", while "none" and "open" give false.
bool PlayerData::IsUnlockRewardBox() const {
    return std::any_of(listRewardBox.begin(), listRewardBox.end(),
                       [](auto& s) { return s != "none" && s != "unlock" && s != "open"; });
}

// Unlike the three calls below, this one applies its own reply and shows no waiting popup.
void PlayerData::AddRewardBox() {
    ExecuteScript("RewardBox", json{{"condition", "Add"}, {"catalogversion", BackendCatalogVersion}}, true,
                  [this](const ScriptResult& r) { OnCompleteRewardBox(r); });
}

// The reply goes to cb alone. Nothing here applies it or hides the waiting popup;
// OnCompleteRewardBox does both when the callback hands the reply on to it.
void PlayerData::UnlockRewardBox(int index, std::function<void(const ScriptResult&)> cb) {
    Log::Info("UnlockRewardBox");
    ExecuteScript("RewardBox", json{{"condition", "Unlock"}, {"index", index}, {"catalogversion", BackendCatalogVersion}},
                  true, std::move(cb));
    ShowWaiting();
}
void PlayerData::TimeClearRewardBox(int index, std::function<void(const ScriptResult&)> cb) {
    Log::Info("TimeClearRewardBox");
    ExecuteScript("RewardBox", json{{"condition", "TimeClear"}, {"index", index}, {"catalogversion", BackendCatalogVersion}},
                  true, std::move(cb));
    ShowWaiting();
}
void PlayerData::OpenRewardBox(int index, std::function<void(const ScriptResult&)> cb) {
    Log::Info("OpenRewardBox");
    ExecuteScript("RewardBox", json{{"condition", "Open"}, {"index", index}, {"catalogversion", BackendCatalogVersion}},
                  true, std::move(cb));
    ShowWaiting();
}

// Applies the reply of any reward-box action. Every way out hides the waiting popup, including a
// script error and a refusal, so the screen cannot stay blocked.
void PlayerData::OnCompleteRewardBox(const ScriptResult& r) {
    if (r.Error) {
        Log::Error("OnCompleteRewardBox : " + r.Error->StackTrace);
        HideWaiting();
        return;
    }
    std::string result = r.Text("result"), action = r.Text("action");
    Log::Info("OnCompleteAddRewardBox " + result + " " + action);
    if (result == "ok") {
        json ud = r.Json("userData");
        for (int i = 0; i < RewardBoxMax; ++i)
            if (auto v = DataValue(ud, "RewardBox-" + std::to_string(i + 1))) {
                Log::Info("SetRewardBox " + *v);
                SetRewardBox(i, *v);
            }
        // "TimeClearOpen" clears the time and opens the box in one call, so it takes both this
        // branch for the balance and the next one for the contents.
        if (action == "TimeClear" || action == "TimeClearOpen") UpdateModifyUserVirtualCurrencyResult(r.Json("userVCurrency"));
        if (action == "Open" || action == "TimeClearOpen") {
            auto items = ApplyBoxGrant(r.Json("rewardbox"));
            if (AccountLinks::Current().showRewardBox) AccountLinks::Current().showRewardBox(items, 1);
            else Log::Warning("[PlayerData] no reward-box screen; the opened box's items are not shown");
        }
        // Fired after slots, balance and items are in place, so that listeners read the new state.
        eventRewardBox.Invoke();
    } else if (auto* ui = UI()) {
        if (result == "Lack of jewelry") ui->ShowPopup("jewelryNotEnoughPopup", true);
        else if (result == "Lack of coin") ui->ShowPopup("coinNotEnoughPopup", true);
    }
    HideWaiting();
}

// Puts a grant into the inventory and the balances and returns the ids for the box screen. Plain
// items are stored and badged but not returned; currency packs and bundles are returned but not
// stored. A grant of one currency pack, one ball and one bundle therefore returns two ids.
std::vector<std::string> PlayerData::ApplyBoxGrant(const json& grant) {
    std::vector<std::string> shown;
    if (!grant.is_object()) return shown;
    if (auto g = grant.find("ItemGrantResults"); g != grant.end() && g->is_array()) {
        auto* inv = InventoryArchive::Instance();
        for (const auto& j : *g) {
            engine::backend::ItemInstance item;
            // Caught for each item on its own, so that one unreadable entry does not lose the rest
            // of the grant.
            try {
                item = engine::backend::ParseItemInstance(j);
            } catch (const std::exception& e) {
                Log::Warning(std::string("[PlayerData] a granted item could not be read: ") + e.what());
                continue;
            }
            if (item.ItemClass == "currency") {
                const Catalog* c = GetCatalog(item.ItemId);
                if (c && c->Bundle && !c->Bundle->BundledVirtualCurrencies.empty()) shown.push_back(item.ItemId);
            } else if (item.ItemClass == "drop") {
                continue;
            } else if (item.BundleContents.empty()) {
                inv->AddItem(item);
                inv->AddBadge(item.ItemId);
                eventBadge.Invoke();
            } else {
                shown.push_back(item.ItemId);
            }
        }
    }
    // These are new balances and replace the old ones; they are not amounts to add.
    if (auto vc = grant.find("VirtualCurrency"); vc != grant.end() && vc->is_object()) {
        if (vc->contains("GJ") && (*vc)["GJ"].is_number()) SetJewelry((*vc)["GJ"].get<int>());
        if (vc->contains("GC") && (*vc)["GC"].is_number()) SetCoin((*vc)["GC"].get<int>());
    }
    return shown;
}

void PlayerData::AddRewardPoint() {
    // Before the time has come no request is sent at all, so callers may call this freely.
    if (!IsRewardPointBoxTime()) return;
    ExecuteScript("AddRewardPoint", nullptr, true, [this](const ScriptResult& r) {
        if (r.Error) {
            Log::Error("OnCompleteAddRewardPoint : " + r.Error->StackTrace);
            return;
        }
        if (r.Text("result") != "ok") return;
        // The points change only when the backend's answer says so; nothing is counted ahead on
        // the device.
        if (auto v = DataValue(r.Json("userData"), "RewardPointBox")) SetRewardPointBox(*v);
        eventRewardPointBox.Invoke();
    });
}

void PlayerData::SetRewardPointBox(const std::string& text) {
    auto n = account::ParseDecimal(text);
    // Unreadable text means 0 points, whereas the times handled below keep their earlier value.
    RewardPoint = n ? static_cast<int>(*n) : 0;
}

namespace {
// A date-time of the backend into `field`; an unreadable text is logged and leaves the field.
bool TakeTime(const std::string& what, const std::string& text, UtcMs& field) {
    auto t = account::ParseDateTime(text);
    if (!t) {
        Log::Warning("[PlayerData] " + what + " is not a date-time: '" + text + "'; the default stays");
        return false;
    }
    field = *t;
    return true;
}
}  // namespace

void PlayerData::SetRewardPointBoxUpdateTime(const std::string& text) {
    TakeTime("RewardPointBox-UpdateTime", text, rewardPointBoxUpdateTime);
}

// Asking also refreshes limitDateTimeFreeBox, the end of the current window. The box is due when
// it was last taken before the window began: for a window that starts at 12:00, a box taken at
// 11:50 gives true, and one taken at 12:00 or later gives false.
bool PlayerData::CheckFreeBox() {
    auto w = account::FreeBoxWindowAt(GetDateTime());
    limitDateTimeFreeBox = w.end;
    return freeBoxUpdateTime < w.start;
}

void PlayerData::SetFreeBoxUpdateTime(const std::string& text) {
    // Only a readable time sets the flag, so it tells whether freeBoxUpdateTime came from the
    // backend or is still the default.
    if (TakeTime("FreeBox-UpdateTime", text, freeBoxUpdateTime)) isInitFreeBoxUpdateTime = true;
}

void PlayerData::SetShopUpdateTime(const std::string& text) { TakeTime("Shop-UpdateTime", text, shopUpdateTime); }

// A time equal to the start of today still counts as due. On a Tuesday afternoon, an update at
// Tuesday 00:00 gives true and one at 00:01 gives false.
bool PlayerData::CheckShopEvaluateRandom() const { return shopUpdateTime <= account::StartOfDay(GetDateTime()); }

// ------------------------------------------------------------------ timed boxes

void PlayerData::SetShotOutBoxUpdateTime(const std::string& key, const std::string& text) {
    // Read into a local first, so that an unreadable text makes no entry in the map. An entry with
    // time 0 could not be told from a real one.
    UtcMs t = 0;
    if (TakeTime(key, text, t)) dicShotOutBoxUpdateTimes[key] = t;
}

UtcMs PlayerData::GetShotOutBoxUpdateTime(const std::string& key) const {
    auto it = dicShotOutBoxUpdateTimes.find(key);
    if (it != dicShotOutBoxUpdateTimes.end()) return it->second;
    // A box without a known time gets the start of yesterday, which lies in the past, so
    // IsShotOutBox finds it ready.
    return account::StartOfDay(GetDateTime()) - account::kDayMs;
}

// The stored time is the moment from which the box can be taken, so a time already reached means
// ready.
bool PlayerData::IsShotOutBox(const std::string& key) const { return GetShotOutBoxUpdateTime(key) <= GetDateTime(); }

int64_t PlayerData::GetAdMovieBoxTime() const {
    UtcMs now = GetDateTime();
    auto it = dicShotOutBoxUpdateTimes.find("AdMovieBox-UpdateTime");
    // Without a known time the box counts as ready since an hour ago. The result is the wait in
    // milliseconds: five minutes ahead gives 300000, and zero or less means no wait.
    UtcMs at = it != dicShotOutBoxUpdateTimes.end() ? it->second : now - account::kHourMs;
    return at - now;
}

void PlayerData::GetShotOutBox(const std::string& label, int count, BoxCallback cb) {
    // One waiting callback for each label, so asking again for the same box replaces it. The entry
    // stays in the map after the answer.
    dicShoutOutBoxCallBacks[label] = std::move(cb);
    ExecuteScript("GetRewardBox", json{{"Box", label}, {"Count", count}, {"catalogversion", BackendCatalogVersion}}, true,
                  [this, label](const ScriptResult& r) {
                      auto it = dicShoutOutBoxCallBacks.find(label);
                      // Looked up when the reply arrives instead of being captured, so the
                      // callback of the newest request for this label is the one answered.
                      BoxCallback cb = it != dicShoutOutBoxCallBacks.end() ? it->second : nullptr;
                      if (r.Error) {
                          Log::Error("OnCompleteGetRewardBox" + label + " : " + r.Error->StackTrace);
                          if (cb) cb("StackError", nullptr);
                          return;
                      }
                      // The counter is set before OnCompleteGetShotOutBox runs the callback, so
                      // that a caller reading adMovieBoxCount there sees the new value.
                      if (label == "AdMovieBox") {
                          std::string result = r.Text("result");
                          if (result == "ok") {
                              if (auto v = DataValue(r.Json("userData"), r.Text("action") + "-Count")) {
                                  auto n = account::ParseDecimal(*v);
                                  adMovieBoxCount = n ? static_cast<int>(*n) : 0;
                              }
                          } else if (result == "errorcount") {
                              adMovieBoxCount = 0;
                          }
                      }
                      OnCompleteGetShotOutBox(r);
                      if (label == "AdMovieBox") Log::Info("GetAdMovieBox " + std::to_string(adMovieBoxCount));
                  });
}

void PlayerData::GetAdMovieBox(int command, BoxCallback cb) {
    Log::Info("GetAdMovieBox " + std::to_string(adMovieBoxCount));
    GetShotOutBox("AdMovieBox", command, std::move(cb));
}

void PlayerData::OnCompleteGetShotOutBox(const ScriptResult& r) {
    std::string result = r.Text("result"), action = r.Text("action");
    // The callback is found by the action named in the reply, not by the label of the request, so
    // the two texts have to be the same for the caller to be answered.
    auto it = dicShoutOutBoxCallBacks.find(action);
    BoxCallback cb = it != dicShoutOutBoxCallBacks.end() ? it->second : nullptr;
    if (result == "ok") {
        int64_t count = r.Int("count", 0);
        if (auto v = DataValue(r.Json("userData"), action + "-UpdateTime")) SetShotOutBoxUpdateTime(action + "-UpdateTime", *v);
        // An "ok" with a count of 0 still moves the box's time but brings no items, and the
        // callback gets null instead of a list. The list handed over otherwise is a local one,
        // valid only while the callback runs.
        if (count > 0) {
            auto items = ApplyBoxGrant(r.Json("rewardbox"));
            if (cb) cb(result, &items);
        } else if (cb) {
            cb(result, nullptr);
        }
    } else if (cb) {
        cb(result, nullptr);
    }
}

void PlayerData::GetSingleRewardCoin(const std::string& label, int count, std::function<void(const std::string&, int)> cb) {
    // Kept in a member, so a newer request replaces the callback of one still waiting.
    onSingleRewardResult = std::move(cb);
    // A failed call reaches the waiting caller too ("StackError", no coin), so a game's end never
    // waits for an answer that will not come.
    auto failed = [this] {
        if (onSingleRewardResult) onSingleRewardResult("StackError", 0);
    };
    ExecuteScript("GetSingleRewardCoin", json{{"Label", label}, {"Count", count}}, true, [this, failed](const ScriptResult& r) {
        if (r.Error) {
            Log::Error("On Update Reward Error : " + r.Error->StackTrace);
            failed();
            return;
        }
        std::string result = r.Text("result");
        int coin = static_cast<int>(r.Int("coin", 0));
        // Here coin is an amount won and is added to the balance, unlike the balances in
        // ApplyBoxGrant, which replace it.
        if (coin > 0) {
            AddCoin(coin);
            Log::Info("Balance Change Coin : " + std::to_string(coin));
        }
        std::string action = r.Text("action");
        if (auto v = DataValue(r.Json("userData"), action + "-UpdateTime")) SetShotOutBoxUpdateTime(action + "-UpdateTime", *v);
        // Comes last, so the callback finds the coins and the next opening time already updated.
        if (onSingleRewardResult) onSingleRewardResult(result, coin);
    }, failed);
}

bool PlayerData::IsTimedMapOpen(EEntryfeeCheck check) const {
    switch (check) {
        case EEntryfeeCheck::MovingBalloon: return IsMovingBalloonBox();
        case EEntryfeeCheck::CrossTheRiver: return IsCrossingRiverBox();
        case EEntryfeeCheck::DesertHighway: return IsDesertHighwayBox();
        case EEntryfeeCheck::EasyWarmUp: return IsEasyWarmUp();
        // A map without a timed box is always open. TimedMapUpdateTime matches this by answering
        // with the present moment, which means no wait.
        default: return true;
    }
}

UtcMs PlayerData::TimedMapUpdateTime(EEntryfeeCheck check) const {
    switch (check) {
        case EEntryfeeCheck::MovingBalloon: return GetShotOutBoxUpdateTime("MovingBalloonBox-UpdateTime");
        case EEntryfeeCheck::CrossTheRiver: return GetShotOutBoxUpdateTime("CrossingRiverBox-UpdateTime");
        case EEntryfeeCheck::DesertHighway: return GetShotOutBoxUpdateTime("DesertHighwayBox-UpdateTime");
        case EEntryfeeCheck::EasyWarmUp: return GetShotOutBoxUpdateTime("EasyWarmUp-UpdateTime");
        default: return GetDateTime();
    }
}

// ------------------------------------------------------------------ match economy

namespace {
// The match values a reply carries, each only when present.
std::map<std::string, int> MatchReplyValues(const engine::backend::ExecuteScriptResult& r) {
    std::map<std::string, int> out;
    for (const char* key : {"coin", "score", "otherScore", "pot"})
        if (r.Has(key)) out[key] = static_cast<int>(r.Int(key, 0));
    return out;
}
}  // namespace

void PlayerData::OnUpdateOtherPlayerInfo(const std::string& otherBackendId, int otherScore, const std::string& mapName,
                                         std::function<void()> cb, MatchReply replied) {
    // Kept apart from replied: this callback takes no values, while replied receives the reply's
    // numbers or nullopt.
    updateOtherPlayerInfoResult = std::move(cb);
    ExecuteScript(
        "UpdateOtherPlayInfo",
        json{{"OtherBackendId", otherBackendId}, {"OtherPlayerScore", otherScore}, {"MapName", mapName}}, true,
        [this, replied](const ScriptResult& r) {
            Log::Info("Update Other Player Info Complete");
            int coin = static_cast<int>(r.Int("coin", 0));
            // In this reply coin is the entry fee of the match, not a win, so it goes to the fee
            // fields and never to AddCoin.
            if (coin > 0) {
                if (AccountLinks::Current().setMatchEntryFee) AccountLinks::Current().setMatchEntryFee(coin);
                CurrentEntryFee = coin;
            }
            if (updateOtherPlayerInfoResult) updateOtherPlayerInfoResult();
            // replied gets nullopt after a script error and a map, possibly an empty one, after a
            // success. The second handler gives the same nullopt for a refused request, so a
            // caller has one sign of failure to check.
            if (replied) replied(r.Error ? std::nullopt : std::optional(MatchReplyValues(r)));
        },
        [replied] {
            if (replied) replied(std::nullopt);
        });
}

void PlayerData::OnRewardComplete(const ScriptResult& r, bool callback) {
    if (r.Error) {
        Log::Error(std::string(callback ? "On Reward Error : " : "On Update Reward Error : ") + r.Error->StackTrace);
        return;
    }
    std::map<std::string, int> result;
    // coin is a change and score is a total. With 500 coins, a reply of coin -100 and score 1200
    // leaves 400 coins and a score of 1200. A value missing from the reply changes nothing and is
    // missing from the result too.
    if (r.Has("coin")) {
        int coin = static_cast<int>(r.Int("coin", 0));
        AddCoin(coin);
        Log::Info("Balance Change Coin : " + std::to_string(coin));
        result["coin"] = coin;
    }
    if (r.Has("score")) {
        int score = static_cast<int>(r.Int("score", 0));
        OnUpdatePlayerScore(score);
        Log::Info("Changed Score : " + std::to_string(score));
        result["score"] = score;
    }
    if (r.Has("otherScore")) result["otherScore"] = static_cast<int>(r.Int("otherScore", 0));
    // Not reached after a script error; the caller then hears of the failure through the replied
    // argument of RunMatchScript.
    if (callback && onRewardResult) onRewardResult(result);
}

void PlayerData::RunMatchScript(const std::string& name, const json& args, bool rewardCallback, MatchReply replied) {
    ExecuteScript(
        name, args, true,
        [this, rewardCallback, replied](const ScriptResult& r) {
            // The reply is applied before replied is answered, so the caller sees the new coins
            // and score when it goes on.
            OnRewardComplete(r, rewardCallback);
            if (replied) replied(r.Error ? std::nullopt : std::optional(MatchReplyValues(r)));
        },
        [replied] {
            if (replied) replied(std::nullopt);
        });
}

void PlayerData::OnPayToEntryFee(const std::string&, const std::string& mapName, MatchReply replied) {
    // The false keeps a callback left in onRewardResult by an earlier OnRewardCoin from being run
    // for this call; the return and disconnect calls below pass it too.
    RunMatchScript("PayToEntryFee", json{{"MapName", mapName}}, false, std::move(replied));
}

void PlayerData::OnRewardCoin(bool isWin, const std::string& mapName, std::function<void(const std::map<std::string, int>&)> cb,
                              MatchReply replied) {
    // Has to be set before the call, since OnRewardComplete takes the callback from this member.
    onRewardResult = std::move(cb);
    RunMatchScript("GetRewardCoin", json{{"Win", isWin}, {"MapName", mapName}, {"catalogversion", BackendCatalogVersion}},
                   true, std::move(replied));
}

void PlayerData::OnReturnEntryFee(const std::string& mapName, MatchReply replied) {
    RunMatchScript("ReturnEntryFee", json{{"MapName", mapName}}, false, std::move(replied));
}

void PlayerData::OnDisconnectReward(const std::string& mapName, MatchReply replied) {
    RunMatchScript("DisconnectReward", json{{"MapName", mapName}}, false, std::move(replied));
}

// The first map with this tee name decides. An unknown name gives 0, which a caller cannot tell
// from a map without a fee.
int PlayerData::GetEntryFee(const std::string& teeName) const {
    for (auto& m : mapUIDatas)
        if (m.enterTeeName == teeName) return m.entryfee;
    return 0;
}

std::string PlayerData::GetEnterSceneName(const std::string& teeName) const {
    for (auto& m : mapUIDatas)
        if (m.enterTeeName == teeName) return m.enterSceneName;
    return "";
}

namespace {
// These tees are kept out of both random picks below, however well their fee or score limit would
// fit.
bool IsSpecialMap(const std::string& tee) { return tee == "All In" || tee == "All In 2" || tee == "Quick Match"; }
}  // namespace

// Draws at random among the ordinary maps whose fee is not above the given one: for 500, maps
// costing 100, 500 and 1000 leave the first two to choose from.
std::string PlayerData::GetEnterTeeMapByEntryFee(int entryFee) const {
    std::vector<std::string> c;
    for (auto& m : mapUIDatas)
        if (!m.enterTeeName.empty() && !IsSpecialMap(m.enterTeeName) && m.entryfee <= entryFee) c.push_back(m.enterTeeName);
    // With nothing to choose from there is no valid position to draw, so the answer is an empty
    // text.
    if (c.empty()) return "";
    return c[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(c.size())))];
}

// The same draw, by score: a map takes part when its entryrestrictionspoint is not above the
// player's score, so a score equal to the limit is enough.
std::string PlayerData::GetEnterTeeNameByScore(int score) const {
    std::vector<std::string> c;
    for (auto& m : mapUIDatas)
        if (!m.enterTeeName.empty() && !IsSpecialMap(m.enterTeeName) && m.entryrestrictionspoint <= score)
            c.push_back(m.enterTeeName);
    if (c.empty()) return "";
    return c[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(c.size())))];
}

// ------------------------------------------------------------------ match gate

void PlayerData::GetMaintanenceTitleData(std::function<void()> cb) { GetMaintanenceTitleData(std::move(cb), nullptr); }

void PlayerData::GetMaintanenceTitleData(std::function<void()> cb, std::function<void()> onFailed) {
    // A new check replaces the callback of one still waiting, which is then dropped; each callback
    // runs once, on the reply to its own request.
    onMaintanenceResult = std::move(cb);
    const uint64_t request = ++maintanenceRequest_;
    auto [ok, err] = Tracked(
        [this, request](const std::map<std::string, std::string>& data) {
            auto stop = account::MatchGate(data, versionKey);
            Log::Info("GetMaintanenceTitleDataComplete");
            if (request != maintanenceRequest_) return;  // a later check took over
            if (stop.stop) {
                // Only the gate's own stop withholds the game.
                if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Notice, stop.message, Quit, false, nullptr, false);
                return;
            }
            // Moved out and cleared before it runs, so a callback that starts a new check can
            // store its own callback without having it wiped afterwards.
            if (auto run = std::move(onMaintanenceResult)) {
                onMaintanenceResult = nullptr;
                run();
            }
        },
        [this, request, onFailed = std::move(onFailed)](const BackendError& e) {
            OnBackendError(e);
            // The failure of a replaced check is only logged. It must not clear
            // onMaintanenceResult, which by now belongs to the newer check.
            if (request != maintanenceRequest_) return;
            onMaintanenceResult = nullptr;
            if (onFailed) onFailed();
        });
    Client().GetTitleData({versionKey, "MaintanenceSkip", "Maintanence", "MaintanenceMsg"}, ok, err);
}

// ------------------------------------------------------------------ presence and sync data

void PlayerData::UpdatePlayerState(EPlayerState state) {
    // Only one state call is under way at a time, so an older state cannot arrive after a newer
    // one. States set meanwhile replace each other: while Idle is being sent, WaitMatch and then
    // Playing lead to just Playing being sent next.
    if (stateInFlight_) {
        pendingState_ = state;
        return;
    }
    SendPlayerState(state);
}

void PlayerData::SendPlayerState(EPlayerState state) {
    stateInFlight_ = true;
    // Runs after success, script error and refusal alike. If one of these left stateInFlight_ set,
    // every later state would only be stored and never sent.
    auto next = [this] {
        stateInFlight_ = false;
        if (pendingState_) {
            EPlayerState s = *pendingState_;
            pendingState_.reset();
            SendPlayerState(s);
        }
    };
    ExecuteScript(
        "UpdatePlayerState", json{{"State", golf::ToString(state)}}, true,
        [next](const ScriptResult& r) {
            if (!r.Error) Log::Info("Update Player State Complete");
            next();
        },
        next);
}

void PlayerData::UpdateBackendState(const std::string& state) {
    ExecuteScript("UpdateState", json{{"State", state}}, true, [](const ScriptResult& r) {
        if (!r.Error) Log::Info("Update State Success");
    });
}

void PlayerData::UpdateBackendState(const std::string& state, const std::string& data, std::function<void()> cb) {
    // The same member serves UpdateSyncData, so the newer of the two calls owns the callback.
    onUpdateSyncDataReulst = std::move(cb);
    ExecuteScript("UpdateStateAndData", json{{"State", state}, {"SyncData", data}}, true, [this](const ScriptResult& r) {
        if (r.Error) {
            Log::Error("On Update Sync Data Error : " + r.Error->StackTrace);
            return;
        }
        if (onUpdateSyncDataReulst) onUpdateSyncDataReulst();
    });
}

void PlayerData::UpdateSyncData(const std::string& data, std::function<void()> cb) {
    onUpdateSyncDataReulst = std::move(cb);
    // While a send is under way only the newest data is kept, so a snapshot in between may never
    // be sent. The backend still ends up with the latest one.
    if (syncInFlight_) {
        pendingSync_ = data;
        return;
    }
    SendSyncData(data);
}

void PlayerData::SendSyncData(const std::string& data) {
    syncInFlight_ = true;
    // The same pattern as in SendPlayerState: the flag is dropped on every outcome, and whatever
    // waited is sent next.
    auto next = [this] {
        syncInFlight_ = false;
        if (pendingSync_) {
            std::string d = std::move(*pendingSync_);
            pendingSync_.reset();
            SendSyncData(d);
        }
    };
    ExecuteScript(
        "UpdateSyncData", json{{"SyncData", data}}, true,
        [this, next](const ScriptResult& r) {
            if (r.Error) Log::Error("On Update Sync Data Error : " + r.Error->StackTrace);
            else if (onUpdateSyncDataReulst) onUpdateSyncDataReulst();
            // Runs after the callback. Data passed to UpdateSyncData from inside that callback
            // still finds the flag set, is stored, and is then sent from here.
            next();
        },
        next);
}

void PlayerData::GetSyncData(const std::string& backendId) {
    ExecuteScript("GetSyncData", json{{"BackendId", backendId}}, true, [](const ScriptResult& r) {
        if (r.Error) {
            Log::Error("Get Sync Data Complete Error : " + r.Error->StackTrace);
            return;
        }
        // Without data the receiver is not called at all; data of an unexpected shape reaches it
        // as an empty map.
        if (!r.Has("data")) return;
        json d = r.Json("data");
        std::map<std::string, std::string> out;
        if (d.is_object() && d.contains("keys") && d.contains("values") && d["keys"].is_array() && d["values"].is_array()) {
            // Keys and values come as two lists matched by position. The shorter length is the
            // limit, so keys a and b with the single value "1" give only a. A pair with an entry
            // that is not a string is left out.
            size_t n = std::min(d["keys"].size(), d["values"].size());
            for (size_t i = 0; i < n; ++i)
                if (d["keys"][i].is_string() && d["values"][i].is_string())
                    out[d["keys"][i].get<std::string>()] = d["values"][i].get<std::string>();
        }
        if (AccountLinks::Current().setSyncData) AccountLinks::Current().setSyncData(out);
        else Log::Warning("[PlayerData] no round controller takes the sync data");
    });
}

// cb runs only for a reply that holds a state; errors are logged and leave it uncalled.
void PlayerData::GetFriendState(const std::string& backendId, std::function<void(const std::string&)> cb) {
    onPlayerStateResult = std::move(cb);
    ExecuteScript("GetOtherPlayerState", json{{"BackendId", backendId}}, true, [this](const ScriptResult& r) {
        if (r.Error) {
            Log::Error("GetFriendStateComplete : " + r.Error->StackTrace);
            return;
        }
        if (!r.Has("state")) return;
        if (onPlayerStateResult) onPlayerStateResult(r.Text("state"));
    });
}

// ------------------------------------------------------------------ friend-match mailbox

void PlayerData::CreateSharedGroup() {
    // The mailbox name is built from the account id, and SetMatchRequest builds a friend's mailbox
    // name in the same way, so the two must stay alike.
    sharedGroupId = BackendID + "_MatchRequest";
    // The mailbox is made once per account: it is read first and made only when it is missing.
    // One that exists (from an earlier run, or made at the same moment) is fine.
    auto useExisting = [this](const engine::backend::SharedGroupDataResult& r) {
        // GetFriendComplete compares the friends with this list, so it has to be filled before
        // GetFriend is called.
        listSharedGroupMembers = r.Members;
        GetFriend();
    };
    auto [ok, err] = Tracked(useExisting, [this, useExisting](const BackendError& e) {
        // Leads to at most three requests: read; create when the group is not found; read once
        // more when the create is told that the id is in use.
        if (e.code != static_cast<int>(engine::backend::ErrorCodes::SharedGroupNotFound)) {
            OnBackendError(e);  // other errors end the set-up
            return;
        }
        auto [ok2, err2] = Tracked([this] { GetFriend(); },
                                   [this, useExisting](const BackendError& e2) {
                                       if (e2.code != static_cast<int>(engine::backend::ErrorCodes::SharedGroupIdInUse)) {
                                           OnBackendError(e2);
                                           return;
                                       }
                                       auto [ok3, err3] = Tracked(useExisting, [this](const BackendError& e3) { OnBackendError(e3); });
                                       Client().GetSharedGroupData(sharedGroupId, {}, true, ok3, err3);
                                   });
        Client().CreateSharedGroup(sharedGroupId, ok2, err2);
    });
    Client().GetSharedGroupData(sharedGroupId, {}, true, ok, err);
}

void PlayerData::GetFriend() {
    auto [ok, err] = Tracked([this](const std::vector<engine::backend::FriendInfo>& f) { GetFriendComplete(f); },
                             [this](const BackendError& e) { OnBackendError(e); });
    Client().GetFriendsList(true, ok, err);
}

void PlayerData::GetFriendComplete(const std::vector<engine::backend::FriendInfo>& friends) {
    std::vector<std::string> add;
    for (const auto& f : friends) {
        // Friends are gathered over repeated calls, and the search keeps an id from being listed
        // twice.
        if (std::find(listFriendBackendId.begin(), listFriendBackendId.end(), f.FriendBackendId) == listFriendBackendId.end())
            listFriendBackendId.push_back(f.FriendBackendId);
        // Only friends who are not yet members are sent: friends A and B with member A leave just
        // B to add.
        if (std::find(listSharedGroupMembers.begin(), listSharedGroupMembers.end(), f.FriendBackendId) ==
            listSharedGroupMembers.end())
            add.push_back(f.FriendBackendId);
    }
    listSharedGroupMembers.clear();
    if (add.empty()) {
        // The mailbox is emptied before polling starts, so that a request left over from an
        // earlier run is not taken for a new one. With nobody to add, this happens directly;
        // otherwise it waits until the members have been added.
        ClearSharedGroupData();
        StartUpdateSharedGroupData();
        return;
    }
    auto [ok, err] = Tracked(
        [this] {
            Log::Info("Success Add Shared Member");
            ClearSharedGroupData();
            StartUpdateSharedGroupData();
        },
        [this](const BackendError& e) { OnBackendError(e); });
    Client().AddSharedGroupMembers(sharedGroupId, add, ok, err);
}

void PlayerData::ClearSharedGroupData() {
    auto [ok, err] = Tracked([] { Log::Info("Clear Shard Group Data Complete"); },
                             [this](const BackendError& e) { OnBackendError(e); });
    Client().UpdateSharedGroupData(sharedGroupId, {{"MatchRequest", ""}}, ok, err);
}

void PlayerData::StartUpdateSharedGroupData() {
    // Ends a poll that is already running, so there are never two at once and calling this again
    // is harmless.
    StopUpdateSharedGroupData();
    pollRoutine_ = StartRoutine(UpdateSharedGroupData());
}

void PlayerData::StopUpdateSharedGroupData() {
    if (pollRoutine_.Running()) StopRoutine(pollRoutine_);
    pollRoutine_ = engine::RoutineHandle();
}

engine::Routine PlayerData::UpdateSharedGroupData() {
    for (;;) {
        // The wait comes first, so the first read happens ten seconds after the start and leaves
        // time for the clearing request. The loop does not wait for a reply before the next pause,
        // and a failed read does not end it.
        co_await engine::WaitForSeconds(10.0f);
        auto [ok, err] = Tracked(
            [this](const engine::backend::SharedGroupDataResult& r) {
                auto it = r.Data.find("MatchRequest");
                if (it == r.Data.end()) return;
                OnMailboxValue(it->second.Value);
            },
            [this](const BackendError& e) { OnBackendError(e); });
        Client().GetSharedGroupData(sharedGroupId, {"MatchRequest"}, false, ok, err);
    }
}

void PlayerData::OnMailboxValue(const std::string& value) {
    if (value.empty()) return;
    // Emptied before anything is shown, or the next poll would bring the same request again. This
    // also happens when the player is not on the main screen, where the request is then dropped.
    ClearSharedGroupData();
    // The value is an id and a name split at the first dash: "A1-Ace-2" gives the id "A1" and the
    // name "Ace-2", so an id must not contain a dash. Without any dash the whole value is the id
    // and the name is empty.
    size_t dash = value.find('-');
    matchRequestBackendId = value.substr(0, dash);
    std::string name = dash == std::string::npos ? "" : value.substr(dash + 1);
    auto& links = AccountLinks::Current();
    // Without an isAtMain link the player counts as being on the main screen.
    bool atMain = !links.isAtMain || links.isAtMain();
    if (!atMain) return;
    if (auto* ui = UI()) {
        if (auto* popup = ui->GetPopup("friendMatchPopup")) popup->Show(true, name);
    }
}

void PlayerData::SetMatchRequest(const std::string& friendBackendId, std::function<void()> cb) {
    onFriendMatchComplete = std::move(cb);
    auto [ok, err] = Tracked(
        [this] {
            if (AccountLinks::Current().startFriendMatch) AccountLinks::Current().startFriendMatch();
            else Log::Warning("[PlayerData] no network manager; the friend match is not started");
            // Moved out and cleared first, so it runs once and may itself send a new request.
            auto cb = std::move(onFriendMatchComplete);
            onFriendMatchComplete = nullptr;
            if (cb) cb();
        },
        [this](const BackendError& e) { OnBackendError(e); });
    // Written into the friend's mailbox, not the player's own, in the id-dash-name form that
    // OnMailboxValue takes apart.
    Client().UpdateSharedGroupData(friendBackendId + "_MatchRequest",
                                   {{"MatchRequest", BackendID + "-" + playerInfoData.name}}, ok, err);
}

void PlayerData::OnJoinFriendMatch() {
    // The request may be some seconds old when the player accepts, so the friend's present state
    // is asked for before joining.
    GetFriendState(matchRequestBackendId, [this](const std::string& s) { OnJoinMatchFriend(s); });
}

void PlayerData::OnJoinMatchFriend(const std::string& state) {
    // Only a friend who is idle or waiting for a match can be joined; any other state ends in the
    // notice below, and polling goes on.
    if (state == "Idle" || state == "WaitMatch") {
        StopUpdateSharedGroupData();
        if (AccountLinks::Current().joinFriendMatch) AccountLinks::Current().joinFriendMatch(matchRequestBackendId);
        else Log::Warning("[PlayerData] no network manager; the friend match is not joined");
        // Cleared after the join has been given the id, since the join takes it from this member.
        matchRequestBackendId.clear();
        return;
    }
    if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Notice, "Other Player Disconnect Match", nullptr, false, nullptr, true);
}

bool PlayerData::IsFriend(const std::string& backendId) const {
    if (backendId.empty()) return false;
    return std::find(listFriendBackendId.begin(), listFriendBackendId.end(), backendId) != listFriendBackendId.end();
}

// ------------------------------------------------------------------ rewarded adverts

namespace {
const char* AdTypeName(int k) { return k == 1 ? "First" : k == 2 ? "Second" : "Third"; }
}  // namespace

bool PlayerData::ShowAdMovie(EAdMovieType type, std::function<void(bool)> cb) {
    // The wanted network is tried first, then the others in the order 1, 2, 3: type 2 gives 2, 1,
    // 3. A value outside 1 to 3 is skipped in the loop, which leaves 1, 2, 3.
    std::vector<int> order{static_cast<int>(type)};
    for (int k : {1, 2, 3})
        if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    for (int k : order) {
        if (k < 1 || k > 3) continue;
        const std::string name = AdTypeName(k);
        Log::Info("ShowAdMovieInternal " + name);
        // Only the network that started holds the caller's callback, and it answers once: a
        // network that was only asked to load never answers for this request later.
        isRewardedAdCompleted = false;
        dicAdMovieCallBacs.clear();
        // Stored before the network is asked to show, because the answer looks for it in this map.
        dicAdMovieCallBacs[name] = std::move(cb);
        if (ShowAdMovieInternal(k)) {
            Log::Info("ShowAdMovieInternal End " + name);
            return true;
        }
        // The callback was moved into the map, so it has to be taken back before the next network
        // can be given it.
        cb = std::move(dicAdMovieCallBacs[name]);
        dicAdMovieCallBacs.clear();
    }
    return false;
}

bool PlayerData::ShowAdMovieInternal(int k) {
    auto& net = engine::AdNetworkOf(k);
    // The networks may answer after this object is gone. The handlers hold this Ref and test it
    // instead of relying on this.
    engine::Ref<PlayerData> self(this);
    if (k == 1) {
        if (!net.IsReady()) {
            net.Load();
            return false;
        }
        // The network tells how the video went as event texts.
        return net.Show([self](engine::AdOutcome outcome) {
            if (!self) return;
            // The order matters: the first text only sets isRewardedAdCompleted, and the second
            // reads it and gives the answer. A skipped or failed video sends just the second and
            // so counts as not watched.
            if (outcome == engine::AdOutcome::Watched) self->OnFirstNetworkEvent("REWARDAPPROVEDINFO");
            self->OnFirstNetworkEvent("HIDDENREWARDED");
        });
    }
    if (k == 2) {
        auto* wall = OfferwallManager::Existing();
        if (!wall) return false;
        // A dismissed placement counts as watched.
        wall->OnContentDismiss = [self] {
            if (self) self->AnswerAdMovie("Second", true);
        };
        if (!wall->IsContentReady()) {
            wall->RequestPlacement();
            return false;
        }
        return wall->ShowPlacement();
    }
    if (!net.IsReady()) return false;
    return net.Show([self](engine::AdOutcome outcome) {
        if (!self) return;
        if (outcome == engine::AdOutcome::Failed) {
            // The caller is told, so that a flow waiting on the video goes on.
            Log::Error("The ad failed to be shown.");
            self->AnswerAdMovie("Third", false);
            return;
        }
        const bool watched = outcome == engine::AdOutcome::Watched;
        Log::Info(watched ? "The ad was successfully shown." : "The ad was skipped before reaching the end.");
        self->isRewardedAdCompleted = false;
        self->AnswerAdMovie("Third", watched);
    });
}

// Moves the callback out and erases the entry before calling it. A second answer then finds
// nothing, and a callback that starts another video, which clears the map, does not destroy itself
// while it runs.
void PlayerData::AnswerAdMovie(const std::string& name, bool watched) {
    auto it = dicAdMovieCallBacs.find(name);
    if (it == dicAdMovieCallBacs.end() || !it->second) return;
    auto callback = std::move(it->second);
    dicAdMovieCallBacs.erase(it);
    callback(watched);
}

void PlayerData::OnFirstNetworkEvent(const std::string& text) {
    if (text.find("REWARDAPPROVEDINFO") != std::string::npos) {
        isRewardedAdCompleted = true;
        return;
    }
    if (text.find("HIDDENREWARDED") == std::string::npos) return;  // loaded, failed to load, others
    // The next video is requested as soon as this one is closed, whether it was watched or not.
    engine::AdNetworkOf(1).Load();
    // The flag is read and reset before the answer, because the callback may start the next video
    // at once and that one must begin as not watched.
    const bool watched = isRewardedAdCompleted;
    isRewardedAdCompleted = false;
    AnswerAdMovie("First", watched);
}

// Network 4 stands apart from ShowAdMovie, which tries only networks 1 to 3. Nothing is requested
// while a video is already loaded.
void PlayerData::RequestRewardBasedVideo() {
    auto& net = engine::AdNetworkOf(4);
    if (net.IsLoaded()) {
        Log::Info("RequestRewardBasedVideo IsLoaded true");
        return;
    }
    net.Load();
    Log::Info("HandleRewardBasedVideoLoaded event received");
}

bool PlayerData::IsLoadedrewardBasedVideo() const { return engine::AdNetworkOf(4).IsLoaded(); }

}  // namespace golf
