/*
 * Checks the timed way from the intro to the main scene, then the progress bar, the spinner and
 * the main group's logo. The intro starts an asynchronous load and fades its logo and backdrop;
 * the scene may activate only when the fades are over and the load has reached 0.9. The tests make
 * either the load or the fades the slower side by choosing the load's length in frames, and count
 * how often the scene is built. The last tests cover the main group's own logo fade and its rule
 * of a single instance.
 */
#include "tests/game/ui/UiFixture.h"

#include "game/ui/IntroScreen.h"

using namespace uifix;

class IntroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder only counts, so mainBuilt changes exactly when the scene is activated.
        SceneManager::Register("MainScene", [this] { ++mainBuilt; });
        GameObject* go = GameObject::Create("Intro");
        EnsureRect(go);
        logo = GameObject::Create("Logo", go->GetTransform())->AddComponent<Image>();
        // Each colour channel is given a known value so that a fade which overwrote more than the
        // alpha would show.
        logo->color = Color(0.2f, 0.4f, 0.6f, 0);
        backdrop = GameObject::Create("Backdrop", go->GetTransform())->AddComponent<Image>();
        backdrop->color = Color(0.1f, 0.1f, 0.1f, 1);
        intro = go->AddComponent<IntroScreen>();
        intro->imageLogo = Ref<Image>(logo);
        intro->imageLogoBackground = Ref<Image>(backdrop);
    }
    // Runs frames until the main scene is built; returns the simulated time it took.
    double TimeToActivation(float maxSeconds) {
        engine.RunUntil([&] { return mainBuilt > 0; }, maxSeconds, 1.0f / 60.0f);
        // This is the engine's total time, so frames stepped before the call are included. If the
        // limit runs out first, mainBuilt is still 0, which is why callers check it too.
        return engine.TimeSinceStart();
    }
    Engine engine;
    int mainBuilt = 0;
    Image* logo = nullptr;
    Image* backdrop = nullptr;
    IntroScreen* intro = nullptr;
};

TEST_F(IntroTest, FastLoadStillWaitsForBothFades) {
    engine.SetAsyncLoadFrames(2);
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(intro->asyncOper);
    EXPECT_FALSE(intro->asyncOper->allowSceneActivation);
    engine.RunFor(0.2f);
    EXPECT_FLOAT_EQ(logo->color.a, 1.0f);  // faded in after 0.1 s, the colour kept
    EXPECT_FLOAT_EQ(logo->color.r, 0.2f);
    EXPECT_FLOAT_EQ(intro->asyncOper->progress, 0.9f);  // loaded, held back
    EXPECT_EQ(mainBuilt, 0);
    const double t = TimeToActivation(5);
    EXPECT_EQ(mainBuilt, 1);
    EXPECT_GE(t, 1.45);
    EXPECT_LT(t, 1.6);
}

TEST_F(IntroTest, SlowLoadHoldsOnTheFadedBackdropUntilNinetyPercent) {
    engine.SetAsyncLoadFrames(180);  // three seconds at 60 frames a second
    // At 2 s the fades are over but only about two thirds of the 180 frames have passed, so the
    // load alone holds the scene back.
    engine.RunFor(2.0f);
    EXPECT_FLOAT_EQ(logo->color.a, 0);
    EXPECT_FLOAT_EQ(backdrop->color.a, 0);
    EXPECT_FLOAT_EQ(backdrop->color.g, 0.1f);
    EXPECT_TRUE(intro->isReadyEnterScene);
    EXPECT_FALSE(intro->asyncOper->allowSceneActivation);
    EXPECT_LT(intro->asyncOper->progress, 0.9f);
    EXPECT_EQ(mainBuilt, 0);
    // Once the load reaches 0.9, activation is allowed and the scene comes the next frame.
    auto op = intro->asyncOper;
    engine.RunUntil([&] { return op->progress >= 0.9f; }, 5);
    EXPECT_TRUE(op->allowSceneActivation);
    EXPECT_EQ(mainBuilt, 0);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(mainBuilt, 1);
    EXPECT_TRUE(op->isDone);
}

