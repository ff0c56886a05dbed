// Feed parsing and cache conversion of the design tables. The sparse case spreads a fixed number
// of cells over rows far apart: its cost follows the cell count, not the grid it spans.
#include <benchmark/benchmark.h>

#include "game/sheets/SheetOps.h"
#include "tests/game/sheets/FeedDocs.h"

namespace {

using golf::ShopSheetTypes::Bundle;
using golf::ShopSheetTypes::SheetBundle;

// The document is built from the initialised sheet on the first call and kept for the whole run,
// and later calls get a reference to the same string.
const std::string& BundleFeed() {
    static const std::string doc = [] {
        SheetBundle sheet;
        sheet.Init();
        return golf::test::SheetFeed(sheet);
    }();
    return doc;
}

// The feed text is fetched before the loop, so building it is not timed. The table and the rows
// are created afresh in each pass, so their allocation and release count as part of the parse.
void BM_ParseBundleFeed(benchmark::State& state) {
    const std::string& doc = BundleFeed();
    for (auto _ : state) {
        golf::FeedTable table;
        std::string error;
        std::vector<std::shared_ptr<Bundle>> rows;
        bool ok = golf::ReadFeed(doc, table, error) && golf::ParseRows<Bundle>(table, rows, error);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseBundleFeed)->Unit(benchmark::kMillisecond);

void BM_ParseSparseFeed(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<golf::test::Cell> cells{{"A1", "int id"}, {"B1", "string name"}, {"C1", "string imagename"},
                                        {"D1", "eNum category"}};
    for (int r = 0; r < rows; ++r) {
        // Data starts at row 2, below the headers, with an equal gap between rows. For 64 rows the
        // gap is kMaxFeedRow / 65 and the last row is 2 + 63 gaps, which stays within the limit as
        // long as kMaxFeedRow is at least rows + 1. Column C is left without cells.
        std::string n = std::to_string(2 + r * (golf::kMaxFeedRow / (rows + 1)));
        cells.push_back({"A" + n, std::to_string(r)});
        cells.push_back({"B" + n, "name"});
        cells.push_back({"D" + n, "coin"});
    }
    const std::string doc = golf::test::FeedDocument(cells);
    for (auto _ : state) {
        golf::FeedTable table;
        std::string error;
        std::vector<std::shared_ptr<golf::ItemSheetTypes::CurrencyInfo>> parsed;
        bool ok = golf::ReadFeed(doc, table, error) && golf::ParseRows(table, parsed, error);
        benchmark::DoNotOptimize(ok);
    }
    // The fit runs against the number of cells, four headers plus three per row: 64 rows give 196.
    state.SetComplexityN(static_cast<int64_t>(cells.size()));
}
BENCHMARK(BM_ParseSparseFeed)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMicrosecond);

// The sheet hands out pointers, so the rows are copied into plain values once, before timing. Each
// pass then writes them to JSON text and reads that text back.
void BM_BundleCacheRoundTrip(benchmark::State& state) {
    SheetBundle sheet;
    sheet.Init();
    std::vector<Bundle> rows;
    for (const auto& r : *sheet.ToArray()) rows.push_back(*r);
    for (auto _ : state) {
        std::string text = golf::JsonHelper::ToJson(rows, true);
        std::string error;
        auto back = golf::detail::CacheRows<Bundle>(text, error);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_BundleCacheRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
