#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace lumeth::upd
{

// Opens a web address.
using PageOpener = std::function<void (const juce::String& url)>;

// Opens url in the default browser without a shell: on Linux "xdg-open" is
// started with the address as its one argument and reaped in the background;
// elsewhere the framework's launcher is used. The outcome is not examined.
void openInBrowser (const juce::String& url);

} // namespace lumeth::upd
