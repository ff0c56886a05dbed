// The result screen as a course scene lays it out: the map's title, the two player panels side by
// side, the badges above them, the pot and the chest below, the back and rematch buttons at the
// bottom. Its links read the seats, the round and the player store.
#include "content/courses/MatchRoundScreens.h"

#include <algorithm>

#include "content/scenes/MatchArt.h"
#include "content/scenes/MatchScreenScene.h"
#include "content/scenes/OpponentPicture.h"
#include "content/scenes/UiBuild.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/ShotController.h"
#include "game/network/MatchEconomy.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/NetworkManager.h"
#include "game/ui/GameHUD.h"
#include "game/network/Player.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/MultiplayMode.h"
#include "game/ui/BallList.h"
#include "game/ui/Emoticon.h"
#include "game/ui/GameHUD.h"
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

// The emoticon bubbles' centres from the screen's top left, under the HUD's player panels (which
// end 240 units down); the wind box holds the right end under the opponent's panel (from 800).
constexpr float kOwnBubbleX = 270, kOtherBubbleX = 625, kBubbleY = -340, kTextBubbleWidth = 320;

// Builds one side's panel, 480 by 760 units, and hands back references to the parts the result
// screen fills in later. The glow, picture and frame share one centre at 330, 240 and 280 units
// and are added back to front, so the order of these calls decides what covers what.
UIRewardScreen::PlayerUIProp MakePanel(GameObject* screen, const char* name, float x) {
    UIRewardScreen::PlayerUIProp p;
    GameObject* root = u::Rect(name, screen, {0.5f, 0.5f}, {x, 180}, {480, 760});
    u::AddImage(root, "UI/Panel", Color::FromBytes(18, 40, 26, 230))->raycastTarget = false;
    p.root = Ref<GameObject>(root);
    p.pictureFX = Ref<GameObject>(MatchPicture(root, "Glow", "Round/Disc", {0, 190}, {330, 330}, Color(1.0f, 0.85f, 0.2f, 0.55f))->GetGameObject());
    p.pictureImage = Ref<engine::Image>(MatchRoundPicture(root, "Picture", "Account/Portrait0", {0, 190}, {240, 240}));
    p.pictureFrame = Ref<engine::Image>(MatchPicture(root, "Frame", "Account/Frame0", {0, 190}, {280, 280}));
    p.nameText = Ref<engine::Text>(MatchLabel(root, "Name", "", {0, 10}, {460, 70}, 46, Color::white()));
    p.trophyImage = Ref<engine::Image>(MatchPicture(root, "Trophy", "", {-120, -90}, {100, 100}));
    p.scoreText = Ref<engine::Text>(MatchLabel(root, "Score", "", {60, -90}, {260, 80}, 60, kMatchGold));
    p.ruleText = Ref<engine::Text>(MatchLabel(root, "Rule", "TOTAL", {0, -200}, {460, 60}, 38, kMatchLight));
    p.distanceText = Ref<engine::Text>(MatchLabel(root, "Distance", "", {0, -280}, {460, 90}, 72, Color::white()));
    p.coinFX = Ref<GameObject>(MatchPicture(root, "Coins", "Match/Coin", {150, 300}, {130, 130})->GetGameObject());
    return p;
}

