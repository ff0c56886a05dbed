#pragma once
// What a game on the current map is played with, and the user's sound and vibration options.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/core/ItemDefine.h"
#include "game/core/MapRows.h"
#include "game/core/Singleton.h"

namespace golf {

class GameSetting : public SingletonComponent<GameSetting> {
public:
    struct SettingInfo {
        bool isSound = true;
        bool isVibation = true;
        GOLF_JSON_FIELDS(SettingInfo, isSound, isVibation)
    };

    static constexpr const char* kSettingFile = "/SettingInfo.bytes";

    // design lists, set on the scene object
    std::vector<engine::Ref<Rule>> ruleList;
    std::vector<ModeDetaile> modeList;
    std::vector<std::shared_ptr<MapDetaile>> singleMapInfoList;
    std::vector<std::shared_ptr<MapDetaile>> mapInfoList;
    SettingInfo settingInfoData;
    int entryFee = 0;

    const ModeDetaile* GetModeDetaileProperty() const { return modeDetaile_ ? &*modeDetaile_ : nullptr; }
    // The current map's row (the list's own object); absent until a game is started.
    const MapDetaile* CurrentMap() const { return mapDetaile_.get(); }

    void LoadSettingInfo();
    bool SaveSettingInfo();
    void SetSoundSetting(bool value);
    void SetVibrationSetting(bool value) { settingInfoData.isVibation = value; }
    bool IsUsableSound() const { return settingInfoData.isSound; }
    bool IsUsableVibration() const { return settingInfoData.isVibation; }
    // Raised by SetSoundSetting; the sound manager mutes or unmutes its players on it.
    static engine::Event<bool>& SoundSettingChanged();

    float RoundTime() const;
    float ArrowSpeed() const;
    int MinWindPower() const;
    int MaxWindPower() const;
    bool IsUsableItem() const;
    float GetDriverDistance() const;
    UsableWindDirection GetUsableWindDirection() const;

    void SetMapDetaile(const std::string& enterTeeName, EGameType type);
    std::optional<MapDetaile> GetMapDetaile(const std::string& mapName) const;
    void SetMapDetaile(const MapDetaile& detaile);
    void SetModeDetaile(const ModeDetaile& newDetaile) { modeDetaile_ = newDetaile; }

    // A new mode object copied from the template for the mode type (or tee), with its rule set.
    ModeBase* CreateGameMode(EModeType modeType, ERuleType ruleType, const std::string& teeName);
    Rule* GetRule(ERuleType type) const;
    ModeBase* GetMode(EModeType type) const;
    ModeBase* GetMode(const std::string& teeName) const;

    int EntryFee() const;
    void SetEntryFee(int fee) { entryFee = fee; }

    float GetAvatarStatValue(const std::string& statkey) const;
    float GetDriverStatValue(const std::string& statkey) const;
    float GetDriverStateDistanceValue() const;

protected:
    void Awake() override;

private:
    std::optional<ModeDetaile> modeDetaile_;
    std::shared_ptr<MapDetaile> mapDetaile_;
};

}  // namespace golf
