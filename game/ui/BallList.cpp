/*
 * Shows balls as cards in rows of three and turns a press into a request whose outcome marks the
 * card later. A press runs from the card through OnSelected and SetSelectedBallCard to
 * links.sendAbility; the mark moves when SetSelectedCard is called with the result. UIBallList
 * keeps an own and an opponent's scroller, and OnUpdateTemplate decides which of them Show and
 * Hide slide. The outside world is reached through the functions in links, each tested before use.
 * Initialize needs links to be filled and must run before a press can work, since it gives the
 * scrollers their way back to the list.
 */
#include "game/ui/BallList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Log;

// The order here is the order of the lines on a card, whatever order the ball's own data has.
const BallStatRow kBallStatRows[7] = {
    {"WIND", "{0} %", "WIND"},       {"DISTANCE", "{0} %", "DIST"}, {"CONCENTRATION", "{0} %", "CONC"},
    {"COINBONUS", "{0} %", "COIN"},  {"TIME", "{0} SEC", "TIME"},   {"BACKSPIN", "{0} %", "BACKSPIN"},
    {"BUNKERIGNORE", "{0} %", "BUNKER"},
};

namespace {
// The whole text as a finite number; 0 when it is not one.
double NumberOr0(const std::string& text) {
    // strtod skips leading blanks but not trailing ones, so " 5" gives 5 while "5 " and "12abc"
    // give 0. errno is cleared first because strtod leaves it alone on success, and an old ERANGE
    // would turn a good number into 0. The finite test is needed for "inf" and "nan", which strtod
    // accepts.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return 0;
    return v;
}
}  // namespace

// A missing or empty value, or exactly "0", gives no line; "0.0" and text that is no number pass
// that test and read "+0". With WIND "30" and TIME "5", keys is "WIND\r\nTIME" and values is "+30
// %\r\n+5 SEC".
BallStatLines BallStatLinesOf(const std::function<std::optional<std::string>(const std::string& key)>& customData) {
    BallStatLines out;
    if (!customData) return out;
    for (const BallStatRow& row : kBallStatRows) {
        const std::optional<std::string> v = customData(row.key);
        if (!v || v->empty() || *v == "0") continue;
        // A sign always; a negative value that rounds to zero reads "+0".
        const long long whole = std::llround(NumberOr0(*v));
        // llround takes halves away from zero, so "2.5" reads "+3" and "-2.5" reads "-3".
        const std::string number = (whole < 0 ? "-" : "+") + std::to_string(whole < 0 ? -whole : whole);
        std::string value = row.format;
        if (auto at = value.find("{0}"); at != std::string::npos) value.replace(at, 3, number);
        // Both texts break at the same point, which keeps line n of the labels beside line n of
        // the values.
        if (!out.keys.empty()) {
            out.keys += "\r\n";
            out.values += "\r\n";
        }
        out.keys += row.label;
        out.values += value;
    }
    return out;
}

// The panel grows up to three rows and then stays: with h = 200, three rows add 400 to the height
// and 200 to the slide distance, and five rows add the same.
BallScroller::PanelSize BallScroller::SizeFor(int rows, float h) {
    if (rows <= 1) return {kBasePanelHeight, kBaseMoveY};
    const float c = static_cast<float>(std::min(rows, 3) - 1);
    return {kBasePanelHeight + c * h, kBaseMoveY + c * (h * 0.5f)};
}

// Seven balls become rows of 3, 3 and 1; an empty list still leaves one empty row. The rows must
// be complete before the two calls at the end, which take the panel size and the cards from them.
void BallScroller::Load(const std::vector<Ball>& balls) {
    rows_.clear();
    for (const Ball& b : balls) {
        if (rows_.empty() || rows_.back().size() >= 3) rows_.emplace_back();
        rows_.back().push_back(b);
    }
    if (rows_.empty()) rows_.emplace_back();
    SetBackgroundResize();
    BuildCards();
}

