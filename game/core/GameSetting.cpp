/*
 * Keeps the user's options and the selected map's row, and answers the game's questions from them.
 * Awake loads the options from the data folder; SetMapDetaile with a tee name and game type
 * selects the row that the round, wind and fee getters read. CreateGameMode builds a mode from the
 * design lists, and the equipment values are asked of PlayerItemSource on each call.
 */
#include "game/core/GameSetting.h"

#include "engine/core/Log.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/platform/DataFolder.h"

namespace golf {

using engine::Log;

void GameSetting::Awake() {
    SingletonComponent<GameSetting>::Awake();
    // A duplicate stops here, before it is kept across scene loads or reads the options file.
    if (!GetGameObject()->IsAlive() || GetGameObject()->Destroyed()) return;  // a duplicate
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    LoadSettingInfo();
}

namespace {
// Services are fetched by type, so this wrapper gives the event a type of its own, distinct from
// other bool events.
struct SoundSettingEvent {
    engine::Event<bool> changed;
};
}  // namespace

engine::Event<bool>& GameSetting::SoundSettingChanged() {
    return engine::ServiceRegistry::Current().Get<SoundSettingEvent>().changed;
}

void GameSetting::LoadSettingInfo() {
    std::string path = engine::DataFolder::File(kSettingFile);
    // Defaults go in first, so a missing or unreadable file leaves sound and vibration on.
    settingInfoData = SettingInfo{};
    if (!engine::File::Exists(path)) return;
    auto text = engine::File::ReadAllText(path);
    if (!text) {
        Log::Error("[GameSetting] cannot read " + path + "; using the default options");
        return;
    }
    try {
        // The assignment happens only once parsing and conversion have both succeeded; an
        // exception from either ends in the handler with default options.
        settingInfoData = Json::parse(*text).get<SettingInfo>();
    } catch (const std::exception& e) {
        settingInfoData = SettingInfo{};
        Log::Error(std::string("[GameSetting] the options file is damaged (") + e.what() + "); using the default options");
    }
}

bool GameSetting::SaveSettingInfo() {
    return engine::File::WriteAllText(engine::DataFolder::File(kSettingFile), Json(settingInfoData).dump());
}

void GameSetting::SetSoundSetting(bool value) {
    // The value is stored before the event is raised, so a listener that asks IsUsableSound
    // already gets the new one. Nothing is written to disk until SaveSettingInfo is called.
    settingInfoData.isSound = value;
    SoundSettingChanged().Invoke(value);
}

// Until a map is selected, this and the getters below return fixed values. Minimum and maximum
// wind are then both 1, which leaves a single possible power.
float GameSetting::RoundTime() const { return mapDetaile_ ? mapDetaile_->turnTime : 60.0f; }
float GameSetting::ArrowSpeed() const { return mapDetaile_ ? mapDetaile_->arrowSpeed : 3.0f; }
int GameSetting::MinWindPower() const { return mapDetaile_ ? mapDetaile_->minWindPower : 1; }
int GameSetting::MaxWindPower() const { return mapDetaile_ ? mapDetaile_->maxWindPower : 1; }
bool GameSetting::IsUsableItem() const { return mapDetaile_ ? mapDetaile_->IsUsableItem : true; }
float GameSetting::GetDriverDistance() const { return mapDetaile_ ? mapDetaile_->driverDistance : 406.0f; }

UsableWindDirection GameSetting::GetUsableWindDirection() const {
    if (mapDetaile_) return mapDetaile_->usableWindDirect;
    Log::Warning("[GameSetting] no map is selected; every wind direction is allowed");
    return UsableWindDirection{};
}

// Single play and the tutorial search only the single-player list, multiplayer only the other one.
// Any other type tries the multiplayer list first, then the single-player one. An unknown name
// logs an error and leaves the previous selection in place.
void GameSetting::SetMapDetaile(const std::string& enterTeeName, EGameType type) {
    auto search = [&](const std::vector<std::shared_ptr<MapDetaile>>& list) -> std::shared_ptr<MapDetaile> {
        for (const auto& row : list)
            if (row && row->mapName == enterTeeName) return row;
        return nullptr;
    };
    std::shared_ptr<MapDetaile> found;
    switch (type) {
        case EGameType::Singleplay:
        case EGameType::Tutorial: found = search(singleMapInfoList); break;
        case EGameType::Multiplay: found = search(mapInfoList); break;
        default:
            found = search(mapInfoList);
            if (!found) found = search(singleMapInfoList);
            break;
    }
    if (!found) {
        Log::Error("Find Not Map Detaile : " + enterTeeName);
        return;
    }
    // The pointer is shared with the list, so later changes to that row show up in the getters at
    // once.
    mapDetaile_ = found;
}

// The multiplayer list is searched first and wins when both lists hold the name. The caller gets a
// copy, so reassigning its fields does not alter the row.
std::optional<MapDetaile> GameSetting::GetMapDetaile(const std::string& mapName) const {
    for (const auto* list : {&mapInfoList, &singleMapInfoList})
        for (const auto& row : *list)
            if (row && row->mapName == mapName) return row->Copy();
    return std::nullopt;
}

void GameSetting::SetMapDetaile(const MapDetaile& detaile) {
    for (auto* list : {&mapInfoList, &singleMapInfoList})
        for (auto& row : *list)
            if (row && row->mapName == detaile.mapName) {
                *row = detaile;
                break;
            }
}

Rule* GameSetting::GetRule(ERuleType type) const { return FindRule(ruleList, type); }
ModeBase* GameSetting::GetMode(EModeType type) const { return FindMode(modeList, type); }
ModeBase* GameSetting::GetMode(const std::string& teeName) const { return FindMode(modeList, teeName); }

ModeBase* GameSetting::CreateGameMode(EModeType modeType, ERuleType ruleType, const std::string& teeName) {
    Rule* rule = GetRule(ruleType);
    // Test, multiplayer and tutorial modes are found by type and ignore teeName; for the others
    // the tee name picks the template.
    bool byType = modeType == EModeType::Test || modeType == EModeType::Multiplay || modeType == EModeType::Tutorial;
    ModeBase* templ = byType ? GetMode(modeType) : GetMode(teeName);
    if (!templ) {
        Log::Error(std::string("[GameSetting] no mode template for ") + (byType ? ToString(modeType) : teeName.c_str()));
        return nullptr;
    }
    // The rule is set on the copy, so the template in modeList stays as designed for the next
    // game.
    ModeBase* mode = engine::Instantiate(templ);
    if (!mode) {
        Log::Error("[GameSetting] the mode template could not be copied");
        return nullptr;
    }
    mode->SetRule(rule);
    return mode;
}

int GameSetting::EntryFee() const {
    if (!mapDetaile_) {
        Log::Warning("[GameSetting] no map is selected; the entry fee is 0");
        return 0;
    }
    // This map alone charges the fee given to SetEntryFee; for other maps the fee is looked up by
    // map name.
    if (mapDetaile_->mapName == "All In") return entryFee;
    return PlayerItemSource::Current().EntryFee(mapDetaile_->mapName);
}

float GameSetting::GetAvatarStatValue(const std::string& statkey) const {
    // With no value for the stat the result is 0, as in the two getters below.
    return PlayerItemSource::Current().EquippedStatValue(ItemDefine::ECategory::avatar, statkey).value_or(0.0f);
}

float GameSetting::GetDriverStatValue(const std::string& statkey) const {
    return PlayerItemSource::Current().EquippedStatValue(ItemDefine::ECategory::driver, statkey).value_or(0.0f);
}

float GameSetting::GetDriverStateDistanceValue() const {
    return PlayerItemSource::Current().EquippedDriverDistance().value_or(0.0f);
}

}  // namespace golf
