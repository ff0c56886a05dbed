#include <gtest/gtest.h>

#include <filesystem>

#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "game/core/GameSetting.h"
#include "game/sheets/SheetManager.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/IntroScreen.h"
#include "game/ui/StockPopups.h"
#include "engine/anim/Animator.h"
#include "game/account/HomeScreens.h"

using namespace engine;
using namespace golf;

class UiScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("golf-ui-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        DataFolder::SetPath(dir.string());
        Screen::Reset();
        UIScreen::SetSize(1080, 1920);
        content::RegisterUiScenes();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Share of pixels that differ from the first one: zero for a blank frame.
    static double Varied(const RenderImage& img) {
        size_t differ = 0, n = img.pixels.size();
        for (size_t i = 0; i < n; ++i) differ += img.pixels[i] != img.pixels[0];
        return n ? static_cast<double>(differ) / static_cast<double>(n) : 0;
    }
    Engine engine;
    std::filesystem::path dir;
};

TEST_F(UiScenesTest, MainSceneHasItsGroupScreensAndStockPopups) {
    ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
    engine.Step(1.0f / 60.0f);
    auto* im = InterfaceManager::Existing();
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->DisplayedScreenName(), "home");
    EXPECT_TRUE(im->GetScreenGroup()->GetUI("home")->IsDisplayed());  // the group was set up first
    EXPECT_EQ(im->GetScreenGroup(), MainScreenGroup::Instance());
    EXPECT_FALSE(im->IsNotMainScreen());
    LogCapture log;
    for (const char* id : {"errorPopup", "waitingPopup", "coinNotEnoughPopup", "jewelryNotEnoughPopup"})
        EXPECT_NE(im->GetPopup(id), nullptr) << id;
    EXPECT_NE(im->GetUIComponent<UILoading>("loading"), nullptr);
    EXPECT_NE(im->GetPopupComponent<ErrorPopup>(), nullptr);
    EXPECT_NE(im->GetPopupComponent<NoticePopup>(), nullptr);
    EXPECT_NE(im->GetUIComponent<UIBase>("login")->GetGameObject()->GetComponentInChildren<LoginPopup>(true), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    // the settings for the whole run, and the design-table check of this load
    ASSERT_NE(GameSetting::Existing(), nullptr);
    EXPECT_EQ(GameSetting::Existing()->GetGameObject()->GetScene(), &engine.PersistentScene());
    EXPECT_NE(FindObjectOfType<SheetManager>(), nullptr);

    // A tap on the error popup's confirm button closes it and runs its callback (once the start-up
    // logo, which covers everything, has gone).
    GameObject::Find("LogoScreen")->SetActive(false);
    bool confirmed = false;
    auto* err = im->GetPopupComponent<ErrorPopup>();
    err->Show(EPopupType::Error, "Network error", [&] { confirmed = true; }, false, nullptr, false);
    engine.Step(1.0f / 60.0f);
    Vector2 corners[4];
    err->confirmButtonRectTr->GetWorldCorners(corners);
    Input::InjectTap((corners[0] + corners[2]) * 0.5f);
    engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(err->IsDisplayed());

    // Loading the main scene again keeps the first group and service.
    MainScreenGroup* first = MainScreenGroup::Instance();
    ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(MainScreenGroup::Instance(), first);
    EXPECT_EQ(InterfaceManager::Existing(), im);
    EXPECT_EQ(FindObjectsOfType<MainScreenGroup>().size(), 1u);
}

TEST_F(UiScenesTest, IntroLeadsToTheMainSceneWhereTheLoginPopupShowsOverTheLogo) {
    ASSERT_TRUE(SceneManager::LoadScene("Intro"));
    EXPECT_TRUE(engine.RunUntil([] { return SceneManager::ActiveScene().Name() == "MainScene"; }, 5));
    EXPECT_GE(engine.TimeSinceStart(), 1.45);
    GameObject* logo = GameObject::Find("LogoScreen");
    ASSERT_NE(logo, nullptr);
    engine.RunFor(2.5f);
    // No saved login: the login popup waits for a choice, drawn after (over) the logo, and the logo
    // stays up until a start-up load has finished.
    EXPECT_TRUE(logo->ActiveSelf());
    GameObject* popup = GameObject::Find("LoginPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->ActiveInHierarchy());
    std::vector<UIDrawItem> items;
    ui::CollectDrawList(1080, 1920, items);
    int logoAt = -1, guestAt = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].text == "LONG DRIVE GOLF") logoAt = static_cast<int>(i);
        if (items[i].text == "PLAY AS GUEST") guestAt = static_cast<int>(i);
    }
    ASSERT_GE(logoAt, 0);
    EXPECT_GT(guestAt, logoAt);
    EXPECT_FALSE(logo->GetComponent<LogoScreen>()->progressBar->fillAmount > 0);
}

