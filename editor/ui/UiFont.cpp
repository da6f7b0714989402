/*
 * Loads three typefaces from data embedded in the binary and hands them out by index, with both
 * public functions drawing on one shared set.
 */
#include "UiFont.h"

#include "LumethBinaryData.h"

namespace lumeth::ui
{

namespace
{
    struct Typefaces
    {
        juce::Typeface::Ptr faces[3];

        Typefaces()
        {
            faces[0] = juce::Typeface::createSystemTypefaceFor (LumethBinary::SyneSemiBold_ttf,
                                                                 (size_t) LumethBinary::SyneSemiBold_ttfSize);
            faces[1] = juce::Typeface::createSystemTypefaceFor (LumethBinary::ArchivoNarrowSemiBold_ttf,
                                                                 (size_t) LumethBinary::ArchivoNarrowSemiBold_ttfSize);
            faces[2] = juce::Typeface::createSystemTypefaceFor (LumethBinary::IBMPlexMonoRegular_ttf,
                                                                 (size_t) LumethBinary::IBMPlexMonoRegular_ttfSize);
        }
    };

    const Typefaces& typefaces()
    {
        // C++ runs a local static's initialiser once even when several threads arrive together;
        // the others wait for it to finish.
        static const Typefaces t;
        return t;
    }
}

juce::Typeface::Ptr uiTypeface (int index)
{
    return typefaces().faces[juce::jlimit (0, 2, index)];
}

juce::Font uiFont (int index, float height)
{
    // withHeight returns a resized copy, so callers asking for different heights still share one
    // typeface.
    return juce::Font (uiTypeface (index)).withHeight (height);
}

} // namespace lumeth::ui
