// The matchmaking screen as the main scene lays it out: the own profile on the left, the roulette
// window on the right, the map's title above, the pot below and the back button at the bottom.
// Its links read the player store and the network manager; the bridge hands the pairing over.
#include "content/scenes/MatchScreenScene.h"

#include "content/scenes/MatchArt.h"
#include "content/scenes/OpponentPicture.h"
#include "content/scenes/UiBuild.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "game/core/GameSetting.h"
#include "game/network/MatchScreenLinks.h"
#include "game/network/NetworkManager.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/MatchScreen.h"
#include "game/ui/ScreenGroup.h"

namespace golf::content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
namespace u = golf::content::ui;

// Side of one square slot in the strip and of the round window over it. The other sizes follow
// from it: pictures are 240, the frame is 300, and slotHeight passes the same 260 to UIMatch, so a
// change here keeps spacing and window in step.
constexpr float kSlot = 260;

// Reads the player store afresh on each call, so a changed name, score or frame shows the next
// time the link is asked. Without a store the view stays at its defaults.
MatchProfileView OwnView() {
    MatchProfileView v;
    auto* s = PlayerData::Existing();
    if (!s) return v;
    v.picture = s->playerInfoData.picture;
    v.frame = s->GetMyPictureFrame();
    v.score = s->GetScore();
    // A rank sprite set in the player's info wins; the one looked up from the score is the
    // fallback when that is null.
    v.rank = s->playerInfoData.rankSprite ? s->playerInfoData.rankSprite : s->GetRankImage(v.score);
    v.name = s->playerInfoData.name;
    return v;
}

// Name and score come straight from the snapshot and are filled even without a store. Frame and
// rank need the store's lookups, so without one they keep their defaults.
MatchProfileView OpponentView(const ProfileSnapshot& p) {
    MatchProfileView v;
    v.name = p.name;
    v.score = p.score;
    v.picture = OpponentPicture(p.pictureURL);
    if (auto* s = PlayerData::Existing()) {
        v.frame = s->GetPictureFrame(p.gradeRankNumber);
        v.rank = s->GetRankImage(p.score);
    }
    return v;
}

// A null map gives an empty title, so callers can pass on a lookup's result unchecked.
MatchTitleArt ArtOf(const MapSpriteData* d) {
    if (!d) return {};
    return MatchTitleArt{d->rankTitleSprite, d->ribbonSprite, d->mapTitleSprite};
}

// The network manager's way to the screen: the pairing is shown before the course loads.
class MatchScreenBridge : public engine::Component, public IMatchScreenHost {
public:
    Ref<UIMatch> screen;

    void OnOpponentFound(const ProfileSnapshot& other, std::function<void()> enterScene) override {
        // The opponent's own picture is asked for now (the HUD and the result screen show it too);
        // the roulette takes it if it comes while the screen shows.
        FetchOpponentPicture(other.pictureURL, [shown = screen](std::shared_ptr<engine::Sprite> picture) {
            // The callback holds its own Ref to the screen, not the bridge. The picture may come
            // long after the request, so it checks on arrival that the screen still exists and is
            // visible, and otherwise drops it.
            if (UIMatch* s = shown.Get(); s && s->GetGameObject()->ActiveInHierarchy()) s->SetOtherPlayerPicture(picture);
        });
        UIMatch* s = screen.Get();
        auto* ui = InterfaceManager::Existing();
        // With no screen to show the pairing on, or when IsNotMainScreen says so, the match is
        // entered at once. Each path must either run enterScene or hand it to the screen, or the
        // paired player would never get to the course.
        if (!s || !ui || ui->IsNotMainScreen()) {
            enterScene();
            return;
        }
        // A screen that is already up from the search is not shown a second time. Showing comes
        // before the profile is set, so the opponent is handed to an active screen, together with
        // the step that enters the match.
        if (!s->GetGameObject()->ActiveSelf()) ui->Show(UIMatch::kId, true);
        s->SetOtherPlayerProfile(OpponentView(other), std::move(enterScene));
    }
    void OnSearchRestart() override {
        // A restart of the search matters just to a visible screen; a missing or hidden one
        // ignores it.
        if (UIMatch* s = screen.Get(); s && s->GetGameObject()->ActiveInHierarchy()) s->OnRestart();
    }
};

