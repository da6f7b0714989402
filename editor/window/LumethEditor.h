#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include "EditorAnimation.h"
#include "KeyModeAnimation.h"
#include "LumethProcessor.h"
#include "ParamView.h"
#include "SceneFrame.h"
#include "UpdatePage.h"
#include "Updater.h"
#include "ui/EdgeGrip.h"
#include "ui/FreqScale.h"
#include "ui/Gear.h"
#include "ui/Keys.h"
#include "ui/ModePick.h"
#include "ui/MuteButton.h"
#include "ui/RangeZone.h"
#include "ui/ScaleRail.h"
#include "ui/SettingsPanel.h"
#include "ui/Switch.h"
#include "ui/TickKnob.h"
#include "ui/ToneSlab.h"
#include "ui/UiState.h"
#include "ui/UpdateChip.h"
#include "gl/Picture.h"

#include <atomic>
#include <functional>
#include <memory>

// The plug-in window. One child, the stage, always 760 by 512 design units and
// scaled to the window by a transform; every widget lives on the stage and the
// picture is drawn behind them. Everything runs on the message thread except
// the three renderer calls, which come from the render thread.
//
// The members are declared in the order they must be built: the context
// before the stage (it is detached by hand in the destructor), the widgets in
// paint order, the update check after the grips so its share goes before any
// widget. The window's own state is private, read through the functions
// below; the widgets are public, for tests to drive as a user would. Each
// widget eases its own values toward the targets the sync gives it; the key
// mode's timed moves live in keyMode.
class LumethEditor : public juce::AudioProcessorEditor,
                     public juce::OpenGLRenderer,
                     public juce::Timer
{
public:
    // The shader sources are the embedded ones; tests pass others.
    explicit LumethEditor (LumethProcessor& p,
                           lumeth::gl::ShaderSources shaders = lumeth::gl::embeddedShaderSources());
    ~LumethEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void timerCallback() override;

    // The stage: the 760 by 512 parent of every widget; paints the overlay.
    class Stage : public juce::Component
    {
    public:
        Stage() = default;
        ~Stage() override = default;
        void paint (juce::Graphics& g) override;

        std::function<void (juce::Graphics&)> onPaint;
    };

    // Parameter view and edits.
    float paramValue (const char* id) const;
    void toggleParameter (const char* id);
    void setParameterValue (const char* id, float plainValue);
    void syncFromParameters (bool force);

    // The key mode's animation, read at time t (seconds of the editor's clock).
    float keyBlendAt (double t) const { return keyMode.keyBlendAt (t); }
    float keyAnim (int key, double t) const { return keyMode.keyAnim (key, t); }
    static juce::Rectangle<float> caseRect (bool keyOn) { return lumeth::caseRectFor (keyOn); }

    // Scene.
    void buildScene (double now);
    void layoutKeys();
    lumeth::SceneFrame latestScene() const;     // a copy of the frame last handed over

    // Hints.
    juce::String hintAt (juce::Component* c, juce::Point<float> stagePoint) const;
    juce::String hintLineText() const;

    // Timer ticks so far, the constructor's own call included.
    int ticks() const noexcept { return tickCount; }

    // Scale and layout.
    void setScale (float scale);
    void layoutWidgets();
    void paintOverlay (juce::Graphics& g);
    static float horizonY (float x, juce::Rectangle<float> caseArea);

    // What the window shows and holds, for tests and callers.
    float windowScale() const noexcept { return currentScale; }
    const juce::String& currentHint() const noexcept { return hintShown; }
    const juce::String& errorText() const noexcept { return pictureErrorText; }
    const lumeth::ParamView& paramView() const noexcept { return syncedView; }
    const lumeth::ui::UiState& uiState() const noexcept { return sharedUi; }
    bool glFrameDrawn() const noexcept { return frameDrawn.load(); }
    bool glAttachScheduled() const noexcept { return attachScheduled; }
    const juce::OpenGLContext& glContext() const noexcept { return openGlContext; }
    int lastUpdateCount() const noexcept { return updateCountSeen; }
    const std::shared_ptr<lumeth::upd::Updater>& updater() const noexcept { return updateCheck; }

    // How the update page is opened; tests give an opener of their own.
    void setPageOpener (lumeth::upd::PageOpener opener) { openPage = std::move (opener); }

    LumethProcessor& proc;

protected:
    // Stops the render thread; a window derived from this one whose renderer
    // calls reach its own part calls it in its destructor.
    void detachPicture() { openGlContext.detach(); }

    // The flag the render thread sets after a finished picture.
    std::atomic<bool>& frameDrawnFlag() noexcept { return frameDrawn; }

private:
    juce::OpenGLContext openGlContext;

public:
    Stage stage;

private:
    bool attachScheduled = false;

    // The attach's one-shot wait belongs to the window: it ends with it, so a
    // window closed (or a plug-in unloaded) before the wait is over leaves no
    // pending call behind.
    struct OneShot : juce::Timer
    {
        std::function<void()> action;
        void timerCallback() override
        {
            stopTimer();
            if (action)
                action();
        }
    };
    OneShot glAttachWait;

    std::atomic<bool> frameDrawn { false };
    bool pictureOnDemand = false;   // frames only when asked for (a paced picture)
    lumeth::ui::UiState sharedUi;

public:
    lumeth::ui::ToneSlab toneSlab;
    lumeth::ui::TickKnob heatKnob, densityKnob, mixKnob;
    lumeth::ui::Switch keySwitch, customSwitch, midiSwitch;
    lumeth::ui::Keys keys;
    lumeth::ui::ScaleRail scaleRail;
    lumeth::ui::ModePick modePick;
    lumeth::ui::MuteButton muteLow, muteHigh;
    lumeth::ui::FreqScale freqScale;
    lumeth::ui::RangeZone rangeZone;
    lumeth::ui::UpdateChip updateChip;
    lumeth::ui::Gear gear;
    lumeth::ui::SettingsPanel settingsPanel;
    lumeth::ui::EdgeGrip gripRight, gripBottom, gripCorner;

    // The callbacks the widgets are given.
    void pressNote (int note);
    void pickScale (int index);
    void toggleCustom();
    void beginSeamDrag (int seam);
    void dragSeam (int seam, float position);
    void endSeamDrag (int seam);
    void resetRange();
    void toggleSettings();
    void choosePanelScale (float scale);
    void panelClosed();
    void gripDrag (float width);
    void gripDragEnd();
    void openUpdatePage();
    static void attachGl (juce::Component::SafePointer<LumethEditor> editor);

private:
    float currentScale = 1.0f;              // set by resized
    int updateCountSeen = -1;               // the update check's count at the last poll
    juce::String hintShown;                 // the hint line's text, empty for the idle text
    lumeth::ParamView syncedView;           // the parameters as last synced
    juce::String pictureErrorText;          // the picture's start-up error, shown by the overlay
    lumeth::upd::PageOpener openPage = lumeth::upd::openInBrowser;

    juce::RangedAudioParameter& parameter (const char* id) const;
    void wireCallbacks();
    void wireSettingsCallbacks();
    void wireGrip (lumeth::ui::EdgeGrip& grip);
    void applyDemoEnvironment();
    void snapWidgetsToState();
    void endOpenGestures();
    void placeCase (juce::Rectangle<float> r);
    void housekeeping();
    void pacePicture (double now);
    void writeControlsSnapshot();
    void easeColours (float dt);
    void trackHover();
    void tickWidgets (double now, float dt);
    void placeMuteButtons (float dt);
    void repaintHintStrip();
    void scheduleGlAttach();
    void showPictureError (const juce::String& text);

    bool layoutReady = false;
    std::shared_ptr<lumeth::upd::Updater> updateCheck;  // this window's share of the update check
    int tickCount = 0;
    double lastTime = 0.0;
    lumeth::KeyModeAnimation keyMode;
    lumeth::HoverTrack hoverTracks[lumeth::track::count] {};
    float tint[3] { 0.725f, 1.0f, 0.816f };     // eased second colour of the tone, for the glass
    juce::Rectangle<float> caseArea;            // the blended case, design units (placeCase)
    juce::Rectangle<float> paneArea[2];         // the low and high pane, written by buildScene
    juce::SpinLock sceneLock;
    lumeth::SceneFrame sharedScene;
    lumeth::gl::Picture picture;                // render thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumethEditor)
};
