#pragma once

namespace lumeth
{

// The key mode's two timed moves: the blend of the window into key mode
// (keyBlendAt) and the keys' appear, each key in its flight order (keyAnim).
// Each is defined by its start time, its start values and its target, and
// read at any time; a new target starts both from what shows at that time.
class KeyModeAnimation
{
public:
    static constexpr int keyCount = 12;

    // Key mode on or off at once, nothing left to move.
    void snapTo (bool keyOn) noexcept;

    // Both moves toward key mode on or off, from where they stand at now.
    void retarget (bool keyOn, double now) noexcept;

    // The blend at t: 0.56 s in when turning on, 0.42 s out when turning off.
    float keyBlendAt (double t) const noexcept;

    // The appear value of key i (0..11) at t: the keys come in rank order,
    // 40 ms apart, 0.46 s each, and leave in reverse, 20 ms apart, 0.3 s each.
    float keyAnim (int key, double t) const noexcept;

    // The flight order (a permutation of 0..11), set whenever the keys are laid out.
    void setRanks (const int (&rank)[keyCount]) noexcept;
    int rank (int key) const noexcept { return keyRank[key]; }

private:
    double keyBlendStart = -1.0e9;
    float keyBlendFrom = 1.0f, keyBlendTo = 1.0f;
    double keyAnimStart = -1.0e9;
    float keyAnimFrom[keyCount] {};
    float keyAnimTo = 1.0f;
    int keyRank[keyCount] {};
};

} // namespace lumeth
