// `golf --shot SIDE,RATE,ARROW`: plays one shot on a course and prints its result as one JSON line;
// with --headless on simulated time, else in a window in real time with its sounds on the device.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/cli/CommandLine.h"
#include "app/golf/AppOptions.h"
#include "app/golf/Startup.h"
#include "app/golf/WindOption.h"
#include "content/courses/ShotSession.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace golf::app {
namespace {

const char* kShotUsage =
    "usage: golf [--headless] --shot SIDE,RATE,ARROW [--course NAME] [--wind X,Y,Z] [--seed N]\n"
    "  SIDE   the pull vector's sideways part (-50 to 50)\n"
    "  RATE   the pull rate, 0.5 to 1.2\n"
    "  ARROW  the arrow angle at release in degrees, -45 to 45\n"
    "  --course NAME  a course of content/courses (default EasyWarmUp)\n"
    "  --wind X,Y,Z   X side -1, 0 or 1; Y power 0 to 100; Z forward -1, 0 or 1 (default 0,0,0)\n"
    "  --seed N       seed of the random source (default 1)\n"
    "prints one JSON line: flightType, perfect, curvePower, launchVelocity, landingPoint, restPoint,\n"
    "surface, distance (yards along the field guide, 0 off the fairway), timeToRest (seconds)\n"
    "without --headless the shot is shown in a window in real time, with its sounds\n";

int ShotUsage(const std::string& what) {
    std::fprintf(stderr, "golf: %s\n%s", what.c_str(), kShotUsage);
    return 2;
}

// The options only this mode reads.
struct ShotOptions {
    std::string shot;  // --shot SIDE,RATE,ARROW (raw text, parsed below)
};
ShotOptions g_options;

void AddShotOptions(CLI::App& app) {
    app.add_option("--shot", g_options.shot, "play one shot, print its result as a JSON line")
        ->type_name("SIDE,RATE,ARROW");
}

bool IsUnitStep(float v) { return v == -1.0f || v == 0.0f || v == 1.0f; }

int RunShot(const AppOptions& o) {
    auto shot = content::ParseTriple(g_options.shot);
    if (!shot) return ShotUsage("--shot needs three numbers SIDE,RATE,ARROW");
    content::ShotInput in;
    in.side = shot->x;
    in.rate = shot->y;
    in.arrow = shot->z;
    if (std::fabs(in.side) > 50.0f) return ShotUsage("SIDE must lie between -50 and 50");
    if (in.rate < 0.5f || in.rate > 1.2f) return ShotUsage("RATE must lie between 0.5 and 1.2");
    if (in.arrow < -45.0f || in.arrow > 45.0f) return ShotUsage("ARROW must lie between -45 and 45");
    if (!WindOptionText().empty()) {
        auto wind = content::ParseTriple(WindOptionText());
        if (!wind) return ShotUsage("--wind needs three numbers X,Y,Z");
        if (!IsUnitStep(wind->x) || !IsUnitStep(wind->z)) return ShotUsage("wind X and Z must each be -1, 0 or 1");
        if (wind->y < 0.0f || wind->y > 100.0f) return ShotUsage("wind Y (the power) must lie between 0 and 100");
        in.wind = *wind;
    }
    const std::string courseName = o.course.empty() ? "EasyWarmUp" : o.course;
    std::string error;
    auto course = content::LoadCourse(courseName, error);
    if (!course) return ShotUsage("cannot use the course '" + courseName + "': " + error);

    content::ShotSession session;
    Presentation p;
    if (!o.headless) p = Presentation{RendererKind::Window, ClockKind::RealTime, o.width, o.height};
    StartedGame game;
    if (!StartGame(session.Engine(), o, p, game)) return 1;
    engine::Random::InitState(o.seed.value_or(1u));
    if (!session.Load(*course, "", error)) return ShotUsage("cannot use the course '" + courseName + "': " + error);
    auto result = session.Play(in, error);
    if (!result) {
        std::fprintf(stderr, "golf: %s\n", error.c_str());
        return 1;
    }
    // In a window the ball is seen at rest and the crowd heard out before it closes.
    if (game.window) {
        session.Engine().RunUntil([&] { return session.Engine().QuitRequested(); }, 2.0f, kFrameSeconds);
        game.window->Close();
    }
    std::printf("%s\n", result->ToJson(courseName).c_str());
    std::fflush(stdout);
    return 0;
}

// Ahead of the plain headless run, which also wants --headless.
ModeRegistrar g_shot({"shot", 10, [](const AppOptions&) { return !g_options.shot.empty(); }, RunShot, AddShotOptions});

}  // namespace
}  // namespace golf::app
