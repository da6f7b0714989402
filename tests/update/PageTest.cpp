#include "UpdatePage.h"
#include "UpdateSettings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumeth::upd;

TEST (UpdatePage, OpensOnlyAPlainHttpsAddressElseTheProductPage)
{
    struct Case { const char* url; bool used; };
    const Case cases[] {
        { "https://x", true },
        { "https://x/lumeth/2.1?from=app#notes", true },
        { "https://x:8443/get", true },
        { "https://[::1]/get", true },
        { "http://x", false },
        { "HTTPS://x", false },
        { " https://x", false },
        { "https://x ", false },
        { "https://", false },
        { "https:///x", false },
        { "https://:443/x", false },
        { "https://user@/x", false },
        { "https://[]/x", false },
        { "https://x/$(reboot)", false },
        { "https://x/`id`", false },
        { "https://x/\"a", false },
        { "https://x/'a", false },
        { "https://x/a\\b", false },
        { "https://x/a\nb", false },
        { "https://x/a\tb", false },
        { "https://x/a\x7f" "b", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        UpdateStatus status;
        status.done = status.newer = true;
        status.url = c.url;

        std::vector<juce::String> opened;
        openUpdatePage (status, [&opened] (const juce::String& url) { opened.push_back (url); });

        ASSERT_EQ (opened.size(), 1u) << c.url;
        EXPECT_EQ (opened[0], c.used ? juce::String (c.url) : juce::String (productPageUrl)) << c.url;
    }
}

TEST (UpdatePage, TheProductsOwnAddressesAreHttpsAndOpenable)
{
    EXPECT_TRUE (juce::String (productPageUrl).startsWith ("https://"));
    EXPECT_TRUE (juce::String (versionFeedUrl).startsWith ("https://"));
    EXPECT_TRUE (isOpenablePageUrl (productPageUrl));
}
