/*
 * Checks a list view that makes cells only for the entries in view, a carousel that settles on one
 * item, and the copying of a toggle with its references. On a reload the list asks its delegate
 * for the number and size of entries and for a cell for each visible index; the delegate gets that
 * cell back from the list by naming a template. Tests set the delegate's fields, reload or scroll,
 * then compare indices, positions and active cells. A changed count, size or template is followed
 * by ReloadData before it is checked.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;
using namespace uitest;

namespace {
// Counts its own refreshes, so a test can see that the list passed a refresh on to an active cell.
class RowCell : public CloneableComponent<RowCell, RecyclingCellView> {
public:
    int refreshed = 0;
    void RefreshCellView() override { ++refreshed; }
};

// Delegate with entries of one size, whose fields a test may change between reloads. rowTemplate
// has to be set before the first reload, because GetCellView hands it straight to the list.
class Rows : public IRecyclingListDelegate {
public:
    int count = 100;
    float size = 100;
    RowCell* rowTemplate = nullptr;
    RowCell* headerTemplate = nullptr;  // every tenth row, when set
    int asked = 0;
    int GetNumberOfCells(RecyclingListView&) override { return count; }
    float GetCellViewSize(RecyclingListView&, int) override { return size; }
    RecyclingCellView* GetCellView(RecyclingListView& list, int dataIndex, int) override {
        ++asked;
        bool header = headerTemplate && dataIndex % 10 == 0;
        auto* cell = list.GetCellView(header ? headerTemplate : rowTemplate);
        // Cells are reused for other entries, so the name is set on each request and not just when
        // a cell is new.
        cell->GetGameObject()->SetName((header ? "Header " : "Row ") + std::to_string(dataIndex));
        return cell;
    }
};
}  // namespace

class RecyclingList : public ::testing::Test {
protected:
    void SetUp() override {
        UIScreen::SetSize(1080, 1920);
        GameObject* c = MakeCanvas();
        GameObject* view = Box("List", c, {}, {600, 450});
        scroll = view->AddComponent<ScrollRect>();
        GameObject* content = Box("Content", view, {}, {600, 0});
        scroll->content = Ref<RectTransform>(content->GetComponent<RectTransform>());
        list = view->AddComponent<RecyclingListView>();
        GameObject* t = Box("RowTemplate", c, {}, {600, 100});
        rows.rowTemplate = t->AddComponent<RowCell>();
        // The template sits on the canvas and not under the content, so Created does not count it.
        t->SetActive(false);
        list->SetDelegate(&rows);
    }
    // Counts the content's children that are not destroyed, active or not. Reusing a cell leaves
    // the number unchanged, while making one raises it.
    int Created() {
        int n = 0;
        for (Transform* ch : scroll->content->GetTransform()->Children()) n += ch->GetGameObject()->Destroyed() ? 0 : 1;
        return n;
    }
    Engine engine;
    ScrollRect* scroll = nullptr;
    RecyclingListView* list = nullptr;
    Rows rows;
};

TEST_F(RecyclingList, MakesCellsOnlyForTheVisibleEntries) {
    list->ReloadData(0);
    EXPECT_FLOAT_EQ(list->ContentSize(), 100 * 100);
    EXPECT_EQ(list->StartDataIndex(), 0);
    // Rows 0 to 4 start at 0 to 400, inside the 450 units of view, and row 5 starts at 500,
    // outside it.
    EXPECT_EQ(list->EndDataIndex(), 4);  // 450 units of view over 100-unit rows
    ASSERT_EQ(list->ActiveCellViews().size(), 5u);
    EXPECT_EQ(list->ActiveCellViews()[2]->dataIndex, 2);
    // Positions run downwards from the top of the content, so they are negative: row 2 starts at 2
    // * 100.
    EXPECT_FLOAT_EQ(list->ActiveCellViews()[2]->GetComponent<RectTransform>()->anchoredPosition.y, -200);
}

TEST_F(RecyclingList, ScrollingReusesCellsInsteadOfMakingNew) {
    list->ReloadData(0);
    const int made = Created();
    // Steps of 37 are shorter than a row, so no row is skipped, and they do not divide 100, so the
    // view's edges cut rows at many different offsets.
    for (int p = 0; p <= 5000; p += 37) {
        list->SetScrollPosition(static_cast<float>(p));
        engine.Step(1.0f / 60.0f);
    }
    // The loop ends at 135 * 37 = 4995, so the last position is set by hand.
    list->SetScrollPosition(5000);
    EXPECT_EQ(list->StartDataIndex(), 50);
    EXPECT_LE(Created(), made + 1);  // one spare at most, for a row half in view at each edge
    for (auto* c : list->ActiveCellViews()) EXPECT_TRUE(c->GetGameObject()->ActiveSelf());
    // Partway through a row the view touches six rows, but at 5000 it shows exactly rows 50 to 54,
    // which leaves a cell idle in the pool.
    EXPECT_GT(list->PooledCount(), 0u);
}

TEST_F(RecyclingList, JumpPutsTheEntryAtTheStartOfTheView) {
    list->spacing = 10;
    list->ReloadData(0);
    list->JumpToDataIndex(30);
    EXPECT_EQ(list->StartDataIndex(), 30);
    // Each row takes 100 units plus 10 of spacing, so row 30 starts at 3300.
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 30 * 110);
    list->JumpToDataIndex(30, 0, 0, false);  // start of the spacing before it
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 30 * 110 - 10);
    list->JumpToDataIndex(99);  // the end cannot scroll past the last full view
    // Row 99 starts at 99 * 110 = 10890, less than one view from the end, so the jump stops at the
    // scroll limit.
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->ScrollSize());
    list->JumpToDataIndex(0);
    EXPECT_EQ(list->StartDataIndex(), 0);
}

TEST_F(RecyclingList, ReloadAsksAgainAndKeepsOnePoolPerTemplate) {
    GameObject* h = Box("HeaderTemplate", scroll->GetGameObject(), {}, {600, 100});
    rows.headerTemplate = h->AddComponent<RowCell>();
    h->SetActive(false);
    list->ReloadData(0);
    int headers = 0;
    // Each comparison adds 0 or 1. Of the visible entries 0 to 4, only 0 is a multiple of ten.
    for (auto* c : list->ActiveCellViews()) headers += c->TemplateId() == rows.headerTemplate->InstanceId();
    EXPECT_EQ(headers, 1);
    rows.count = 3;
    list->ReloadData(0);
    EXPECT_EQ(list->NumberOfCells(), 3);
    // Three rows take 300 units and all fit in the view.
    ASSERT_EQ(list->ActiveCellViews().size(), 3u);
    EXPECT_EQ(list->ActiveCellViews()[0]->TemplateId(), rows.headerTemplate->InstanceId());
    EXPECT_EQ(list->ActiveCellViews()[1]->TemplateId(), rows.rowTemplate->InstanceId());
    rows.count = 0;
    list->ReloadData(0);
    EXPECT_TRUE(list->ActiveCellViews().empty());
    // -1 stands for no active entry, as 0 would be a valid index.
    EXPECT_EQ(list->StartDataIndex(), -1);
}

TEST_F(RecyclingList, HorizontalListsRunAlongX) {
    list->scrollDirection = RecyclingListView::ScrollDirection::Horizontal;
    // SetUp sized the content for a vertical list, so here the height becomes the fixed side and
    // the width is left at 0.
    scroll->content->GetComponent<RectTransform>()->sizeDelta = {0, 450};
    rows.size = 250;
    list->ReloadData(0);
    // Columns start at 0, 250 and 500; the next one, at 750, is out of view.
    EXPECT_EQ(list->EndDataIndex(), 2);  // 600 units of view over 250-unit columns
    list->JumpToDataIndex(10);
    // Moving on along the list shifts the content left, hence the minus sign: 10 * 250 = 2500.
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.x, -2500);
    EXPECT_EQ(list->StartDataIndex(), 10);
    list->RefreshActiveCellViews();
    // The cast holds because the cells here come from a RowCell template. A count of 1 also shows
    // that the reload and the jump did not refresh this cell themselves.
    EXPECT_EQ(static_cast<RowCell*>(list->ActiveCellViews()[0])->refreshed, 1);
}

namespace {
class Item : public CarouselItem {};
}  // namespace

TEST(CarouselTest, SettlesOnTheNearestItemAndSelectsIt) {
    Engine engine;
    UIScreen::SetSize(1080, 1920);
    GameObject* c = MakeCanvas();
    GameObject* view = Box("Carousel", c, {}, {1080, 400});
    auto* sr = view->AddComponent<ScrollRect>();
    sr->vertical = false;
    GameObject* content = Box("Content", view, {}, {0, 400});
    sr->content = Ref<RectTransform>(content->GetComponent<RectTransform>());
    for (int i = 0; i < 5; ++i) Box("Item", content, {}, {250, 250})->AddComponent<Item>();
    auto* carousel = view->AddComponent<Carousel>();
    carousel->itemSpacing = 300;
    engine.Step(1.0f / 60.0f);
    engine.RunFor(1.0f);
    EXPECT_EQ(carousel->selectedIndex, 2);  // starts centred on the middle item
    content->GetComponent<RectTransform>()->anchoredPosition.x = -340;  // a bit past item 3
    engine.RunFor(2.0f);
    // Index 2 is centred at 0 and items are 300 apart, so index 3 is centred at -300 and index 4
    // at -600. From -340 the nearer one is index 3, only 40 away.
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.x, -300);
    EXPECT_EQ(carousel->selectedIndex, 3);
    carousel->SnapTo(0, true);
    // A single frame is enough after SnapTo with true, where settling on its own was given two
    // seconds.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(carousel->selectedIndex, 0);
}

TEST(UiCloneTest, CopiedWidgetsPointIntoTheirCopy) {
    Engine engine;
    GameObject* tmpl = GameObject::Create("Cell");
    EnsureRect(tmpl);
    GameObject* check = GameObject::Create("Check", tmpl->GetTransform());
    auto* checkImage = check->AddComponent<Image>();
    auto* toggle = tmpl->AddComponent<Toggle>();
    toggle->graphic = Ref<Graphic>(checkImage);
    toggle->targetGraphic = Ref<Graphic>(tmpl->AddComponent<Image>());
    checkImage->SetEnabled(false);  // off, as the toggle is
    GameObject* copy = Instantiate(tmpl);
    auto* t2 = copy->GetComponent<Toggle>();
    ASSERT_NE(t2, nullptr);
    // The copied reference has to lead to the check mark under the copy; if it still led to the
    // template's, each copied toggle would switch the same image.
    EXPECT_EQ(t2->graphic->GetGameObject()->GetTransform()->Parent(), copy->GetTransform());
    EXPECT_EQ(t2->targetGraphic->GetGameObject(), copy);
    t2->SetIsOn(true);
    EXPECT_TRUE(t2->graphic->Enabled());
    EXPECT_FALSE(checkImage->Enabled());  // the template's check mark is untouched
}

namespace {
// A delegate that is also a component, so it goes away with its object while the list lives on.
class ComponentRows : public Component, public IRecyclingListDelegate {
public:
    RowCell* rowTemplate = nullptr;
    int GetNumberOfCells(RecyclingListView&) override { return 10; }
    float GetCellViewSize(RecyclingListView&, int) override { return 100; }
    RecyclingCellView* GetCellView(RecyclingListView& list, int, int) override { return list.GetCellView(rowTemplate); }
};
}  // namespace

TEST_F(RecyclingList, ADestroyedDelegateIsDropped) {
    GameObject* owner = GameObject::Create("Scroller");
    auto* d = owner->AddComponent<ComponentRows>();
    d->rowTemplate = rows.rowTemplate;
    list->SetDelegate(d);
    list->ReloadData(0);
    EXPECT_EQ(list->ActiveCellViews().size(), 5u);
    GameObject::Destroy(owner);
    // Read before any frame has run, so the list has to give up the delegate as soon as Destroy is
    // called.
    EXPECT_EQ(list->Delegate(), nullptr);
    engine.Step(1.0f / 60.0f);
    list->ReloadData(0);  // no delegate: an empty list, not a crash
    EXPECT_EQ(list->NumberOfCells(), 0);
}
