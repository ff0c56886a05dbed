/*
 * Runs a scrolling list that keeps active cells only for the entries in view, and a carousel that
 * settles on one of its children. Layout caches the delegate's sizes as starts and lengths;
 * UpdateVisible searches them from the scroll position, pools the cells that left and asks the
 * delegate for the missing ones. ReloadData has to follow a change of the data, because scrolling
 * alone reuses the cached layout. The carousel spaces its children evenly, eases the content
 * towards one in LateUpdate and reports the selection.
 */
#include "engine/ui/RecyclingListView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

void RecyclingListView::Awake() {
    if (!scrollRect) scrollRect = Ref<ScrollRect>(GetComponent<ScrollRect>());
}

void RecyclingListView::SetDelegate(IRecyclingListDelegate* d) {
    delegate_ = d;
    // Finds out whether the delegate is also a component, whose Ref can tell when it is gone. Any
    // other delegate is not tracked and must outlive its use here or be replaced through
    // SetDelegate.
    auto* c = dynamic_cast<Component*>(d);
    delegateIsComponent_ = c != nullptr;
    delegateOwner_ = Ref<Component>(c);
}

IRecyclingListDelegate* RecyclingListView::Delegate() const {
    // The flag tells a component that has gone from a delegate that never was one; both leave the
    // Ref empty.
    if (delegateIsComponent_ && !delegateOwner_) return nullptr;
    return delegate_;
}

ScrollRect* RecyclingListView::Scroll() const { return scrollRect ? scrollRect.Get() : GetComponent<ScrollRect>(); }

RectTransform* RecyclingListView::Content() const {
    ScrollRect* s = Scroll();
    return s && s->content ? s->content.Get() : nullptr;
}

float RecyclingListView::ViewSize() const {
    ScrollRect* s = Scroll();
    if (!s) return 0;
    Rect v = s->ViewBounds();
    return scrollDirection == ScrollDirection::Vertical ? v.height : v.width;
}

// Content shorter than the view gives 0, which pins the list to its start.
float RecyclingListView::ScrollSize() const { return std::max(0.0f, contentSize_ - ViewSize()); }

float RecyclingListView::ScrollPosition() const {
    RectTransform* c = Content();
    if (!c) return 0;
    // Scrolling forward moves vertical content up, so y grows, but horizontal content left, so x
    // is negated to keep the position positive.
    return scrollDirection == ScrollDirection::Vertical ? c->anchoredPosition.y : -c->anchoredPosition.x;
}

void RecyclingListView::SetScrollPosition(float p) {
    RectTransform* c = Content();
    if (!c) return;
    p = Mathf::Clamp(p, 0.0f, ScrollSize());
    if (scrollDirection == ScrollDirection::Vertical) c->anchoredPosition.y = p;
    else c->anchoredPosition.x = -p;
    // Stops a running throw, which would otherwise carry the content away from the new position.
    if (ScrollRect* s = Scroll()) s->StopMovement();
    UpdateVisible(false);
}

float RecyclingListView::CellStart(int i, bool useSpacing) const {
    if (i < 0 || i >= NumberOfCells()) return 0;
    float s = starts_[static_cast<size_t>(i)];
    // Gives the end of the previous cell instead: a start of 110 with spacing 10 becomes 100. The
    // first cell has no spacing before it.
    if (!useSpacing && i > 0) s -= spacing;
    return s;
}

size_t RecyclingListView::PooledCount() const {
    size_t n = 0;
    for (auto& [k, v] : pool_) n += v.size();
    return n;
}