TEST_F(UiScenesTest, LogoScreenScreenshotIsFullSizeAndNotBlank) {
    auto* sw = engine.GetOrAddSystem<SoftwareRenderer>();
    sw->SetSize(1080, 1920);
    ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
    engine.RunFor(0.5f);  // logo up, the bar half full
    sw->RenderNow();
    const std::string path = (dir / "logo.png").string();
    ASSERT_TRUE(sw->SavePng(path));
    auto back = LoadPngSprite(path, "shot");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 1080);
    EXPECT_EQ(back->height, 1920);
    EXPECT_GT(Varied(sw->Image()), 0.05);
}

// The home panels fade out (a match start hides them) and back in when home is shown again; a
// fade out with no game start waiting shows no matchmaking screen.
TEST_F(UiScenesTest, HomePanelsFadeOutAndBackIn) {
    ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
    engine.Step(1.0f / 60.0f);
    auto* im = InterfaceManager::Existing();
    ASSERT_NE(im, nullptr);
    UIBase* home = im->GetScreenGroup()->GetUI("home");
    ASSERT_NE(home, nullptr);
    auto* fade = home->GetGameObject()->GetComponent<CanvasGroup>();
    auto* anim = home->GetGameObject()->GetComponent<Animator>();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(anim, nullptr);
    engine.RunFor(0.5f);
    EXPECT_FLOAT_EQ(fade->alpha, 1.0f);
    anim->SetBool("IsHide", true);
    engine.RunFor(0.15f);
    EXPECT_GT(fade->alpha, 0.2f);
    EXPECT_LT(fade->alpha, 0.8f);
    engine.RunFor(0.3f);
    EXPECT_FLOAT_EQ(fade->alpha, 0.0f);
    if (im->GetScreenGroup()->GetUI("match")) {
        EXPECT_FALSE(im->GetScreenGroup()->GetUI("match")->IsDisplayed());
    }
    home->GetGameObject()->GetComponent<golf::UIHome>()->OnPlayShowAnim();
    engine.RunFor(0.4f);
    EXPECT_FLOAT_EQ(fade->alpha, 1.0f);
}

// A match asked for as soon as the start-up load has finished opens the matchmaking screen while
// the logo is still fading out: the logo goes at once and draws nothing over the screen. Without a
// screen opened the fade runs its course.
TEST_F(UiScenesTest, TheMatchmakingScreenIsNeverUnderTheStartupLogo) {
    ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
    engine.Step(1.0f / 60.0f);
    auto* im = InterfaceManager::Existing();
    ASSERT_NE(im, nullptr);
    GameObject* logo = GameObject::Find("LogoScreen");
    ASSERT_NE(logo, nullptr);
    auto logoDrawn = [] {
        std::vector<UIDrawItem> items;
        ui::CollectDrawList(1080, 1920, items);
        for (const auto& it : items)
            if (it.text == "LONG DRIVE GOLF") return true;
        return false;
    };
    for (const bool openMatch : {false, true}) {
        SCOPED_TRACE(openMatch ? "matchmaking opened" : "nothing opened");
        // The logo as the start-up shows it, then the fade the finished load starts.
        MainScreenGroup* group = MainScreenGroup::Instance();
        for (auto& img : group->listLogoImages) img->color.a = 1;
        for (auto& text : group->listLogoText) text->color.a = 1;
        logo->SetActive(true);
        group->OnFadeOutLogo();
        engine.RunFor(0.2f);  // part-way through the fade
        ASSERT_TRUE(logoDrawn());
        if (openMatch) {
            im->Show("match", true);
            engine.Step(1.0f / 60.0f);
            EXPECT_TRUE(im->GetScreenGroup()->GetUI("match")->IsDisplayed());
            EXPECT_FALSE(logo->ActiveInHierarchy());
            EXPECT_FALSE(logoDrawn());
        } else {
            EXPECT_TRUE(logo->ActiveInHierarchy());
        }
        engine.RunFor(1.0f);
        EXPECT_FALSE(logo->ActiveInHierarchy());
        EXPECT_FALSE(logoDrawn());
        if (openMatch) {
            EXPECT_TRUE(im->GetScreenGroup()->GetUI("match")->IsDisplayed());
        }
    }
}
