// The built-in tables at the positions and with the properties the design data promises.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

#include "game/tables/ItemSheet.h"
#include "game/tables/ShopSheet.h"

namespace golf {
namespace {

using ShopSheetTypes::Bundle;
using ShopSheetTypes::Drop;
using namespace ItemSheetTypes;

// Both accessors hand out references into the ShopSheet singleton, so the tests share one set of
// rows and any write through the singleton is seen by tests that run later in the same process.
const ShopSheetTypes::SheetBundle& Bundles() { return ShopSheet::Instance().bundle; }
const ShopSheetTypes::SheetDrop& Drops() { return ShopSheet::Instance().drop; }

// Throws on an unknown id, which gtest reports as a failure of the calling test with the id in the
// message, instead of dereferencing an empty result. The returned reference is valid for as long
// as the table holds the row.
const Bundle& BundleById(int id) {
    auto row = FindById(Bundles(), id);
    if (!row) throw std::runtime_error("no bundle " + std::to_string(id));
    return *row;
}

// The size test has to come first: the subtraction is unsigned, so a tail longer than s would wrap
// to a huge position and compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(BundleTable, IdsAtNamedPositions) {
    // An assertion that stops the test, because the positions below run up to 278 and a shorter
    // table would be indexed past its end.
    ASSERT_EQ(Bundles().Length(), 279);
    // The pairs mostly mark where a run of ids begins or ends, so an inserted or dropped row shows
    // up as a shift. For example ids 0 to 5 fill positions 0 to 5, and position 6 jumps to 100.
    const std::map<int, int> idAt{{0, 0}, {5, 5}, {6, 100}, {11, 105}, {12, 200}, {38, 317}, {39, 400},
                                  {74, 805}, {75, 900}, {77, 902}, {78, 2000}, {234, 5555}, {235, 10000},
                                  {239, 10010}, {251, 10130}, {252, 10011}, {264, 10131}, {265, 20000},
                                  {278, 20013}};
    for (auto [position, id] : idAt) EXPECT_EQ(Bundles()[position].id, id) << "position " << position;
}

// Order and uniqueness are checked separately: the comparison of neighbours finds descents, the
// set finds repeats anywhere in the table.
TEST(BundleTable, IdsDistinctAndAscendExceptOnce) {
    std::set<int> ids;
    std::vector<int> stepsDown;
    for (int i = 0; i < Bundles().Length(); ++i) {
        ids.insert(Bundles()[i].id);
        if (i > 0 && Bundles()[i].id < Bundles()[i - 1].id) stepsDown.push_back(i);
    }
    // As many distinct ids as rows means no id occurs twice, so a lookup by id has one possible
    // answer.
    EXPECT_EQ(ids.size(), 279u);
    // The single descent is from 10130 at position 251 to 10011 at position 252. Because of it the
    // table as a whole is not sorted, and a binary search by id could miss rows.
    ASSERT_EQ(stepsDown, std::vector<int>{252});
    EXPECT_EQ(Bundles()[251].id, 10130);
}

// The parallel lists of a bundle may differ in length, so code that walks them together has to
// stop at the shortest. Bundle 2000 has 7 categories and 7 ids but 8 counts; bundle 4001 has 7
// categories but 6 ids and 6 counts.
TEST(BundleTable, UnevenListsAreKept) {
    const Bundle& freeBox = BundleById(2000);
    EXPECT_EQ(freeBox.itemcategory.size(), 7u);
    EXPECT_EQ(freeBox.itemid, (std::vector<int32_t>{300, 301, 302, 303, 304, 305, 306}));
    EXPECT_EQ(freeBox.count.size(), 8u);
    for (int id : {4001, 4002, 4003, 4401, 4402, 4403, 4801, 4802, 4803}) {
        const Bundle& box = BundleById(id);
        EXPECT_EQ(box.itemcategory.size(), 7u) << id;
        EXPECT_EQ(box.itemid.size(), 6u) << id;
        EXPECT_EQ(box.count.size(), 6u) << id;
    }
    EXPECT_EQ(BundleById(4001).itemid, (std::vector<int32_t>{600, 602, 605, 606, 607, 608}));
    // The neighbouring box 4000 has six categories, so the extra seventh belongs to the listed
    // boxes and is not a rule for the whole range.
    EXPECT_EQ(BundleById(4000).itemcategory.size(), 6u);
}

TEST(BundleTable, NamesContentAndShownAmounts) {
    for (int i = 0; i < Bundles().Length(); ++i) {
        const Bundle& b = Bundles()[i];
        EXPECT_EQ(b.name, i <= 5 ? "NONE" : "") << b.id;
        EXPECT_EQ(b.content, "") << b.id;
        // The row's category and its item categories are separate enum types, so they are compared
        // as numbers. This holds only while both enums give the same number to the same kind.
        for (auto kind : b.itemcategory) EXPECT_EQ(static_cast<int>(kind), static_cast<int>(b.category)) << b.id;
        // Keys and values form pairs by index, so the two lists need equal length.
        EXPECT_EQ(b.customkey.size(), b.customvalue.size()) << b.id;
        // Positions 0 to 5 hold ids 0 to 5, the rows named NONE, and they carry no price.
        if (i <= 5) {
            EXPECT_EQ(b.pricetype, Bundle::ePricetype::none);
            EXPECT_EQ(b.pricevalue, "0");
        }
    }
    EXPECT_EQ(Bundles()[0].uicount, 0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Bundles()[i].uicount, 1);
    // The desc is a label and not the amount: it ends in 70 while count holds 150, so a payout has
    // to be read from count.
    const Bundle& coin70 = BundleById(4006);
    EXPECT_EQ(coin70.desc, "MovingBalloon-Reward-Coin-70");
    EXPECT_EQ(coin70.count, std::vector<int32_t>{150});
}

TEST(BundleTable, CurrencyOneOnlyInRowOneAndNoDefaultBall) {
    for (const auto& b : *Bundles().ToArray()) {
        // The bound is the shorter list because categories can outnumber ids; for bundle 4001,
        // with 7 and 6, six pairs are compared and the seventh category is left out.
        for (size_t k = 0; k < std::min(b->itemcategory.size(), b->itemid.size()); ++k) {
            if (b->itemcategory[k] == Bundle::eItemcategory::currency && b->itemid[k] == 1) {
                EXPECT_EQ(b->id, 1);
            }
            // Ball 1000 is the row tagged DefaultBall in the ball table, so no bundle may hand it
            // out.
            if (b->itemcategory[k] == Bundle::eItemcategory::ball) {
                EXPECT_NE(b->itemid[k], 1000) << b->id;
            }
        }
    }
}

// Spot checks of sample rows from several id ranges, covering the fields in which those ranges
// differ: custom pairs, price type, image names, desc and list lengths.
TEST(BundleTable, OfferFamilies) {
    const Bundle& pack = BundleById(200);
    // Read by index, these two lists say BallPopup is 1-1 and BallCard is 1.
    EXPECT_EQ(pack.customkey, (std::vector<std::string>{"BallPopup", "BallCard"}));
    EXPECT_EQ(pack.customvalue, (std::vector<std::string>{"1-1", "1"}));
    EXPECT_EQ(BundleById(317).customvalue, std::vector<std::string>{"9-3"});
    EXPECT_EQ(BundleById(317).pricetype, Bundle::ePricetype::jewelry);
    // One string can name two images, separated by a comma without a space.
    EXPECT_EQ(BundleById(900).imagename, "Coin01,Coin01a");
    EXPECT_EQ(BundleById(902).count, std::vector<int32_t>{60000});
    EXPECT_EQ(BundleById(105).desc, "Avatar-3-Slot");
    EXPECT_EQ(BundleById(100).desc, "Avatar-1-Slot, Avatar-2-Slot, Avatar-3-Slot");
    // The ad reward tag sits in customkey here and in 5268 and 5280, but in customvalue for 5245,
    // so a search through one list alone does not find them all.
    EXPECT_EQ(BundleById(5226).customkey, std::vector<std::string>{"AdMovieReward-1-8"});
    EXPECT_EQ(BundleById(5245).customvalue, std::vector<std::string>{"AdMovieReward-2-7"});
    EXPECT_EQ(BundleById(5268).customkey, std::vector<std::string>{"AdMovieReward-3-10"});
    EXPECT_EQ(BundleById(5280).customkey, std::vector<std::string>{"AdMovieReward-4-2"});
    EXPECT_EQ(BundleById(5300).itemid.size(), 12u);
    EXPECT_EQ(BundleById(20013).itemid.size(), 24u);
}

// The slots named in an avatar or driver offer's desc are exactly the slots whose drop table
// lists that bundle.
TEST(BundleTable, OfferSlotsMatchSlotDropTables) {
    // Maps a bundle id to the names of the slot tables that list it, the reverse of how the drop
    // tables are stored.
    std::map<int, std::set<std::string>> slotsListing;
    // Positions 1 to 6 are the three avatar and three driver slot tables. Their item ids are
    // strings, hence the conversion to int.
    for (int i = 1; i <= 6; ++i)
        for (const auto& id : Drops()[i].itemid) slotsListing[std::stoi(id)].insert(Drops()[i].name);
    for (const auto& b : *Bundles().ToArray()) {
        if (b->category != Bundle::eCategory::avatar && b->category != Bundle::eCategory::driver) continue;
        // The comparison covers ids 100 to 805; avatar and driver bundles outside that range are
        // skipped.
        if (b->id < 100 || b->id > 805) continue;
        std::set<std::string> named;
        // Splits desc at commas and strips the leading blanks of each piece. Bundle 100 gives
        // three names, bundle 105 only Avatar-3-Slot. A piece made of blanks alone would make
        // substr throw and fail the test.
        std::stringstream desc(b->desc);
        std::string slot;
        while (std::getline(desc, slot, ',')) named.insert(slot.substr(slot.find_first_not_of(' ')));
        // Sets are compared, so the order of names in desc does not matter. A bundle that no slot
        // lists gets an empty set from the map's operator[], which then differs from any named
        // slot.
        EXPECT_EQ(named, slotsListing[b->id]) << b->id;
    }
}

// Thirteen card rows start at position 239 and their coin rows follow at 252 in the same driver
// order, so row k of one block belongs to row k of the other. Inserting a row in either block
// breaks the pairing.
TEST(BundleTable, TestCoinRowsPayTheirDriversUpgrades) {
    for (int k = 0; k < 13; ++k) {
        const Bundle& cards = Bundles()[239 + k];
        const Bundle& coins = Bundles()[252 + k];
        // The ids interleave although the rows do not: 10010 pairs with 10011 and 10130 with
        // 10131.
        EXPECT_EQ(coins.id, cards.id + 1);
        // The first item of the card row is the driver's id; the assertion below keeps a missing
        // driver from being dereferenced.
        auto driver = FindById(ItemSheet::Instance().driverInfo, cards.itemid.at(0));
        ASSERT_TRUE(driver);
        // The coin row has to pay exactly the sum of all upgrade steps. A list of 20000, 40000,
        // 80000 and 160000, for example, calls for 300000.
        int sum = std::accumulate(driver->upgradelevelcoin.begin(), driver->upgradelevelcoin.end(), 0);
        EXPECT_EQ(coins.count.at(0), sum) << coins.id;
    }
    EXPECT_EQ(BundleById(10010).count, std::vector<int32_t>{5851});
    EXPECT_EQ(BundleById(10130).count, std::vector<int32_t>{43});
}

TEST(DropTable, IdsAtNamedPositions) {
    ASSERT_EQ(Drops().Length(), 123);
    // Row 0 is a placeholder with count 0 and weight 0, which is why the checks on the other drop
    // rows start at position 1 or skip id 0.
    const Drop& none = Drops()[0];
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.name, "NONE");
    EXPECT_EQ(none.itemidname, "");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.itemid, std::vector<std::string>{"0"});
    EXPECT_EQ(none.dropitemweight, std::vector<int32_t>{0});
    // Weights 30 and 70 add up to 100, so entry 350 stands for 30 chances in 100 and entry 1 for
    // the remaining 70.
    EXPECT_EQ(Drops()[10].id, 303);
    EXPECT_EQ(Drops()[10].itemid, (std::vector<std::string>{"350", "1"}));
    EXPECT_EQ(Drops()[10].dropitemweight, (std::vector<int32_t>{30, 70}));
    // The drop table makes the same step down as the bundle table, from 10130 to 10011, so it is
    // not sorted by id either.
    EXPECT_EQ(Drops()[109].id, 10130);
    EXPECT_EQ(Drops()[110].id, 10011);
    EXPECT_EQ(Drops()[122].id, 10131);
    EXPECT_EQ(Drops()[122].name, "Test29");
    // Kept as the sheet writes it, although its neighbours say "-4-".
    EXPECT_EQ(FindById(Drops(), 751)->name, "DesertHighway-Reward-1-Driver-T2(100%)");
}

