#pragma once

#include "BrowserLaunch.h"
#include "UpdateStatus.h"

#include <juce_core/juce_core.h>

namespace lumeth::upd
{

// Whether an address from the feed or the cache may be opened: it begins with
// "https://" (case-sensitive), names a host, and holds no white space (the
// Unicode kinds included), control character, invisible or direction mark,
// quote, backtick, "$" or backslash.
bool isOpenablePageUrl (const juce::String& url);

// The status's address when openable, else productPageUrl.
juce::String updatePageUrl (const UpdateStatus& status);

// Opens the update page for a status; the outcome is not examined. Tests pass
// an opener of their own so nothing is launched.
void openUpdatePage (const UpdateStatus& status, const PageOpener& open = openInBrowser);

} // namespace lumeth::upd
