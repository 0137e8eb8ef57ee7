#pragma once
// The records the ad services hand to the game with their events.
#include <optional>
#include <string>

namespace eng {

enum class AdFormat { Interstitial, Rewarded, Banner, AppOpen };

// "interstitial", "rewarded", "banner", "appopen": the names used in ads.jsonl.
inline const char* AdFormatName(AdFormat f) {
    switch (f) {
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::Banner:
        return "banner";
    case AdFormat::AppOpen:
        return "appopen";
    }
    return "?";
}

// The standard phone banner, or the larger sizes a mediation service offers.
enum class BannerSize { Standard, Large, Rectangle };
enum class BannerPosition { Bottom, Top };

// The ad an event is about.
struct AdInfo {
    std::string adUnit;            // "interstitial", "rewarded_video", "banner"
    std::string adNetwork;         // the network that served it
    std::string instanceName;      // the network instance
    std::optional<double> revenue; // USD of the impression, when known
};

// Where a rewarded video was shown and what it grants.
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

// The revenue report of one impression.
struct ImpressionData {
    std::string adUnit;
    std::string placement;
    std::string adNetwork;
    std::string instanceName;
    std::optional<double> revenue; // USD; absent when the network reports none
    std::string raw;               // the data as the service received it (JSON text)

    // One-line text form for the log.
    std::string ToString() const;
};

// The full-screen ad a stand-in is showing, for the desktop layer's panel.
struct ShowingAd {
    AdFormat format = AdFormat::Interstitial;
    std::string placement;
    double secondsLeft = 0;    // unscaled seconds of the countdown; 0 once it has run out
    bool closesItself = false; // true when it will close without CloseByUser
};

} // namespace eng