TEST(DropTable, ChanceAndCertainTablesFollowTheirNames) {
    std::set<int> ids;
    for (int i = 1; i < Drops().Length(); ++i) {
        const Drop& d = Drops()[i];
        ids.insert(d.id);
        EXPECT_EQ(d.count, 1) << d.id;
        // These two assertions come before the indexing below, which uses one index for all three
        // lists.
        ASSERT_EQ(d.itemcategory.size(), d.itemid.size()) << d.id;
        ASSERT_EQ(d.itemid.size(), d.dropitemweight.size()) << d.id;
        // The last parenthesis is taken, so an earlier one in the name does no harm. Names without
        // a closing percentage get only the checks above.
        auto open = d.name.rfind('(');
        if (open == std::string::npos || !EndsWith(d.name, "%)")) continue;
        // The conversion stops at the percent sign, so "100%)" reads as 100.
        int percent = std::stoi(d.name.substr(open + 1));
        // A chance table has two entries: a further drop table weighted with the percentage, and
        // bundle 1, one of the rows named NONE, with the rest. At 30 percent the weights must be
        // 30 and 70.
        if (percent < 100) {
            ASSERT_EQ(d.itemid.size(), 2u) << d.id;
            EXPECT_EQ(d.itemcategory[0], Drop::eItemcategory::drop);
            EXPECT_EQ(d.dropitemweight[0], percent);
            EXPECT_EQ(d.itemcategory[1], Drop::eItemcategory::bundle);
            EXPECT_EQ(d.itemid[1], "1");
            EXPECT_EQ(d.dropitemweight[1], 100 - percent);
        } else {
            // A certain table has no entry for bundle 1, and its equal weights of 1 make each
            // entry as likely as the next.
            for (size_t k = 0; k < d.itemid.size(); ++k) {
                EXPECT_NE(d.itemid[k], "1") << d.id;
                EXPECT_EQ(d.dropitemweight[k], 1) << d.id;
            }
        }
    }
    // 123 rows less the placeholder leave 122 distinct ids.
    EXPECT_EQ(ids.size(), 122u);
}

