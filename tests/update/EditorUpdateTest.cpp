// The update check as the window uses it: a live updater pointed at a feed
// on 127.0.0.1 before any editor opens, so the editors take shares of it.

#include "EditorTestKit.h"
#include "UpdateCache.h"
#include "UpdateSettings.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

using namespace lumeth::upd;
using namespace updtest;

namespace
{
class EditorUpdate : public editortest::EditorTest
{
protected:
    std::unique_ptr<LumethEditor> openAnother() { return std::make_unique<LumethEditor> (proc); }

    static bool chipShown (LumethEditor& e)
    {
        return editortest::pumpUntil ([&e] { return e.updateChip.isVisible(); });
    }

    LocalFeed feed;
};
} // namespace

TEST_F (EditorUpdate, TwoWindowsShareOneCheckAndShowTheNewerVersion)
{
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0", "https://x/page")));
    auto live = Updater::shared (localConfig (feed, "/feed"));

    auto& first = open();
    auto second = openAnother();
    EXPECT_EQ (first.updater(), live);
    EXPECT_EQ (second->updater(), live);

    ASSERT_TRUE (chipShown (first));
    ASSERT_TRUE (chipShown (*second));
    for (auto* e : { &first, second.get() })
        EXPECT_EQ (e->updateChip.getButtonText(), "update 2.1.0");
    EXPECT_EQ (feed.requests ("/feed"), 1);

    // A window opened after the check shows the notice from its first tick.
    auto third = openAnother();
    EXPECT_TRUE (third->updateChip.isVisible());
    EXPECT_EQ (feed.requests(), 1);
}

TEST_F (EditorUpdate, TheSameVersionLeavesTheNoticeHidden)
{
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.0.0")));
    auto live = Updater::shared (localConfig (feed, "/feed"));
    auto& e = open();
    ASSERT_TRUE (finishes (*live));
    editortest::pumpMessages (200);
    EXPECT_EQ (e.lastUpdateCount(), 1);
    EXPECT_FALSE (e.updateChip.isVisible());
}

TEST_F (EditorUpdate, TheNoticeOpensTheFeedsPageOrElseTheProductPage)
{
    struct Case { const char* url; juce::String opened; };
    const Case cases[] { { "https://x/page", "https://x/page" }, { "http://x/page", productPageUrl } };
    for (const auto& c : cases)
    {
        cacheFile().deleteFile(); // each case asks the feed
        LocalFeed server;
        server.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0", c.url)));
        auto live = Updater::shared (localConfig (server, "/feed"));
        auto& e = open();
        juce::StringArray opened;
        e.setPageOpener ([&opened] (const juce::String& url) { opened.add (url); });
        ASSERT_TRUE (chipShown (e)) << c.url;

        e.updateChip.onClick();
        EXPECT_EQ (opened, juce::StringArray (c.opened)) << c.url;
        editor.reset();
    }
}