void RecyclingListView::Layout() {
    sizes_.clear();
    starts_.clear();
    IRecyclingListDelegate* d = Delegate();
    int n = d ? d->GetNumberOfCells(*this) : 0;
    if (n < 0) n = 0;
    // With padding 20 at both ends, spacing 10 and cells of 100 and 50, the starts are 20 and 130
    // and the content is 200 long.
    float pos = paddingStart;
    for (int i = 0; i < n; ++i) {
        float sz = d->GetCellViewSize(*this, i);
        if (!(sz >= 0)) sz = 0;  // negative or NaN sizes would break the search
        if (i > 0) pos += spacing;
        starts_.push_back(pos);
        sizes_.push_back(sz);
        pos += sz;
    }
    contentSize_ = pos + paddingEnd;
    RectTransform* c = Content();
    if (!c) return;
    // The content hangs from the start edge of the view and is as long as all cells.
    if (scrollDirection == ScrollDirection::Vertical) {
        c->anchorMin = {0, 1};
        c->anchorMax = {1, 1};
        c->pivot = {0.5f, 1};
        c->sizeDelta = {0, contentSize_};
    } else {
        c->anchorMin = {0, 0};
        c->anchorMax = {0, 1};
        c->pivot = {0, 0.5f};
        c->sizeDelta = {contentSize_, 0};
    }
}

void RecyclingListView::ReloadData(float factor) {
    // Loops over a copy, so it stays valid even if deactivating a cell leads to a change in
    // active_.
    for (auto* c : std::vector<RecyclingCellView*>(active_)) Recycle(c);
    active_.clear();
    start_ = end_ = -1;
    Layout();
    RectTransform* c = Content();
    if (c) {
        // A factor of 0 shows the start and 1 the end. This has to follow Layout, since ScrollSize
        // depends on the new content size.
        float p = Mathf::Clamp01(factor) * ScrollSize();
        if (scrollDirection == ScrollDirection::Vertical) c->anchoredPosition = {0, p};
        else c->anchoredPosition = {-p, 0};
    }
    if (ScrollRect* s = Scroll()) s->StopMovement();
    UpdateVisible(true);
}

RecyclingCellView* RecyclingListView::GetCellView(RecyclingCellView* tmpl) {
    if (!tmpl) return nullptr;
    // A copy used as a template carries the key of its source, so copies of copies share one pool.
    uint64_t key = tmpl->templateId_ ? tmpl->templateId_ : tmpl->InstanceId();
    auto& pool = pool_[key];
    while (!pool.empty()) {
        Ref<RecyclingCellView> r = pool.back();
        pool.pop_back();
        // Pooled cells that have been destroyed meanwhile are dropped and the next one is tried.
        if (r) {
            r->GetGameObject()->SetActive(true);
            return r.Get();
        }
    }
    RectTransform* content = Content();
    GameObject* copy = Instantiate(tmpl->GetGameObject(), content ? content->GetTransform() : GetTransform());
    if (!copy) return nullptr;
    copy->SetActive(true);
    auto* cell = copy->GetComponent<RecyclingCellView>();
    if (!cell) {
        Log::Error("[RecyclingListView] the cell template '" + tmpl->Name() + "' cannot be copied");
        GameObject::Destroy(copy);
        return nullptr;
    }
    // Recycle files the cell under this key, which lets a later request for the same template find
    // it.
    cell->templateId_ = key;
    return cell;
}

void RecyclingListView::Recycle(RecyclingCellView* c) {
    if (!c || !c->IsAlive()) return;
    c->dataIndex = c->cellIndex = -1;
    c->GetGameObject()->SetActive(false);
    pool_[c->templateId_].emplace_back(c);
}

void RecyclingListView::PlaceCell(RecyclingCellView* c, int i) {
    auto* rt = EnsureRect(c->GetGameObject());
    RectTransform* content = Content();
    if (content && c->GetTransform()->Parent() != content->GetTransform())
        c->GetTransform()->SetParent(content->GetTransform(), false);
    float start = starts_[static_cast<size_t>(i)], size = sizes_[static_cast<size_t>(i)];
    // Cells span the full cross axis and are placed from the start edge. Starts grow downwards
    // while y grows upwards, so a start of 130 becomes y = -130.
    if (scrollDirection == ScrollDirection::Vertical) {
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, size};
        rt->anchoredPosition = {0, -start};
    } else {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 1};
        rt->pivot = {0, 0.5f};
        rt->sizeDelta = {size, 0};
        rt->anchoredPosition = {start, 0};
    }
}

