// Broken content, a table of one bad file each: the game boots and starts chapter 1 on it, and never
// crashes, never hangs, never trips the sanitizers, and names the bad file and the place in it.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <vector>

#include "tests/fault/FaultRun.h"

namespace {
using namespace fault;

// A file that cannot be opened gives an empty text, so a run that left no log needs no special
// handling.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The shipped content as links, with the files a case writes put in as real files.
struct BrokenTree {
    fs::path root;
    // The whole tree is linked up front; a case then replaces only the files it breaks.
    explicit BrokenTree(const fs::path& at) : root(at) { Link(fs::path(fault::Content()), root); }
    // Folders are made for real and only files become links, so a file can be replaced inside the
    // tree without changing the shipped folder. Each link's target is the path as given, so a
    // relative content folder would be looked up from the link's own place and not be found.
    static void Link(const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (auto& e : fs::directory_iterator(from)) {
            if (e.is_directory())
                Link(e.path(), to / e.path().filename());
            else
                fs::create_symlink(e.path(), to / e.path().filename());
        }
    }
    // Replaces `rel` with `text`.
    void Write(const std::string& rel, const std::string& text) {
        // The link must go first: opening it for writing would follow it and overwrite the shipped
        // file. For a file that does not exist yet, the removal does nothing.
        fs::remove(root / rel);
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    // Reads the shipped file, not the tree's copy, so a second Edit of the same file would start
    // afresh and lose the first one.
    std::string Original(const std::string& rel) { return Read(fs::path(fault::Content()) / rel); }
    // Replaces the first `what` in `rel` with `with`.
    void Edit(const std::string& rel, const std::string& what, const std::string& with) {
        std::string text = Original(rel);
        size_t at = text.find(what);
        // If the shipped file no longer holds the text, the case must fail here instead of running
        // on content that was never broken.
        ASSERT_NE(at, std::string::npos) << what << " not in " << rel;
        Write(rel, text.substr(0, at) + with + text.substr(at + what.size()));
    }
};

// One way to break the content. The file is searched for as plain text and the place as a regex,
// both in the output and the log together.
struct Case {
    const char* name;
    const char* file;  // the file the report must name
    const char* place; // a regex for where in it ("" when a file has no places, like a sound)
    std::function<void(BrokenTree&)> make;
};

// Two kinds of place are expected: line and column where the text does not parse, and a path such
// as /objects/0 where it parses but means something wrong. The 50 MB scene is 52,428,800 opening
// brackets, so it tests the depth of nesting as well as the size.
std::vector<Case> Cases() {
    // The lambdas outlive this function, so those that use the name capture a copy by value.
    const std::string menu = "scenes/MenuGame.json";
    return {
        {"scene truncated", "scenes/MenuGame.json", R"(MenuGame\.json:\d+:\d+)",
         [=](BrokenTree& c) { c.Write(menu, c.Original(menu).substr(0, c.Original(menu).size() / 2)); }},
        {"scene wrong type", "scenes/MenuGame.json", R"(MenuGame\.json: /objects/\d+)",
         [=](BrokenTree& c) { c.Edit(menu, "\"objects\": [", "\"objects\": [{\"name\": 12},"); }},
        {"scene unknown component", "scenes/MenuGame.json", R"(MenuGame\.json: /objects/\d+/components/\d+)",
         [=](BrokenTree& c) {
             // The bad object goes in front of the scene's first one, and its trailing comma keeps
             // the JSON well formed, so the complaint must be about the component type and not the
             // syntax.
             c.Edit(menu, "\"objects\": [",
                    "\"objects\": [{\"name\": \"X\", \"components\": [{\"type\": \"NoSuchThing\"}]},");
         }},
        {"scene unknown field", "scenes/MenuGame.json",
         R"(MenuGame\.json: /objects/\d+/components/\d+/fields)",
         [=](BrokenTree& c) {
             // The same insertion, one level deeper: here the place must lead into the component's
             // fields.
             c.Edit(menu, "\"objects\": [",
                    "\"objects\": [{\"name\": \"X\", \"components\": [{\"type\": \"Image\", \"fields\": "
                    "{\"noSuchField\": 1}}]},");
         }},
        {"scene missing template", "scenes/MenuGame.json", R"(templates/nowhere\.json)",
         [=](BrokenTree& c) {
             c.Edit(menu, "\"objects\": [", "\"objects\": [{\"template\": \"templates/nowhere.json\"},");
         }},
        {"template cycle", "templates/ui/cycle_a.json", R"(cycle)",
         [=](BrokenTree& c) {
             // A holds B and B holds A. The scene edit below is what pulls A in; without it
             // neither template would be reached from there.
             c.Write("templates/ui/cycle_a.json",
                     R"({"name": "A", "children": [{"template": "templates/ui/cycle_b.json"}]})");
             c.Write("templates/ui/cycle_b.json",
                     R"({"name": "B", "children": [{"template": "templates/ui/cycle_a.json"}]})");
             c.Edit(menu, "\"objects\": [", "\"objects\": [{\"template\": \"templates/ui/cycle_a.json\"},");
         }},
        {"template truncated", "templates/ui/button.json", R"(button\.json:\d+:\d+)",
         [](BrokenTree& c) {
             // Forty bytes end inside the JSON, so the report must give a line and column in the
             // template and not in the scene that uses it.
             c.Write("templates/ui/button.json", c.Original("templates/ui/button.json").substr(0, 40));
         }},
        {"scene of 50 MB", "scenes/MenuGame.json", R"(MenuGame\.json)",
         [=](BrokenTree& c) { c.Write(menu, std::string(50u << 20, '[')); }},
        {"path leaving the content folder", "scenes/MenuGame.json",
         R"(\.\./\.\./\.\./etc/hostname" leaves the content folder)",
         [=](BrokenTree& c) {
             // The path climbs three folders up. The report has to say that it leaves the content
             // folder, so a complaint about a missing or unreadable file would not match.
             c.Edit(menu, "\"objects\": [", "\"objects\": [{\"template\": \"../../../etc/hostname\"},");
         }},
        {"animator wrong type", "animators/door_slide.json", R"(door_slide\.json at /parameters)",
         [](BrokenTree& c) {
             // This is valid JSON with the wrong types in both members; the report must point at
             // the parameters.
             c.Write("animators/door_slide.json", R"({"states": 3, "parameters": "none"})");
         }},
        {"material wrong type", "materials/box_wood.json", R"(box_wood\.json: /color)",
         [](BrokenTree& c) {
             // Both values are wrong, but only the colour's place is required.
             c.Write("materials/box_wood.json", R"({"color": [1, "red"], "emissiveStrength": "bright"})");
         }},
        {"locale not UTF-8", "locales/en/ui.json", R"(ui\.json)",
         [](BrokenTree& c) { c.Edit("locales/en/ui.json", "\"", "\"\xff\xfe\xc3("); }},
        // The cue table of every scene's sound service.
        {"sound table wrong type", "templates/audio.json", R"(audio\.json: /components/0/fields/allSounds/0)",
         [](BrokenTree& c) {
             // An array where a cue's name belongs, in the table's first entry, hence the 0 in the
             // expected place.
             c.Edit("templates/audio.json", "\"typeSound\": \"BgMusic1\"", "\"typeSound\": [1]");
         }},
        {"sound table unknown cue", "templates/audio.json",
         R"(audio\.json: /components/0/fields/allSounds/1)",
         [](BrokenTree& c) {
             // Here the type is right and the name unknown; it is the second entry, hence the 1.
             c.Edit("templates/audio.json", "\"typeSound\": \"BgMusic2\"", "\"typeSound\": \"NoSuchCue\"");
         }},
        {"audio file truncated", "audio/sfx/ui_click.wav", "",
         [](BrokenTree& c) {
             // A WAV header commonly takes 44 bytes, so a cut at 30 falls within it. A sound has
             // no places to name, so the file alone is enough.
             c.Write("audio/sfx/ui_click.wav", c.Original("audio/sfx/ui_click.wav").substr(0, 30));
         }},
    };
}
} // namespace

