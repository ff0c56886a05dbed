/*
 * Tests login from end to end, with a real backend process and a real client process that share
 * nothing but the network. Each test has its own directory, holding the backend's database and one
 * data directory per pretended device; running the client again with the same data directory means
 * the same device coming back with its saved login. Most checks read the last JSON line and the
 * exit code, which is 0 when home is reached and 3 when the client stops at a popup. Where the
 * player has to act on a popup or a menu, a scripted client takes tap and wait commands one at a
 * time, so the test can also restart the backend in between.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/integration/account/AccountProcesses.h"

using namespace golf::account::test;

namespace {

class AccountIT : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test and emptied first, so no database or saved login from an
        // earlier run can change the outcome.
        dir = TestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Arguments for a run that ends at home or at the first stop. `data` names the device's
    // directory: "phone" twice is one device, another name is a new one.
    std::vector<std::string> Until(const Backend& b, const std::string& data, std::vector<std::string> extra = {}) {
        std::vector<std::string> a = {"--until", "home", "--backend", b.Address(), "--data-dir", (dir / data).string(),
                                      "--timeout", "20"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    std::filesystem::path dir;
};

TEST_F(AccountIT, GuestReachesHomeThenLogsInAgainToTheSameAccount) {
    Backend b((dir / "b.db").string());
    // Without a port there is no backend to talk to, so the test ends here rather than in a
    // confusing client error.
    ASSERT_GT(b.Port(), 0);
    auto first = RunClient(Until(b, "phone", {"--login", "guest"}));
    ASSERT_EQ(first.exitCode, 0) << first.Last().dump();
    auto j = first.Last();
    EXPECT_EQ(j["home"], true);
    EXPECT_TRUE(j["stop"].is_null());
    EXPECT_EQ(j["login"], "guest");
    EXPECT_EQ(j["coin"], 3000);
    EXPECT_EQ(j["jewelry"], 50);
    EXPECT_EQ(j["versionKey"], "1.0.0-1-g");
    EXPECT_EQ(j["catalogVersion"], "v1");
    EXPECT_EQ(j["matchVersion"], "m1");
    EXPECT_FALSE(j["equipped"]["driver"].get<std::string>().empty());
    EXPECT_EQ(j["rewardBoxes"].size(), 4u);
    std::string name = j["name"];
    // rfind from position 0 can match only at the start, so this means "begins with Guest".
    EXPECT_EQ(name.rfind("Guest", 0), 0u);
    std::ifstream f(dir / "phone" / "LoginInfo.bytes");
    std::string saved((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Compared byte for byte, so key order and spacing count too. The type is 3 for a guest; the
    // social test sees 1 and the platform login 2.
    EXPECT_EQ(saved, R"({"isFirstLogin":false,"type":3})");

    // The second run logs in with the saved kind, without the popup (no --login), to the same
    // account, and leaves the login file as it was.
    auto file = dir / "phone" / "LoginInfo.bytes";
    // Moves the file's time back an hour, because a rewrite moments after the first run might
    // otherwise leave a time too close to tell apart.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
    // Read back instead of computed, since the file system may store the time less precisely than
    // it was given.
    auto before = std::filesystem::last_write_time(file);
    auto second = RunClient(Until(b, "phone"));
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    ASSERT_EQ(second.exitCode, 0) << second.Last().dump();
    EXPECT_EQ(second.Last()["backendId"], j["backendId"]);
    EXPECT_EQ(second.Last()["name"], name);
}

TEST_F(AccountIT, SocialLoginWithThePasswordFromTheEnvironmentReachesHome) {
    Backend b((dir / "b.db").string());
    auto run = RunClient(Until(b, "phone", {"--login", "social", "--social-user", "robin", "--social-friends", "kim"}),
                         "a-secret");
    ASSERT_EQ(run.exitCode, 0) << run.Last().dump();
    EXPECT_EQ(run.Last()["login"], "social");
    EXPECT_EQ(run.Last()["name"], "robin");
    auto saved = [&](const char* phone) {
        std::ifstream f(dir / phone / "LoginInfo.bytes");
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(saved("phone"), R"({"isFirstLogin":false,"type":1})");
    // The game platform: a one-time auth code per sign-in, so the second run signs in afresh.
    auto platform = RunClient(Until(b, "console", {"--login", "platform", "--platform-user", "sam"}), "sam-secret");
    ASSERT_EQ(platform.exitCode, 0) << platform.Last().dump();
    EXPECT_EQ(platform.Last()["login"], "platform");
    EXPECT_EQ(saved("console"), R"({"isFirstLogin":false,"type":2})");
    // No --login here: the saved type picks the platform. The user and password are given again
    // because the login file holds only the type.
    auto again = RunClient(Until(b, "console", {"--platform-user", "sam"}), "sam-secret");
    ASSERT_EQ(again.exitCode, 0) << again.Last().dump();
    EXPECT_EQ(again.Last()["backendId"], platform.Last()["backendId"]);
    // Without the password nothing signs in: the player is told and stays at the login popup.
    auto none = RunClient(Until(b, "other", {"--login", "social", "--social-user", "robin"}));
    // The password is left out of this call, and RunClient sets the variable only when it has one.
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.Last()["stop"], "account");
}

// Both stops come before home. A version code of 2 is enough for the update notice, while
// maintenance is switched on by the title data of a second backend.
TEST_F(AccountIT, StopsAtTheGate) {
    Backend b((dir / "b.db").string());
    auto update = RunClient(Until(b, "a", {"--login", "guest", "--version-code", "2"}));
    EXPECT_EQ(update.exitCode, 3);
    EXPECT_EQ(update.Last()["stop"], "update");
    EXPECT_EQ(update.Last()["message"], "New updates are available.\n Please use after update.");
    EXPECT_EQ(update.Last()["home"], false);

    b.Stop();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // backend starts. The first key is the version key the client reports in the guest test, and
    // "v1-m1" joins the catalog and match versions seen there. The odd spelling of the other keys
    // is what makes the stop appear, so keep it.
    std::ofstream(dir / "maint.json") << R"({"1.0.0-1-g":"v1-m1","Maintanence":"TRUE","MaintanenceMsg":"Back at noon."})";
    Backend m((dir / "m.db").string(), 0, {"--title-data", (dir / "maint.json").string()});
    auto stop = RunClient(Until(m, "b", {"--login", "guest"}));
    EXPECT_EQ(stop.exitCode, 3);
    EXPECT_EQ(stop.Last()["stop"], "maintenance");
    EXPECT_EQ(stop.Last()["message"], "Back at noon.");
}

TEST_F(AccountIT, DeletedAccountIsTold) {
    Backend b((dir / "b.db").string());
    auto first = RunClient(Until(b, "phone", {"--login", "guest"}));
    ASSERT_EQ(first.exitCode, 0);
    // Deletes the account behind the client's back; the device still holds its saved guest login,
    // which the next run uses.
    ASSERT_TRUE(b.Admin("DeleteAccount", {{"BackendId", first.Last()["backendId"]}}));
    auto again = RunClient(Until(b, "phone"));
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_EQ(again.Last()["stop"], "account");
    EXPECT_EQ(again.Last()["message"], "Your account has been deleted");
}

TEST_F(AccountIT, StoppedBackendGivesTheRetryPopup) {
    Backend b((dir / "b.db").string());
    int port = b.Port();
    // The backend ran only to obtain a port number; with it stopped, the client gets an address
    // where it no longer answers.
    b.Stop();
    auto run = RunClient({"--until", "home", "--backend", "127.0.0.1:" + std::to_string(port), "--data-dir",
                          (dir / "phone").string(), "--login", "guest", "--timeout", "20"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.Last()["stop"], "network");
    EXPECT_EQ(run.Last()["title"], "ERROR");
}

}  // namespace

namespace {

TEST_F(AccountIT, ADeletedAccountsDeviceStartsAnewAsAGuest) {
    Backend b((dir / "b.db").string());
    auto first = RunClient(Until(b, "phone", {"--login", "guest"}));
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(b.Admin("DeleteAccount", {{"BackendId", first.Last()["backendId"]}}));
    // The player confirms the notice and chooses guest again: a new account on the same device.
    ScriptedClient c({"--backend", b.Address(), "--data-dir", (dir / "phone").string(), "--timeout", "30"});
    const std::string g = "MainScreenGroup/";
    // Walks the player's path: read the notice, confirm it, choose guest at the login popup, and
    // wait for the logo screen to go, which marks the end of the login.
    for (const std::string& cmd : std::vector<std::string>{
             "wait-until " + g + "Popups/errorPopup/Panel/Message text=Your account has been deleted 20",
             "tap " + g + "Popups/errorPopup/Panel/ConfirmButton", "wait-until " + g + "login/LoginPopup active 5", "wait 0.5",
             "tap " + g + "login/LoginPopup/Background/GuestLoginButton", "wait-until " + g + "LogoScreen inactive 20"}) {
        auto j = c.Run(cmd);
        // Run returns null when the client has ended, and value() throws on anything but an
        // object, so is_object() has to come first. The ASSERT stops at the first failed command,
        // as the later ones depend on it.
        ASSERT_TRUE(j.is_object() && j.value("ok", false)) << cmd << " -> " << j.dump();
    }
    EXPECT_EQ(c.Finish(), 0);
    // A plain run afterwards shows that the new account was saved on the device and that its id
    // differs from the deleted one's.
    auto again = RunClient(Until(b, "phone"));
    ASSERT_EQ(again.exitCode, 0) << again.Last().dump();
    EXPECT_NE(again.Last()["backendId"], first.Last()["backendId"]);
}

TEST_F(AccountIT, TheRetryPopupReachesHomeOnceTheBackendIsBack) {
    Backend b((dir / "b.db").string());
    int port = b.Port();
    b.Stop();
    ScriptedClient c({"--backend", "127.0.0.1:" + std::to_string(port), "--data-dir", (dir / "phone").string(), "--login",
                      "guest", "--timeout", "40"});
    const std::string g = "MainScreenGroup/";
    // The popup must be up before the backend returns; otherwise the login could simply succeed
    // and the retry would never be tested.
    auto j = c.Run("wait-until " + g + "Popups/errorPopup active 20");
    ASSERT_TRUE(j.value("ok", false)) << j.dump();
    // The client keeps the address it was started with, so the backend must come back on the same
    // port, which the next line makes sure of.
    b.Start(port);
    ASSERT_EQ(b.Port(), port);
    // Confirming the popup retries the login. The 3000 coins are what a new guest starts with, so
    // the text shows that the account's data has arrived too.
    for (const std::string& cmd : std::vector<std::string>{"tap " + g + "Popups/errorPopup/Panel/ConfirmButton",
                                                           "wait-until " + g + "LogoScreen inactive 20",
                                                           "expect-text " + g + "SideMenuTop/Coins 3000"}) {
        j = c.Run(cmd);
        ASSERT_TRUE(j.is_object() && j.value("ok", false)) << cmd << " -> " << j.dump();
    }
    EXPECT_EQ(c.Finish(), 0);
}

}  // namespace

namespace {

TEST_F(AccountIT, AGuestLinksTheSocialNetworkFromTheOptionsAndKeepsTheAccount) {
    Backend b((dir / "b.db").string());
    auto guest = RunClient(Until(b, "phone", {"--login", "guest"}));
    ASSERT_EQ(guest.exitCode, 0);
    // No --login: the client enters with the saved guest type. The social user and password are
    // there only for the link made from the options.
    ScriptedClient c({"--backend", b.Address(), "--data-dir", (dir / "phone").string(), "--social-user", "lee", "--timeout", "30"},
                     "lee-secret");
    const std::string g = "MainScreenGroup/";
    // Linking has no reply of its own to wait for; the profile name changing to "lee" shows that
    // it went through.
    for (const std::string& cmd : std::vector<std::string>{
             "wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20",
             "tap " + g + "SideMenuTop/SettingsButton", "wait-until " + g + "Popups/optionPopup/Panel/LinkButtons active 1",
             "tap " + g + "Popups/optionPopup/Panel/LinkButtons/SocialLinkButton",
             "wait-until " + g + "SideMenuTop/Profile/Name text=lee 10"}) {
        auto j = c.Run(cmd);
        ASSERT_TRUE(j.is_object() && j.value("ok", false)) << cmd << " -> " << j.dump();
    }
    EXPECT_EQ(c.Finish(), 0);
    // Again without --login, so reporting "social" means the link also changed the saved login
    // type on the device.
    auto later = RunClient(Until(b, "phone", {"--social-user", "lee"}), "lee-secret");
    ASSERT_EQ(later.exitCode, 0) << later.Last().dump();
    EXPECT_EQ(later.Last()["login"], "social");
    // The same id as the guest's: linking attached the social login to the existing account
    // instead of making a new one.
    EXPECT_EQ(later.Last()["backendId"], guest.Last()["backendId"]);
}

}  // namespace
