#include "UiSettings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>


namespace
{
// The settings file lives in the application-data folder: on Linux, under
// $HOME/.config, and every test here runs against a private home folder,
// made before the file object is first created. Windows' folder does not
// follow HOME; the test programs run there in a Wine prefix of their own.
class UiSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A folder of this process's own: CTest runs these tests in parallel
        // processes, and two of them must never share (and delete) one home.
        home = lumeth::test::makePrivateFolder ("lumeth-home");
        lumeth::test::setEnv ("HOME", home.getFullPathName().toRawUTF8());
    }

    static void TearDownTestSuite()
    {
        settingsFile().deleteFile();
        home.deleteRecursively();
    }

    static juce::File settingsFile()
    {
        return lumeth::test::userDataFolderFromEnvironment().getChildFile ("Verent Audio/Lumeth.settings");
    }

    static void writeRaw (const juce::String& value)
    {
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                        "  <VALUE name=\"uiScale\" val=\"" + value + "\"/>\n</PROPERTIES>\n");
        readAsNewProcess();
    }

    // What a process starting now would read: the file object starts empty
    // and loads whatever the file holds.
    static void readAsNewProcess()
    {
        lumeth::uiSettings().clear();
        lumeth::uiSettings().reload();
    }

    static double storedOnDisk()
    {
        auto xml = juce::parseXML (settingsFile());
        if (xml == nullptr)
            return -1.0;
        for (auto* v : xml->getChildWithTagNameIterator ("VALUE"))
            if (v->getStringAttribute ("name") == "uiScale")
                return v->getDoubleAttribute ("val");
        return -1.0;
    }

    static inline juce::File home;
};
} // namespace

TEST_F (UiSettings, TheFileSitsInTheVendorFolderOfTheApplicationData)
{
    EXPECT_EQ (lumeth::uiSettings().getFile(), settingsFile());
}

TEST_F (UiSettings, MissingFileReadsAsTheDefault)
{
    settingsFile().deleteFile();
    readAsNewProcess();
    EXPECT_FLOAT_EQ (lumeth::getUiScale(), 1.3f);
}

TEST_F (UiSettings, SettingHoldsTheRangeAndWritesAtOnce)
{
    struct Row { float in, stored; };
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = { { 0.5f, 0.75f }, { 3.0f, 2.0f }, { 1.25f, 1.25f }, { 0.75f, 0.75f }, { 2.0f, 2.0f },
                         { std::numeric_limits<float>::quiet_NaN(), 0.75f }, { inf, 2.0f }, { 1.5f, 1.5f },
                         { -inf, 0.75f } };
    for (const auto& r : rows)
    {
        lumeth::setUiScale (r.in);
        EXPECT_NEAR (storedOnDisk(), r.stored, 1e-6) << r.in << ": on disk without waiting";
        EXPECT_FLOAT_EQ (lumeth::getUiScale(), r.stored) << r.in;
    }
}

TEST_F (UiSettings, StoredValuesAreHeldAndNonNumbersReadAsTheSmallestScale)
{
    struct Row { const char* text; float expected; };
    const Row rows[] = { { "5", 2.0f }, { "0.1", 0.75f }, { "1.5", 1.5f }, { "abc", 0.75f },
                         { "nan", 0.75f }, { "inf", 2.0f }, { "-inf", 0.75f }, { "", 0.75f } };
    for (const auto& r : rows)
    {
        writeRaw (r.text);
        EXPECT_FLOAT_EQ (lumeth::getUiScale(), r.expected) << "'" << r.text << "'";
    }
}

TEST_F (UiSettings, AnUnreadableFileIsTreatedAsMissing)
{
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText ("this is not a settings file <<<");
    readAsNewProcess();
    EXPECT_FLOAT_EQ (lumeth::getUiScale(), 1.3f);
}

TEST_F (UiSettings, SettingTheSameValueWritesNothing)
{
    lumeth::setUiScale (1.1f);
    const auto before = settingsFile().getLastModificationTime();
    settingsFile().setLastModificationTime (before - juce::RelativeTime::seconds (60));
    const auto backdated = settingsFile().getLastModificationTime();
    lumeth::setUiScale (1.1f);
    EXPECT_EQ (settingsFile().getLastModificationTime(), backdated);
    EXPECT_FALSE (lumeth::uiSettings().needsToBeSaved());
}
