#pragma once

namespace lumeth::gl
{

// What the shaders are told about the tone: its code (0 haze, 2 prism,
// 3 pool), the scene's feedback decay and the bloom strength.
struct ToneLook
{
    int code = 0;
    float decay = 0.0f;
    float bloom = 0.0f;
};

// From the plain value of "tone": truncated to an index, held to 0..2.
ToneLook toneLook (float toneValue) noexcept;

} // namespace lumeth::gl
