// The storage and accessors shared by every design-data sheet: a fixed-shape table of rows
// addressed by position. Rows are held by shared pointer so that a reader that keeps a row
// keeps its values when the sheet's rows are replaced later (feed reload, cache load, Init).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace golf {

// A date and time with no time zone (neither UTC nor local), as the worksheets record it.
struct SheetDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const SheetDateTime&, const SheetDateTime&) = default;
};

template <class Row>
class Sheet {
public:
    using RowType = Row;
    using RowPtr = std::shared_ptr<Row>;
    using RowArray = std::vector<RowPtr>;
    using ArrayPtr = std::shared_ptr<RowArray>;
    // Draws an integer in [low, high), as engine::Random::Range(int, int) does.
    using RangeDraw = std::function<int(int low, int high)>;

    class SheetEnumerator {
    public:
        explicit SheetEnumerator(const Sheet* sheet) : t(sheet) {}
        // The row at the current position of the sheet's rows as they are now.
        RowPtr Current() const { return t->Item(idx); }
        bool MoveNext() {
            if (idx < t->Length() - 1) {
                ++idx;
                return true;
            }
            return false;
        }
        void Reset() { idx = -1; }
        int Index() const { return idx; }

    private:
        int idx = -1;
        const Sheet* t;
    };

    SheetDateTime updated;
    std::vector<std::string> labels;

    int Length() const { return static_cast<int>(_rows->size()); }

    // The row itself, not a copy. Throws std::out_of_range outside 0..Length()-1, and
    // std::logic_error for a slot that holds no row yet (a sheet constructed but not filled).
    Row& operator[](int index) const {
        const RowPtr& row = Slot(index);
        if (!row) throw std::logic_error("sheet row " + std::to_string(index) + " is empty");
        return *row;
    }
    // The shared row handle at index (may be empty only before Init). Throws std::out_of_range.
    RowPtr Item(int index) const { return Slot(index); }

    // The sheet's own array (not a copy): a reload that keeps the row count writes into it.
    ArrayPtr ToArray() const { return _rows; }

    // A row at a uniformly drawn index, or an empty handle when the sheet has no rows.
    RowPtr Random(const RangeDraw& draw) const {
        if (_rows->empty()) return nullptr;
        int index = draw(0, Length());
        if (index < 0 || index >= Length()) return nullptr;
        return (*_rows)[static_cast<size_t>(index)];
    }

    SheetEnumerator GetEnumerator() const { return SheetEnumerator(this); }

    // Gives the sheet a new array (Init, cache load, a reload that changes the row count).
    void SetRows(RowArray rows) { _rows = std::make_shared<RowArray>(std::move(rows)); }
    // A reload's result: written into the current array when the count is unchanged, so that
    // arrays handed out by ToArray() show the new rows; otherwise a new array.
    void ReplaceRows(RowArray rows) {
        if (rows.size() == _rows->size()) {
            for (size_t i = 0; i < rows.size(); ++i) (*_rows)[i] = std::move(rows[i]);
        } else {
            SetRows(std::move(rows));
        }
    }

    std::string spreadsheetId;
    std::string gId;

protected:
    Sheet(SheetDateTime updatedAt, std::vector<std::string> columnLabels, int rowCount)
        : updated(updatedAt),
          labels(std::move(columnLabels)),
          _rows(std::make_shared<RowArray>(static_cast<size_t>(rowCount))) {}

private:
    const RowPtr& Slot(int index) const {
        if (index < 0 || index >= Length())
            throw std::out_of_range("sheet index " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Length() - 1));
        return (*_rows)[static_cast<size_t>(index)];
    }

    ArrayPtr _rows;
};

// The first row, in row order, whose id equals id; an empty handle when there is none.
template <class SheetT>
typename SheetT::RowPtr FindById(const SheetT& sheet, int id) {
    for (const auto& row : *sheet.ToArray())
        if (row && row->id == id) return row;
    return nullptr;
}

}  // namespace golf