TEST(BrokenContentTest, EveryBadFileIsNamedWithItsPlaceAndNothingCrashesOrHangs) {
    TempDir tmp("content");
    auto cases = Cases();
    // The menu, a new game, and a few seconds of chapter 1 on each broken tree, four at a time.
    fs::path script = tmp.path / "play.txt";
    std::ofstream(script) << "wait 6.6\npress LoadGameManager.EventNewGame\nwait 9\ndump\nquit\n";
    int failures = 0;
    // Each group of four is waited for in full before the next one starts, so four copies of the
    // game run at most; the 15 cases make groups of 4, 4, 4 and 3.
    for (size_t first = 0; first < cases.size(); first += 4) {
        std::vector<std::pair<size_t, Child>> running;
        for (size_t i = first; i < std::min(cases.size(), first + 4); ++i) {
            fs::path dir = tmp.path / ("case" + std::to_string(i));
            // Building the tree also creates the case's folder, which the output file needs. The
            // object goes at the end of this pass, but it deletes nothing, so the running child
            // keeps its files.
            BrokenTree content(dir / "content");
            // The tree must be broken before the child starts reading it.
            cases[i].make(content);
            running.push_back(
                {i, Start(Game() + " --headless --data-dir " + (dir / "data").string() + " --content " +
                              content.root.string() + " --script " + script.string(),
                          dir / "out.txt")});
        }
        for (auto& [i, child] : running) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            // The 180 s start when this child's turn comes, so the later ones of a group also have
            // the time spent waiting for the earlier.
            bool finished = Wait(child, 180);
            fs::path dir = tmp.path / ("case" + std::to_string(i));
            // A report may land in the output or in the log, so both are searched as one text.
            std::string said = child.Output() + Read(dir / "data" / "facility.log");
            // The exit code is not looked at: the game may give up on bad content, as long as it
            // ends by itself. A child killed for hanging fails here too.
            bool ok = finished && child.Exited();
            EXPECT_TRUE(finished) << "hung";
            EXPECT_TRUE(child.Exited()) << "ended by a signal: " << said.substr(0, 4000);
            // Sanitizers can report and still let the process exit normally, which the check for a
            // signal would miss, so their marks are searched for in the text.
            bool sanitizer = said.find("AddressSanitizer") != std::string::npos ||
                             said.find("runtime error:") != std::string::npos ||
                             said.find("LeakSanitizer") != std::string::npos;
            EXPECT_FALSE(sanitizer) << said.substr(0, 6000);
            bool named = said.find(c.file) != std::string::npos;
            EXPECT_TRUE(named) << "the report does not name " << c.file << ":\n" << said.substr(0, 3000);
            // An empty place asks for nothing; otherwise one match anywhere in the report will do.
            bool placed = !*c.place || std::regex_search(said, std::regex(c.place));
            EXPECT_TRUE(placed) << "no place matching " << c.place << " in:\n" << said.substr(0, 3000);
            ok = ok && !sanitizer && named && placed;
            failures += ok ? 0 : 1;
        }
    }
    // Cases are counted here, not failed checks: one that fails in several ways adds one.
    Figure("broken-files", double(cases.size()), failures);
}
