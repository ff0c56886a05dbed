#pragma once
// A list over a scroll view that keeps cell views only for the visible entries: cells that scroll
// out go back to a pool (one per cell template) and are handed out again for new entries.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

class RecyclingListView;

// Base of every cell view. Templates derive CloneableComponent<MyCell, RecyclingCellView>.
class RecyclingCellView : public Component {
public:
    int dataIndex = -1;
    int cellIndex = -1;
    virtual void RefreshCellView() {}
    uint64_t TemplateId() const { return templateId_; }

private:
    friend class RecyclingListView;
    uint64_t templateId_ = 0;
};

struct IRecyclingListDelegate {
    virtual ~IRecyclingListDelegate() = default;
    virtual int GetNumberOfCells(RecyclingListView& list) = 0;
    virtual float GetCellViewSize(RecyclingListView& list, int dataIndex) = 0;
    virtual RecyclingCellView* GetCellView(RecyclingListView& list, int dataIndex, int cellIndex) = 0;
};

class RecyclingListView : public CloneableComponent<RecyclingListView> {
public:
    enum class ScrollDirection { Vertical, Horizontal };
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    float spacing = 0;
    float paddingStart = 0, paddingEnd = 0;  // top/bottom or left/right
    Ref<ScrollRect> scrollRect;              // none: the ScrollRect on this object

    // A delegate that is a component is dropped when that component is destroyed.
    void SetDelegate(IRecyclingListDelegate* d);
    IRecyclingListDelegate* Delegate() const;

    // Asks the delegate again for everything; `scrollPositionFactor` 0 is the start, 1 the end.
    void ReloadData(float scrollPositionFactor = 0);
    // A pooled cell view made from `cellTemplate`, or a new copy of it under the content.
    RecyclingCellView* GetCellView(RecyclingCellView* cellTemplate);
    // Puts entry `dataIndex` at the start of the view (plus offsets), at once.
    // `scrollerOffset` 0..1 of the view, `cellOffset` 0..1 of the cell.
    void JumpToDataIndex(int dataIndex, float scrollerOffset = 0, float cellOffset = 0, bool useSpacing = true);
    // Calls RefreshCellView on every visible cell.
    void RefreshActiveCellViews();

    int NumberOfCells() const { return static_cast<int>(sizes_.size()); }
    int StartDataIndex() const { return start_; }  // first visible entry, -1 when empty
    int EndDataIndex() const { return end_; }
    float ScrollPosition() const;                  // pixels from the start of the content
    void SetScrollPosition(float p);
    float ScrollSize() const;                      // how far it can scroll
    float ContentSize() const { return contentSize_; }
    const std::vector<RecyclingCellView*>& ActiveCellViews() const { return active_; }
    size_t PooledCount() const;
    // Position of an entry's start from the content's start.
    float CellStart(int dataIndex, bool useSpacing = true) const;

    void Awake() override;
    void LateUpdate() override;
    void RemapRefs(const CloneMap& map) override { map.Remap(scrollRect); }

private:
    ScrollRect* Scroll() const;
    RectTransform* Content() const;
    float ViewSize() const;
    void Layout();
    void UpdateVisible(bool force);
    void Recycle(RecyclingCellView* c);
    void PlaceCell(RecyclingCellView* c, int dataIndex);
    IRecyclingListDelegate* delegate_ = nullptr;
    Ref<Component> delegateOwner_;
    bool delegateIsComponent_ = false;
    std::vector<float> sizes_, starts_;
    float contentSize_ = 0;
    std::vector<RecyclingCellView*> active_;
    std::map<uint64_t, std::vector<Ref<RecyclingCellView>>> pool_;
    int start_ = -1, end_ = -1;
    bool inUpdate_ = false;
};

// Base of a carousel item: the carousel calls OnCarouselPass every frame after layout.
class Carousel;
class CarouselItem : public Component {
public:
    Carousel* carousel() const;
    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // Signed distance of the item from the carousel's centre, in the carousel's units.
    float Offset() const;
    virtual void OnCarouselPass() {}
};

// A horizontal scroll view whose items scale by their distance from the centre and that snaps the
// nearest item to the centre after a drag.
class Carousel : public CloneableComponent<Carousel> {
public:
    float rightLimit = 500;         // screen pixels; scale = (rightLimit - |offset|) * scaleRatio + minimumScale
    float scaleRatio = 0.001f;
    float minimumScale = 0.5f;
    float selectionMargin = 100;   // |offset| up to this counts as centred (inclusive)
    float itemSpacing = 300;       // distance between item centres
    float snapSpeed = 10;          // 1/s, how quickly it settles on an item
    int selectedIndex = -1;
    Ref<CarouselItem> selectedItem;
    Ref<ScrollRect> scrollRect;    // none: the ScrollRect on this object
    Event<int> onSelectedChanged;

    // Lays the content's children out along x, one `itemSpacing` apart.
    void LayoutItems();
    void SnapTo(int index, bool immediate = false);
    ScrollRect* Scroll() const;
    void SetSelected(int index, CarouselItem* item);
    void Start() override;
    void LateUpdate() override;
    void RemapRefs(const CloneMap& map) override {
        map.Remap(scrollRect);
        map.Remap(selectedItem);
    }

private:
    int snapTarget_ = -1;
};

}  // namespace engine
