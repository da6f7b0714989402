/*
 * Checks that the interface scale survives being stored in a settings file, and that a damaged or
 * oddly placed file does no harm. The tests share one file and one settings object, so each first
 * puts the file or the stored scale into the state it needs. Values go in through setUiScale or as
 * raw text followed by a reload, and come back through getUiScale or a separate parse of the file.
 * The later tests call checkedSettingsFile directly and look at what a write leaves in the folder.
 */
#include "SettingsFileCheck.h"
#include "UiSettings.h"
#include "TestEnvironment.h"

#include "../editor/FifoTrap.h"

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
        // Deleted by its own path because on Windows the file does not lie under home, so removing
        // home alone would leave it behind.
        settingsFile().deleteFile();
        home.deleteRecursively();
    }

    // Worked out from the environment rather than asked of uiSettings(), so the path test compares
    // two separate answers.
    static juce::File settingsFile()
    {
        return lumeth::test::userDataFolderFromEnvironment().getChildFile ("Verent Audio/Lumeth.settings");
    }

    // Bypasses setUiScale, so values outside the range reach the reader. The value is pasted in
    // without escaping: a quote or "<" in it would break the XML.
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
        // Without clear(), a scale left in memory by an earlier test could pass for one just read
        // when the file is missing or unreadable.
        lumeth::uiSettings().clear();
        lumeth::uiSettings().reload();
    }

    // Parses the file itself, so a value held only in memory does not count. Returns -1 for a
    // missing or unparsable file or an absent key, which no scale from 0.75 to 2 can be mistaken
    // for.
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
    // Neighbouring rows store different values, so every row after the first has to change the
    // file. A setter that ignored NaN, for example, would leave the 2.0 of the row before and fail
    // against 0.75.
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
    // Text without a number, such as "abc", ends at the lower bound 0.75, not at the default 1.3,
    // which belongs to a missing or unreadable file.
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
    // Moved back a minute because a rewrite within the clock step of the file system could
    // otherwise leave the same time and go unnoticed.
    settingsFile().setLastModificationTime (before - juce::RelativeTime::seconds (60));
    // Read back rather than computed, since the file system may round the time it was given.
    const auto backdated = settingsFile().getLastModificationTime();
    lumeth::setUiScale (1.1f);
    EXPECT_EQ (settingsFile().getLastModificationTime(), backdated);
    EXPECT_FALSE (lumeth::uiSettings().needsToBeSaved());
}

namespace
{
juce::String settingsText (const juce::String& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + inside + "</PROPERTIES>\n";
}

juce::String repeated (const std::string& piece, int times)
{
    // Reserved once and filled in place, which keeps 80000 pieces cheap to join.
    std::string s;
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return juce::String (s);
}
} // namespace

