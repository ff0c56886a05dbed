// The three operations of every sheet: refresh from the spreadsheet feed, and save to / load
// from the sheet's JSON cache file. Each ends in exactly one answer (name, result): 1 done,
// -1 a download's time-out or a missing or unreadable cache file, -2 any other failure. A
// failed operation leaves the sheet's rows as they were.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "game/core/JsonHelper.h"
#include "game/sheets/FeedParser.h"
#include "game/sheets/FeedSettings.h"
#include "game/sheets/SheetLoader.h"
#include "game/sheets/VersionSheet.h"
#include "game/tables/ItemSheetTypes.h"
#include "game/tables/ShopSheetTypes.h"

namespace golf {

using SheetCallback = std::function<void(const std::string& name, int result)>;

namespace SheetResult {
inline constexpr int Done = 1;
inline constexpr int TimedOut = -1;  // also: no cache file
inline constexpr int Failed = -2;
}  // namespace SheetResult

template <class SheetT>
struct LoaderOf;
template <> struct LoaderOf<ShopSheetTypes::SheetBundle> { using type = ShopSheet_Loader; };
template <> struct LoaderOf<ShopSheetTypes::SheetDrop> { using type = ShopSheet_Loader; };
template <> struct LoaderOf<ItemSheetTypes::SheetDriverInfo> { using type = ItemSheet_Loader; };
template <> struct LoaderOf<ItemSheetTypes::SheetAvatarInfo> { using type = ItemSheet_Loader; };
template <> struct LoaderOf<ItemSheetTypes::SheetBallInfo> { using type = ItemSheet_Loader; };
template <> struct LoaderOf<ItemSheetTypes::SheetCurrencyInfo> { using type = ItemSheet_Loader; };
template <> struct LoaderOf<VersionSheetTypes::SheetVersion> { using type = VersionSheet_Loader; };

// Random() of a sheet drawn from the engine's random source: a row at an index in
// [0, Length()), or an empty handle (with a log line) when the sheet has no rows.
template <class SheetT>
typename SheetT::RowPtr RandomRow(const SheetT& sheet) {
    auto row = sheet.Random([](int low, int high) { return engine::Random::Range(low, high); });
    if (!row) engine::Log::Error(std::string("[Sheet] ") + SheetT::label + ": no row to draw, the sheet is empty");
    return row;
}

// "/" + label + ".bytes" in the folder `path`.
template <class SheetT>
std::string SheetCachePath(const std::string& path) {
    return path + "/" + SheetT::label + ".bytes";
}

namespace detail {

inline void Answer(const SheetCallback& cb, const std::string& name, int result) {
    if (cb) cb(name, result);
}

template <class SheetT>
std::string Tag() {
    return std::string("[SheetLoader] ") + SheetT::label + ": ";
}

// Parses an answer and replaces the sheet's rows only when every row could be read.
template <class SheetT>
void ParseLoaded(SheetT& sheet, const std::string& jsonData, engine::Ref<engine::GameObject> go,
                 const std::string& name, const SheetCallback& onCallLoaded) {
    using Row = typename SheetT::RowType;
    FeedTable table;
    std::string error;
    std::vector<std::shared_ptr<Row>> rows;
    if (!ReadFeed(jsonData, table, error) || !ParseRows<Row>(table, rows, error)) {
        engine::Log::Error(Tag<SheetT>() + "feed not used, rows unchanged: " + error);
        Answer(onCallLoaded, name, SheetResult::Failed);
        return;
    }
    for (const auto& cell : table.skippedCells)
        engine::Log::Warning(Tag<SheetT>() + "skipped the cell '" + cell + "'");
    const int loaded = static_cast<int>(rows.size());
    const int expected = sheet.Length();
    if (loaded != expected)
        engine::Log::Warning("Tablora: Row mismatch, loaded data contains " + std::to_string(loaded) +
                             " rows wheras the compiled code expects " + std::to_string(expected) + " rows");
    sheet.ReplaceRows(std::move(rows));
    if (go) engine::GameObject::Destroy(go.Get());
    Answer(onCallLoaded, name, SheetResult::Done);
}

template <class SheetT>
void OnRequestDone(SheetT& sheet, const engine::HttpResponse& request, engine::Ref<engine::GameObject> go,
                   const std::string& name, const SheetCallback& onCallLoaded) {
    using End = engine::HttpResponse::End;
    switch (request.end) {
        case End::TimedOut:
            engine::Log::Warning(Tag<SheetT>() + "download timed out");
            Answer(onCallLoaded, name, SheetResult::TimedOut);
            return;
        case End::Error:
            engine::Log::Warning(Tag<SheetT>() + "download failed: " + request.error);
            Answer(onCallLoaded, name, SheetResult::Failed);
            return;
        case End::Empty:
            engine::Log::Warning(Tag<SheetT>() + "download gave an empty answer");
            Answer(onCallLoaded, name, SheetResult::Failed);
            return;
        case End::Answer:
            ParseLoaded(sheet, request.text, go, name, onCallLoaded);
            return;
    }
}

template <class SheetT>
engine::Routine iCaroutineLoad(SheetT* sheet, engine::Ref<engine::GameObject> go, std::string name,
                               std::optional<std::string> url, float timeout, SheetCallback onCallLoaded) {
    if (!url) {
        Answer(onCallLoaded, name, SheetResult::Failed);
        co_return;
    }
    auto answer = std::make_shared<std::optional<engine::HttpResponse>>();
    engine::Http::Get(*url, timeout, [answer](const engine::HttpResponse& r) { *answer = r; });
    // A named awaiter: GCC 12 destroys temporaries of a co_await expression twice, which would
    // release captured handles early.
    engine::WaitUntil answered([state = answer.get()] { return state->has_value(); });
    co_await answered;
    OnRequestDone(*sheet, **answer, go, name, onCallLoaded);
}

// The rows of a cache file's text: an object whose "items" is a list of row records. Anything
// else (not JSON, no "items" list, a record of the wrong shape) yields nothing.
template <class Row>
std::optional<std::vector<Row>> CacheRows(const std::string& text, std::string& error) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto items = doc.find("items");
    if (items == doc.end() || !items->is_array()) {
        error = "no \"items\" list";
        return std::nullopt;
    }
    std::vector<Row> rows;
    rows.reserve(items->size());
    try {
        for (const auto& record : *items) rows.push_back(record.template get<Row>());
    } catch (const std::exception& e) {
        error = std::string("row ") + std::to_string(rows.size()) + ": " + e.what();
        return std::nullopt;
    }
    return rows;
}

}  // namespace detail