// Follows each entry to its target. A drop may point to another drop, but that inner one must hold
// only bundles, so resolving a drop ends after two tables and cannot run in a circle.
TEST(DropTable, EntriesNameExistingRowsAtMostTwoDeep) {
    for (const auto& d : *Drops().ToArray()) {
        if (d->id == 0) continue;
        for (size_t k = 0; k < d->itemid.size(); ++k) {
            int target = std::stoi(d->itemid[k]);
            if (d->itemcategory[k] == Drop::eItemcategory::bundle) {
                EXPECT_TRUE(FindById(Bundles(), target)) << d->id << " -> bundle " << target;
            } else {
                auto inner = FindById(Drops(), target);
                ASSERT_TRUE(inner) << d->id << " -> drop " << target;
                // The chance is spent in the outer table; the inner one has to be a certain table.
                EXPECT_TRUE(EndsWith(inner->name, "(100%)")) << inner->name;
                for (auto kind : inner->itemcategory) EXPECT_EQ(kind, Drop::eItemcategory::bundle);
            }
        }
    }
}

TEST(DropTable, SlotTableWeights) {
    // The totals differ from slot to slot, so a weight is a share of its own table's sum and not a
    // percentage. A weight of 1 is one in 5 for Avatar-1-Slot but one in 1000 for Driver-3-Slot.
    const std::map<std::string, int> total{{"Avatar-1-Slot", 5}, {"Avatar-2-Slot", 5}, {"Avatar-3-Slot", 6},
                                           {"Driver-1-Slot", 100}, {"Driver-2-Slot", 100},
                                           {"Driver-3-Slot", 1000}};
    for (int i = 1; i <= 6; ++i) {
        const Drop& d = Drops()[i];
        EXPECT_EQ(std::accumulate(d.dropitemweight.begin(), d.dropitemweight.end(), 0), total.at(d.name));
        std::string group = d.name;
        // Removing the dashes turns Avatar-1-Slot into Avatar1Slot, the form itemidname must have.
        std::erase(group, '-');
        EXPECT_EQ(d.itemidname, group);
    }
}

