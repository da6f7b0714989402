/*
 * Loads three typefaces from data built into the program and hands out fonts made from them at a
 * requested height.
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
            auto load = [] (const char* data, int size)
            {
                return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            };
            faces[UiFace::wordmark] = load (LumethBinary::SyneSemiBold_ttf, LumethBinary::SyneSemiBold_ttfSize);
            faces[UiFace::label] = load (LumethBinary::ArchivoNarrowSemiBold_ttf, LumethBinary::ArchivoNarrowSemiBold_ttfSize);
            faces[UiFace::mono] = load (LumethBinary::IBMPlexMonoRegular_ttf, LumethBinary::IBMPlexMonoRegular_ttfSize);
        }
    };

    const Typefaces& typefaces()
    {
        // A function-local static is built on the first call, once even if threads race, so later
        // fonts share the loaded faces.
        static const Typefaces t;
        return t;
    }
}

juce::Typeface::Ptr uiTypeface (int face)
{
    // Out-of-range values pick the nearest end: 7 gives mono, -1 gives wordmark.
    return typefaces().faces[juce::jlimit (0, 2, face)];
}

juce::Font uiFont (int face, float height)
{
    return juce::Font (uiTypeface (face)).withHeight (height);
}

} // namespace lumeth::ui