void BallScroller::SetBackgroundResize() {
    const PanelSize s = SizeFor(RowCount(), rowHeight);
    moveY = s.moveY;
    if (!backgroundRectTr) return;
    // A slide still under way would go on moving the panel towards its old target. After this the
    // panel stands at -moveY, the place Hide slides to.
    engine::tween::Kill(backgroundRectTr.Get());
    backgroundRectTr->sizeDelta = {0, s.height};
    backgroundRectTr->anchoredPosition = {0, -moveY};
}

void BallScroller::BuildCards() {
    // Cleared ahead of the test, so that no entry of an earlier load survives when there is no
    // content to build in.
    cards_.clear();
    if (!content) return;
    engine::Transform* t = content->GetTransform();
    // Counting down keeps the remaining indices right whether or not a destroyed child leaves the
    // list at once.
    for (int i = t->ChildCount() - 1; i >= 0; --i) engine::GameObject::Destroy(t->GetChild(i)->GetGameObject());
    // The rows from the top of the panel down; a card per ball with its picture, name and uses.
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t k = 0; k < rows_[r].size(); ++k) {
            const Ball& b = rows_[r][k];
            engine::GameObject* card = engine::GameObject::Create("Card_" + b.id, t);
            auto* rt = engine::EnsureRect(card);
            rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
            rt->sizeDelta = {300, rowHeight - 20};
            // Columns 0, 1 and 2 lie at x -330, 0 and 330; with rowHeight 200 the first two rows
            // are centred at y -100 and -300, measured from the top edge.
            rt->anchoredPosition = {-330.0f + 330.0f * static_cast<float>(k), -rowHeight * (static_cast<float>(r) + 0.5f)};
            auto* bg = card->AddComponent<engine::Image>();
            // The mark is taken from SelectedBallId while building, so callers that change the
            // choice set it before Load.
            bg->sprite = b.id == SelectedBallId ? selectedSprite : normalSprite;
            auto* button = card->AddComponent<engine::Button>();
            button->targetGraphic = engine::Ref<engine::Graphic>(bg);
            button->SetInteractable(b.isMyBall);
            engine::Ref<BallScroller> self(this);
            // The handler needs its own copy, because b refers into rows_, which the next Load
            // clears.
            const std::string id = b.id;
            button->onClick.Add([self, id] {
                if (self) self->OnSelected(id);
            });
            auto add = [&](const char* name, engine::Vector2 pos, engine::Vector2 size) {
                engine::GameObject* go = engine::GameObject::Create(name, card->GetTransform());
                auto* r2 = engine::EnsureRect(go);
                r2->anchoredPosition = pos;
                r2->sizeDelta = size;
                return go;
            };
            auto* icon = add("Ball", {-95, 12}, {100, 100})->AddComponent<engine::Image>();
            icon->sprite = b.icon;
            icon->raycastTarget = false;
            auto* name = add("Name", {55, 52}, {180, 44})->AddComponent<engine::Text>();
            name->text = b.name;
            name->fontSize = 26;
            name->color = engine::Color::FromBytes(40, 48, 60);
            name->shrinkToFit = true;
            auto* count = add("Count", {55, 14}, {180, 36})->AddComponent<engine::Text>();
            count->text = CountText(b);
            count->fontSize = 28;
            count->color = engine::Color::FromBytes(40, 48, 60);
            // The ball's statistics under the picture: labels on the left, values on the right.
            auto* keys = add("StatKeys", {-40, -52}, {170, 60})->AddComponent<engine::Text>();
            keys->text = b.stats.keys;
            keys->fontSize = 20;
            keys->alignment = engine::Text::Alignment::Left;
            keys->color = engine::Color::FromBytes(90, 100, 115);
            auto* values = add("StatValues", {85, -52}, {110, 60})->AddComponent<engine::Text>();
            values->text = b.stats.values;
            values->fontSize = 20;
            values->alignment = engine::Text::Alignment::Right;
            values->color = engine::Color::FromBytes(30, 120, 60);
            // Only the background and the count are kept, being the parts that SetSelectedCard and
            // SetCount change without a rebuild.
            cards_.push_back({b.id, engine::Ref<engine::Image>(bg), engine::Ref<engine::Text>(count)});
        }
}

