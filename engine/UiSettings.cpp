/*
 * Keeps the interface scale in a per-user settings file, opened once and shared by the getter and
 * the setter. Both pass the value through the same limits, so a damaged or hand-edited entry
 * cannot give a scale out of range.
 */
#include "UiSettings.h"

#include "FileReplacement.h"
#include "SettingsFileCheck.h"

#include <cmath>

namespace lumeth
{

namespace
{
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "Lumeth";
        o.filenameSuffix = ".settings";
        o.folderName = "Verent Audio";
        o.osxLibrarySubFolder = "Application Support";
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        o.doNotSave = false;
        o.millisecondsBeforeSaving = 3000;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.processLock = nullptr;
        return o;
    }

    // The per-user application-data folder, then "Verent Audio". JUCE's own
    // default on Linux would leave out the application-data folder.
    juce::File settingsFile()
    {
        const auto o = settingsOptions();
#if JUCE_LINUX || JUCE_BSD
        // Built from the same options, so the folder and file name stay in step with the other
        // platforms.
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile (o.folderName)
            .getChildFile (o.applicationName + o.filenameSuffix);
#else
        return o.getDefaultFile();
#endif
    }
}

juce::PropertiesFile& uiSettings()
{
    // The file is checked once, at the first call, before PropertiesFile parses it; later calls
    // return the same object.
    static juce::PropertiesFile file (checkedSettingsFile (settingsFile(), maxUiSettingsBytes), settingsOptions());
    return file;
}

float holdUiScale (double stored)
{
    // NaN fails every comparison, so it is tested first; infinities are held.
    const double v = std::isnan (stored) ? 0.0 : stored;
    // Held as a double first, because converting one beyond float's range, such as 1e300, is
    // undefined.
    return juce::jlimit (minUiScale, maxUiScale, (float) juce::jlimit (-1.0e6, 1.0e6, v));
}

void setUiScale (float scale)
{
    const float held = holdUiScale ((double) scale);
    auto& file = uiSettings();
    file.setValue ("uiScale", (double) held);
    // An unchanged scale leaves nothing to save. Otherwise the file is written now, not after the
    // 3000 ms delay.
    if (file.needsToBeSaved())
        removeStaleTemporaries (file.getFile());
    file.saveIfNeeded();
}

float getUiScale()
{
    return holdUiScale (uiSettings().getDoubleValue ("uiScale", (double) defaultUiScale));
}

} // namespace lumeth