// Builds one side, 420 wide and centred at x, and returns the references UIMatch keeps for it.
// With `roulette` set it also writes the strip, slot height and slot pictures into `m` and leaves
// the profile's pictureImage empty, so `m` must exist first.
UIMatch::Profile MakeProfile(GameObject* screen, const char* name, float x, bool roulette, UIMatch* m) {
    UIMatch::Profile p;
    GameObject* root = u::Rect(name, screen, {0.5f, 0.5f}, {x, 150}, {420, 760});
    p.root = Ref<GameObject>(root);
    if (roulette) {
        // The round window the strip of pictures runs through, just inside the frame's ring.
        GameObject* window = u::Rect("Roulette", root, {0.5f, 0.5f}, {0, 120}, {kSlot, kSlot});
        u::AddImage(window, "UI/White", Color(0, 0, 0, 0.25f))->raycastTarget = false;
        // An ellipse over a square window is a circle. The strip is the window's child, so its
        // pictures are cut to that circle as they move past.
        auto* mask = window->AddComponent<engine::Mask>();
        mask->showMaskGraphic = false;
        mask->shape = engine::Mask::Shape::Ellipse;
        GameObject* strip = u::Rect("Strip", window, {0.5f, 0.5f}, {0, 0}, {kSlot, kSlot});
        m->scrollRectTr = Ref<engine::RectTransform>(strip->GetComponent<engine::RectTransform>());
        m->slotHeight = kSlot;
        // Eight slots share six portraits, so slots 6 and 7 repeat portraits 0 and 1. Slot i lies
        // at y = -260 * i, which puts slot 7 at -1820; the strip has to move up to bring later
        // slots into the window.
        for (int i = 0; i < 8; ++i) {
            auto* img = MatchPicture(strip, ("Slot" + std::to_string(i)).c_str(), MatchPortraitName(i % kMatchPortraitCount),
                                {0, -kSlot * static_cast<float>(i)}, {kSlot - 20, kSlot - 20});
            // Pushed in slot order, so an index in pictureImages is also the slot's place in the
            // strip.
            m->pictureImages.emplace_back(img);
        }
    } else {
        p.pictureImage = Ref<engine::Image>(MatchRoundPicture(root, "Picture", "Account/Portrait0", {0, 120}, {kSlot - 20, kSlot - 20}));
    }
    // Made after the picture or window so that it is drawn over them; at 300 across it reaches 20
    // beyond the 260 window on each side.
    p.pictureFrame = Ref<engine::Image>(MatchPicture(root, "Frame", "Account/Frame0", {0, 120}, {kSlot + 40, kSlot + 40}));
    auto* nameText = MatchLabel(root, "Name", "", {0, -90}, {420, 70}, 46, Color::white());
    p.nameText = Ref<engine::Text>(nameText);
    p.nameTextRectTr = Ref<engine::RectTransform>(nameText->GetComponent<engine::RectTransform>());
    auto* rank = MatchPicture(root, "Rank", "", {-90, -190}, {100, 100});
    p.rankImage = Ref<engine::Image>(rank);
    p.rankImageRectTr = Ref<engine::RectTransform>(rank->GetComponent<engine::RectTransform>());
    auto* score = MatchLabel(root, "Score", "", {50, -190}, {220, 70}, 48, kMatchGold);
    p.scoreText = Ref<engine::Text>(score);
    p.scoreTextRectTr = Ref<engine::RectTransform>(score->GetComponent<engine::RectTransform>());
    // The opponent's rank is unknown while the roulette turns, so its picture starts hidden.
    if (roulette) rank->GetGameObject()->SetActive(false);
    return p;
}

}  // namespace

// Takes the first row with this tee name and a positive reward; a matching row with reward 0 does
// not end the search. With no such row an entry fee of 100 gives 200, and without game settings
// the pot is 0.
int MatchPotOf(const std::string& teeName) {
    if (auto* s = PlayerData::Existing())
        for (const auto& row : s->mapUIDatas)
            if (row.enterTeeName == teeName && row.reward > 0) return row.reward;
    GameSetting* gs = GameSetting::Existing();
    return gs ? 2 * gs->EntryFee() : 0;
}

