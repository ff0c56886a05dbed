#pragma once
// The in-match ball bag (UI id "ballList"): a button opens a panel that slides up with the balls
// of the player whose turn it is, in rows of three; the turn player picks one for the coming shot
// and the opponent sees the same choice on its copy of that player's list. BallScroller is one
// such list: it sizes and slides its panel by its number of rows and keeps the selected ball.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIBase.h"

namespace golf {

class UIBallList;

// A ball card's statistics: one line a stat the ball has, labels and values apart, lines joined
// by "\r\n". For each row of the stat table in order, the catalog custom data under its key is
// read; a missing, empty or "0" value adds no line; otherwise the value as a number (0 when it
// does not read as one) with its sign and no decimals, halves away from zero ("+5", "-2", "+0"),
// put into the row's format (" %" or " SEC" after it).
struct BallStatLines {
    std::string keys, values;
};
struct BallStatRow {
    const char* key;     // catalog custom-data key
    const char* format;  // "{0}" is the signed value
    const char* label;
};
extern const BallStatRow kBallStatRows[7];
BallStatLines BallStatLinesOf(const std::function<std::optional<std::string>(const std::string& key)>& customData);

class BallScroller : public engine::Component {
public:
    struct Ball {
        std::string id, name;
        int count = 0;  // remaining uses; 0 in lists built from item ids
        std::shared_ptr<engine::Sprite> icon;
        bool isMyBall = false;
        BallStatLines stats;
    };
    static constexpr float kBasePanelHeight = 796.5f;
    static constexpr float kBaseMoveY = 335.0f;
    struct PanelSize {
        float height, moveY;
    };
    // The panel for `rows` rows of `rowHeight`: one row or none keeps the base size; more grow it
    // by at most two rows, and it slides half a row further for each.
    static PanelSize SizeFor(int rows, float rowHeight);

    engine::Ref<UIBallList> ballList;
    engine::Ref<engine::RectTransform> backgroundRectTr;  // the sliding panel
    engine::Ref<engine::GameObject> content;              // where the rows go
    float rowHeight = 200;
    float moveY = kBaseMoveY;
    std::string SelectedBallId;
    std::string defaultBallId;
    std::shared_ptr<engine::Sprite> normalSprite, selectedSprite;

    // Lists these balls (rows of three; no ball gives one empty row) and parks the panel below.
    void Load(const std::vector<Ball>& balls);
    void SetBackgroundResize();
    void Show();
    void Hide();
    void OnSelected(const std::string& itemId);
    void SetSelectedCard(const std::string& itemId);
    // The uses shown on the card of this ball ("X" and the count; nothing at 0 or below).
    void SetCount(const std::string& itemId, int count);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::vector<Ball>>& Rows() const { return rows_; }
    // The listed ball of this id; null when it is not listed.
    const Ball* Find(const std::string& itemId) const;

private:
    struct Card {
        std::string id;
        engine::Ref<engine::Image> background;
        engine::Ref<engine::Text> count;
    };
    void BuildCards();
    std::string CountText(const Ball& b) const;
    std::vector<std::vector<Ball>> rows_;
    std::vector<Card> cards_;
};

class UIBallList : public UIBase {
public:
    static constexpr const char* kId = "ballList";
    struct Links {
        std::function<bool()> isUsableItem;  // equipment applies on this map
        std::function<std::vector<BallScroller::Ball>()> myBalls;
        std::function<std::vector<BallScroller::Ball>(const std::vector<std::string>& ids)> ballsOf;
        std::function<bool()> isMyTurn, isPlayReady;
        std::function<void()> sendShow, sendHide;        // the list opens or closes on both machines
        std::function<void(const std::string&)> sendAbility;  // the picked ball, to the host to judge
        std::function<void(const std::string&)> setSyncBall;  // the round's "BallItemID"
        std::function<void(bool)> setControl;

        // ---- the ball's use at the shot
        std::function<EGameType()> gameType;
        // The owned ball item of this id in the inventory, and its uses left (unset: no count).
        struct OwnedBall {
            bool owned = false;
            std::optional<int64_t> remainingUses;
        };
        std::function<OwnedBall(const std::string& itemId)> ownedBall;
        // One use of the owned ball: its local record drops by one at once and the backend is
        // asked; `done` runs with the item id once the backend answered. False when nothing was sent.
        std::function<bool(const std::string& itemId, std::function<void(const std::string&)> done)> useOwnedBall;
        // The opponent drops this used-up ball from its copy of this player's list.
        std::function<void(const std::string&)> sendRemoveUseBall;
        // The backend counted a use: the ball and the uses it has left.
        std::function<void(const std::string& itemId, std::optional<int64_t> remainingUses)> onConsumed;
    };
    Links links;

    engine::Ref<BallScroller> myScroller, otherScroller;
    engine::Ref<engine::RectTransform> showButtonRectTr;
    engine::Ref<engine::GameObject> closeButton;
    std::vector<std::string> listOtherItemId;
    std::string SelectedItemID;

    void Initialize() override;
    void SetupOtherPlayerTemplate(const std::vector<std::string>& arrItemId);
    void OnUpdateTemplate(bool isMyTurn);
    void ShowButtonReleased();
    // Opens the list of this machine's player (`own`) or of the opponent.
    void Show(bool own);
    void Hide();
    void SetSelectedBallCard(const std::string& itemId);
    void SetSelectedCard(bool own, const std::string& itemId);
    void OnCloseButtonClick();
    void RemoveOtherUseBall(const std::string& deleteItemId);
    // The ball of the current list's choice ("" before any).
    std::string GetCurrentItemId() const;
    // The golfer's shot started: one use of the chosen ball is consumed (not in single play or a
    // test game, not on the computer's turn, never the default ball).
    void UseBallItem();
    // The backend's answer to a use: the card's count, or at the last use the own list without
    // the ball, the default ball chosen and the opponent told.
    void OnUpdateBallList(const std::string& itemId);
    bool Displayed() const { return displayed_; }
    BallScroller* Current() const { return currentScroller_.Get(); }

    // ---- the round-data resync
    BallScroller* MyScroller() const { return myScroller.Get(); }
    const std::vector<std::string>& GetListOtherItemId() const { return listOtherItemId; }
    // The opponent's choice as its machine reported it: the selection only, no card marked.
    void SetForceOtherPlayerBallId(const std::string& id);
    // Reloads the own list from the inventory (its selection marked).
    void UpdateMyList();
    // The default ball or a ball of the inventory with uses left.
    bool IsOwnBall(const std::string& id) const;
    // The default ball or a ball of the opponent's announced list.
    bool IsOtherBall(const std::string& id) const;

private:
    engine::Ref<BallScroller> currentScroller_;
    bool displayed_ = false;
};

}  // namespace golf
