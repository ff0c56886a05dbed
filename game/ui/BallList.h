#pragma once
// The in-match ball bag (UI id "ballList"): a button opens a panel that slides up with the balls
// of the player whose turn it is, in rows of three; the turn player picks one for the coming shot
// and the opponent sees the same choice on its copy of that player's list. BallScroller is one
// such list: it sizes and slides its panel by its number of rows and keeps the selected ball.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/ui/UIBase.h"

namespace golf {

class UIBallList;

class BallScroller : public engine::Component {
public:
    struct Ball {
        std::string id, name;
        int count = 0;  // remaining uses; 0 in lists built from item ids
        std::shared_ptr<engine::Sprite> icon;
        bool isMyBall = false;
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
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::vector<Ball>>& Rows() const { return rows_; }

private:
    void BuildCards();
    std::vector<std::vector<Ball>> rows_;
    std::vector<std::pair<std::string, engine::Ref<engine::Image>>> cards_;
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
        std::function<void(const std::string&)> sendAbility;  // the picked ball, to both machines
        std::function<void(const std::string&)> setSyncBall;  // the round's "BallItemID"
        std::function<void(bool)> setControl;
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
    bool Displayed() const { return displayed_; }
    BallScroller* Current() const { return currentScroller_.Get(); }

private:
    engine::Ref<BallScroller> currentScroller_;
    bool displayed_ = false;
};

}  // namespace golf
