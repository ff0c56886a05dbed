/*
 * Checks several small services: seeded random numbers, tasks posted to the main thread, the log
 * switch, and files kept in the data folder. The log switch and the folder path are set through
 * static calls that outlast a single object, so the log test turns output back on when it is done.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "tests/common/ScratchDir.h"

using namespace engine;

TEST(Random, SeededStreamsRepeatAndStayInRange) {
    RandomSource a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(3, 9);
        EXPECT_EQ(x, b.Range(3, 9));
        EXPECT_GE(x, 3);
        // Whole numbers leave out the upper bound, while the check on fractions below lets the
        // upper bound itself occur.
        EXPECT_LT(x, 9);
        float f = a.Range(-2.0f, 5.0f);
        // The result is dropped on purpose. Both sources must make the same draws in the same
        // order, or the comparison in the next round would fail.
        b.Range(-2.0f, 5.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 5.0f);
        EXPECT_LE(a.InsideUnitSphere().SqrMagnitude(), 1.0f);
        b.InsideUnitSphere();
    }
    EXPECT_EQ(a.Range(4, 4), 4);  // an empty range gives its lower bound
    Random::InitState(11);
    float v1 = Random::Value();
    Random::InitState(11);
    EXPECT_EQ(v1, Random::Value());
}

TEST(MainThreadQueue, TasksFromWorkersRunInTheNextFrame) {
    Engine engine;
    MainThreadQueue::Clear();
    std::thread::id mainId = std::this_thread::get_id(), ranOn;
    int ran = 0;
    std::thread worker([&] { MainThreadQueue::Post([&] { ++ran; ranOn = std::this_thread::get_id(); }); });
    worker.join();
    // Posting alone runs nothing, not even on the worker; the step below runs the task on the
    // thread that calls it.
    EXPECT_EQ(ran, 0);
    engine.Step(0.016f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranOn, mainId);
}

TEST(Log, SwitchSilencesOutputButCapturesStillSeeLines) {
    // Opened before the line is written, since it is meant to see that line although output is
    // off.
    LogCapture cap;
    Log::SetEnabled(false);
    Log::Info("[Test] quiet line");
    Log::SetEnabled(true);
    EXPECT_TRUE(cap.Contains("[Test] quiet line"));
    EXPECT_TRUE(Log::Enabled());
}

TEST(Files, AtomicWriteReadAndDeviceIdKeptInTheDataFolder) {
    const golf::test::ScratchDir scratch("golf-files");
    const auto dir = scratch.Path() / "data";
    DataFolder::SetPath(dir.string());
    std::string path = DataFolder::File("/Some.bytes");
    // The name brings its own slash, so the path has a single one between folder and file.
    EXPECT_EQ(path, dir.string() + "/Some.bytes");
    EXPECT_FALSE(File::Exists(path));
    EXPECT_FALSE(File::ReadAllText(path).has_value());
    ASSERT_TRUE(File::WriteAllText(path, "first"));
    ASSERT_TRUE(File::WriteAllText(path, "second"));
    EXPECT_EQ(File::ReadAllText(path).value(), "second");
    // no temporary file is left behind
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    Device::Reset();
    std::string id = Device::DeviceId();
    EXPECT_EQ(id.size(), 16u);
    // Makes the next call look the id up again instead of using one held in memory, so an equal id
    // must have come from the file.
    Device::Reset();
    EXPECT_EQ(Device::DeviceId(), id);  // read back from the folder
    // A stored text that is not in the form of an id must be replaced, not returned.
    File::WriteAllText(DataFolder::File("/device.id"), "not-an-id");
    Device::Reset();
    EXPECT_NE(Device::DeviceId(), "not-an-id");
}
