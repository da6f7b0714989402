// The key mode as a whole: sines moved into the key by "fit", the range gate,
// and the key taken from held MIDI notes.

#include "ReharmonSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lumeth::test;
using namespace lumeth::test::reharmon;

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 4 * 48000;   // the last 1.37 s are measured
} // namespace

TEST (ReharmonFit, SinesOutOfTheDefaultKeyMoveToTheNextNoteUp)
{
    // Default key: A minor (0xAB5). A#4 goes up to B4, C#6 to D6; A4 stays.
    // With the range ending at 300 Hz the A#4 is outside it and stays too.
    // In E major a D5 7.9 cents sharp (590 Hz) goes up to D#5, as sharp (the
    // tuning is taken from the input): 622.25 Hz x 590 / 587.33. It crosses
    // the engines' crossover (599 to 610 Hz): the low band, which owns the
    // partial, must keep it above the crossover.
    struct Case { const char* name; double in, out; float hi; float root = -1.0f; };
    const Case cases[] = {
        { "A#4 to B4", 466.16, 493.88, 8000.0f },
        { "C#6 to D6", 1108.73, 1174.66, 8000.0f },
        { "A4 stays", 440.0, 440.0, 8000.0f },
        { "above the range A#4 stays", 466.16, 466.16, 300.0f },
        { "D5 across the crossover to D#5 in E major", 590.0, 622.25 * 590.0 / 587.33, 8000.0f, 4.0f },
    };

    for (const auto& cs : cases)
    {
        auto p = cs.root < 0.0f ? keyModeProcessor (rate, 2, { { "hi", cs.hi } })
                                : keyModeProcessor (rate, 2, { { "hi", cs.hi }, { "root", cs.root }, { "scale", 0.0f } });
        const auto out = run (*p, copies (sine (length, cs.in, rate, 0.5f), 2), 512);

        for (int c = 0; c < 2; ++c)
        {
            const auto& y = out[(size_t) c];
            const int start = settledStart (y);
            EXPECT_NEAR (peakFrequency (y, start, rate, 300.0, 2000.0), cs.out, 0.5) << cs.name << ", channel " << c;
            if (cs.out != cs.in)
            {
                EXPECT_LT (levelDb (y, start, rate, cs.in), levelDb (y, start, rate, cs.out) - 30.0)
                    << cs.name << ": what is left at the input frequency";
            }
        }
    }
}

TEST (ReharmonFit, HeldMidiNotesAreTheKeyAndStaySoAfterTheirRelease)
{
    // C, E and G held: D4 lies between C and E and goes up to E4.
    auto p = keyModeProcessor (rate, 2, { { "midi", 1.0f } });
    const int noteOff = 3 * 48000 - (3 * 48000) % 512;

    const auto out = runWithMidi (*p, copies (sine (5 * 48000, 293.66, rate, 0.5f), 2), 512,
                                  [&] (int start, juce::MidiBuffer& midi)
                                  {
                                      for (int note : { 60, 64, 67 })
                                      {
                                          if (start == 0)
                                              midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                                          if (start == noteOff)
                                              midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                                      }
                                  });

    const int settledBeforeRelease = noteOff - measureLength;
    for (const auto& y : out)
    {
        EXPECT_NEAR (peakFrequency (y, settledBeforeRelease, rate, 200.0, 600.0), 329.63, 0.5) << "notes held";
        EXPECT_NEAR (peakFrequency (y, settledStart (y), rate, 200.0, 600.0), 329.63, 0.5) << "notes released";
    }
    EXPECT_EQ (p->core.fullBand.current.mask, 0x091);
}

TEST (ReharmonFit, ThePoolSpringSettlesOnTheNoteAtEveryRate)
{
    // A3 sets the tuning; 112 Hz, about 30 cents above A2 in that tuning, is
    // corrected by pool's spring glide. The low band handles both, in frames
    // of 2048 samples, which at 22050 Hz last longer than one step of the
    // spring can span.
    for (double sampleRate : { 22050.0, 32000.0, 48000.0, 96000.0 })
    {
        auto p = keyModeProcessor (sampleRate, 1, { { "tone", 2.0f } });
        const int n = (int) (2.5 * sampleRate) + measureLength;
        Signal x = sine (n, 220.0, sampleRate, 0.5f);
        const Signal low = sine (n, 112.0, sampleRate, 0.15f);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] += low[(size_t) i];

        const auto out = run (*p, { x }, 512);
        const double tuning = p->core.tracker.tuningOffset;
        const double a2 = 440.0 * std::exp2 ((45.0 + tuning - 69.0) / 12.0);
        ASSERT_GT (std::abs (112.0 - a2), 1.5) << "the correction is audible";
        EXPECT_NEAR (peakFrequency (out[0], settledStart (out[0]), sampleRate, 60.0, 160.0), a2, 0.5) << sampleRate << " Hz";

        // The glide the low band carries from frame to frame stays near the
        // corrections it heads for (tens of cents).
        float widest = 0.0f;
        for (float g : p->core.lowBand.channels[0].keyFit.glide)
            widest = std::max (widest, std::abs (g));
        EXPECT_LT (widest, 100.0f) << sampleRate << " Hz";
    }
}
