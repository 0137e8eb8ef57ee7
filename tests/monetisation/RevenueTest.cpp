// Impression revenue: the attribution record gets the exact value, analytics the single-precision one
// with its six parameters in order; an impression without revenue, or none at all, reports nothing.
#include "monetisation/AttributionManager.h"
#include "monetisation/ManagerAds.h"
#include "tests/monetisation/AdsFixture.h"

namespace adstest {
namespace {

// Consent is stored before each start, so no test here has to answer a form before its ads load.
class RevenueTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        eng::PrefsStore::Main().SetString("IABTCF_AddtlConsent", "2~2878~dv.");
    }
    // Picks the impression events out of the analytics file in the order they were written, since
    // other events share that file.
    std::vector<ojson> Impressions() const {
        std::vector<ojson> out;
        for (auto& l : Lines("analytics.jsonl"))
            if (l["name"] == "ad_impression") out.push_back(l);
        return out;
    }
};

TEST_F(RevenueTest, AShownInterstitialReportsItsRevenueToBothPeers) {
    // The value has more digits than single precision can hold, which makes the two reports differ
    // measurably.
    Start("device.platform=ios,revenue=0.0012345678");
    Boot();
    RunFor(1);
    ManagerAds::ins->ShowInterstitial();
    Frames(2);
    auto att = Lines("attribution.jsonl");
    ASSERT_EQ(att.size(), 1u);
    // Compared for exact equality: the attribution side must keep the value in double precision
    // all the way to the file.
    EXPECT_EQ(att[0]["revenue"].get<double>(), 0.0012345678);
    EXPECT_EQ(att[0]["currency"], "USD");
    EXPECT_EQ(att[0]["source"], eng::Attribution::kSourceMediation);
    auto imp = Impressions();
    ASSERT_EQ(imp.size(), 1u);
    std::vector<std::string> names;
    // The names are collected as the object yields them, so the comparison below checks their
    // order as well as their presence.
    for (auto& [k, v] : imp[0]["params"].items())
        names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                               "currency", "value"}));
    // This is 0.0012345678 rounded to a float and widened back to a double. A report that skipped
    // the float step would fail here.
    EXPECT_EQ(imp[0]["params"]["value"].get<double>(), 0.0012345678405836225);
    EXPECT_EQ(imp[0]["params"]["currency"], "USD");
    EXPECT_EQ(imp[0]["params"]["ad_platform"], std::string(local->Ads().ProviderName()));
    EXPECT_EQ(imp[0]["params"]["ad_source"], att[0]["network"]);
}

TEST_F(RevenueTest, TheFormatParameterCarriesTheInstanceNameEvenWhenEmpty) {
    Start("device.platform=ios");
    Boot();
    Frames(2);
    // Calls the handler directly with hand-made data, because the instance name has to be
    // controlled. The same object is sent twice with just that name changed; an empty name must
    // still produce the parameter.
    eng::ImpressionData data;
    data.adUnit = "rewarded_video";
    data.adNetwork = "net";
    data.instanceName = "";
    data.revenue = 0.5;
    ManagerAds::ins->ImpressionDataReadyEvent(&data);
    data.instanceName = "bidding-2";
    ManagerAds::ins->ImpressionDataReadyEvent(&data);
    auto imp = Impressions();
    ASSERT_EQ(imp.size(), 2u);
    EXPECT_EQ(imp[0]["params"]["ad_format"], "");
    EXPECT_EQ(imp[1]["params"]["ad_format"], "bidding-2");
    EXPECT_EQ(imp[1]["params"]["ad_unit_name"], "rewarded_video");
}

TEST_F(RevenueTest, NoRevenueOrNoImpressionReportsNothing) {
    Start("device.platform=ios,revenue=none");
    Boot();
    RunFor(1);
    // The ad is really shown, so the impression arrives without a revenue. The three null calls
    // then cover the case of no impression at all, through the event handler and through both
    // senders.
    ManagerAds::ins->ShowInterstitial();
    Frames(2);
    ManagerAds::ins->ImpressionDataReadyEvent(nullptr);
    ManagerAds::ins->sendRevenueMediationToAttribution(nullptr);
    ManagerAds::ins->sendRevenueMediationToAnalytics(nullptr);
    EXPECT_TRUE(Lines("attribution.jsonl").empty());
    EXPECT_TRUE(Impressions().empty());
    // Even the log stays silent, so these cases return before the impression is logged.
    EXPECT_EQ(LogIndex("ImpressionData"), -1);
}

TEST_F(RevenueTest, TheAttributionManagerStartsWithTheTokenAndLogsItsCallbacks) {
    Start("device.platform=ios,attribution.token=abcdef123456,attribution.deeplink=facility://x");
    Boot();
    Make<AttributionManager>("Attribution");
    RunFor(1);
    EXPECT_TRUE(local->Attribution().IsStarted());
    // LogIndex gives -1 for a missing line. The first index is checked against -1 and each later
    // one against its predecessor, which proves both presence and order: session, attribution
    // change, deep link, then its address.
    int session = LogIndex("Session tracked successfully!");
    int changed = LogIndex("Attribution changed!");
    int link = LogIndex("Deferred deeplink reported!");
    EXPECT_GT(session, -1);
    EXPECT_GT(changed, session);
    EXPECT_GT(link, changed);
    EXPECT_GT(LogIndex("Deeplink URL: facility://x"), link);
    EXPECT_EQ(LogIndex("abcdef123456"), -1) << "the token is never logged in full";
}

TEST_F(RevenueTest, AFailedSessionLogsWhetherItRetries) {
    Start("device.platform=ios,attribution.session=failure");
    Boot();
    Make<AttributionManager>("Attribution");
    RunFor(1);
    int failed = LogIndex("Session tracking failed!");
    EXPECT_GT(failed, -1);
    // The retry note must follow the failure line; comparing the two indexes also fails when the
    // note is missing.
    EXPECT_GT(LogIndex("WillRetry: true"), failed);
}

} // namespace
} // namespace adstest
