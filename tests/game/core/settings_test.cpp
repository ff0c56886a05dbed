/*
 * Drives GameSetting through its fallbacks, map selection, options file, scene changes and game
 * mode creation. The fixture owns an engine and points DataFolder at a temporary directory, so a
 * settings object first requested in a test body starts without a stored options file. Tests fill
 * the public lists of maps, rules and mode templates by hand, then call the selecting or creating
 * method and read the result through the getters. Where a lookup or a file is expected to fail,
 * LogCapture checks that the failure was logged as well as survived.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/core/GameSetting.h"

using namespace golf;
using engine::DataFolder;
using engine::File;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("golf-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left behind by an earlier process with the same id would otherwise supply an
        // old options file.
        std::filesystem::remove_all(dir);
        DataFolder::SetPath(dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string SettingFile() const { return DataFolder::File("/SettingInfo.bytes"); }
    std::filesystem::path dir;
    // Built with the fixture, before SetUp, and destroyed after TearDown. No settings object is
    // requested until the test body, when the data folder is already set.
    engine::Engine engine;
};

std::shared_ptr<MapDetaile> Row(const std::string& name, float turnTime) {
    auto r = std::make_shared<MapDetaile>();
    r->mapName = name;
    r->turnTime = turnTime;
    return r;
}

// A mode that can be copied. The marker travels with the copy and so tells which template it came
// from.
struct TestMode : engine::CloneableComponent<TestMode, ModeBase> {
    int marker = 0;
};
}  // namespace

TEST_F(SettingsTest, WithoutAMapTheFallbacksAnswer) {
    GameSetting* s = GameSetting::Instance();
    EXPECT_FLOAT_EQ(s->RoundTime(), 60);
    EXPECT_FLOAT_EQ(s->ArrowSpeed(), 3);
    EXPECT_EQ(s->MinWindPower(), 1);
    EXPECT_EQ(s->MaxWindPower(), 1);
    EXPECT_TRUE(s->IsUsableItem());
    EXPECT_FLOAT_EQ(s->GetDriverDistance(), 406);
    // The capture starts only here, so the two lines counted below belong to the wind direction
    // and entry fee calls and not to the getters above.
    engine::LogCapture log;
    EXPECT_EQ(s->GetUsableWindDirection(), UsableWindDirection{});
    EXPECT_EQ(s->EntryFee(), 0);
    EXPECT_EQ(log.Lines().size(), 2u);
    // nothing equipped: every statistic is 0
    EXPECT_FLOAT_EQ(s->GetDriverStatValue("DISTANCE"), 0);
    EXPECT_FLOAT_EQ(s->GetAvatarStatValue("TIME"), 0);
    EXPECT_FLOAT_EQ(s->GetDriverStateDistanceValue(), 0);
}

TEST_F(SettingsTest, MapSelectionDependsOnTheGameType) {
    GameSetting* s = GameSetting::Instance();
    // "Same" stands in both lists with different turn times, so the time read back shows which
    // list was searched: 20 for mapInfoList, 30 for singleMapInfoList.
    s->mapInfoList = {Row("Same", 20), Row("MatchOnly", 25)};
    s->singleMapInfoList = {Row("Same", 30), Row("EasyWarmUp", 40)};
    struct Case {
        std::string name;
        EGameType type;
        float turnTime;
    } cases[] = {
        {"Same", EGameType::Multiplay, 20},  {"Same", EGameType::AIPlay, 20},      {"Same", EGameType::Singleplay, 30},
        {"Same", EGameType::Tutorial, 30},   {"EasyWarmUp", EGameType::QuickMatch, 40},
        {"EasyWarmUp", EGameType::Singleplay, 40},
    };
    for (const auto& c : cases) {
        s->SetMapDetaile(c.name, c.type);
        ASSERT_NE(s->CurrentMap(), nullptr);
        EXPECT_FLOAT_EQ(s->RoundTime(), c.turnTime) << c.name << " " << ToString(c.type);
    }
    // an unknown name, or one only in the other list, keeps the previous map
    engine::LogCapture log;
    // Both lookups fail. "EasyWarmUp" exists only in the single list, which Multiplay does not
    // search, so the 40 left by the last table case must remain.
    s->SetMapDetaile("EasyWarmUp", EGameType::Multiplay);
    s->SetMapDetaile("Nowhere", EGameType::None);
    EXPECT_FLOAT_EQ(s->RoundTime(), 40);
    EXPECT_EQ(log.Count("Find Not Map Detaile"), 2u);
    EXPECT_TRUE(log.Contains("Nowhere"));
    // the current map is the list's own row
    s->singleMapInfoList[1]->turnTime = 41;
    EXPECT_FLOAT_EQ(s->RoundTime(), 41);
}

TEST_F(SettingsTest, OptionsFileTextAndRoundTrip) {
    GameSetting* s = GameSetting::Instance();
    EXPECT_TRUE(s->IsUsableSound());
    EXPECT_FALSE(File::Exists(SettingFile()));  // not written by loading
    ASSERT_TRUE(s->SaveSettingInfo());
    // The whole text is compared, which makes the key names, their order and the lack of spaces
    // part of the file format.
    EXPECT_EQ(File::ReadAllText(SettingFile()).value(), R"({"isSound":true,"isVibation":true})");
    bool heard = true;
    // heard starts as true, so a false afterwards proves that the handler ran and received the new
    // value. The handler refers to a local variable and is cleared before the test returns.
    GameSetting::SoundSettingChanged().Add([&](bool on) { heard = on; });
    s->SetSoundSetting(false);
    s->SetVibrationSetting(false);
    EXPECT_FALSE(heard);
    EXPECT_EQ(File::ReadAllText(SettingFile()).value(), R"({"isSound":true,"isVibation":true})");  // not saved yet
    s->SaveSettingInfo();
    EXPECT_EQ(File::ReadAllText(SettingFile()).value(), R"({"isSound":false,"isVibation":false})");
    // Resets the data in memory, so the two false values below can only have come from the file.
    s->settingInfoData = {};
    s->LoadSettingInfo();
    EXPECT_FALSE(s->IsUsableSound());
    EXPECT_FALSE(s->IsUsableVibration());
    GameSetting::SoundSettingChanged().Clear();
}

TEST_F(SettingsTest, DamagedOptionsFilesGiveTheDefaults) {
    // In order: no text, an object cut off inside a value, a root that is not an object, a member
    // of the wrong type, and bytes that are not JSON.
    const char* texts[] = {"", "{\"isSound\":fal", "[]", "{\"isSound\":\"no\"}", "\x01\x02garbage"};
    for (const char* t : texts) {
        ASSERT_TRUE(File::WriteAllText(SettingFile(), t));
        engine::LogCapture log;
        GameSetting::Instance()->LoadSettingInfo();
        EXPECT_TRUE(GameSetting::Instance()->IsUsableSound()) << t;
        EXPECT_TRUE(GameSetting::Instance()->IsUsableVibration()) << t;
        EXPECT_TRUE(log.Contains("[GameSetting]")) << t;
    }
    // a file with one member: the other keeps its default
    File::WriteAllText(SettingFile(), R"({"isVibation":false})");
    GameSetting::Instance()->LoadSettingInfo();
    EXPECT_TRUE(GameSetting::Instance()->IsUsableSound());
    EXPECT_FALSE(GameSetting::Instance()->IsUsableVibration());
}

TEST_F(SettingsTest, SurvivesSceneLoadsAndADuplicateGoes) {
    // The scene makes a new GameSetting on each load, so the second load produces a rival to the
    // one that survived the first.
    engine.RegisterScene("Course", [] { engine::GameObject::Create("GameSetting")->AddComponent<GameSetting>(); });
    engine.LoadScene("Course");
    GameSetting* s = GameSetting::Instance();
    engine.LoadScene("Course");
    EXPECT_EQ(GameSetting::Instance(), s);
    EXPECT_EQ(engine::FindObjectsOfType<GameSetting>().size(), 1u);
}

TEST_F(SettingsTest, CreateGameModeCopiesTheTemplateChosenByTypeOrTee) {
    GameSetting* s = GameSetting::Instance();
    auto makeRule = [](const char* name) {
        return engine::Ref<Rule>(engine::GameObject::Create(name)->AddComponent<Rule>());
    };
    s->ruleList = {makeRule("LongHit"), makeRule("AddOn")};
    auto makeMode = [](int marker) {
        auto* m = engine::GameObject::Create("mode")->AddComponent<TestMode>();
        m->marker = marker;
        return engine::Ref<ModeBase>(m);
    };
    // Rows hold a type, a template and a tee name. The third has type None, so a search by type
    // for one of the modes used here cannot reach it; only its tee name can.
    s->modeList = {{EModeType::Singleplay, makeMode(1), "Other"},
                   {EModeType::Multiplay, makeMode(2), "Match"},
                   {EModeType::None, makeMode(3), "EasyWarmUp"}};
    auto* single = dynamic_cast<TestMode*>(s->CreateGameMode(EModeType::Singleplay, ERuleType::AddOn, "EasyWarmUp"));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->marker, 3);  // by tee, even though a row has the Singleplay type
    EXPECT_EQ(single->rule.Get(), s->GetRule(ERuleType::AddOn));
    EXPECT_NE(static_cast<ModeBase*>(single), s->modeList[2].mode.Get());  // a copy
    // The same tee name as before, but Multiplay chooses by type, which gives marker 2 and not 3.
    auto* multi = dynamic_cast<TestMode*>(s->CreateGameMode(EModeType::Multiplay, ERuleType::LongHit, "EasyWarmUp"));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->marker, 2);
    EXPECT_EQ(multi->rule->Name(), "LongHit");
    // A rule type of None still yields a mode, only with an empty rule reference.
    auto* norule = s->CreateGameMode(EModeType::Multiplay, ERuleType::None, "");
    ASSERT_NE(norule, nullptr);
    EXPECT_FALSE(norule->rule);
    engine::LogCapture log;
    // No row has the Tutorial type, so the result is null with a log line, and no other template
    // is used instead.
    EXPECT_EQ(s->CreateGameMode(EModeType::Tutorial, ERuleType::AddOn, ""), nullptr);
    EXPECT_TRUE(log.Contains("no mode template"));
}