// Starts the refresh of the sheet from its worksheet and returns at once; the answer comes
// later on the main thread. Needs a running engine.
template <class SheetT>
void Reload(SheetT& sheet, const std::string& name, float timeout, SheetCallback onCallLoaded) {
    EnsureFeedDefaults();
    if (!engine::Engine::Current()) {
        engine::Log::Error(detail::Tag<SheetT>() + "no engine to run the download");
        detail::Answer(onCallLoaded, name, SheetResult::Failed);
        return;
    }
    engine::GameObject* go = engine::GameObject::Create(std::string(kLoaderPrefix) + SheetT::label);
    std::string error;
    auto url = FeedUrl(sheet.spreadsheetId, sheet.gId, error);
    if (!url) engine::Log::Error(detail::Tag<SheetT>() + error);
    auto routine = detail::iCaroutineLoad(&sheet, engine::Ref<engine::GameObject>(go), name, std::move(url), timeout,
                                          std::move(onCallLoaded));
    LoaderOf<SheetT>::type::Load(go, SheetT::idx, SheetT::label, std::move(routine));
}

// Writes the sheet's rows to its cache file in `path` (atomically) and answers before it
// returns: 1, or -2 when the file could not be written.
template <class SheetT>
void FileSave(SheetT& sheet, const std::string& name, const std::string& path, const SheetCallback& onCallLoaded) {
    EnsureFeedDefaults();
    using Row = typename SheetT::RowType;
    std::vector<Row> rows;
    auto array = sheet.ToArray();
    rows.reserve(array->size());
    for (const auto& row : *array) rows.push_back(row ? *row : Row{});
    const std::string file = SheetCachePath<SheetT>(path);
    if (!engine::File::WriteAllText(file, JsonHelper::ToJson(rows, true))) {
        engine::Log::Error(std::string("[SheetCache] ") + SheetT::label + ": cannot write '" + file + "'");
        detail::Answer(onCallLoaded, name, SheetResult::Failed);
        return;
    }
    detail::Answer(onCallLoaded, name, SheetResult::Done);
}

// Replaces the sheet's rows by those of its cache file in `path` and answers before it
// returns: 1, or -1 (rows unchanged) when the file is missing or cannot be read as rows.
template <class SheetT>
void FileLoad(SheetT& sheet, const std::string& name, const std::string& path, const SheetCallback& onCallLoaded) {
    EnsureFeedDefaults();
    using Row = typename SheetT::RowType;
    const std::string file = SheetCachePath<SheetT>(path);
    if (!engine::File::Exists(file)) {
        detail::Answer(onCallLoaded, name, SheetResult::TimedOut);
        return;
    }
    auto text = engine::File::ReadAllText(file);
    std::string error;
    auto rows = text ? detail::CacheRows<Row>(*text, error) : std::nullopt;
    if (!text) error = "cannot read the file";
    if (!rows) {
        engine::Log::Error(std::string("[SheetCache] ") + SheetT::label + ": '" + file +
                           "' is unreadable, treated as missing: " + error);
        detail::Answer(onCallLoaded, name, SheetResult::TimedOut);
        return;
    }
    typename SheetT::RowArray array;
    array.reserve(rows->size());
    for (auto& row : *rows) array.push_back(std::make_shared<Row>(std::move(row)));
    sheet.SetRows(std::move(array));
    detail::Answer(onCallLoaded, name, SheetResult::Done);
}

}  // namespace golf