// Takes a snapshot of the match at the moment the screen asks for it. Without a network manager
// the game comes back as constructed, without a round the distances are 0, and without a player
// store the pictures, frames and trophies keep their defaults.
UIRewardScreen::Game GameOfRound() {
    UIRewardScreen::Game g;
    NetworkManager* nm = NetworkManager::Instance();
    GameManager* gm = GameManager::Instance();
    PlayerData* store = PlayerData::Existing();
    if (!nm) return g;
    Player* own = nm->GetOwnerPlayer();
    // The sides keep the order of the connected players and are not sorted with the own one first,
    // so `own` is what tells them apart.
    for (Player* p : nm->GetAllConnectedPlayers()) {
        UIRewardScreen::Side s;
        s.own = p == own;
        s.name = p->Info().name;
        s.prevScore = p->Info().score;
        // Seats and golfers are matched by own or other and not by an id. This relies on a match
        // having two seats: a player who is not the owner reads the other golfer's total.
        Golfer* golfer = gm ? (s.own ? gm->GetOwnerGolfer() : gm->GetOtherGolfer()) : nullptr;
        s.distance = golfer ? golfer->GetTurnInfo().TotalDistance() : 0;
        if (store) {
            // The own picture comes straight from the store, while the opponent's is looked up by
            // the URL in its player info. The frame and the trophy of both sides come from this
            // machine's store, chosen by the player's rank number and score.
            s.picture = s.own ? store->playerInfoData.picture : OpponentPicture(p->Info().pictureURL);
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
    // The cast gives null when the round has another mode or no mode at all, and the reward then
    // keeps its default. The last reward is tested as well, because a mode can exist before it has
    // one to show.
    auto* mode = gm ? dynamic_cast<MultiplayMode*>(gm->GameMode()) : nullptr;
    if (mode && mode->LastReward()) g.rewardCoin = mode->LastReward()->coin;
    return g;
}

// Each link looks its manager or store up when it is called and captures nothing. The screen can
// therefore be linked while the scene is still being built, and a link whose object is missing
// does nothing or gives a fixed answer.
void LinkResultScreen(UIRewardScreen* r) {
    r->links.game = GameOfRound;
    r->links.hideBall = [] {
        if (auto* im = InterfaceManager::Existing())
            if (im->GetScreenGroup() && im->GetScreenGroup()->GetUI("controller"))
                if (auto* c = im->GetUIComponent<UIController>("controller")) c->SetActiveBall(false);
    };
    // Books the decided match into the player store: a box for a win, the score change for a win
    // or a loss, then the leaderboard entry that suits the rule.
    r->links.onDecided = [](bool myWin, int score, int distance, ERuleType rule) {
        PlayerData* store = PlayerData::Existing();
        // Nothing is recorded until the store has finished loading, so the box, the score and the
        // leaderboard entry are either all attempted or all left out.
        if (!store || !store->LoadCompleted()) return;
        if (myWin) store->AddRewardBox();
        store->AddScore(myWin, distance, rule);
        GameManager* gm = GameManager::Instance();
        Golfer* own = gm ? gm->GetOwnerGolfer() : nullptr;
        // The golfer's own round total is preferred, and the distance handed in serves when there
        // is no golfer. The cast drops the fraction, so a total of 231.9 is entered as 231.
        const int total = own ? static_cast<int>(own->GetTurnInfo().TotalDistance()) : distance;
        // Under the AddOn rule the entry goes to the leaderboard of totals; the other rules go to
        // the one of best results. Both calls receive the same two numbers.
        if (rule == ERuleType::AddOn) store->SetLeaderboardTotal(score, total);
        else store->SetLeaderboardBest(score, total);
    };
    // A draw's fee comes back with the draw's own claim (the settlement's coins): no second request.
    r->links.isRewardBoxFull = [] {
        // Without a store the boxes count as not full.
        PlayerData* store = PlayerData::Existing();
        return store && store->IsRewardBoxFull();
    };
    r->links.canPayRematch = [] {
        PlayerData* store = PlayerData::Existing();
        // Here a missing store answers yes, unlike the box question above, so the absence of
        // player data does not by itself rule out a rematch.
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
        // The seat is marked ready before the rematch message goes out. Both calls go through the
        // same seat, and without one neither is made.
        own->CallCmdSetRematchReady();
        own->SendRematchUI();
    };
    r->links.back = [] {
        // The round is asked first to leave for the main scene. The network manager is the way out
        // when no round exists, and the two are not both called.
        if (GameManager* gm = GameManager::Instance()) gm->ReturnToMainScene();
        else if (NetworkManager* nm = NetworkManager::Instance()) nm->ReturnToMainScene();
    };
}

// Builds the result screen under `group` and returns its component with the references and links
// filled in. Positions are measured from the screen's centre, and parts added later are drawn over
// earlier ones, so the dark backdrop comes first.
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
    // The ALL IN title occupies exactly the place of the basic title, so it starts hidden and the
    // two must not be shown together.
    allIn->SetActive(false);

    // Entry 0 is the left panel and entry 1 the right. With a width of 480 they span -510 to -30
    // and 30 to 510, which leaves 60 units between them; a wider panel needs new x values here.
    r->playerUIProp[0] = MakePanel(screen, "Player0", -270);
    r->playerUIProp[1] = MakePanel(screen, "Player1", 270);
    // The win badge is created over the own side, and the draw badge sits midway between the
    // panels at the same height.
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
    // The two pictures are told apart by position: the ordinary chest is entry 0 and the full one
    // entry 1.
    r->listRewardChestSprite = {engine::SpriteLibrary::Find("Match/Chest"), engine::SpriteLibrary::Find("Match/ChestFull")};
    r->rewardChestFullMessageObj =
        Ref<GameObject>(MatchLabel(screen, "ChestFull", "EVERY BOX SLOT IS TAKEN", {0, -710}, {900, 60}, 38, kMatchLight)->GetGameObject());

    GameObject* buttons = u::Rect("BottomButtons", screen, {0.5f, 0.5f}, {0, -830}, {1000, 160});
    // The button handlers hold `r` as a plain pointer. That relies on the buttons hanging under
    // the screen object that carries the component, so keep them in this hierarchy.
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

// ---- the ball list and the emoticons ----------------------------------------------------------

Player* OwnSeat() {
    // Null without a network manager or before this machine has a seat; the links below test the
    // result before sending.
    NetworkManager* nm = NetworkManager::Instance();
    return nm ? nm->GetOwnerPlayer() : nullptr;
}

// The seats' way to the ball list and the emoticon panel of this course.
class MatchItemsBridge : public engine::Component, public IMatchItemsView {
public:
    // Both references are set by AddMatchRoundScreens after the panels are built. The methods test
    // them before use, so a message that arrives without its panel is dropped or answered with a
    // default.
    Ref<UIBallList> ballList;
    Ref<UIEmoticon> emoticon;
    void SetupOtherPlayer(const UsedItemData& items) override {
        // A missing list of ball ids is treated as an empty one, so the opponent's side is still
        // set up, with no extra balls.
        if (ballList) ballList->SetupOtherPlayerTemplate(items._ballItemIds.value_or(std::vector<std::string>{}));
        // The driver banners of both players and the opponent's avatar.
        GameManager* gm = GameManager::Instance();
        // A missing round gives a null HUD, and the banners and the avatar are skipped while the
        // ball list above has already been set up.
        if (GameHUD* hud = gm ? gm->HUD() : nullptr) {
            hud->SetMyPlayerDriverInfo();
            hud->SetOtherPlayerDriverInfo(items._driverId, items._driverLevel);
            if (UIAvatar* avatar = hud->Avatar()) avatar->SetOtherAvatar(items._avatarId);
        }
    }
    void ShowBallList(bool own) override {
        if (ballList) ballList->Show(own);
    }
    // The flag for whose list it is goes unused: one ball list object serves both sides, and it is
    // hidden as a whole.
    void HideBallList(bool) override {
        if (ballList) ballList->Hide();
    }
    void SetSelectedCard(bool own, const std::string& itemId) override {
        if (ballList) ballList->SetSelectedCard(own, itemId);
    }
    void RemoveOtherUseBall(const std::string& itemId) override {
        if (ballList) ballList->RemoveOtherUseBall(itemId);
    }
    std::vector<std::string> OtherBallIds() const override {
        return ballList ? ballList->listOtherItemId : std::vector<std::string>{};
    }
    // The count must be answerable without a panel too, so the default number of emoticons stands
    // in.
    int EmoticonCount() const override { return emoticon ? emoticon->Count() : kDefaultEmoticonCount; }
    void ShowEmoticon(int index, int playerIndex) override {
        if (emoticon) emoticon->ShowEmoticon(index, playerIndex);
    }
};

// Gathers what a row of the ball list shows. The name starts as the id and is replaced when the
// catalog has a display name; without a store the ball keeps its id as name, gets the grade 0
// picture and has no stat lines.
BallScroller::Ball BallOf(const std::string& id, int count, bool mine) {
    BallScroller::Ball b;
    b.id = id;
    b.name = id;
    b.count = count;
    b.isMyBall = mine;
    int grade = 0;
    if (PlayerData* store = PlayerData::Existing()) {
        if (const auto* item = store->GetCatalog(id)) b.name = item->DisplayName.empty() ? id : item->DisplayName;
        // The grade becomes part of a picture name, so it is held to the range 0 to 3: a grade of
        // -1 gives Match/Ball0 and a grade of 5 gives Match/Ball3.
        grade = std::clamp(store->GetCatalogCustomDataGradeIndex(id), 0, 3);
    }
    b.icon = engine::SpriteLibrary::Find("Match/Ball" + std::to_string(grade));
    // The lookup passed on here captures `id` by reference, so it is valid for the duration of
    // this call and must not be kept.
    if (PlayerData* store = PlayerData::Existing())
        b.stats = BallStatLinesOf([store, &id](const std::string& key) { return store->GetCatalogCustomData(id, key); });
    return b;
}

// Builds one sliding panel of the ball list, parked by the base slide below its parent's foot. The
// scroller gets its rectangle, the object that will hold the rows, and the two row backgrounds for
// normal and selected.
BallScroller* MakeBallPanel(GameObject* parent, const char* name, const char* title) {
    GameObject* panel = u::Rect(name, parent, {0.5f, 0}, {0, -BallScroller::kBaseMoveY}, {0, BallScroller::kBasePanelHeight});
    auto* rt = panel->GetComponent<engine::RectTransform>();
    // The anchors are spread to the parent's left and right edges. The width of 0 given above then
    // means no difference from the parent, so the panel is as wide as the screen.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    u::AddImage(panel, "UI/Panel", Color::FromBytes(250, 250, 245));  // opaque: nothing beneath shows through
    auto* s = panel->AddComponent<BallScroller>();
    s->backgroundRectTr = Ref<engine::RectTransform>(rt);
    // The title along the panel's top edge and the rows hung downward from under it, whatever
    // the panel's height for its rows.
    auto* label = MatchLabel(panel, "Title", title, {0, -60}, {800, 70}, 44, Color::FromBytes(40, 48, 60));
    // Anchoring the title to the panel's top edge makes its -60 a distance from the top, so it
    // stays in place when the panel's height changes.
    if (auto* lr = label->GetGameObject()->GetComponent<engine::RectTransform>()) lr->anchorMin = lr->anchorMax = {0.5f, 1};
    GameObject* content = u::Rect("Content", panel, {0.5f, 1}, {0, -110}, {1000, 0});
    // With the pivot on its top edge the content starts 110 units under the panel's top and grows
    // downward from its height of 0. A centred pivot would push rows up into the title.
    content->GetComponent<engine::RectTransform>()->pivot = {0.5f, 1.0f};
    s->content = Ref<GameObject>(content);
    s->normalSprite = engine::SpriteLibrary::Find("UI/Panel");
    s->selectedSprite = engine::SpriteLibrary::Find("UI/Button");
    // The default ball is read once, while the panel is built, and is left unset when there is no
    // store yet.
    if (PlayerData* store = PlayerData::Existing()) s->defaultBallId = store->GetDefaultBall();
    return s;
}

// Builds the ball list: a panel for each side, the close and show buttons, and the links through
// which it reads the round and inventory and sends through the own seat.
UIBallList* MakeBallList(GameObject* group) {
    GameObject* screen = u::Stretch("ballList", group);
    auto* list = screen->AddComponent<UIBallList>();
    list->id = UIBallList::kId;
    // A panel parks with its centre moveY below the screen's foot and the panel is half its
    // height plus the base lip (half the base height less the base slide) taller: the panels
    // stand on a foot that lip below the screen, so a parked panel is out of sight.
    GameObject* foot = u::Stretch("BallPanels", screen);
    // The foot's offset and the panel's own slide add up to half the base height. Taking a height
    // of 600 and a slide of 200 as an example, the foot lies at -100, the panel's centre at -300
    // and its top edge exactly on the screen's bottom edge.
    foot->GetComponent<engine::RectTransform>()->anchoredPosition = {0, -(BallScroller::kBasePanelHeight * 0.5f - BallScroller::kBaseMoveY)};
    list->myScroller = Ref<BallScroller>(MakeBallPanel(foot, "MyBalls", "YOUR BALLS"));
    list->otherScroller = Ref<BallScroller>(MakeBallPanel(foot, "OtherBalls", "OPPONENT'S BALLS"));
    // The button is a child of the own panel, so it slides in and out with it, and the opponent's
    // panel has none.
    auto* close = u::MakeButton("CloseButton", list->myScroller->GetGameObject(), "CLOSE", {-150, -60}, {220, 90},
                                Color::FromBytes(130, 140, 150), [list] { list->OnCloseButtonClick(); });
    // Anchored to the panel's top right corner, so the offset of -150, -60 is measured from there,
    // level with the title.
    if (auto* cr = close->GetComponent<engine::RectTransform>()) cr->anchorMin = cr->anchorMax = {1, 1};
    list->closeButton = Ref<GameObject>(close->GetGameObject());
    // Sits 110 units in from the right edge, the mirror of the emoticon button on the left at the
    // same height.
    GameObject* show = u::Rect("ShowButton", screen, {1, 0}, {-110, 330}, {160, 160});
    auto* img = u::AddImage(show, "Match/Ball1");
    auto* button = show->AddComponent<engine::Button>();
    button->targetGraphic = Ref<engine::Graphic>(img);
    button->onClick.Add([list] { list->ShowButtonReleased(); });
    list->showButtonRectTr = Ref<engine::RectTransform>(show->GetComponent<engine::RectTransform>());
    list->links.isUsableItem = [] { return GameSetting::Instance()->IsUsableItem(); };
    // Collects the player's balls afresh on each call, so uses spent since the last showing are
    // reflected. Without a store the list is empty, without even the default ball.
    list->links.myBalls = [] {
        std::vector<BallScroller::Ball> out;
        PlayerData* store = PlayerData::Existing();
        if (!store) return out;
        const std::string def = store->GetDefaultBall();
        // The default ball leads the list with a count of 0, whether or not the inventory holds
        // it. The loop below skips its id, so it does not appear twice.
        out.push_back(BallOf(def, 0, true));
        // Every other ball item that has uses left, in inventory order.
        if (InventoryArchive* inv = InventoryArchive::Existing())
            for (int i = 0; i < inv->GetCount(ItemDefine::ECategory::ball); ++i) {
                const auto* item = inv->GetItemIndex(ItemDefine::ECategory::ball, i);
                // A ball without a number of remaining uses is kept and listed with count 0, while
                // one whose number has reached 0 is left out. An item with 3 uses left is listed
                // with 3.
                if (!item || item->ItemId == def || (item->RemainingUses && *item->RemainingUses <= 0)) continue;
                out.push_back(BallOf(item->ItemId, static_cast<int>(item->RemainingUses.value_or(0)), true));
            }
        return out;
    };
    // Turns the opponent's ball ids into rows in the order given, duplicates included. The count
    // is 0 because ids are all that is passed in here.
    list->links.ballsOf = [](const std::vector<std::string>& ids) {
        std::vector<BallScroller::Ball> out;
        for (const auto& id : ids) out.push_back(BallOf(id, 0, false));
        return out;
    };
    // Without a round it is nobody's turn, and the next link likewise reports that play is not
    // ready.
    list->links.isMyTurn = [] {
        GameManager* gm = GameManager::Instance();
        return gm && gm->IsMyTurn();
    };
    list->links.isPlayReady = [] {
        GameManager* gm = GameManager::Instance();
        return gm && gm->IsPlayReady();
    };
    list->links.sendShow = [] {
        if (Player* own = OwnSeat()) own->CallShowBallList();
    };
    list->links.sendHide = [] {
        if (Player* own = OwnSeat()) own->CallHideBallList();
    };
    list->links.sendAbility = [](const std::string& id) {
        if (Player* own = OwnSeat()) own->CallSetBallAbility(id);
    };
    list->links.setSyncBall = [](const std::string& id) {
        if (GameManager* gm = GameManager::Instance()) gm->SetDicSyncData("BallItemID", id);
    };
    list->links.setControl = [](bool on) {
        if (GameManager* gm = GameManager::Instance()) gm->SetEnableControl(on);
    };
    // Adds the remaining links, those for spending a ball at the shot. They are different fields
    // from the ones set above, so neither step overwrites the other.
    LinkBallUse(list->links);
    return list;
}

// Builds the emoticon panel: the show button, the list of choices and a picture and a text bubble
// for each of the two players.
UIEmoticon* MakeEmoticonPanel(GameObject* group) {
    GameObject* screen = u::Stretch("emoticon", group);
    auto* panel = screen->AddComponent<UIEmoticon>();
    panel->id = UIEmoticon::kId;
    GameObject* open = u::Rect("ShowButton", screen, {0, 0}, {110, 330}, {160, 160});
    auto* img = u::AddImage(open, EmoticonPictureName(0));
    auto* button = open->AddComponent<engine::Button>();
    button->targetGraphic = Ref<engine::Graphic>(img);
    button->onClick.Add([panel] { panel->ShowList(); });
    panel->showButtonRectTr = Ref<engine::RectTransform>(open->GetComponent<engine::RectTransform>());
    GameObject* list = u::Rect("List", screen, {0, 0}, {330, 560}, {620, 420});
    u::AddImage(list, "UI/Panel", Color::FromBytes(250, 250, 245, 240));
    panel->listScreenRectTr = Ref<engine::RectTransform>(list->GetComponent<engine::RectTransform>());
    const char* words[] = {"NICE SHOT!", "GOOD GAME"};
    // The pictures come first and the two phrases after them. The 2 must match the length of
    // `words`, and the placing below handles exactly two phrases, so a third needs changes in all
    // three places.
    for (int i = 0; i < kEmoticonPictureCount + 2; ++i) {
        const bool picture = i < kEmoticonPictureCount;
        // Pictures stand 140 apart from x -210, so the first two are at -210 and -70 with 20 units
        // between their 120-unit squares. The phrases, 270 wide at -145 and 145, also leave 20
        // units between them.
        GameObject* choice = u::Rect(("Choice" + std::to_string(i)).c_str(), list, {0.5f, 0.5f},
                                     picture ? Vector2{-210.0f + 140.0f * static_cast<float>(i), 100}
                                             : Vector2{i == kEmoticonPictureCount ? -145.0f : 145.0f, -100},
                                     picture ? Vector2{120, 120} : Vector2{270, 110});
        auto* frame = choice->AddComponent<UIEmoticonFrame>();
        auto* face = u::AddImage(choice, picture ? EmoticonPictureName(i) : "UI/Button",
                                 picture ? Color::white() : Color::FromBytes(60, 100, 200));
        frame->image = Ref<engine::Image>(face);
        // The phrase index starts again at 0 after the last picture, so the first text choice
        // takes words[0].
        if (!picture) frame->text = Ref<engine::Text>(u::AddText(u::Stretch("Text", choice), words[i - kEmoticonPictureCount], 34));
        auto* b = choice->AddComponent<engine::Button>();
        b->targetGraphic = Ref<engine::Graphic>(face);
        b->onClick.Add([frame] { frame->OnClicked(); });
        // Choices are added in loop order, so a choice's place in this list equals its number:
        // pictures first, then phrases. Reordering them would change which emoticon a place stands
        // for.
        panel->listEmoticons.emplace_back(frame);
    }
    // The bubbles under the two player panels, the opponent's mirrored. The opponent's sits under
    // the left of its panel, left of the wind box under the panel's right end.
    for (int p = 0; p < 2; ++p) {
        // Entry 0 belongs to this machine's player and entry 1 to the opponent.
        auto& info = panel->listEmojiInfo[static_cast<size_t>(p)];
        const float x = p == 0 ? kOwnBubbleX : kOtherBubbleX;
        GameObject* pic = u::Rect(p ? "OtherImageBubble" : "MyImageBubble", screen, {0, 1}, {x, kBubbleY}, {220, 180});
        u::AddImage(pic, "Match/Bubble")->raycastTarget = false;
        info.imageEmojiBgRectTr = Ref<engine::RectTransform>(pic->GetComponent<engine::RectTransform>());
        info.imageEmoji = Ref<engine::Image>(MatchPicture(pic, "Picture", "", {0, 15}, {110, 110}));
        // The text bubble is the wider of the two, so it sets the limit: centred at 625 and 320
        // wide, the opponent's spans 465 to 785 and stays clear of the wind box at 800. At 180
        // high around 340 it starts 250 units down, just below the player panels.
        GameObject* txt = u::Rect(p ? "OtherTextBubble" : "MyTextBubble", screen, {0, 1}, {x, kBubbleY}, {kTextBubbleWidth, 180});
        u::AddImage(txt, "Match/Bubble")->raycastTarget = false;
        info.textEmojiBgRectTr = Ref<engine::RectTransform>(txt->GetComponent<engine::RectTransform>());
        info.textEmoji = Ref<engine::Text>(
            MatchLabel(txt, "Text", "", {0, 15}, {kTextBubbleWidth - 20, 100}, 40, Color::FromBytes(40, 48, 60)));
    }
    // Play against the computer counts as a match too, so the emoticons are available there as
    // well.
    panel->links.isMatch = [] {
        NetworkManager* nm = NetworkManager::Instance();
        return nm && (nm->IsMultiPlay() || nm->IsAIPlay());
    };
    panel->links.send = [](int index) {
        if (Player* own = OwnSeat()) own->SendEmoticon(index);
    };
    panel->links.setControl = [](bool on) {
        if (GameManager* gm = GameManager::Instance()) gm->SetEnableControl(on);
    };
    return panel;
}

}  // namespace

// The ball's use at the shot: the inventory counts it down through the backend, the seat tells
// the opponent when it is used up.
void ShowSeatPicture(GameHUD& hud, int panel, bool own) {
    // Both cases go through the same HUD call. For the own seat a missing store means null for
    // both the picture and the frame.
    PlayerData* store = PlayerData::Existing();
    if (own) {
        hud.SetProfilePicture(panel, store ? store->playerInfoData.picture : nullptr, store ? store->GetMyPictureFrame() : nullptr);
        return;
    }
    NetworkManager* nm = NetworkManager::Instance();
    // A copy of the opponent's profile, or an empty one without a network manager, so the rest of
    // the method needs no further test for it.
    const ProfileSnapshot other = nm ? nm->OpponentProfile() : ProfileSnapshot{};
    hud.SetProfilePicture(panel, OpponentPicture(other.pictureURL), store ? store->GetPictureFrame(other.gradeRankNumber) : nullptr);
    // The picture may arrive after the HUD is gone. The callback therefore holds a Ref, which it
    // tests first, and not the bare reference it was given.
    engine::Ref<GameHUD> shown(&hud);
    FetchOpponentPicture(other.pictureURL, [shown, panel](std::shared_ptr<engine::Sprite> picture) {
        if (shown) shown->SetProfilePicture(panel, picture, nullptr);
    });
}

// Fills the links that concern spending a ball and leaves the others as they are, so it can be
// applied to a set of links that is already partly filled.
void LinkBallUse(UIBallList::Links& links) {
    links.gameType = [] {
        NetworkManager* nm = NetworkManager::Instance();
        return nm ? nm->GameType() : EGameType::None;
    };
    links.ownedBall = [](const std::string& id) {
        UIBallList::Links::OwnedBall o;
        const InventoryArchive* inv = InventoryArchive::Existing();
        // A missing inventory and an unknown id end the same way, with the result left as
        // constructed. The remaining uses are passed on as an optional, so a ball without a number
        // is not mistaken for one with 0 left.
        if (const auto* item = inv ? inv->GetItem(ItemDefine::ECategory::ball, id) : nullptr) {
            o.owned = true;
            o.remainingUses = item->RemainingUses;
        }
        return o;
    };
    // Returns false without an inventory, and `done` is then dropped without being called, so the
    // caller must act on the result and not wait for the callback.
    links.useOwnedBall = [](const std::string& id, std::function<void(const std::string&)> done) {
        InventoryArchive* inv = InventoryArchive::Existing();
        return inv && inv->UseBall(id, std::move(done));
    };
    links.sendRemoveUseBall = [](const std::string& id) {
        if (Player* own = OwnSeat()) own->CallSetRemoveUseBall(id);
    };
    // An unknown remainder is reported as -1, which keeps it distinct from a ball whose last use
    // is spent and reported as 0.
    links.onConsumed = [](const std::string& id, std::optional<int64_t> left) {
        NetworkManager* nm = NetworkManager::Instance();
        if (nm && nm->matchObservers.onBallUse) nm->matchObservers.onBallUse(id, left.value_or(-1));
    };
}

// Builds the three screens under `group` and registers them with the screen group. The sprites are
// registered first because the builders look up Match pictures by name as they go.
void AddMatchRoundScreens(ScreenGroup* screens, GameObject* group) {
    RegisterMatchSprites();
    // The open ball list covers the emoticon button beneath it.
    UIEmoticon* emoticon = MakeEmoticonPanel(group);
    UIBallList* ballList = MakeBallList(group);
    screens->arrScreen.emplace_back(ballList);
    screens->arrScreen.emplace_back(emoticon);
    screens->arrScreen.emplace_back(MakeResultScreen(group));
    // The bridge goes on the group object and is connected last, once both panels it forwards to
    // exist.
    auto* bridge = group->AddComponent<MatchItemsBridge>();
    bridge->ballList = Ref<UIBallList>(ballList);
    bridge->emoticon = Ref<UIEmoticon>(emoticon);
}

}  // namespace golf::content
