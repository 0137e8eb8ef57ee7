#pragma once
// Facts about the application the game asks the platform: which platform it runs on, whether the
// network is reachable, where its data folder is, and whether it has been asked to quit.
#include <string>

namespace eng {

enum class PlatformKind { Desktop, Android, IOS };

class App {
  public:
    static PlatformKind Platform();
    // Tests select Android or iOS to reach those branches.
    static void SetPlatform(PlatformKind kind);
    static bool NetworkReachable();
    static void SetNetworkReachable(bool reachable);
    // Asks the frame loop to end after this frame; the process then exits with status 0.
    static void RequestQuit();
    static bool QuitRequested();
    static void ClearQuit();

    // The application's name, which its data folder is called by; the app sets it at start.
    static void SetName(const std::string& name);
    static const std::string& Name();
    // The data folder: `override` when given, else $XDG_DATA_HOME/<name>, else ~/.local/share/<name>.
    static std::string ResolveDataFolder(const std::string& override = "");
    static void SetDataFolder(const std::string& folder);
    static const std::string& DataFolder();
    // A path inside the data folder.
    static std::string DataPath(const std::string& file);

    // The folder for caches derived from content (never the content itself): `override` when
    // given, else $XDG_CACHE_HOME/<appName>, else ~/.cache/<appName>; "" when neither variable is
    // set, which turns caching off. Empty until the app sets it, so tests cache nothing by default.
    static std::string ResolveCacheFolder(const std::string& appName, const std::string& override = "");
    static void SetCacheFolder(const std::string& folder);
    static const std::string& CacheFolder();
};

} // namespace eng