// The default ball reads "FREE" whatever its count; for others 4 gives "X4", and 0 or less gives
// no text.
std::string BallScroller::CountText(const Ball& b) const {
    if (b.id == defaultBallId) return "FREE";
    return b.count > 0 ? "X" + std::to_string(b.count) : "";
}

// The pointer leads into rows_ and is valid only until the next Load.
const BallScroller::Ball* BallScroller::Find(const std::string& itemId) const {
    for (const auto& row : rows_)
        for (const Ball& b : row)
            if (b.id == itemId) return &b;
    return nullptr;
}

// The stored ball changes first, since the card's text is then made from it by CountText.
void BallScroller::SetCount(const std::string& itemId, int count) {
    for (auto& row : rows_)
        for (Ball& b : row)
            if (b.id == itemId) b.count = count;
    for (auto& card : cards_)
        if (card.id == itemId && card.count)
            if (const Ball* b = Find(itemId)) card.count->text = CountText(*b);
}

void BallScroller::Show() {
    if (backgroundRectTr) engine::tween::DOAnchorPosY(backgroundRectTr.Get(), moveY, 0.3f);
}

void BallScroller::Hide() {
    if (backgroundRectTr) engine::tween::DOAnchorPosY(backgroundRectTr.Get(), -moveY, 0.3f);
}

void BallScroller::OnSelected(const std::string& itemId) {
    // The card is marked when the pick comes back from the seat (SetSelectedCard), not here: a
    // pick the host drops leaves the list on the ball both machines play.
    if (ballList) ballList->SetSelectedBallCard(itemId);
}

// An id without a card removes the mark from the cards and is still remembered, so a later Load
// that contains it builds its card marked.
void BallScroller::SetSelectedCard(const std::string& itemId) {
    for (auto& card : cards_)
        if (card.background) card.background->sprite = card.id == itemId ? selectedSprite : normalSprite;
    SelectedBallId = itemId;
}

// ---- UIBallList ------------------------------------------------------------------------------

void UIBallList::Initialize() {
    UIBase::Initialize();
    // The own list is current until OnUpdateTemplate first chooses by turn.
    currentScroller_ = myScroller;
    for (BallScroller* s : {myScroller.Get(), otherScroller.Get()})
        if (s) s->ballList = engine::Ref<UIBallList>(this);
    if (links.isUsableItem && links.isUsableItem()) {
        // The default ball is the choice until another is picked.
        if (myScroller && myScroller->SelectedBallId.empty() && !myScroller->defaultBallId.empty()) {
            // Set ahead of the Load below, so that the default ball's card is built already
            // marked.
            myScroller->SelectedBallId = myScroller->defaultBallId;
            if (links.setSyncBall) links.setSyncBall(myScroller->defaultBallId);
        }
        if (myScroller && links.myBalls) myScroller->Load(links.myBalls());
    } else if (showButtonRectTr) {
        // Equipment does not apply here: the button is never there and the own list never loads.
        engine::tween::DOScale(showButtonRectTr->GetTransform(), 0.0f, 0.1f);
    }
    // The opponent's list stays hidden until SetupOtherPlayerTemplate receives at least one id.
    if (otherScroller) otherScroller->GetGameObject()->SetActive(false);
}

// Empty ids are dropped first, so a list of nothing but empty ids hides the scroller just as an
// empty list does. Otherwise each call starts the opponent again on the default ball.
void UIBallList::SetupOtherPlayerTemplate(const std::vector<std::string>& arrItemId) {
    if (!otherScroller) return;
    std::vector<std::string> ids;
    for (const auto& id : arrItemId)
        if (!id.empty()) ids.push_back(id);
    if (ids.empty()) {
        otherScroller->GetGameObject()->SetActive(false);
        return;
    }
    listOtherItemId = ids;
    otherScroller->GetGameObject()->SetActive(true);
    otherScroller->SelectedBallId = otherScroller->defaultBallId;
    otherScroller->Load(links.ballsOf ? links.ballsOf(ids) : std::vector<BallScroller::Ball>{});
}

