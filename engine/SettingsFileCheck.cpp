#include "SettingsFileCheck.h"

#include "CappedRead.h"
#include "CheckedXml.h"

namespace lumeth
{

juce::File checkedSettingsFile (const juce::File& file, std::size_t maxBytes)
{
    // A settings file holds one VALUE per key under its root; a real one has
    // a handful of keys.
    const XmlBounds settingsBounds { maxBytes, 8, 256 };

    if (! file.exists() && ! file.isSymbolicLink())
        return file;
    const auto bytes = upd::readRegularFileBytes (file, settingsBounds.maxBytes);
    if (! bytes.has_value())
        return {};
    auto xml = parseCheckedXml (static_cast<const char*> (bytes->getData()), bytes->getSize(), settingsBounds);
    return xml != nullptr && xml->hasTagName ("PROPERTIES") ? file : juce::File();
}

} // namespace lumeth