// Settings files that the framework's reader would crash or hang on, or read
// for seconds: each is judged, quickly, and neither read nor overwritten.
TEST_F (UiSettings, HostileOrDamagedFilesAreNeitherReadNorOverwritten)
{
    const auto dir = settingsFile().getParentDirectory();
    dir.createDirectory();
    const auto fifo = dir.getChildFile ("dtd.fifo");
    fifotest::FifoTrap dtdTrap (fifo);
    // A working trap is demanded only where FIFOs are supported; elsewhere the DTD case still runs
    // with the same path.
    ASSERT_TRUE (dtdTrap.ready() || ! fifotest::supported);

    // A valid entry put into most cases, so that a reader which did accept the file would find
    // uiScale and fail the containsKey check below.
    const juce::String scale = "<VALUE name=\"uiScale\" val=\"1.5\"/>\n";
    juce::MemoryBlock gzipBinary;
    {
        // Written by the framework itself to get genuine bytes, then kept in memory and deleted so
        // that the folder holds no extra file.
        const auto binary = dir.getChildFile ("binary.settings");
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        juce::PropertiesFile written (binary, o);
        written.setValue ("uiScale", 1.5);
        ASSERT_TRUE (written.save());
        binary.loadFileAsData (gzipBinary);
        binary.deleteFile();
    }

    juce::MemoryOutputStream invalid;
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it. The fault sits in another
    // key, while uiScale is well formed.
    invalid << settingsText (scale + "<VALUE name=\"x\" val=\"\xc3\x28\"/>\n");
    const auto invalidUtf8 = invalid.getMemoryBlock();

    struct Case { const char* what; juce::MemoryBlock bytes; };
    auto text = [] (const juce::String& t) { return juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8()); };
    // One key line is 26 bytes: 80000 of them make about 2.08 MB, but 2000 only about 52 KB, so
    // that case tries many keys in a small file. Dropping 5 characters in the last case cuts the
    // closing tag to "</PROPERT".
    const Case cases[] = {
        { "30000 levels of nesting", text (settingsText (scale + repeated ("<a>", 30000) + repeated ("</a>", 30000))) },
        { "a DTD naming /dev/zero", text ("<!DOCTYPE x SYSTEM \"/dev/zero\">" + settingsText (scale)) },
        { "a DTD naming a FIFO", text ("<!DOCTYPE x SYSTEM \"" + fifo.getFullPathName() + "\">" + settingsText (scale)) },
        { "2 MB of keys", text (settingsText (scale + repeated ("<VALUE name=\"k\" val=\"1\"/>\n", 80000))) },
        { "2000 keys, under 64 KB", text (settingsText (scale + repeated ("<VALUE name=\"k\" val=\"1\"/>\n", 2000))) },
        { "the compressed binary format", gzipBinary },
        { "invalid UTF-8 in another key", invalidUtf8 },
        { "a ten-digit exponent", text (settingsText ("<VALUE name=\"uiScale\" val=\"1e99999999999\"/>\n")) },
        { "not closed", text (settingsText (scale).dropLastCharacters (5)) },
    };
    for (const auto& c : cases)
    {
        settingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize());
        // Started after the file is written, so the 100 ms limit covers the check alone.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto opened = lumeth::checkedSettingsFile (settingsFile(), lumeth::maxUiSettingsBytes);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0) << c.what;
        // An empty File means refusal. This has to stop the test, because the PropertiesFile below
        // would otherwise open the very file under judgement.
        ASSERT_EQ (opened, juce::File()) << c.what;

        juce::PropertiesFile settings (opened, {});
        EXPECT_FALSE (settings.containsKey ("uiScale")) << c.what;
        // With no file behind it, the object takes the value in memory but has nowhere to save it,
        // so the bytes on disk must stay as they were.
        settings.setValue ("uiScale", 1.1);
        settings.saveIfNeeded();
        juce::MemoryBlock after;
        settingsFile().loadFileAsData (after);
        EXPECT_EQ (after, c.bytes) << c.what;
    }
    EXPECT_FALSE (dtdTrap.sprung());

    // A FIFO, or a folder, in the file's place.
    settingsFile().deleteFile();
    if (fifotest::supported)
    {
        // Scoped so that the trap is gone before a folder is made at the same path.
        fifotest::FifoTrap trap (settingsFile());
        ASSERT_TRUE (trap.ready());
        EXPECT_EQ (lumeth::checkedSettingsFile (settingsFile(), lumeth::maxUiSettingsBytes), juce::File());
        EXPECT_FALSE (trap.sprung());
    }
    ASSERT_TRUE (settingsFile().createDirectory());
    EXPECT_EQ (lumeth::checkedSettingsFile (settingsFile(), lumeth::maxUiSettingsBytes), juce::File());
    settingsFile().deleteRecursively();

    // An absent file, and a plain one, are the settings file.
    EXPECT_EQ (lumeth::checkedSettingsFile (settingsFile(), lumeth::maxUiSettingsBytes), settingsFile());
    // The same text as the "not closed" case, but whole: here it is accepted.
    settingsFile().replaceWithText (settingsText (scale));
    EXPECT_EQ (lumeth::checkedSettingsFile (settingsFile(), lumeth::maxUiSettingsBytes), settingsFile());
}

// A write killed midway leaves its temporary file beside the settings; the
// next write that changes the file removes it, and only such stale ones.
TEST_F (UiSettings, AWriteRemovesTheTemporariesAnInterruptedOneLeft)
{
    // Makes sure the later 1.4 is a change, since setting an equal value writes nothing and would
    // clean up nothing.
    lumeth::setUiScale (1.2f);
    const auto dir = settingsFile().getParentDirectory();
    // Only this file meets both conditions, the settings file's name pattern and an old date. The
    // second has the name but is new, and the third is old but has another prefix.
    const auto stale = dir.getChildFile ("Lumeth_temp7f3a09c1.settings");
    const auto fresh = dir.getChildFile ("Lumeth_temp0badf00d.settings");
    const auto other = dir.getChildFile ("Other_temp7f3a09c1.settings");
    for (const auto& f : { stale, fresh, other })
        ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\""));
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);
    ASSERT_TRUE (stale.setLastModificationTime (old));
    ASSERT_TRUE (other.setLastModificationTime (old));

    lumeth::setUiScale (1.4f);
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (fresh.exists()) << "a write still under way";
    EXPECT_TRUE (other.exists());
    EXPECT_NEAR (storedOnDisk(), 1.4, 1e-6);
    // Removed by hand because the write rightly left both, and the folder is shared with the other
    // tests.
    fresh.deleteFile();
    other.deleteFile();
}