void RecyclingListView::UpdateVisible(bool force) {
    // Delegate calls below may scroll the list and come back here. The nested call returns at
    // once, and a position it set is picked up by the next LateUpdate.
    if (inUpdate_) return;
    inUpdate_ = true;
    int n = NumberOfCells();
    int first = -1, last = -1;
    IRecyclingListDelegate* d = Delegate();
    if (n > 0 && d) {
        float from = ScrollPosition(), to = from + ViewSize();
        // First entry whose end is past the view's start.
        auto it = std::upper_bound(starts_.begin(), starts_.end(), from);
        // The cell before the first start beyond the view may still reach into it. With cells at
        // 20 to 120 and 130 to 180, a position of 125 gives cell 0, which the loop skips because
        // it ends at 120. The max covers a position inside the start padding.
        first = std::max(0, static_cast<int>(it - starts_.begin()) - 1);
        while (first < n - 1 && starts_[static_cast<size_t>(first)] + sizes_[static_cast<size_t>(first)] <= from) ++first;
        // The range holds at least one cell, even when the view has no size.
        last = first;
        while (last + 1 < n && starts_[static_cast<size_t>(last + 1)] < to) ++last;
    }
    // An unchanged range does no further work, which keeps the call in each frame cheap.
    if (force || first != start_ || last != end_) {
        // Leaving cells are recycled before new ones are requested, so one pass can reuse them at
        // the other end. Cells still in range stay untouched.
        std::vector<RecyclingCellView*> keep;
        for (auto* c : active_) {
            if (!c->IsAlive()) continue;
            if (first >= 0 && c->dataIndex >= first && c->dataIndex <= last && !force) keep.push_back(c);
            else Recycle(c);
        }
        active_ = keep;
        if (first >= 0)
            for (int i = first; i <= last; ++i) {
                bool have = std::any_of(active_.begin(), active_.end(), [i](RecyclingCellView* c) { return c->dataIndex == i; });
                if (have) continue;
                RecyclingCellView* c = d->GetCellView(*this, i, i);
                // A null cell leaves a gap that is asked for again only when the range changes or
                // the list reloads.
                if (!c) continue;
                c->dataIndex = i;
                c->cellIndex = i;
                PlaceCell(c, i);
                active_.push_back(c);
            }
        // Scrolling back appends earlier entries after the kept ones, so the data order is
        // restored here.
        std::sort(active_.begin(), active_.end(), [](RecyclingCellView* a, RecyclingCellView* b) { return a->dataIndex < b->dataIndex; });
        start_ = first;
        end_ = last;
    }
    inUpdate_ = false;
}

void RecyclingListView::JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset, bool useSpacing) {
    int n = NumberOfCells();
    if (n == 0) return;
    dataIndex = std::clamp(dataIndex, 0, n - 1);
    float cellPos = CellStart(dataIndex, useSpacing);
    float size = sizes_[static_cast<size_t>(dataIndex)];
    // Lines up a point of the cell with a point of the view, both as fractions. A cell at 500 of
    // size 100 in a view of 400, with both offsets 0.5, gives 500 + 50 - 200 = 350, which centres
    // it. SetScrollPosition clamps the result.
    float p = cellPos + cellOffset * size - scrollerOffset * ViewSize();
    SetScrollPosition(p);
}

void RecyclingListView::RefreshActiveCellViews() {
    for (auto* c : std::vector<RecyclingCellView*>(active_))
        if (c->IsAlive()) c->RefreshCellView();
}

// Polls the position, so movement by the scroll rect needs no callback.
void RecyclingListView::LateUpdate() { UpdateVisible(false); }

Carousel* CarouselItem::carousel() const { return GetGameObject()->GetComponentInParent<Carousel>(); }

float CarouselItem::Offset() const {
    Carousel* c = carousel();
    auto* rt = rectTransform();
    if (!c || !rt) return 0;
    auto* crt = c->GetComponent<RectTransform>();
    // Measured between the pivots in screen pixels, not canvas units, and positive to the right.
    return rt->WorldPosition().x - (crt ? crt->WorldPosition().x : 0.0f);
}

ScrollRect* Carousel::Scroll() const { return scrollRect ? scrollRect.Get() : GetComponent<ScrollRect>(); }

