// The standalone program: JUCE's standard standalone window around the
// processor, with the silent device added to its audio devices. It plays on
// that device when no system output opens, when the saved set-up chose it,
// or when LUMETH_SILENT is 1.

#include "SilentDevice.h"

#include "FileReplacement.h"
#include "SettingsFileCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace lumeth::standalone
{
namespace
{
bool toldToPlaySilently()
{
    return juce::SystemStats::getEnvironmentVariable ("LUMETH_SILENT", {}) == "1";
}

// The device set-up the window saved last, when it was the silent device's.
std::unique_ptr<juce::XmlElement> savedSilentSetup (juce::PropertySet* settings)
{
    if (settings == nullptr)
        return {};
    auto setup = settings->getXmlValue ("audioSetup");
    if (setup == nullptr || setup->getStringAttribute ("deviceType") != SilentDeviceType::typeName)
        return {};
    return setup;
}

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp() = default;

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        settingsFile = openSettings();
        auto* settings = settingsFile.get();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false);

        // The window's device manager has opened the saved or the default
        // system device by now; the silent device joins its list after them.
        auto& devices = mainWindow->getDeviceManager();
        devices.addAudioDeviceType (std::make_unique<SilentDeviceType>());
        if (const auto saved = savedSilentSetup (settings); saved != nullptr && ! toldToPlaySilently())
            devices.initialise (SilentDevice::outputChannels, SilentDevice::outputChannels, saved.get(), true);
        if (toldToPlaySilently() || devices.getCurrentAudioDevice() == nullptr)
        {
            // Closed first: JUCE pauses 1.5 s after closing a device when it
            // changes the type itself, which a system device may need before
            // another opens, but not the silent one.
            devices.closeAudioDevice();
            devices.setCurrentAudioDeviceType (SilentDeviceType::typeName, true);
        }

        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        if (settingsFile != nullptr && settingsFile->needsToBeSaved())
        {
            removeStaleTemporaries (settingsFile->getFile());
            settingsFile->saveIfNeeded();
        }
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
            quit();
    }

private:
    // The program's own settings (its device set-up and its last state),
    // "Lumeth.settings" where the framework's standalone keeps them. The
    // framework parses the file as it opens it, so it is judged first: a
    // damaged or hostile one is neither read nor overwritten.
    static std::unique_ptr<juce::PropertiesFile> openSettings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        return std::make_unique<juce::PropertiesFile> (
            checkedSettingsFile (options.getDefaultFile(), maxSettingsBytes), options);
    }

    // A real file holds the device set-up and the state, a few kilobytes.
    static constexpr std::size_t maxSettingsBytes = 256 * 1024;

    std::unique_ptr<juce::PropertiesFile> settingsFile;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace
} // namespace lumeth::standalone

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new lumeth::standalone::StandaloneApp(); }