// The sprites are registered first because the pictures below are looked up by name. The screen is
// then built, its links are set, and it is hidden and added to the group at the end.
UIMatch* AddMatchScreen(MainScreenGroup* group, GameObject* groupObject, UIHome* home) {
    RegisterMatchSprites();
    GameObject* screen = u::Stretch("match", groupObject);
    auto* m = screen->AddComponent<UIMatch>();
    m->id = UIMatch::kId;
    u::AddImage(screen, "UI/White", Color::FromBytes(14, 40, 26));  // takes the taps meant for home
    // Index i here is the same portrait as slot i of the strip for the first six slots.
    for (int i = 0; i < kMatchPortraitCount; ++i) m->pictureSpriteArr.push_back(engine::SpriteLibrary::Find(MatchPortraitName(i)));

    // The map's title: rank, picture and name of the chosen card; or the quick-match or all-in title.
    GameObject* title = u::Rect("MapTitle", screen, {0.5f, 0.5f}, {0, 700}, {1000, 300});
    m->ratingImage = Ref<engine::Image>(MatchPicture(title, "Rank", "", {-360, 0}, {150, 150}));
    m->mapTitleImage = Ref<engine::Image>(MatchPicture(title, "Map", "", {0, 0}, {400, 250}));
    m->ribbonImage = Ref<engine::Image>(MatchPicture(title, "Ribbon", "", {0, -120}, {500, 60}));
    m->mapNameText = Ref<engine::Text>(MatchLabel(title, "Name", "", {0, -160}, {700, 70}, 48, Color::white()));
    m->basicMatchRatingObj = Ref<GameObject>(title);
    // The three titles share the place at y 700 and would cover each other. They are left active
    // here, and UIMatch gets a reference to each so it can choose.
    GameObject* quick = u::Rect("QuickTitle", screen, {0.5f, 0.5f}, {0, 700}, {700, 160});
    u::AddImage(quick, "UI/Panel", Color::FromBytes(60, 100, 200))->raycastTarget = false;
    u::AddText(u::Stretch("Label", quick), "QUICK MATCH", 72, Color::white());
    m->quickMatchRatingRectTr = Ref<engine::RectTransform>(quick->GetComponent<engine::RectTransform>());
    GameObject* allIn = u::Rect("AllInTitle", screen, {0.5f, 0.5f}, {0, 700}, {700, 180});
    u::AddImage(allIn, "UI/Panel", Color::FromBytes(150, 30, 40))->raycastTarget = false;
    u::AddText(u::Stretch("Label", allIn), "ALL IN", 96, kMatchGold);
    m->allInTitleObj = Ref<GameObject>(allIn);

    // Index 0 is the own side, index 1 the opponent's with the roulette. Centres at -270 and 270
    // with a width of 420 leave 120 free between them.
    m->profiles[0] = MakeProfile(screen, "Profile0", -270, false, m);
    m->profiles[1] = MakeProfile(screen, "Profile1", 270, true, m);
    m->vsObj = Ref<GameObject>(MatchLabel(screen, "Vs", "VS", {0, 270}, {200, 140}, 110, kMatchGold)->GetGameObject());
    m->playerSearchObj = Ref<GameObject>(MatchLabel(screen, "Searching", "SEARCHING...", {270, 60}, {440, 70}, 42, kMatchLight)->GetGameObject());

    // The pot under its line.
    GameObject* line = u::Rect("EntryFeeLine", screen, {0.5f, 0.5f}, {0, -420}, {900, 10});
    u::AddImage(line, "UI/White", kMatchGold)->raycastTarget = false;
    MatchLabel(line, "Label", "POT", {0, 60}, {400, 70}, 48, kMatchLight);
    m->entryFeeLineObj = Ref<GameObject>(line);
    GameObject* coins = u::Rect("Coins", screen, {0.5f, 0.5f}, {0, -560}, {700, 180});
    m->coinFXObj = Ref<GameObject>(MatchPicture(coins, "CoinPile", "Match/Coin", {-200, 0}, {160, 160})->GetGameObject());
    m->textCoin = Ref<engine::Text>(MatchLabel(coins, "Pot", "0", {80, 0}, {400, 150}, 120, kMatchGold));
    // The POT label is a child of the line and hides with it; the coins are a separate object and
    // are not affected.
    line->SetActive(false);

    auto* back = u::MakeButton("BackButton", screen, "BACK", {0, -800}, {420, 130}, Color::FromBytes(130, 140, 150),
                               [m] { m->OnBackButtonClick(); });
    m->backButtonObj = Ref<GameObject>(back->GetGameObject());

    // The links keep a Ref instead of the bare pointer, and test it before each use, because they
    // can be called after the home screen is gone.
    Ref<UIHome> homeRef(home);
    // The links look up the store and the managers when called, not now, so the screen can be
    // built before these exist. Each has an answer for a missing one: false, an empty name, 0 or
    // an empty title.
    m->links.ownProfile = OwnView;
    m->links.isQuickMatch = [] {
        NetworkManager* nm = NetworkManager::Instance();
        return nm && nm->IsQuickMatch();
    };
    m->links.teeName = [] {
        NetworkManager* nm = NetworkManager::Instance();
        return nm ? nm->MatchTeeName() : std::string();
    };
    m->links.pot = [] {
        NetworkManager* nm = NetworkManager::Instance();
        return nm ? MatchPotOf(nm->MatchTeeName()) : 0;
    };
    m->links.chosenMapArt = [] {
        auto* s = PlayerData::Existing();
        return s ? ArtOf(&s->selectMapSpriteData) : MatchTitleArt{};
    };
    m->links.mapArtOfTee = [homeRef](const std::string& tee) {
        return homeRef ? ArtOf(homeRef->GetMapSpriteData(tee)) : MatchTitleArt{};
    };
    m->links.disconnect = [] {
        if (NetworkManager* nm = NetworkManager::Instance()) nm->Disconnect();
    };
    m->links.onClosed = [homeRef] {
        // Home is made the current screen before its panels are animated back in.
        if (auto* ui = InterfaceManager::Existing()) ui->Show("home");
        if (homeRef) homeRef->OnPlayShowAnim();  // home stayed up under the search: its panels come back
    };
    // The start-up logo may still be fading out when a match is asked for at once.
    m->links.onShown = [groupRef = Ref<MainScreenGroup>(group)] {
        if (groupRef) groupRef->EndLogo();
    };
    screen->SetActive(false);
    group->arrScreen.emplace_back(m);
    // The bridge sits on the group object, not on the screen, because it has to take a pairing
    // while the screen is hidden and may be the one to show it.
    groupObject->AddComponent<MatchScreenBridge>()->screen = Ref<UIMatch>(m);
    return m;
}

}  // namespace golf::content
