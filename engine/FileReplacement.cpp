/*
 * Judges whether a path may be replaced by a rename and clears away what broken-off writes left
 * beside it. A leftover is deleted only if its kind, name and age all fit.
 */
#include "FileReplacement.h"

#include "RegularFile.h"

namespace lumeth
{

namespace
{
    // No write of a settings file, a cache or a snapshot takes this long.
    constexpr juce::int64 staleAfterMs = 60 * 1000;

    using Kind = files::PathKind;
    using files::kindAt;

    // "<name>_temp" and one to eight hex digits, then "<extension>", with or
    // without a leading ".".
    bool isTemporaryName (const juce::String& name, const juce::File& target)
    {
        // For a target "ui.xml", both "ui_temp3fa.xml" and ".ui_temp3fa.xml" match; "ui_temp.xml"
        // has no digits and does not.
        const auto stem = target.getFileNameWithoutExtension() + "_temp";
        const auto extension = target.getFileExtension();
        // The dot is dropped only if the target's own name has none in front; otherwise it is part
        // of the stem.
        auto rest = name.startsWithChar ('.') && ! stem.startsWithChar ('.') ? name.substring (1) : name;
        if (! rest.startsWith (stem) || ! rest.endsWith (extension))
            return false;
        const auto hex = rest.substring (stem.length(), rest.length() - extension.length());
        return hex.length() >= 1 && hex.length() <= 8 && hex.containsOnly ("0123456789abcdef");
    }
}

bool isReplaceable (const juce::File& target)
{
    return target != juce::File() && kindAt (target) != Kind::other;
}

void removeStaleTemporaries (const juce::File& target)
{
    if (target == juce::File())
        return;
    const auto now = juce::Time::getCurrentTime().toMilliseconds();
    // The pattern is only a coarse filter, its leading star letting hidden names in;
    // isTemporaryName decides.
    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false,
                                                            "*" + target.getFileNameWithoutExtension() + "_temp*",
                                                            juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const auto kind = kindAt (file);
        // A modification time in the future gives a negative age, so such a file stays.
        if ((kind == Kind::regular || kind == Kind::link) && isTemporaryName (file.getFileName(), target)
            && now - entry.getModificationTime().toMilliseconds() > staleAfterMs)
            file.deleteFile();
    }
}

} // namespace lumeth
