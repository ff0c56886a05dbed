#pragma once
// Catalog rows and owned items written by hand, for the shop tests that set a catalog and an
// inventory without a backend.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"

namespace golf::test {

using Catalog = engine::backend::CatalogItem;
using Instance = engine::backend::ItemInstance;

// A catalog row named `name`, or its id.
inline Catalog Item(const std::string& id, const std::string& cls, const std::string& customData = "{}",
                    const std::string& name = "") {
    Catalog c;
    c.ItemId = id;
    c.ItemClass = cls;
    c.DisplayName = name.empty() ? id : name;
    c.CustomData = customData;
    return c;
}

// A bundle of items and currencies, sold at `prices`.
inline Catalog Bundle(const std::string& id, const std::string& cls, std::vector<std::string> items,
                      std::map<std::string, int64_t> currencies = {}, std::map<std::string, int64_t> prices = {},
                      const std::string& customData = "{}", const std::string& name = "") {
    Catalog c = Item(id, cls, customData, name);
    c.Bundle = engine::backend::CatalogBundle{};
    c.Bundle->BundledItems = std::move(items);
    c.Bundle->BundledVirtualCurrencies = std::move(currencies);
    c.VirtualCurrencyPrices = std::move(prices);
    return c;
}

// One owned item with `uses` left and, when given, its upgrade level.
inline Instance Owned(const std::string& id, const std::string& cls, std::optional<int64_t> uses,
                      const std::string& level = "") {
    Instance i;
    i.ItemId = id;
    i.ItemInstanceId = id + "-1";
    i.ItemClass = cls;
    i.DisplayName = id;
    i.RemainingUses = uses;
    if (!level.empty()) i.CustomData["upgradelevel"] = level;
    return i;
}

}  // namespace golf::test