// Only the turn player can press close. The scroller chosen here may be absent, so its users test
// it first.
void UIBallList::OnUpdateTemplate(bool isMyTurn) {
    if (closeButton)
        if (auto* b = closeButton->GetComponent<engine::Button>()) b->SetInteractable(isMyTurn);
    currentScroller_ = isMyTurn ? myScroller : otherScroller;
}

// On the own turn with play ready, a release only asks through sendShow and the list does not open
// here. If that request cannot be made, the button returns to full size.
void UIBallList::ShowButtonReleased() {
    if (!(links.isMyTurn && links.isMyTurn())) return;
    if (links.isPlayReady && links.isPlayReady() && links.sendShow) {
        links.sendShow();
        return;
    }
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 1.0f, 0.1f);
}

// The scroller is chosen before the slide, because the slide goes to whichever one is current.
// Control is switched off here and comes back in Hide.
void UIBallList::Show(bool own) {
    OnUpdateTemplate(own);
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 0.0f, 0.1f);
    if (BallScroller* s = currentScroller_.Get()) s->Show();
    displayed_ = true;
    if (links.setControl) links.setControl(false);
}

void UIBallList::Hide() {
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 1.0f, 0.1f);
    // This is the list that Show opened as long as OnUpdateTemplate has not switched it since.
    if (BallScroller* s = currentScroller_.Get()) s->Hide();
    displayed_ = false;
    if (links.setControl) links.setControl(true);
}

void UIBallList::SetSelectedBallCard(const std::string& itemId) {
    // Only the turn player picks; its choice goes to both machines.
    if (!(links.isMyTurn && links.isMyTurn())) {
        Log::Info("[UIBallList] a pick outside the own turn was ignored");
        return;
    }
    // The pick is sent ahead of the request to close.
    if (links.sendAbility) links.sendAbility(itemId);
    OnCloseButtonClick();
}

void UIBallList::SetSelectedCard(bool own, const std::string& itemId) {
    // The seat's pick as the host took it, on every machine; the own pick is the round's ball.
    SelectedItemID = itemId;
    // The mark is set for either side, but the round's ball below only for the own side during the
    // own turn.
    if (BallScroller* s = (own ? myScroller : otherScroller).Get()) s->SetSelectedCard(itemId);
    if (own && links.isMyTurn && links.isMyTurn() && links.setSyncBall) links.setSyncBall(itemId);
}

// Closing is only requested here; the panel itself moves when Hide is called.
void UIBallList::OnCloseButtonClick() {
    if (!(links.isMyTurn && links.isMyTurn())) return;
    if (links.sendHide) links.sendHide();
}

void UIBallList::RemoveOtherUseBall(const std::string& deleteItemId) {
    if (deleteItemId.empty()) return;
    // An id that is not listed changes nothing, so a repeated removal does not reset the
    // opponent's choice. If an id is listed twice, one entry goes per call.
    auto it = std::find(listOtherItemId.begin(), listOtherItemId.end(), deleteItemId);
    if (it == listOtherItemId.end()) return;
    listOtherItemId.erase(it);
    if (!otherScroller) return;
    // The opponent's choice falls back to the default ball, as on the opponent's own machine.
    otherScroller->SelectedBallId = otherScroller->defaultBallId;
    otherScroller->Load(links.ballsOf ? links.ballsOf(listOtherItemId) : std::vector<BallScroller::Ball>{});
}

// Follows the turn: while the opponent's list is current this is the opponent's choice.
// UseBallItem therefore reads myScroller directly.
std::string UIBallList::GetCurrentItemId() const {
    BallScroller* s = currentScroller_.Get();
    return s ? s->SelectedBallId : std::string();
}

