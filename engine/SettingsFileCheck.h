#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace lumeth
{

// The file a settings object (the framework's PropertiesFile) is opened on:
// the given one when it is absent or holds plain settings text that is safe
// to parse, at most maxBytes long, else no file at all, so that such a file
// is neither read nor overwritten (the settings then start empty and live in
// memory only). Judged without blocking: a FIFO or a device there is never
// waited on.
juce::File checkedSettingsFile (const juce::File& file, std::size_t maxBytes);

} // namespace lumeth
