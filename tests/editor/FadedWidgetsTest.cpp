// Widgets faded out to nothing are not painted, so what they last painted
// (the accent, a scale's override) stays old until they show again. That
// alone must not ask for a repaint: each one redraws the window's picture.

#include <gtest/gtest.h>

#include "WidgetProbe.h"
#include "ui/ModePick.h"
#include "ui/ScaleRail.h"
#include "ui/Switch.h"

#include <functional>
#include <memory>

using namespace lumeth::ui;

TEST (FadedWidgets, AskForNoRepaintForAnAccentTheyCannotPaint)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component> (UiState&)> make;
        std::function<void (juce::Component&)> tick;
    };
    const Case cases[] {
        { "hidden switch",
          [] (UiState& ui)
          {
              auto s = std::make_unique<Switch> ("custom", "", &ui);
              s->hidden = true;
              s->snapToState();
              return s;
          },
          [] (juce::Component& c) { static_cast<Switch&> (c).tick (0.016f); } },
        { "scale rail, key off",
          [] (UiState& ui) { ui.keyBlend = 0.0f; auto r = std::make_unique<ScaleRail> (&ui); r->snapToState(); return r; },
          [] (juce::Component& c) { static_cast<ScaleRail&> (c).tick (0.016f); } },
        { "mode pick, key off",
          [] (UiState& ui) { ui.keyBlend = 0.0f; auto m = std::make_unique<ModePick> (&ui); m->snapToState(); return m; },
          [] (juce::Component& c) { static_cast<ModePick&> (c).tick (0.016f); } },
    };
    for (const auto& c : cases)
    {
        UiState ui;
        auto widget = c.make (ui);
        widget->setBounds (0, 0, 120, 24);
        auto& repaints = widgetprobe::RepaintCounter::on (*widget);
        for (int i = 0; i < 3; ++i)
            c.tick (*widget);
        ASSERT_EQ (widget->getAlpha(), 0.0f) << c.name;

        repaints.count = 0;
        ui.accent = juce::Colour (0xff3366ccu);
        for (int i = 0; i < 5; ++i)
            c.tick (*widget);
        EXPECT_EQ (repaints.count, 0) << c.name;
    }
}