TEST(ItemTables, CountsAndNamedRows) {
    const ItemSheet& items = ItemSheet::Instance();
    // The counts include the NONE row at position 0, so there are 13 real drivers, 6 avatars and
    // 10 balls.
    ASSERT_EQ(items.driverInfo.Length(), 14);
    ASSERT_EQ(items.avatarInfo.Length(), 7);
    ASSERT_EQ(items.ballInfo.Length(), 11);
    ASSERT_EQ(items.currencyInfo.Length(), 4);
    EXPECT_EQ(items.driverInfo[13].name, "Nitro");
    EXPECT_EQ(items.avatarInfo[6].name, "MULLIN");
    EXPECT_EQ(items.ballInfo[10].name, "MONSTER");
    EXPECT_EQ(items.currencyInfo[3].name, "Coin");
    EXPECT_EQ(items.currencyInfo[2].imagename, "Jewelry");
    EXPECT_EQ(items.currencyInfo[1].name, "None");
    // One id, three different items.
    EXPECT_EQ(FindById(items.driverInfo, 20000)->name, "Breezy");
    EXPECT_EQ(FindById(items.avatarInfo, 20000)->name, "RONALD");
    EXPECT_EQ(FindById(items.ballInfo, 20000)->name, "PIERROT");
    // Ids are unique only within a table, and the grade enums are separate types, so the same id
    // yields grade 1 as an avatar and 3 as a driver.
    EXPECT_EQ(static_cast<int>(FindById(items.avatarInfo, 20000)->grade), 1);
    EXPECT_EQ(static_cast<int>(FindById(items.driverInfo, 20000)->grade), 3);
    // The name keeps its trailing blank while imagename has none, so an exact match on one does
    // not work for the other.
    EXPECT_EQ(FindById(items.ballInfo, 20001)->name, "HOTCHILI ");
    EXPECT_EQ(FindById(items.ballInfo, 20001)->imagename, "HOTCHILI");
    EXPECT_EQ(FindById(items.ballInfo, 20002)->desc, "Wind is no match to GHOST. ");
    EXPECT_EQ(FindById(items.ballInfo, 1000)->imagename, "GolfBall");
    // The default mark is in customkey for the ball but in customvalue for the driver.
    EXPECT_EQ(FindById(items.ballInfo, 1000)->customkey, std::vector<std::string>{"DefaultBall"});
    EXPECT_EQ(FindById(items.driverInfo, 1000)->customvalue, std::vector<std::string>{"DefaultDriver"});
    for (const auto& sheetName : {items.driverInfo[0].name, items.avatarInfo[0].name, items.ballInfo[0].name,
                                  items.currencyInfo[0].name})
        EXPECT_EQ(sheetName, "NONE");
}

