/*
 * Tests a catalog built from the game's tables, covering item ids, the string values in custom
 * data, bundle prices and contents, and random drops. The tests share one const catalog, so none
 * can change what another sees. They reach entries by string id with Find, by numeric row with
 * BundleByRow, or by walking Items. Numbers in custom data are compared as text, while prices and
 * bundled currencies are compared as integers.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "services/backend/Catalog.h"

namespace golf::backend {
namespace {

// Reads up to each separator in turn, so an empty string gives no parts and a trailing separator
// adds no empty one.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream ss(s);
    std::string p;
    while (std::getline(ss, p, sep)) parts.push_back(p);
    return parts;
}

const Catalog& Cat() {
    // Built on the first call and kept until the program ends, so pointers into it stay usable
    // across a whole test.
    static Catalog c = BuildCatalogFromTables();
    return c;
}

TEST(Catalog, ItemIdsFollowTheOneScheme) {
    const CatalogItem* ball = Cat().Find("Ball-T1-0001000");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->customData.at("DefaultBall"), "DefaultBall");
    EXPECT_EQ(Cat().DefaultBall(), "Ball-T1-0001000");
    EXPECT_EQ(Cat().DefaultDriver(), "Driver-T1-0001000");
    const CatalogItem* focus = Cat().Find("Ball-T3-0020004");
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->displayName, "FOCUS");
    EXPECT_EQ(focus->customData.at("CONCENTRATION"), "30");
    EXPECT_EQ(focus->customData.at("grade"), "t3");
    // 20000 is a driver, an avatar and a ball: three distinct catalog items.
    EXPECT_EQ(Cat().Find("Driver-T3-0020000")->displayName, "Breezy");
    EXPECT_EQ(Cat().Find("Avatar-T3-0020000")->displayName, "RONALD");
    EXPECT_EQ(Cat().Find("Ball-T3-0020000")->displayName, "PIERROT");
    for (const auto& item : Cat().Items())
        EXPECT_EQ(item.itemId.find(' '), std::string::npos) << item.itemId;
}

TEST(Catalog, CoinPacksSplitWithCoinAtTwoAndTheAmountAtFour) {
    int packs = 0;
    for (const auto& item : Cat().Items()) {
        if (!item.isBundle || item.itemClass != "currency") continue;
        // For example, "Bundle-Currency-COIN-0000003-25000-0000901" splits into six parts, with
        // "COIN" at index 2 and "25000" at index 4.
        auto parts = Split(item.itemId, '-');
        // Must be fatal, because the lines below index up to parts[4].
        ASSERT_GE(parts.size(), 5u) << item.itemId;
        const std::string code = parts[2] == "COIN" ? "GC" : "GJ";
        EXPECT_EQ(std::to_string(item.bundledCurrencies.at(code)), parts[4]) << item.itemId;
        // Parts 1 to 3 name the currency item itself.
        EXPECT_NE(Cat().Find(parts[1] + "-" + parts[2] + "-" + parts[3]), nullptr) << item.itemId;
        // Every currency bundle has its id checked above, but only those carrying this key count
        // towards the three.
        if (item.customData.count("COINCARD")) ++packs;
    }
    EXPECT_EQ(packs, 3);
    const CatalogItem* pack = Cat().BundleByRow(901);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->itemId, "Bundle-Currency-COIN-0000003-25000-0000901");
    EXPECT_EQ(pack->prices.at("GJ"), 500);
    EXPECT_EQ(pack->customData.at("imagename"), "Coin02,Coin02a");
}

TEST(Catalog, CustomDataCarriesTheKeysTheClientReads) {
    const CatalogItem* rookie = Cat().Find("Driver-T1-0001000");
    EXPECT_EQ(rookie->customData.at("maxupgradelevel"), "10");
    EXPECT_EQ(rookie->customData.at("upgradelevelcount-1"), "10");
    EXPECT_EQ(rookie->customData.at("upgradelevelcoin-9"), "51200");
    // The maximum level is 10, so there is no count key for level 10, while the distance key for
    // level 10 does exist.
    EXPECT_EQ(rookie->customData.count("upgradelevelcount-10"), 0u);
    EXPECT_EQ(rookie->customData.at("upgradeleveldistance-10"), "561");
    const CatalogItem* pack = Cat().BundleByRow(200);
    EXPECT_EQ(pack->customData.at("BALLCARD"), "1");
    EXPECT_EQ(pack->customData.at("BALLPOPUP"), "1-1");
    EXPECT_EQ(pack->bundledItems.size(), 10u);
    EXPECT_EQ(pack->prices.at("GC"), 2000);
    EXPECT_EQ(Cat().BundleByRow(5220)->customData.count("ADMOVIEREWARD-1-2"), 1u);
}

TEST(Catalog, EveryDropOutcomeIsInTheCatalogAndTheFreeBoxAlwaysGivesItsFixedLines) {
    // The fixed seed makes the generator's sequence the same on each run, and the same generator
    // carries on into the table rolls at the end.
    std::mt19937_64 rng(1);
    const CatalogItem* box = Cat().BundleByRow(2000);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 200; ++i) {
        // Reset for each roll, so every one of the 200 rolls must reach the exact totals by
        // itself, however its bundles divide them.
        int64_t jewels = 0, coins = 0;
        for (const CatalogItem* b : Cat().Roll(*box, rng)) {
            ASSERT_NE(b, nullptr);
            jewels += b->bundledCurrencies.count("GJ") ? b->bundledCurrencies.at("GJ") : 0;
            coins += b->bundledCurrencies.count("GC") ? b->bundledCurrencies.at("GC") : 0;
        }
        EXPECT_EQ(jewels, 7);
        EXPECT_EQ(coins, 400);
    }
    for (int table : {100, 101, 102, 201, 202, 203}) EXPECT_NE(Cat().RollTable(table, rng), nullptr);
}

}  // namespace
}  // namespace golf::backend
