// The game executable: a window when a display is available, else (or with --headless) the headless
// game, optionally driven by a script of commands.
#include <malloc.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "platform/content/ClassCatalog.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#if defined(FACILITY_HAS_DEVICE) && __has_include("platform/device/DesktopFrontend.h")
#include "platform/device/DesktopFrontend.h"
#include "platform/device/DeviceInput.h"
#include "platform/device/KeyBindings.h"
// Set only when the build has a device and the header is present. Every window branch in main
// depends on it; without it `window` is a constant false in effect and the headless paths are all
// that is compiled.
#define FACILITY_WINDOW 1
#endif

// The steps build on each other: parse, choose window or headless, open the window, boot the host,
// then let one driver run the frames. Status 1 covers a broken bindings table, a failed boot, a
// failed screenshot or a scene that could not be loaded; 2 means a screenshot was asked for
// without a window, or comes from a script's failing command.
int main(int argc, char** argv) {
    CLI::App cli{"facility: a first-person horror puzzle adventure"};
    HostOptions options;
    bool headless = false;
    std::string script;
    std::string screenshot;
    int frames = 0;
    bool fullscreen = false;
    cli.add_flag("--headless", headless, "Run without a window, sound device or GL (fixed step)");
    cli.add_option("--data-dir", options.dataDir, "Data folder (default $XDG_DATA_HOME/facility)");
    cli.add_option("--content", options.contentDir, "Content folder (default: beside the executable)");
    cli.add_option("--seed", options.seed, "Seed of the random generator");
    cli.add_option("--fps", options.fps, "Frames per second of the headless fixed step")
        ->check(CLI::Range(1, 1000));
    cli.add_option("--script", script, "Play a script of commands (- reads standard input)");
    cli.add_option("--ads", options.ads,
                   "Ad stand-in behaviour: fill=1,latency=0.5,duration=2,reward=grant,...");
    cli.add_option("--frames", frames, "Run this many frames, then quit (with --screenshot: then save it)");
    cli.add_option("--screenshot", screenshot, "Save a PNG of the window after --frames frames");
    cli.add_flag("--fullscreen", fullscreen, "Start in fullscreen (window mode)");
    bool autoplay = false;
    double autoplaySpeed = 1;
    cli.add_flag("--autoplay", autoplay,
                 "A bot plays the game through the player's own inputs (see the summary it prints)");
    cli.add_option("--autoplay-speed", autoplaySpeed,
                   "In the window, run the bot's game this many times faster")
        ->check(CLI::Range(1.0, 100.0));
    double autoplayStall = 120;
    cli.add_option("--autoplay-stall", autoplayStall,
                   "Game seconds without progress before the bot gives up (status 1)")
        ->check(CLI::PositiveNumber);
    bool listComponents = false;
    cli.add_flag("--list-components", listComponents,
                 "Print every component class with its fields and operations");
    // This macro returns from main by itself on --help or a bad value, so the range checks above
    // have already passed for any value given from here on.
    CLI11_PARSE(cli, argc, argv);
    // Answered before content is looked up or a window opened, so the listing needs neither.
    if (listComponents) {
        std::fputs(eng::ClassCatalog::Text().c_str(), stdout);
        return 0;
    }

    if (options.contentDir.empty()) options.contentDir = GameHost::FindContent(argv[0]);

#ifdef FACILITY_WINDOW
    // --headless short-circuits the test, so the display is not even probed then.
    bool window = !headless && eng::DesktopFrontend::DisplayAvailable();
    if (!headless && !window) std::fprintf(stderr, "facility: no display found; running headless\n");
#else
    bool window = false;
    if (!headless) std::fprintf(stderr, "facility: built without the desktop frontend; running headless\n");
#endif
    if (!window && !screenshot.empty()) {
        std::fprintf(stderr, "facility: --screenshot needs a window\n");
        return 2;
    }
    options.headless = !window;

#ifdef FACILITY_WINDOW
    // Declared before the host and the runner, and so destroyed after them: the host's options may
    // point at this object's sound output, and the runner's callbacks use it.
    std::unique_ptr<eng::DesktopFrontend> frontend;
    if (window) {
        // Software GL pays a page fault per draw when freed memory goes back to the system each frame.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // Together these keep requests below 32 MiB on the heap instead of in mappings of their
        // own, and let the top of the heap shrink only once more than 64 MiB lies free there.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        frontend = std::make_unique<eng::DesktopFrontend>();
        eng::WindowOptions wo;
        wo.fullscreen = fullscreen;
        if (!frontend->Open(wo)) {
            std::fprintf(stderr, "facility: the window could not be opened; running headless\n");
            // Later code picks its path by testing `frontend`, so it must be emptied here, along
            // with switching the options to headless, or the two would disagree.
            frontend.reset();
            window = false;
            options.headless = true;
        } else {
            options.audioOutput = &frontend->Sound();
            // The controls are content: a broken table stops the start, as a broken scene would.
            eng::AssetCache assets(options.contentDir);
            std::vector<eng::ContentError> errors;
            eng::KeyBindings bindings;
            if (!eng::KeyBindings::Load(options.contentDir + "/input/bindings.json", bindings, errors,
                                        assets)) {
                for (auto& e : errors)
                    std::fprintf(stderr, "facility: %s\n", e.Text().c_str());
                return 1;
            }
            frontend->Input().SetBindings(std::move(bindings));
        }
    }
#endif

    // Built only now because the code above may still change `headless` and `audioOutput` in the
    // options.
    GameHost host(options);
    if (!host.Boot()) return 1;

    ScriptRunner runner(host);
#ifdef FACILITY_WINDOW
    if (frontend) {
        // Both callbacks capture by reference, which holds because the runner is destroyed before
        // the host and the frontend.
        runner.SetScreenshot([&](const std::string& path) { return frontend->Screenshot(path); });
        runner.SetFrameDriver([&] { return frontend->RunFrame(host.World()); });
    }
#endif

    int status = 0;
    // One driver runs: --autoplay wins over --script, and --script over --frames. The --screenshot
    // option is acted on only in the --frames branch.
    if (autoplay) {
        std::function<bool()> frame = [&] {
            host.Frame();
            return true;
        };
#ifdef FACILITY_WINDOW
        if (frontend) {
            // Faster than real time: extra game steps of the last frame's length between drawn frames.
            // The bot plays each of them, so at any speed it sees and answers as often in game time.
            frame = [&, extra = 0.0]() mutable {
                // `extra` is the number of undrawn steps still owed, kept between calls by the
                // mutable lambda. At speed 3 a drawn frame raises it to 2, so two bare ticks
                // follow before the next drawing. At 1.5 it goes 0.5, then 1 over two drawn
                // frames, then one tick takes it back to 0: three steps for two drawings. At speed
                // 1 it stays 0 and each call draws.
                if (extra >= 1) {
                    extra -= 1;
                    float dt = host.World().Time().unscaledDeltaTime;
                    // A last frame of zero length would not advance the game, so a sixtieth of a
                    // second stands in for it.
                    host.World().Tick(dt > 0 ? dt : 1.0f / 60);
                    return true;
                }
                extra += autoplaySpeed - 1;
                return frontend->RunFrame(host.World());
            };
        }
#endif
        AutoplayOptions ao;
        ao.seed = options.seed;
        ao.stallSeconds = autoplayStall;
        status = Autoplay(host, frame, std::cout, ao).Run();
    } else if (!script.empty()) {
        // A lone "-" plays standard input in interactive mode; anything else is taken as a file
        // path.
        status = script == "-" ? runner.Run(std::cin, "stdin", true) : runner.RunFile(script);
    } else if (frames > 0) {
        // Stops early on a quit request or a closed window; the screenshot below is still
        // attempted in either case.
        for (int i = 0; i < frames && !eng::App::QuitRequested(); ++i)
            if (!runner.Frame()) break;
        if (!screenshot.empty() && !runner.Screenshot(screenshot)) status = 1;
    } else {
#ifdef FACILITY_WINDOW
        // The `else` at the end of this block pairs with the braces after the #endif, so a build
        // without the window code keeps just the headless loop.
        if (frontend) {
            // The body is empty because the condition does the work: RunFrame plays a frame and
            // returns false to end the loop, and a quit request is checked before another frame
            // starts.
            while (!eng::App::QuitRequested() && frontend->RunFrame(host.World())) {
            }
        } else
#endif
        {
            // Headless without a script: run until the game asks to quit.
            while (!eng::App::QuitRequested())
                host.Frame();
        }
    }
    // A scene that could not be loaded ends the run as a failure, whatever drove it.
    if (status == 0 && !host.LoadFailure().empty()) status = 1;
    return status;
}