TEST(ItemTables, DriverUpgradeListsAndDistances) {
    // Growth of the distance per upgrade level, by grade.
    const std::map<DriverInfo::eGrade, double> factor{{DriverInfo::eGrade::t1, 1.03}, {DriverInfo::eGrade::t2, 1.035},
                                                      {DriverInfo::eGrade::t3, 1.04}, {DriverInfo::eGrade::t4, 1.045},
                                                      {DriverInfo::eGrade::t5, 1.05}};
    const auto& drivers = ItemSheet::Instance().driverInfo;
    for (int i = 1; i < drivers.Length(); ++i) {
        const DriverInfo& d = drivers[i];
        // Upgrades lie between levels, so counts and coins have one entry fewer than there are
        // levels, while distances have one for each level. The first real driver has 9 counts for
        // 10 distances.
        EXPECT_EQ(d.upgradelevelcount.size(), static_cast<size_t>(d.maxupgradelevel - 1)) << d.name;
        EXPECT_EQ(d.upgradelevelcoin.size(), static_cast<size_t>(d.maxupgradelevel - 1)) << d.name;
        ASSERT_EQ(d.upgradeleveldistance.size(), static_cast<size_t>(d.maxupgradelevel)) << d.name;
        EXPECT_EQ(d.imagename, d.name);
        EXPECT_EQ(d.maxcount, 999);
        EXPECT_EQ(d.stattype, (std::vector<DriverInfo::eStattype>{DriverInfo::eStattype::wind,
                                                                   DriverInfo::eStattype::distance,
                                                                   DriverInfo::eStattype::concentration}));
        // Each level grows from the already rounded level before it, with halves rounded up. A
        // distance of 200 at factor 1.03 would give 206, then 212.18, kept as 212; computing from
        // the first level instead can drift from the table.
        for (size_t k = 1; k < d.upgradeleveldistance.size(); ++k)
            EXPECT_EQ(d.upgradeleveldistance[k],
                      std::floor(d.upgradeleveldistance[k - 1] * factor.at(d.grade) + 0.5))
                << d.name << " level " << k + 1;
    }
    EXPECT_EQ(drivers[1].upgradelevelcount.size(), 9u);
    EXPECT_EQ(drivers[1].upgradeleveldistance.size(), 10u);
    EXPECT_EQ(drivers[13].upgradelevelcoin, (std::vector<int32_t>{20000, 40000, 80000, 160000}));
    EXPECT_EQ(drivers[0].upgradelevelcount, std::vector<int32_t>{0});
    EXPECT_EQ(drivers[0].stattype, std::vector<DriverInfo::eStattype>{DriverInfo::eStattype::none});
}

