#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include "EditorAnimation.h"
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
// paint order, the updater after the grips so its share goes before any widget.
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

    // Animations.
    float keyBlendAt (double t) const;
    float keyAnim (int key, double t) const;
    static juce::Rectangle<float> caseRect (bool keyOn) { return lumeth::caseRectFor (keyOn); }

    // Scene.
    void buildScene (double now);
    void layoutKeys();

    // Hints.
    juce::String hintAt (juce::Component* c, juce::Point<float> stagePoint) const;
    juce::String hintLineText() const;

    // Scale and layout.
    void setScale (float scale);
    void layoutWidgets();
    void paintOverlay (juce::Graphics& g);
    static float horizonY (float x, juce::Rectangle<float> caseArea);

    // Callbacks the widgets are given.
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

    LumethProcessor& proc;
    juce::OpenGLContext glContext;
    Stage stage;
    bool glAttachScheduled = false;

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

    std::atomic<bool> glFrameDrawn { false };
    bool pictureOnDemand = false;   // frames only when asked for (a paced picture)
    lumeth::ui::UiState uiState;

    lumeth::ui::ToneSlab toneSlab;
    lumeth::ui::TickKnob heatKnob, densityKnob, mixKnob;
    lumeth::ui::Switch keySwitch, customSwitch, midiSwitch;
    lumeth::ui::Keys keys;
    lumeth::ui::ScaleRail scaleRail;
    lumeth::ui::ModePick modePick;
    lumeth::ui::MuteButton muteLow, muteHigh;
    float muteAmount[2] {};
    juce::Rectangle<float> paneArea[2];
    lumeth::ui::FreqScale freqScale;
    lumeth::ui::RangeZone rangeZone;
    lumeth::ui::UpdateChip updateChip;
    lumeth::ui::Gear gear;
    lumeth::ui::SettingsPanel settingsPanel;
    lumeth::ui::EdgeGrip gripRight, gripBottom, gripCorner;

    float windowScale = 1.0f;
    bool layoutReady = false;
    std::shared_ptr<lumeth::upd::Updater> updater;
    int lastUpdateCount = -1;
    juce::String currentHint;
    lumeth::ParamView paramView;
    int tickCount = 0;
    double lastTime = 0.0;
    double keyBlendStart = -1.0e9;
    float keyBlendFrom = 1.0f, keyBlendTo = 1.0f;
    double keyAnimStart = -1.0e9;
    float keyAnimFrom[12] {};
    float keyAnimTo = 1.0f;
    int keyRank[12] {};
    float keyGlow[12] {};
    lumeth::HoverTrack hoverTracks[lumeth::track::count] {};
    float tint[3] { 0.725f, 1.0f, 0.816f };
    juce::Rectangle<float> caseArea;
    juce::SpinLock sceneLock;
    lumeth::SceneFrame sharedScene;
    lumeth::gl::Picture picture;     // render thread only
    juce::String errorText;

    // How the update page is opened; tests put an opener of their own here.
    lumeth::upd::PageOpener pageOpener = lumeth::upd::openInBrowser;

private:
    juce::RangedAudioParameter& parameter (const char* id) const;
    void wireCallbacks();
    void wireSettingsCallbacks();
    void wireGrip (lumeth::ui::EdgeGrip& grip);
    void applyDemoEnvironment();
    void snapWidgetsToState();
    void endOpenGestures();
    void housekeeping();
    void pacePicture (double now);
    void writeControlsSnapshot();
    void easeColours (float dt);
    void trackHover();
    void easeSeams (float dt);
    void updateKeys (double now, float dt);
    void stepKnobs();
    void placeMuteButtons (float dt);
    void repaintHintStrip();
    void scheduleGlAttach();
    void showPictureError (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumethEditor)
};
