// The result screen as a course scene lays it out: the map's title, the two player panels side by
// side, the badges above them, the pot and the chest below, the back and rematch buttons at the
// bottom. Its links read the seats, the round and the player store.
#include "content/courses/MatchRoundScreens.h"

#include "content/scenes/MatchArt.h"
#include "content/scenes/MatchScreenScene.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"
#include "game/account/PlayerData.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/ShotController.h"
#include "game/network/MatchEconomy.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/MultiplayMode.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/MatchResultScreen.h"
#include "game/ui/ScreenGroup.h"

namespace golf::content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
namespace u = golf::content::ui;


UIRewardScreen::PlayerUIProp MakePanel(GameObject* screen, const char* name, float x) {
    UIRewardScreen::PlayerUIProp p;
    GameObject* root = u::Rect(name, screen, {0.5f, 0.5f}, {x, 180}, {480, 760});
    u::AddImage(root, "UI/Panel", Color::FromBytes(18, 40, 26, 230))->raycastTarget = false;
    p.root = Ref<GameObject>(root);
    p.pictureFX = Ref<GameObject>(MatchPicture(root, "Glow", "Round/Disc", {0, 190}, {330, 330}, Color(1.0f, 0.85f, 0.2f, 0.55f))->GetGameObject());
    p.pictureImage = Ref<engine::Image>(MatchPicture(root, "Picture", "Account/Portrait0", {0, 190}, {240, 240}));
    p.pictureFrame = Ref<engine::Image>(MatchPicture(root, "Frame", "Account/Frame0", {0, 190}, {280, 280}));
    p.nameText = Ref<engine::Text>(MatchLabel(root, "Name", "", {0, 10}, {460, 70}, 46, Color::white()));
    p.trophyImage = Ref<engine::Image>(MatchPicture(root, "Trophy", "", {-120, -90}, {100, 100}));
    p.scoreText = Ref<engine::Text>(MatchLabel(root, "Score", "", {60, -90}, {260, 80}, 60, kMatchGold));
    p.ruleText = Ref<engine::Text>(MatchLabel(root, "Rule", "TOTAL", {0, -200}, {460, 60}, 38, kMatchLight));
    p.distanceText = Ref<engine::Text>(MatchLabel(root, "Distance", "", {0, -280}, {460, 90}, 72, Color::white()));
    p.coinFX = Ref<GameObject>(MatchPicture(root, "Coins", "Match/Coin", {150, 300}, {130, 130})->GetGameObject());
    return p;
}

UIRewardScreen::Game GameOfRound() {
    UIRewardScreen::Game g;
    NetworkManager* nm = NetworkManager::Instance();
    GameManager* gm = GameManager::Instance();
    PlayerData* store = PlayerData::Existing();
    if (!nm) return g;
    Player* own = nm->GetOwnerPlayer();
    for (Player* p : nm->GetAllConnectedPlayers()) {
        UIRewardScreen::Side s;
        s.own = p == own;
        s.name = p->Info().name;
        s.prevScore = p->Info().score;
        Golfer* golfer = gm ? (s.own ? gm->GetOwnerGolfer() : gm->GetOtherGolfer()) : nullptr;
        s.distance = golfer ? golfer->GetTurnInfo().TotalDistance() : 0;
        if (store) {
            s.picture = s.own ? store->playerInfoData.picture
                              : (store->defualtProfilePictures.size() > 1 ? store->defualtProfilePictures[1] : nullptr);
            s.frame = store->GetPictureFrame(p->Info().gradeRankNumber);
            s.trophy = store->GetRankImage(s.prevScore);
        }
        g.players.push_back(std::move(s));
    }
    g.vsComputer = nm->IsAIPlay();
    g.teeName = nm->MatchTeeName();
    g.rule = nm->MatchRuleType();
    // The pot the backend set for this match; the map's when it has not answered.
    g.pot = MatchEconomy::Of().Pot() > 0 ? MatchEconomy::Of().Pot() : MatchPotOf(g.teeName);
    auto* mode = gm ? dynamic_cast<MultiplayMode*>(gm->GameMode()) : nullptr;
    if (mode && mode->LastReward()) g.rewardCoin = mode->LastReward()->coin;
    return g;
}

void LinkResultScreen(UIRewardScreen* r) {
    r->links.game = GameOfRound;
    r->links.hideBall = [] {
        if (auto* im = InterfaceManager::Existing())
            if (im->GetScreenGroup() && im->GetScreenGroup()->GetUI("controller"))
                if (auto* c = im->GetUIComponent<UIController>("controller")) c->SetActiveBall(false);
    };
    r->links.onDecided = [](bool myWin, int score, int distance, ERuleType rule) {
        PlayerData* store = PlayerData::Existing();
        if (!store || !store->LoadCompleted()) return;
        if (myWin) store->AddRewardBox();
        store->AddScore(myWin, distance, rule);
        GameManager* gm = GameManager::Instance();
        Golfer* own = gm ? gm->GetOwnerGolfer() : nullptr;
        const int total = own ? static_cast<int>(own->GetTurnInfo().TotalDistance()) : distance;
        if (rule == ERuleType::AddOn) store->SetLeaderboardTotal(score, total);
        else store->SetLeaderboardBest(score, total);
    };
    // A draw's fee comes back with the draw's own claim (the settlement's coins): no second request.
    r->links.isRewardBoxFull = [] {
        PlayerData* store = PlayerData::Existing();
        return store && store->IsRewardBoxFull();
    };
    r->links.canPayRematch = [] {
        PlayerData* store = PlayerData::Existing();
        return !store || store->IsRematch();
    };
    r->links.sendCoinEmpty = [] {
        if (NetworkManager* nm = NetworkManager::Instance())
            if (Player* own = nm->GetOwnerPlayer()) own->SendCoinEmpty();
    };
    r->links.sendRematch = [] {
        NetworkManager* nm = NetworkManager::Instance();
        Player* own = nm ? nm->GetOwnerPlayer() : nullptr;
        if (!own) return;
        own->CallCmdSetRematchReady();
        own->SendRematchUI();
    };
    r->links.back = [] {
        if (GameManager* gm = GameManager::Instance()) gm->ReturnToMainScene();
        else if (NetworkManager* nm = NetworkManager::Instance()) nm->ReturnToMainScene();
    };
}