void Carousel::LayoutItems() {
    ScrollRect* s = Scroll();
    if (!s || !s->content) return;
    Transform* ct = s->content->GetTransform();
    int n = ct->ChildCount();
    auto* content = s->content.Get();
    content->anchorMin = content->anchorMax = {0.5f, 0.5f};
    content->pivot = {0.5f, 0.5f};
    // The excess over the view is exactly the distance from the first item to the last: 5 items at
    // spacing 300 in a view of 600 give 1800, leaving 1200 to scroll.
    content->sizeDelta.x = itemSpacing * static_cast<float>(std::max(0, n - 1)) + s->ViewBounds().width;
    for (int i = 0; i < n; ++i) {
        auto* rt = EnsureRect(ct->GetChild(i)->GetGameObject());
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        // Centres the row on the content: three items at spacing 300 sit at -300, 0 and 300.
        rt->anchoredPosition = {itemSpacing * (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f), 0};
    }
}

void Carousel::SetSelected(int index, CarouselItem* item) {
    bool changed = index != selectedIndex;
    selectedIndex = index;
    selectedItem = Ref<CarouselItem>(item);
    // Raised after both fields are set, so listeners read the new selection; a repeated index
    // raises nothing.
    if (changed) onSelectedChanged.Invoke(index);
}

void Carousel::SnapTo(int index, bool immediate) {
    ScrollRect* s = Scroll();
    if (!s || !s->content) return;
    int n = s->content->GetTransform()->ChildCount();
    if (n == 0) return;
    index = std::clamp(index, 0, n - 1);
    // Without immediate, this only records the target, and LateUpdate eases towards it.
    snapTarget_ = index;
    if (immediate) {
        s->StopMovement();
        // The negated item offset brings the item to the centre: index 2 of 3 at spacing 300 gives
        // -300.
        s->content->anchoredPosition.x = -itemSpacing * (static_cast<float>(index) - static_cast<float>(n - 1) * 0.5f);
        snapTarget_ = -1;
    }
}

// LateUpdate does not repeat this, so children added later need another LayoutItems call.
void Carousel::Start() { LayoutItems(); }

void Carousel::LateUpdate() {
    ScrollRect* s = Scroll();
    if (!s || !s->content) return;
    Transform* ct = s->content->GetTransform();
    int n = ct->ChildCount();
    if (n == 0) return;
    float x = s->content->anchoredPosition.x;
    // Settle on the nearest item once the finger is off and the throw has slowed.
    if (!s->Dragging() && std::fabs(s->velocity.x) < 200) {
        // A target from SnapTo wins over the nearest item. Otherwise, with 3 items at spacing 300,
        // x = -170 gives 170 / 300 + 1 = 1.57, which rounds to item 2.
        int target = snapTarget_;
        if (target < 0)
            target = std::clamp(static_cast<int>(std::lround(-x / itemSpacing + static_cast<float>(n - 1) * 0.5f)), 0, n - 1);
        float want = -itemSpacing * (static_cast<float>(target) - static_cast<float>(n - 1) * 0.5f);
        s->StopMovement();
        // The exponential makes the easing independent of frame rate: two short frames cover the
        // same share as one of their combined length.
        float k = 1 - std::exp(-snapSpeed * Time::DeltaTime());
        // The last half unit is jumped, because easing alone only approaches the target and the
        // snap would stay pending.
        float nx = std::fabs(want - x) < 0.5f ? want : x + (want - x) * k;
        s->content->anchoredPosition.x = nx;
        if (nx == want) snapTarget_ = -1;
    } else {
        // A drag or a fast throw cancels a pending snap.
        snapTarget_ = -1;
    }
    for (int i = 0; i < n; ++i)
        if (auto* item = ct->GetChild(i)->GetGameObject()->GetComponent<CarouselItem>())
            if (item->IsActiveAndEnabled()) {
                // Offset is in screen pixels, so selectionMargin is too.
                if (std::fabs(item->Offset()) <= selectionMargin) SetSelected(i, item);
                // Called in each frame for every enabled item, selected or not.
                item->OnCarouselPass();
            }
}

}  // namespace engine
