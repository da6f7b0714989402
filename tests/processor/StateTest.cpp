/*
 * Saves the processor's state to a binary block, loads good, old, foreign and damaged blocks, and
 * checks what that does to the parameters and the custom mask. The usual path is to set known
 * values, take the bytes with stateOf, load another block and compare the values or the bytes of a
 * new save. Where a block must be refused, the values are set before the load, so that a partial
 * load or a reset shows up as a difference. Processors are created inside the tests, so no test
 * depends on another having run.
 */
#include "PluginState.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <random>

using namespace lumeth::test;

namespace
{
// Equality of two such blocks is the strictest check used here: it covers the stored parameters,
// the mask and the extra content at once, with no tolerance.
juce::MemoryBlock stateOf (LumethProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// A state block around hand-written XML, as another version would have saved it.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    // The text must be well-formed XML, because the parse result is dereferenced below. Texts that
    // are meant to fail parsing go through blockFromText instead.
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock m;
    juce::AudioProcessor::copyXmlToBinary (*xml, m);
    return m;
}

void load (LumethProcessor& p, const juce::MemoryBlock& m)
{
    p.setStateInformation (m.getData(), (int) m.getSize());
}

// Gives the value in the parameter's own units (Hz for "lo", an index for "tone"), not the
// normalised 0 to 1 value that getValue() returns.
float plain (LumethProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

// tonesAttr goes directly behind the tag name, so it must bring its own leading space, as in "
// tones=\"5\"". An empty string gives a state without the attribute.
juce::String withTone (const juce::String& tonesAttr, const juce::String& toneValue)
{
    return "<lumeth" + tonesAttr + "><PARAM id=\"tone\" value=\"" + toneValue + "\"/></lumeth>";
}
} // namespace

TEST (State, BlockLayoutIsMagicLengthSingleLineXmlAndATerminator)
{
    LumethProcessor p;
    const auto m = stateOf (p);
    const auto* bytes = static_cast<const juce::uint8*> (m.getData());
    // Guards the arithmetic below: on a shorter block the unsigned size minus 9 would wrap around,
    // and the reads behind the head would leave the block.
    ASSERT_GT (m.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The 9 bytes outside the text are 4 of magic, 4 of little-endian length and 1 terminator. The
    // length counts the text alone.
    EXPECT_EQ (length, m.getSize() - 9);
    EXPECT_EQ (bytes[m.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "lumeth");
    EXPECT_EQ (xml->getStringAttribute ("tones"), "3");
    // One child for each of the 14 parameters, so adding or removing a parameter changes this
    // number, and the list in the round-trip test should follow.
    EXPECT_EQ (xml->getNumChildElements(), 14);
}

TEST (State, RoundTripRestoresEveryValueAndTheCustomScale)
{
    const std::pair<const char*, float> values[] = {
        { "heat", 0.2f }, { "density", 0.9f }, { "tone", 2 }, { "mix", 0.3f }, { "key", 1 },
        { "root", 4 }, { "scale", 6 }, { "custom", 1 }, { "midi", 1 }, { "move", 1 },
        { "mutelo", 1 }, { "mutehi", 1 }, { "lo", 150.0f }, { "hi", 3000.0f },
    };
    LumethProcessor a;
    for (auto [id, v] : values)
        setParam (a, id, v);
    a.setCustomMask (0x123);
    const auto m = stateOf (a);

    LumethProcessor b;
    load (b, m);
    // The tolerance is mostly relative, because a value passes through its normalised form as a
    // float: 3000 Hz may be off by about 0.03, a switch at 1 by about 0.00001.
    for (auto [id, v] : values)
        EXPECT_NEAR (plain (b, id), v, std::abs (v) * 1e-5f + 1e-6f) << id;
    EXPECT_EQ (b.customMask.load(), 0x123);
    EXPECT_EQ ((int) b.parameters.state.getProperty ("tones"), 3);
    EXPECT_EQ (stateOf (b), m) << "saving again gives the same bytes";
}

// A missing tones attribute, or one that reads as the number 5, marks a five-tone state, whose
// index is mapped 0, 1, 2, 3, 4 to 0, 2, 1, 2, 1. With other values the index is taken as it
// stands, so "1" stays 1. After the load the property reads 3 either way, so a later save is not
// migrated a second time.
TEST (State, FiveToneStatesMigrateTheirTone)
{
    struct Row { const char* tones; const char* value; int expected; };
    const Row rows[] = {
        { "", "0", 0 }, { "", "1", 2 }, { "", "2", 1 }, { "", "3", 2 }, { "", "4", 1 },
        { "", "5", 0 }, { "", "-1", 0 }, { "", "0.5", 0 }, { "", "1.5", 1 }, { "", "2.5", 1 },
        { "", "nan", 0 }, { "", "1e300", 0 }, { "", "-1e300", 0 }, { "", "abc", 0 },
        { " tones=\"5\"", "1", 2 }, { " tones=\"5.0\"", "1", 2 }, { " tones=\"+5\"", "1", 2 },
        { " tones=\" 5\"", "3", 2 },
        { " tones=\"3\"", "1", 1 }, { " tones=\"4\"", "1", 1 }, { " tones=\"five\"", "1", 1 },
    };
    for (const auto& r : rows)
    {
        LumethProcessor p;
        load (p, blockFromXml (withTone (r.tones, r.value)));
        EXPECT_EQ ((int) plain (p, "tone"), r.expected) << "tones" << r.tones << " value " << r.value;
        EXPECT_EQ ((int) p.parameters.state.getProperty ("tones"), 3);
    }
}

// Halves round to the even index before the lookup: 3.5 becomes 4 and gives 1, and 4.5 also
// becomes 4 and gives 1, while 4.51 becomes 5, is outside the table and gives 0. Huge and
// non-finite inputs give 0 as well, so they must be caught before a conversion to int.
TEST (State, MigratedToneIndexTable)
{
    struct Row { double in; int out; };
    const Row rows[] = { { 0, 0 }, { 1, 2 }, { 2, 1 }, { 3, 2 }, { 4, 1 }, { 4.5, 1 }, { 4.51, 0 },
                         { -0.5, 0 }, { 3.5, 1 }, { 1e10, 0 }, { -1e10, 0 },
                         { std::numeric_limits<double>::infinity(), 0 },
                         { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (const auto& r : rows)
        EXPECT_EQ (lumeth::migratedTone (r.in), r.out) << r.in;
}

// The mask is held to 1 to 4095, which is twelve bits with at least one set: "9999" gives 4095,
// and "0", "-20" and the unreadable "junk" give 1.
TEST (State, CustomMaskIsReadHeldOrDefaulted)
{
    struct Row { const char* attr; int expected; bool present; };
    const Row rows[] = {
        { "", 0xAB5, false }, { " customMask=\"0\"", 1, true }, { " customMask=\"9999\"", 4095, true },
        { " customMask=\"145\"", 145, true }, { " customMask=\"junk\"", 1, true },
        { " customMask=\"-20\"", 1, true },
    };
    for (const auto& r : rows)
    {
        LumethProcessor p;
        // Set to something other than the default, so the row without an attribute proves that
        // loading returns to 0xAB5 and does not keep the mask from before.
        p.setCustomMask (0x777);
        load (p, blockFromXml (juce::String ("<lumeth tones=\"3\"") + r.attr + "><PARAM id=\"heat\" value=\"0.5\"/></lumeth>"));
        EXPECT_EQ (p.customMask.load(), r.expected) << r.attr;
        EXPECT_EQ (p.parameters.state.hasProperty ("customMask"), r.present) << r.attr;
    }
}

TEST (State, TheTagIsComparedIgnoringCaseAndForeignStatesAreIgnored)
{
    LumethProcessor p;
    load (p, blockFromXml ("<LUMETH tones=\"3\" customMask=\"7\"><PARAM id=\"heat\" value=\"0.9\"/></LUMETH>"));
    EXPECT_NEAR (plain (p, "heat"), 0.9f, 1e-6f);
    EXPECT_EQ (p.customMask.load(), 7);

    // The foreign state carries ids and a mask that would be valid here, so the tag name alone
    // decides that it is ignored.
    LumethProcessor q;
    setParam (q, "heat", 0.1f);
    const auto before = stateOf (q);
    load (q, blockFromXml ("<otherproduct tones=\"3\" customMask=\"7\"><PARAM id=\"heat\" value=\"0.9\"/></otherproduct>"));
    EXPECT_EQ (stateOf (q), before);
    EXPECT_EQ (q.customMask.load(), 0xAB5);
}

TEST (State, DamagedBlocksChangeNothing)
{
    LumethProcessor p;
    setParam (p, "heat", 0.3f);
    setParam (p, "tone", 1);
    p.setCustomMask (0x55);
    const auto good = stateOf (p);

    std::vector<juce::MemoryBlock> bad;
    bad.emplace_back (good.getData(), 8);                     // only the head
    bad.emplace_back (good.getData(), 4);                     // too short
    bad.emplace_back();                                       // empty
    {
        auto m = good;                                        // wrong magic
        static_cast<char*> (m.getData())[0] = 'X';
        bad.push_back (m);
    }
    // The length is written low byte first, as the head stores it. The last two values have the
    // top bit set and are negative when read as a signed 32-bit number.
    for (juce::uint32 length : { 0u, 0x80000000u, 0xFFFFFFFFu }) // zero or negative length
    {
        auto m = good;
        auto* b = static_cast<juce::uint8*> (m.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            b[i] = (juce::uint8) (length >> (8 * i));
        bad.push_back (m);
    }
    {
        // The head is in order here: 0x10 is 16, the exact length of the text that follows. The
        // block therefore passes the head checks and has to be refused by the XML reading.
        const char text[] = "VC2!\x10\0\0\0not xml at all!!";
        bad.emplace_back (text, sizeof (text));
    }

    // The blocks go into the same processor one after another, so damage done by one would also
    // show in the comparisons after it.
    for (const auto& m : bad)
    {
        p.setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_EQ (stateOf (p), good);
        EXPECT_EQ (p.customMask.load(), 0x55);
    }
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), -5);
    EXPECT_EQ (stateOf (p), good);
}

// The fixed seed makes a failing trial repeatable. Even trials change 1 to 7 bytes of a good
// state, which keeps most of its structure; odd trials are noise of 0 to 299 bytes.
TEST (State, RandomAndMutatedBlocksNeverCrash)
{
    LumethProcessor source;
    const auto good = stateOf (source);
    std::mt19937 gen (1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        juce::MemoryBlock m;
        if (trial % 2 == 0)
        {
            m = good;
            auto* b = static_cast<juce::uint8*> (m.getData());
            for (int k = 0; k < 1 + trial % 7; ++k)
                b[gen() % m.getSize()] = (juce::uint8) gen();
        }
        else
        {
            m.setSize (gen() % 300, false);
            auto* b = static_cast<juce::uint8*> (m.getData());
            for (size_t i = 0; i < m.getSize(); ++i)
                b[i] = (juce::uint8) gen();
            // Pure noise would almost surely fail at the magic, so every third odd trial gets a
            // valid one, if it has room for a head, and reaches the code behind that check.
            if (m.getSize() >= 8 && trial % 3 == 0)
                memcpy (b, "VC2!", 4);
        }
        LumethProcessor p;
        p.setStateInformation (m.getData(), (int) m.getSize());
        // Whether a block was taken or ignored is left open. What must hold in both cases is that
        // the engine's snapshot is finite and the mask is in its range.
        const auto s = p.snapshotParameters();
        for (float v : { s.heat, s.density, s.mix, s.lo, s.hi })
            ASSERT_TRUE (std::isfinite (v));
        ASSERT_GE (p.customMask.load(), 1);
        ASSERT_LE (p.customMask.load(), 4095);
    }
}

// Covers what the engine reads, not what is stored. The 1e30 for "hi" is finite, so a test for NaN
// and infinity would let it through; it takes the range limit to bring it to 20000 or less.
TEST (State, NonFiniteStoredValuesStayOutOfTheSnapshot)
{
    LumethProcessor p;
    load (p, blockFromXml ("<lumeth tones=\"3\"><PARAM id=\"heat\" value=\"nan\"/><PARAM id=\"mix\" value=\"inf\"/>"
                           "<PARAM id=\"lo\" value=\"-inf\"/><PARAM id=\"hi\" value=\"1e30\"/></lumeth>"));
    const auto s = p.snapshotParameters();
    for (float v : { s.heat, s.mix, s.lo, s.hi })
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_GE (s.lo, 20.0f);
    EXPECT_LE (s.hi, 20000.0f);
    EXPECT_GE (s.heat, 0.0f);
    EXPECT_LE (s.heat, 1.0f);
}

TEST (State, UnknownContentIsKeptForTheNextSave)
{
    LumethProcessor p;
    load (p, blockFromXml ("<lumeth tones=\"3\" extra=\"kept\"><PARAM id=\"nosuch\" value=\"1\"/><NOTE text=\"hi\"/></lumeth>"));
    // The block is saved twice, once for the data and once for the size, which works because
    // saving does not alter the state. Both temporaries live until the full expression ends, after
    // the XML has been read.
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (p).getData(), (int) stateOf (p).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("extra"), "kept");
    EXPECT_NE (xml->getChildByName ("NOTE"), nullptr);
}

// The comparison is of bytes and exact floats, so a restore that only went through the normalised
// value would fail here, although it would pass the tolerance of the round-trip test.
TEST (State, SkewedRangeValuesSaveBackBitForBit)
{
    // The normalised round trip of a skewed range loses the last bit of some
    // values; a restored state must still save back exactly as it was.
    std::mt19937 gen (99);
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial)
    {
        LumethProcessor p;
        p.parameters.getParameter ("lo")->setValueNotifyingHost (u (gen));
        p.parameters.getParameter ("hi")->setValueNotifyingHost (u (gen));
        const auto saved = stateOf (p);
        LumethProcessor q;
        load (q, saved);
        ASSERT_EQ (stateOf (q), saved) << "trial " << trial;
        EXPECT_EQ (q.parameters.getRawParameterValue ("lo")->load(), p.parameters.getRawParameterValue ("lo")->load());
    }
}

namespace
{
// A state block around raw XML text, byte for byte (blockFromXml would parse
// and rewrite it first).
juce::MemoryBlock blockFromText (const std::string& text)
{
    juce::MemoryOutputStream out;
    // Written low byte first, this number is the text "VC2!".
    out.writeInt (0x21324356);
    // Unlike in a saved block, this length counts the terminator too, so a reader has to accept a
    // text that ends one byte before the announced length.
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string repeated (const std::string& piece, int times)
{
    std::string s;
    // Reserving up front avoids repeated regrowth: 200000 pieces of 25 characters make 5 million
    // bytes.
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The 0.9 differs from the 0.3 the test sets beforehand, so a parameter read from a text that
// should be refused is noticed.
const std::string aParam = "<PARAM id=\"heat\" value=\"0.9\"/>";
} // namespace

// Texts the framework's reader would crash on, hang on, or read as an empty
// state: each is ignored whole, quickly, and everything stays as it was.
TEST (State, HostileOrCutTextsAreIgnoredWhole)
{
    struct Case { const char* what; std::string text; };
    const Case cases[] = {
        { "30000 levels of nesting", "<lumeth tones=\"3\">" + aParam + repeated ("<a>", 30000) + repeated ("</a>", 30000) + "</lumeth>" },
        { "10000 levels of nesting", "<lumeth tones=\"3\">" + aParam + repeated ("<a>", 10000) + repeated ("</a>", 10000) + "</lumeth>" },
        { "200000 elements", "<lumeth tones=\"3\">" + repeated ("<PARAM id=\"x\" value=\"1\"/>", 200000) + aParam + "</lumeth>" },
        { "an internal DTD with an entity", "<!DOCTYPE lumeth [<!ENTITY e \"0.9\">]><lumeth tones=\"3\"><PARAM id=\"heat\" value=\"&e;\"/></lumeth>" },
        { "an external DTD", "<!DOCTYPE lumeth SYSTEM \"/dev/zero\"><lumeth tones=\"3\">" + aParam + "</lumeth>" },
        { "a root without PARAM", "<lumeth tones=\"3\" customMask=\"7\"/>" },
        { "a root never closed", "<lumeth tones=\"3\" customMask=\"7\">" + aParam },
        { "cut inside the root's tag", "<lumeth tones=\"3\" custo" },
        { "cut inside a quoted value", "<lumeth tones=\"3\" customMask=\"7/>" },
        { "invalid UTF-8", "<lumeth tones=\"3\" note=\"\xC3\x28\">" + aParam + "</lumeth>" },
        { "a ten-digit exponent", "<lumeth tones=\"3\"><PARAM id=\"heat\" value=\"1e99999999999\"/></lumeth>" },
        { "a second root", "<lumeth tones=\"3\">" + aParam + "</lumeth><lumeth/>" },
        { "text beside the root", "junk<lumeth tones=\"3\">" + aParam + "</lumeth>" },
    };

    LumethProcessor p;
    setParam (p, "heat", 0.3f);
    p.setCustomMask (0x55);
    const auto good = stateOf (p);
    for (const auto& c : cases)
    {
        const auto block = blockFromText (c.text);
        // The block is built before the clock starts, so the limit of 100 ms covers the load
        // alone, even for the text of 5 million bytes.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        load (p, block);
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_EQ (stateOf (p), good) << c.what;
        EXPECT_EQ (p.customMask.load(), 0x55) << c.what;
        EXPECT_LT (ms, 100.0) << c.what;
    }

    // The same texts read as states when they are whole and plain.
    for (const std::string& text : std::vector<std::string> { "<lumeth tones=\"3\" customMask=\"7\">" + aParam + "</lumeth>",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lumeth tones=\"3\" customMask=\"7\" note=\"a &gt; b\">\n  " + aParam + "\n</lumeth>\n",
                              "<lumeth tones=\"3\" customMask=\"7\"><PARAM id=\"heat\" value=\"9e-1\"/></lumeth>",
                              "<lumeth tones=\"3\" customMask=\"7\"><PARAM id=\"heat\" value=\"90000e-00005\"/></lumeth>" })
    {
        // This is the counter-check: without it, a loader that refused everything from
        // blockFromText would pass the cases above. Both exponent forms mean 0.9, since
        // 90000e-00005 is 90000 divided by 100000, so an exponent with leading zeros must not be
        // refused for its length.
        LumethProcessor q;
        load (q, blockFromText (text));
        EXPECT_NEAR (plain (q, "heat"), 0.9f, 1e-6f) << text;
        EXPECT_EQ (q.customMask.load(), 7) << text;
    }
}

// A saved state cut at any length: nothing, or everything once the text is whole.
TEST (State, ACutStateLoadsNothingUntilItIsWhole)
{
    LumethProcessor source;
    setParam (source, "heat", 0.9f);
    setParam (source, "tone", 2);
    source.setCustomMask (0x123);
    const auto saved = stateOf (source);
    // The longest cut that must still load lacks the final zero byte alone. One byte less also
    // loses the end of the text, and the loop expects that to change nothing.
    const auto whole = (size_t) saved.getSize() - 1; // the terminator may go

    LumethProcessor p;
    setParam (p, "heat", 0.3f);
    p.setCustomMask (0x55);
    const auto before = stateOf (p);
    for (size_t n = 0; n < whole; ++n)
    {
        // The head keeps the full length while the data ends early, so the loader has to compare
        // the announced length with the bytes it really got. The first 8 cuts do not even hold a
        // complete head.
        load (p, juce::MemoryBlock (saved.getData(), n));
        ASSERT_EQ (stateOf (p), before) << n << " of " << saved.getSize() << " bytes";
        ASSERT_EQ (p.customMask.load(), 0x55) << n;
    }
    load (p, juce::MemoryBlock (saved.getData(), whole));
    EXPECT_NEAR (plain (p, "heat"), 0.9f, 1e-6f);
    EXPECT_EQ (p.customMask.load(), 0x123);
}

// A stored NaN or infinity leaves that parameter as it was; the rest loads,
// and the next save writes only numbers.
TEST (State, NonFiniteValuesLeaveTheirParameterAsItWas)
{
    struct Case { const char* id; float before; };
    const Case cases[] = {
        { "heat", 0.3f }, { "density", 0.7f }, { "mix", 0.6f }, { "lo", 100.0f }, { "hi", 5000.0f },
        { "key", 1.0f }, { "custom", 1.0f }, { "midi", 1.0f }, { "move", 1.0f }, { "mutelo", 1.0f }, { "mutehi", 1.0f },
    };
    for (const auto& c : cases)
        for (const char* bad : { "nan", "-nan", "inf", "-inf" })
        {
            LumethProcessor p;
            setParam (p, c.id, c.before);
            // Read back instead of using c.before, because setting a value through its normalised
            // form may alter its last bits and the comparison below is exact.
            const float before = plain (p, c.id);
            // "tone" stands behind the bad value, so finding 2 afterwards shows that reading went
            // on past it.
            load (p, blockFromText (std::string ("<lumeth tones=\"3\"><PARAM id=\"") + c.id + "\" value=\"" + bad
                                    + "\"/><PARAM id=\"tone\" value=\"2\"/></lumeth>"));
            EXPECT_EQ (plain (p, c.id), before) << c.id << " " << bad;
            EXPECT_EQ (plain (p, "tone"), 2.0f) << c.id << " " << bad;
            EXPECT_TRUE (std::isfinite (p.parameters.getParameter (c.id)->getValue())) << c.id << " " << bad;
            // The search covers the whole text, names included, so a parameter id containing "nan"
            // or "inf" would make this fail without any bad number.
            const auto text = juce::AudioProcessor::getXmlFromBinary (stateOf (p).getData(), (int) stateOf (p).getSize())->toString();
            EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << c.id << " " << bad;
        }
}

// A host may give a switch any normalised value; once its state is restored
// it holds exactly 0 or 1, as the state stores it.
TEST (State, SwitchesHoldExactlyZeroOrOneAfterARestore)
{
    for (const char* id : { "key", "custom", "midi", "move", "mutelo", "mutehi" })
        for (const float raw : { 0.826f, 0.5f, 0.3f, 0.01f })
        {
            LumethProcessor p;
            auto* param = p.parameters.getParameter (id);
            param->setValueNotifyingHost (raw);
            const auto saved = stateOf (p);
            load (p, saved);
            // The state goes back into the processor it came from, so the parameter still holds
            // the raw value when the load starts, and the load must replace it: 0.5 and 0.826
            // become 1, while 0.3 and 0.01 become 0.
            EXPECT_EQ (param->getValue(), raw >= 0.5f ? 1.0f : 0.0f) << id << " " << raw;
        }
}