TEST(ItemTables, EveryRealRowListsAllStatsOfItsClass) {
    const auto& items = ItemSheet::Instance();
    for (int i = 1; i < items.avatarInfo.Length(); ++i) {
        EXPECT_EQ(items.avatarInfo[i].stattype.size(), 5u);
        EXPECT_EQ(items.avatarInfo[i].statvalue.size(), 5u);
        EXPECT_EQ(items.avatarInfo[i].maxcount, 1);
        EXPECT_EQ(items.avatarInfo[i].category, AvatarInfo::eCategory::avatar);
    }
    for (int i = 1; i < items.ballInfo.Length(); ++i) {
        // Values line up with stat types by index, so with bunkerignore last, the 60 at the end of
        // ball 20003's list is its bunkerignore value.
        EXPECT_EQ(items.ballInfo[i].stattype.back(), BallInfo::eStattype::bunkerignore);
        EXPECT_EQ(items.ballInfo[i].statvalue.size(), 5u);
    }
    EXPECT_EQ(FindById(items.avatarInfo, 20002)->statvalue, (std::vector<float>{0, 0, 20, 10, 5}));
    EXPECT_EQ(FindById(items.ballInfo, 20003)->statvalue, (std::vector<float>{0, 0, 0, 0, 60}));
}

TEST(Containers, SetSpreadsheetIdTakesOneIdPerMember) {
    ShopSheet& shop = ShopSheet::Instance();
    // Has to be a copy, since a reference would follow the member and the comparison after the
    // rejected call would prove nothing.
    const std::string oldKey = shop.bundle.spreadsheetId;
    // A list of the wrong length is refused as a whole, and the key stays as it was. ShopSheet
    // accepts three ids and ItemSheet four, handed out in member order.
    EXPECT_FALSE(shop.SetSpreadsheetId("short", {"g1"}));
    EXPECT_EQ(shop.bundle.spreadsheetId, oldKey);
    // The new key and ids stay in the singletons after this test, so other tests must not rely on
    // the earlier ones.
    ASSERT_TRUE(shop.SetSpreadsheetId("key", {"g1", "g2", "g3"}));
    EXPECT_EQ(shop.bundle.spreadsheetId, "key");
    EXPECT_EQ(shop.drop.spreadsheetId, "key");
    EXPECT_EQ(shop.bundle.gId, "g1");
    EXPECT_EQ(shop.drop.gId, "g2");
    ItemSheet& items = ItemSheet::Instance();
    EXPECT_FALSE(items.SetSpreadsheetId("k", {"a", "b", "c"}));
    ASSERT_TRUE(items.SetSpreadsheetId("k", {"a", "b", "c", "d"}));
    EXPECT_EQ(items.currencyInfo.gId, "d");
    EXPECT_EQ(items.driverInfo.gId, "a");
}

