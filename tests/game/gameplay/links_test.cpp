// The links a shot reads belong to the engine they were installed in.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "game/core/ItemDefine.h"
#include "game/gameplay/GameplayLinks.h"

using namespace golf;

namespace {
// Each stub hands back the value it was built with, so a read tells which installed link answered.
struct Round : IRoundLink {
    EGameType type;
    explicit Round(EGameType t) : type(t) {}
    EGameType GameType() const override { return type; }
};
struct Stats : IItemStats {
    std::string value;
    explicit Stats(std::string v) : value(std::move(v)) {}
    // Ignores item and key; the float read goes through this text, so "1.5" comes back as 1.5f.
    std::optional<std::string> GetCatalogCustomData(const std::string&, const std::string&) const override {
        return value;
    }
};
struct Source : PlayerItemSource {
    int fee;
    explicit Source(int f) : fee(f) {}
    int EntryFee(const std::string&) const override { return fee; }
};
}  // namespace

TEST(Links, TwoEnginesSideBySideEachReadTheirOwn) {
    engine::Engine a;
    // Built last, b is the current engine until a scope says otherwise.
    engine::Engine b;
    Round roundA(EGameType::AIPlay), roundB(EGameType::Multiplay);
    Stats statsA("1.5"), statsB("2.5");
    Source sourceA(100), sourceB(200);
    {
        // Makes a current up to the closing brace; the three installs land in a, and b is current
        // again afterwards.
        engine::EngineScope scope(a);
        // Install takes a plain pointer to a stack object, so the test keeps ownership.
        IRoundLink::Install(&roundA);
        IItemStats::Install(&statsA);
        PlayerItemSource::Install(&sourceA);
    }
    // b has only the defaults until it installs its own
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::None);
    EXPECT_EQ(IItemStats::Current().GetCatalogCustomDataFloat("driver", "k"), 0.0f);
    EXPECT_EQ(PlayerItemSource::Current().EntryFee("map"), 0);
    IRoundLink::Install(&roundB);
    IItemStats::Install(&statsB);
    PlayerItemSource::Install(&sourceB);

    struct Case {
        engine::Engine* engine;
        EGameType type;
        float stat;
        int fee;
    } cases[] = {{&a, EGameType::AIPlay, 1.5f, 100}, {&b, EGameType::Multiplay, 2.5f, 200}};
    for (const auto& c : cases) {
        engine::EngineScope scope(*c.engine);
        EXPECT_EQ(IRoundLink::Current().GameType(), c.type);
        EXPECT_EQ(IItemStats::Current().GetCatalogCustomDataFloat("driver", "k"), c.stat);
        EXPECT_EQ(PlayerItemSource::Current().EntryFee("map"), c.fee);
    }
    IRoundLink::Install(nullptr);  // back to b's default; a keeps its link
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::None);
    engine::EngineScope scope(a);
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::AIPlay);
}

TEST(Links, AScopedLinkPutsBackTheLinkItReplaced) {
    engine::Engine e;
    Round outer(EGameType::Singleplay), inner(EGameType::Tutorial);
    IRoundLink::Install(&outer);
    {
        ScopedRoundLink scoped(&inner);
        EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::Tutorial);
        {
            // A null scoped link gives the default, not the link around it.
            ScopedRoundLink none(nullptr);
            EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::None);
        }
        EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::Tutorial);
    }
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::Singleplay);
    // Compares the pointer, which a different link of the same type would not pass.
    EXPECT_EQ(IRoundLink::Installed(), &outer);
}

TEST(Links, AScopedLinkThatOutlivesItsEngineLeavesTheOthersAlone) {
    engine::Engine stays;
    Round kept(EGameType::Multiplay), gone(EGameType::AIPlay);
    IRoundLink::Install(&kept);
    auto ending = std::make_unique<engine::Engine>();
    // Installed while ending is the current engine, so it replaces nothing in stays.
    auto scoped = std::make_unique<ScopedRoundLink>(&gone);
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::AIPlay);
    // With the newer engine gone, stays is current again and its own link answers.
    ending.reset();
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::Multiplay);
    // Putting a null link back into whichever engine is current would leave stays with the
    // default, None, and the next check would fail.
    scoped.reset();  // its engine has ended: nothing to put back anywhere
    EXPECT_EQ(IRoundLink::Current().GameType(), EGameType::Multiplay);
}
