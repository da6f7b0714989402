#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace lumeth
{

// Tone index of a state written for five tones, mapped onto this build's three.
int migratedTone (double oldValue);

// Rewrites the "tone" PARAM of a state written for five tone choices (its
// "tones" attribute is 5 or missing); other states are left alone.
void migrateTones (juce::XmlElement& root);

// The parameter tree with "tones" = 3, as JUCE's binary XML block.
void writeState (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& dest);

// Loads a state block into the tree. Returns the custom scale to use, or
// nothing when the block is not a state of this product (nothing changed).
std::optional<int> readState (juce::AudioProcessorValueTreeState& parameters,
                              const void* data, int sizeInBytes);

} // namespace lumeth