TEST(Containers, LabelsAreTypeWordAndColumnName) {
    EXPECT_EQ(Bundles().labels.size(), 14u);
    // A list column carries brackets after its type word, a single value does not, and enum
    // columns all use the word eNum.
    EXPECT_EQ(Bundles().labels[1], "eNum[] itemcategory");
    EXPECT_EQ(Drops().labels[2], "string[] itemid");
    EXPECT_EQ(ItemSheet::Instance().driverInfo.labels[6], "float[] upgradeleveldistance");
    EXPECT_EQ(ItemSheet::Instance().avatarInfo.labels.size(), 8u);
    EXPECT_EQ(ItemSheet::Instance().ballInfo.labels.size(), 10u);
    EXPECT_EQ(ItemSheet::Instance().currencyInfo.labels.back(), "eNum category");
    EXPECT_EQ(Bundles().updated, (SheetDateTime{2019, 5, 9, 9, 36, 25}));
    EXPECT_EQ(ItemSheet::Instance().ballInfo.updated, (SheetDateTime{2019, 4, 11, 7, 27, 1}));
}

TEST(Containers, InitBuildsEqualRowsAsNewObjects) {
    ShopSheetTypes::SheetDrop fresh;
    EXPECT_EQ(fresh.Length(), 123);
    // Before Init the length is already 123 although no row object exists, so Length alone does
    // not tell whether rows can be read.
    EXPECT_FALSE(fresh.Item(0));
    fresh.Init();
    // Holds on to the old row across the second Init. While it lives, the new row cannot get the
    // same address, so the pointers must differ although the contents are equal.
    auto first = fresh.Item(5);
    fresh.Init();
    EXPECT_NE(first, fresh.Item(5));
    EXPECT_EQ(*first, fresh[5]);
}

}  // namespace
}  // namespace golf