void UIBallList::UseBallItem() {
    const EGameType type = links.gameType ? links.gameType() : EGameType::None;
    // Single play and test games use up nothing; neither do the computer's shots.
    if (type == EGameType::Singleplay || type == EGameType::None || type == EGameType::Testplay ||
        type == EGameType::Tutorial)
        return;
    // Only a shot of this machine's player uses its ball (in a game against the computer the
    // computer's shots are made here too); its choice is in the own list.
    BallScroller* own = myScroller.Get();
    if (!own || !(links.isMyTurn && links.isMyTurn())) return;
    const std::string id = own->SelectedBallId;
    if (id.empty() || id == own->defaultBallId) return;  // the default ball is never used up
    if (!links.ownedBall || !links.ownedBall(id).owned || !links.useOwnedBall) return;
    // The answer may arrive after this list is gone, so the callback tests the reference before
    // using it.
    engine::Ref<UIBallList> self(this);
    if (!links.useOwnedBall(id, [self](const std::string& itemId) {
            if (self) self->OnUpdateBallList(itemId);
        }))
        Log::Info("[UIBallList] the use of " + id + " was not sent (one is still waiting for its answer)");
}

// Runs when a use has been answered. With 3 uses left the card reads "X3"; with 0 the ball leaves
// the list. Without a known number of uses onConsumed is still told, but the list stays as it is.
void UIBallList::OnUpdateBallList(const std::string& itemId) {
    BallScroller* own = myScroller.Get();
    if (!own || itemId.empty() || itemId == own->defaultBallId || !links.ownedBall) return;
    const Links::OwnedBall ball = links.ownedBall(itemId);
    if (!ball.owned) return;
    if (links.onConsumed) links.onConsumed(itemId, ball.remainingUses);
    if (ball.remainingUses && *ball.remainingUses <= 0) {
        // The last use: the own list without it, the default ball chosen, the opponent told. The
        // answer may come once the turn has passed: it is always the own list that changes.
        if (links.myBalls) own->Load(links.myBalls());
        // The reload built its cards with the used-up ball still chosen, so the choice and the
        // mark are moved to the default ball afterwards.
        own->SetSelectedCard(own->defaultBallId);
        if (links.isMyTurn && links.isMyTurn() && links.setSyncBall) links.setSyncBall(own->defaultBallId);
        if (links.sendRemoveUseBall) links.sendRemoveUseBall(itemId);
        return;
    }
    if (ball.remainingUses) own->SetCount(itemId, static_cast<int>(*ball.remainingUses));
}

// Changes only the remembered id; the card marks and listOtherItemId stay as they are.
void UIBallList::SetForceOtherPlayerBallId(const std::string& id) {
    if (otherScroller) otherScroller->SelectedBallId = id;
}

void UIBallList::UpdateMyList() {
    if (myScroller && links.myBalls) myScroller->Load(links.myBalls());
}

// The default ball counts as owned without asking the inventory. An owned ball with no number of
// uses also counts, while one with 0 uses left does not.
bool UIBallList::IsOwnBall(const std::string& id) const {
    if (id.empty()) return false;
    if (myScroller && id == myScroller->defaultBallId) return true;
    if (!links.ownedBall) return false;
    const Links::OwnedBall ball = links.ownedBall(id);
    return ball.owned && !(ball.remainingUses && *ball.remainingUses <= 0);
}

// Judged by the ids given to SetupOtherPlayerTemplate, less those RemoveOtherUseBall has taken
// out, plus the default ball.
bool UIBallList::IsOtherBall(const std::string& id) const {
    if (id.empty()) return false;
    if (otherScroller && id == otherScroller->defaultBallId) return true;
    return std::find(listOtherItemId.begin(), listOtherItemId.end(), id) != listOtherItemId.end();
}

}  // namespace golf
