#pragma once
// The summary grid of an opened reward box: one small card per granted item, placed over rows in
// a fixed order and revealed one after another.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "game/ui/UIBase.h"

namespace golf {

enum class EItemType { None = 0, Coin = 1, Jewelry = 2, Ball = 3, Driver = 4 };

struct CardAtributte {
    std::shared_ptr<engine::Sprite> itemImage;
    EItemType type = EItemType::None;
    int amount = 0;
};

class CardCellView : public engine::Component {
public:
    struct CardInfo {
        engine::Ref<engine::GameObject> parentObj;
        engine::Ref<engine::GameObject> CardObject;
        engine::Ref<engine::Text> textItemTitle;
        std::array<engine::Ref<engine::Image>, 3> itemImage;  // drivers and others, balls, coins and jewels
    };
    std::vector<CardInfo> arrCardInfo;
    int cellIndex = 0;
    int drawCellCount = 0;
    int itemImageIndex = 0;

    int CellSize() const { return static_cast<int>(arrCardInfo.size()); }
    bool HasFreePlace() const { return cellIndex < CellSize(); }
    void SetCellView(const CardAtributte& card);
    bool SetActive();
    void SetDiable();
    static const char* GetTitleName(EItemType type);
    static int GetImageIndex(EItemType type);

private:
    void CentrePlaces();
    float spacing_ = 0;  // between neighbouring places, as the scene laid them out
    std::vector<int> shownImage_;  // per place, the picture place shown (-1 none)
};

class CardList : public UIBase {
public:
    std::vector<engine::Ref<CardCellView>> listCellView;
    float activeCardIntervalTime = 0.5f;
    int cellIndex = 0;
    int cardCount = 0;
    float shrunkScale = 0.8f;
    float shrunkOffsetY = 152;

    void Initialize() override;
    void AddCard(const CardAtributte& card);
    void OnDraw();
    void Reset();
    bool IsRevealing() const { return reveal_.Running(); }

private:
    engine::Routine WaitForActiveCard();
    void Shrink();
    engine::RoutineHandle reveal_;
    std::vector<int> rowSizes_;
    engine::Vector3 initialScale_ = engine::Vector3::one();
    engine::Vector2 initialPosition_;
    bool haveInitial_ = false;
};

}  // namespace golf