TEST_F(IntroTest, ZeroDurationFadesStillEnd) {
    // A fade of no length must still report its end, or the scene would never be allowed in. The
    // lower bound is only 0.1 s under the 1.45 s of the fast load, so most of the wait does not
    // depend on this field.
    intro->duration = 0;
    engine.SetAsyncLoadFrames(2);
    const double t = TimeToActivation(5);
    EXPECT_EQ(mainBuilt, 1);
    EXPECT_GE(t, 1.35);
}

TEST(LogoScreenTest, ProgressFillsTheBarAndTheSpinnerTurns) {
    Engine engine;
    GameObject* go = GameObject::Create("Logo");
    auto* bar = go->AddComponent<Image>();
    auto* logo = go->AddComponent<LogoScreen>();
    logo->progressBar = Ref<Image>(bar);
    LogoScreen::Instance()->SetProgress(0.4f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.4f);
    LogoScreen::Instance()->SetProgress(1.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    auto* spin = go->AddComponent<LoadingCircle>();
    spin->rectComponent = Ref<RectTransform>(EnsureRect(go));
    engine.RunFor(0.5f, 0.05f);
    // 100 degrees in half a second is 200 a second, or 10 for each step of 0.05 s.
    EXPECT_NEAR(spin->rectComponent->LocalRotationZ(), 100, 0.5);
}

class LogoFadeTest : public GroupFixture {};

TEST_F(LogoFadeTest, MainGroupFadesItsLogoOutOverOneSecond) {
    MakeGroup(true);
    auto* main = static_cast<MainScreenGroup*>(group);
    GameObject* logoRoot = GameObject::Create("LogoRoot", canvas->GetTransform());
    auto* img = logoRoot->AddComponent<Image>();
    auto* img2 = GameObject::Create("Img2", logoRoot->GetTransform())->AddComponent<Image>();
    auto* text = GameObject::Create("Caption", logoRoot->GetTransform())->AddComponent<Text>();
    // Only this image gets an alpha of its own; the second image and the caption must follow its
    // 0.8.
    img->color = Color(1, 1, 1, 0.8f);
    main->listLogoImages = {Ref<Image>(img), Ref<Image>(img2)};
    main->listLogoText = {Ref<Text>(text)};
    EXPECT_EQ(MainScreenGroup::Instance(), main);
    Frame();
    main->OnFadeOutLogo();
    EXPECT_NEAR(img->color.a, 0.8f * (1 - 1.0f / 60), 1e-4);  // the first pass runs at once
    EXPECT_FLOAT_EQ(text->color.a, img->color.a);
    // With the pass made at the call, these 30 frames make 31 of 60 steps: 0.8 * 29 / 60 is about
    // 0.39. The 33 after them go past 60, where the alpha stops at 0 and the root is switched off.
    Frames(30);
    EXPECT_NEAR(img2->color.a, 0.8f * (1 - 31.0f / 60), 1e-3);
    Frames(33);
    EXPECT_FLOAT_EQ(img->color.a, 0);
    EXPECT_FALSE(logoRoot->ActiveSelf());
}

TEST_F(LogoFadeTest, ASecondMainGroupRemovesItselfWithItsCameraAndCanvas) {
    MakeGroup(true);
    Frame();
    GameObject* cam = GameObject::Create("Cam2");
    GameObject* c3d = GameObject::Create("Canvas3D2");
    auto* canvas3d = c3d->AddComponent<Canvas>();
    GameObject* second = GameObject::Create("Group2");
    // Switched off before the component is added; otherwise it would wake at once and remove
    // itself before it knew its camera and canvas, leaving both behind.
    second->SetActive(false);
    auto* dup = second->AddComponent<MainScreenGroup>();
    dup->guiCamera = Ref<Component>(cam->GetTransform());
    dup->canvas3D = Ref<Canvas>(canvas3d);
    second->SetActive(true);  // wakes now, with its references set
    EXPECT_TRUE(second->Destroyed());
    EXPECT_TRUE(cam->Destroyed());
    EXPECT_TRUE(c3d->Destroyed());
    EXPECT_EQ(MainScreenGroup::Instance(), group);
}