UIRewardScreen* MakeResultScreen(GameObject* group) {
    GameObject* screen = u::Stretch("reward", group);
    auto* r = screen->AddComponent<UIRewardScreen>();
    r->id = UIRewardScreen::kId;
    u::AddImage(screen, "UI/White", Color(0.03f, 0.1f, 0.06f, 0.82f));  // the course stays faintly behind

    GameObject* title = u::Rect("Title", screen, {0.5f, 0.5f}, {0, 760}, {900, 150});
    u::AddImage(title, "UI/Panel", Color::FromBytes(40, 110, 60))->raycastTarget = false;
    r->titleText = Ref<engine::Text>(u::AddText(u::Stretch("Label", title), "", 72, Color::white()));
    r->basicTitleObj = Ref<GameObject>(title);
    GameObject* allIn = u::Rect("AllInTitle", screen, {0.5f, 0.5f}, {0, 760}, {900, 150});
    u::AddImage(allIn, "UI/Panel", Color::FromBytes(150, 30, 40))->raycastTarget = false;
    u::AddText(u::Stretch("Label", allIn), "ALL IN", 96, kMatchGold);
    r->AllInTitleObj = Ref<GameObject>(allIn);
    allIn->SetActive(false);

    r->playerUIProp[0] = MakePanel(screen, "Player0", -270);
    r->playerUIProp[1] = MakePanel(screen, "Player1", 270);
    r->winImage = Ref<engine::Image>(MatchPicture(screen, "Win", "Match/Win", {UIRewardScreen::kWinBadgeOwnX, 560}, {180, 180}));
    r->drawImage = Ref<engine::Image>(MatchPicture(screen, "Draw", "Match/Draw", {0, 560}, {180, 180}));

    GameObject* bubble = u::Rect("SpeechBubble", screen, {0.5f, 0.5f}, {300, 620}, {400, 200});
    u::AddImage(bubble, "Match/Bubble")->raycastTarget = false;
    r->speechText = Ref<engine::Text>(MatchLabel(bubble, "Text", "", {0, 25}, {380, 100}, 48, Color::FromBytes(40, 48, 60)));
    r->speechBubbleObj = Ref<GameObject>(bubble);

    GameObject* line = u::Rect("Line", screen, {0.5f, 0.5f}, {0, -250}, {900, 10});
    u::AddImage(line, "UI/White", kMatchGold)->raycastTarget = false;
    r->lineObj = Ref<GameObject>(line);
    r->rewardCoinLabel = Ref<engine::Text>(MatchLabel(screen, "PotLabel", "POT", {0, -310}, {400, 60}, 44, kMatchLight));
    MatchPicture(screen, "PotCoin", "Match/Coin", {-190, -400}, {120, 120});
    r->rewardCoinText = Ref<engine::Text>(MatchLabel(screen, "Pot", "0", {60, -400}, {400, 120}, 100, kMatchGold));

    r->rewardChestImage = Ref<engine::Image>(MatchPicture(screen, "Chest", "Match/Chest", {0, -590}, {240, 192}));
    r->listRewardChestSprite = {engine::SpriteLibrary::Find("Match/Chest"), engine::SpriteLibrary::Find("Match/ChestFull")};
    r->rewardChestFullMessageObj =
        Ref<GameObject>(MatchLabel(screen, "ChestFull", "EVERY BOX SLOT IS TAKEN", {0, -710}, {900, 60}, 38, kMatchLight)->GetGameObject());

    GameObject* buttons = u::Rect("BottomButtons", screen, {0.5f, 0.5f}, {0, -830}, {1000, 160});
    auto* back = u::MakeButton("BackButton", buttons, "BACK", {-230, 0}, {420, 140}, Color::FromBytes(130, 140, 150),
                               [r] { r->OnBackButtonClick(); });
    auto* rematch = u::MakeButton("RematchButton", buttons, "REMATCH", {230, 0}, {420, 140}, Color::FromBytes(46, 160, 80),
                                  [r] { r->OnRematchButtonClick(); });
    r->backButtonRectTr = Ref<engine::RectTransform>(back->GetComponent<engine::RectTransform>());
    r->rematchButtonObj = Ref<GameObject>(rematch->GetGameObject());
    r->bottomButtonObj = Ref<GameObject>(buttons);
    LinkResultScreen(r);
    return r;
}

}  // namespace

void AddMatchRoundScreens(ScreenGroup* screens, GameObject* group) {
    RegisterMatchSprites();
    screens->arrScreen.emplace_back(MakeResultScreen(group));
}

}  // namespace golf::content
