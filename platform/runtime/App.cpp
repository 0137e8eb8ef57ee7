/*
 * Keeps process-wide application facts in one shared state object that the static App methods read
 * and write. Resolving a folder only computes a path; nothing is stored until the result is passed
 * to the matching setter. The name must be set before the data folder is resolved without an
 * override, whereas the cache folder takes its name as an argument.
 */
#include "platform/runtime/App.h"

#include <cstdlib>

#include "platform/runtime/Assert.h"

namespace eng {
namespace {
struct AppState {
    PlatformKind platform = PlatformKind::Desktop;
    bool network = true;
    bool quit = false;
    std::string dataFolder;
    std::string name;
    std::string cacheFolder;
};
// Built on the first call, so even another file's static initialiser finds it ready.
AppState& S() {
    static AppState s;
    return s;
}
} // namespace

PlatformKind App::Platform() {
    return S().platform;
}
void App::SetPlatform(PlatformKind kind) {
    S().platform = kind;
}
bool App::NetworkReachable() {
    return S().network;
}
void App::SetNetworkReachable(bool reachable) {
    S().network = reachable;
}
void App::RequestQuit() {
    S().quit = true;
}
bool App::QuitRequested() {
    return S().quit;
}
void App::ClearQuit() {
    S().quit = false;
}

void App::SetName(const std::string& name) {
    S().name = name;
}
const std::string& App::Name() {
    return S().name;
}

std::string App::ResolveDataFolder(const std::string& override) {
    if (!override.empty()) return override;
    const std::string& name = S().name;
    FACILITY_ASSERT(!name.empty(), "the app sets its name before it asks for its data folder");
    // An empty variable counts as unset. With name "demo", no XDG_DATA_HOME and HOME=/home/u, the
    // result is /home/u/.local/share/demo.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + name;
    // Relative, so it lands in the working directory.
    return name + "-data";
}

void App::SetDataFolder(const std::string& folder) {
    S().dataFolder = folder;
}
const std::string& App::DataFolder() {
    return S().dataFolder;
}
std::string App::DataPath(const std::string& file) {
    // Without a folder the name stays as given; prefixing "/" would point it at the filesystem
    // root.
    return S().dataFolder.empty() ? file : S().dataFolder + "/" + file;
}

std::string App::ResolveCacheFolder(const std::string& appName, const std::string& override) {
    if (!override.empty()) return override;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/" + appName;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/" + appName;
    return "";
}

void App::SetCacheFolder(const std::string& folder) {
    S().cacheFolder = folder;
}
const std::string& App::CacheFolder() {
    return S().cacheFolder;
}

} // namespace eng
