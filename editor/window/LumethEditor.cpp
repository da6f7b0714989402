/*
 * Builds the plug-in window around a processor and takes it down again. The constructor puts the
 * widgets on the stage and wires them, sizes the window, syncs it from the parameters, then sets
 * up OpenGL and starts the timer. The renderer calls pass straight on to the picture, on the
 * render thread, while its error text travels back to the message thread. The destructor closes
 * open gestures and stops the render thread before any member goes.
 */
#include "LumethEditor.h"

#include "Diagnostics.h"
#include "EditorLayout.h"
#include "EditorTexts.h"
#include "EnvReader.h"
#include "TextNumber.h"
#include "UiSettings.h"
#include "ui/Clock.h"
#include "ui/Easing.h"

using namespace lumeth;

namespace
{
    // The index picks the parameter here and the id and hint in the constructor, so the order of
    // texts::knobs decides which parameter each knob drives.
    juce::RangedAudioParameter* knobParameter (LumethProcessor& p, int index)
    {
        return p.parameters.getParameter (texts::knobs[index].id);
    }

    // Dereferenced without a check: the id must be one from the parameter layout. The atomic
    // belongs to the processor's parameters, so the reference holds as long as the processor
    // lives.
    const std::atomic<float>& rawValue (LumethProcessor& p, const char* id)
    {
        return *p.parameters.getRawParameterValue (id);
    }
}

LumethEditor::LumethEditor (LumethProcessor& p, gl::ShaderSources shaders)
    : juce::AudioProcessorEditor (p),
      proc (p),
      toneSlab (&sharedUi),
      heatKnob (knobParameter (p, 0), texts::knobs[0].id, texts::knobs[0].hint, &sharedUi),
      densityKnob (knobParameter (p, 1), texts::knobs[1].id, texts::knobs[1].hint, &sharedUi),
      mixKnob (knobParameter (p, 2), texts::knobs[2].id, texts::knobs[2].hint, &sharedUi),
      keySwitch (texts::switches[0].name, texts::switches[0].hint, &sharedUi),
      customSwitch (texts::switches[1].name, texts::switches[1].hint, &sharedUi),
      midiSwitch (texts::switches[2].name, texts::switches[2].hint, &sharedUi),
      scaleRail (&sharedUi),
      modePick (&sharedUi),
      muteLow (0, &sharedUi),
      muteHigh (1, &sharedUi),
      freqScale (&sharedUi),
      gear (&sharedUi),
      settingsPanel (&sharedUi),
      gripRight (*this, 0),
      gripBottom (*this, 1),
      gripCorner (*this, 2),
      updateCheck (upd::Updater::shared()),
      picture ({ sceneLock, sharedScene, frameDrawn,
                 rawValue (p, ParamIds::heat), rawValue (p, ParamIds::mix),
                 rawValue (p, ParamIds::density), rawValue (p, ParamIds::tone),
                 *p.core.bandLevels, *p.core.fieldCurve,
                 [safe = SafePointer<LumethEditor> (this)] (const juce::String& text)
                 {
                     // The call runs later, when the window may already be closed; the safe
                     // pointer is then null and the text is dropped.
                     juce::MessageManager::callAsync ([safe, text]
                     {
                         if (auto* editor = safe.getComponent())
                             editor->showPictureError (text);
                     });
                 } },
               std::move (shaders))
{
    toneSlab.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The scale lies above the range zone, so it must let the mouse through or it would take the
    // zone's drags wherever they overlap.
    freqScale.setInterceptsMouseClicks (false, false);
    updateChip.setButtonText ("update");
    updateChip.chipColour = ui::toneAccent (0);
    updateChip.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    gear.setName ("settings");
    gear.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    logLine ("editor created");

    heatKnob.keyHint = texts::knobs[0].keyHint;
    densityKnob.keyHint = texts::knobs[1].keyHint;

    // Later children paint over earlier ones and get the mouse first, so this order is also the
    // stacking order.
    for (auto* c : std::initializer_list<juce::Component*> { &rangeZone, &freqScale, &scaleRail, &toneSlab,
                                                             &heatKnob, &densityKnob, &mixKnob, &keySwitch,
                                                             &customSwitch, &midiSwitch, &keys, &modePick,
                                                             &muteLow, &muteHigh })
        stage.addAndMakeVisible (c);
    wireCallbacks();

    // Added hidden, unlike the gear: the chip and the panel stay out of sight until something
    // shows them.
    stage.addChildComponent (updateChip);
    stage.addAndMakeVisible (gear);
    stage.addChildComponent (settingsPanel);
    wireSettingsCallbacks();

    for (auto* grip : { &gripRight, &gripBottom, &gripCorner })
    {
        stage.addAndMakeVisible (grip);
        wireGrip (*grip);
    }
    updateChip.onClick = [this] { openUpdatePage(); };
    stage.onPaint = [this] (juce::Graphics& g) { paintOverlay (g); };

    // Listening to nested children too is what brings mouse moves over the widgets to the editor's
    // own handlers.
    stage.addMouseListener (this, true);
    addAndMakeVisible (stage);
    setOpaque (true);
    setResizable (true, false);
    const auto smallest = layout::sizeForScale (minUiScale), largest = layout::sizeForScale (maxUiScale);
    setResizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    getConstrainer()->setFixedAspectRatio ((double) layout::designWidth / (double) layout::designHeight);

    layoutReady = true;
    // setResizeLimits may already have given the editor the size of the
    // stored scale, and then setSize calls no resized: lay out by hand.
    const auto sizeBefore = getBounds();
    setScale (getUiScale());
    if (getBounds() == sizeBefore)
        resized();

    // Comes after the stored scale is set, so that a scale from the environment replaces it.
    if (isDemoMode())
        applyDemoEnvironment();

    // The sync sets the targets and the snap puts the widgets on them. In the other order the
    // window would open with its widgets still easing from their start values.
    syncFromParameters (true);
    sharedUi.keyBlend = keyBlendAt (ui::nowSeconds());
    snapWidgetsToState();

    // JUCE takes the version, the renderer and the painting mode only before the context is
    // attached. With component painting on, the widgets are drawn over the picture.
    openGlContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    openGlContext.setRenderer (this);
    openGlContext.setComponentPaintingEnabled (true);
    openGlContext.setContinuousRepainting (true);

    lastTime = ui::nowSeconds();
    // The first tick runs by hand, so the window need not wait for the timer; 16 ms then gives
    // about 60 ticks a second.
    timerCallback();
    startTimer (16);
}

LumethEditor::~LumethEditor()
{
    // A demo run may have its scale from the environment, which must not replace the stored one.
    if (! isDemoMode())
        setUiScale (currentScale);
    endOpenGestures();
    stage.removeMouseListener (this);
    // Must be done by hand: members are destroyed in reverse order, so the picture, the scene and
    // its lock would go before the context, with the render thread still using them.
    openGlContext.detach();
}

void LumethEditor::applyDemoEnvironment()
{
    const auto scale = readEnv ("LUMETH_SCALE");
    if (scale.isNotEmpty())
        setScale (holdUiScale (leadingDouble (scale)));

    if (readEnv ("LUMETH_SETTINGS") == "1")
    {
        // The gear keeps a flag of its own for the open panel, so both are set together.
        settingsPanel.open();
        gear.panelOpen = true;
    }
}

void LumethEditor::snapWidgetsToState()
{
    toneSlab.snapToState();
    keySwitch.snapToState();
    customSwitch.snapToState();
    midiSwitch.snapToState();
    scaleRail.snapToState();

    modePick.snapToState();
}

// A drag or a glide still running when the window closes would leave its
// change gesture open in the host for good.
void LumethEditor::endOpenGestures()
{
    heatKnob.endGestures();
    densityKnob.endGestures();
    mixKnob.endGestures();
    rangeZone.endGestures();
}

// Runs whenever the editor is moved to another parent. The rendering engine belongs to the native
// window, so it is chosen anew for each one; 0 is JUCE's software renderer. Before the editor is
// on a window there is no peer.
void LumethEditor::parentHierarchyChanged()
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    if (peer->getCurrentRenderingEngine() != 0)
        peer->setCurrentRenderingEngine (0);
}

void LumethEditor::Stage::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}

void LumethEditor::newOpenGLContextCreated()
{
    picture.contextCreated (openGlContext);
    using namespace juce::gl;
    // glGetString needs a current context, so this stands before the deactivation at the end.
    if (lumeth::gl::isSoftwareRenderer ((const char*) glGetString (GL_RENDERER)))
        picture.pacing().useSoftwareRate (lumeth::gl::softwareRasterThreads());

    // JUCE made this context current outside the scope that releases it: if
    // the frame that created it ends early, the context would stay current
    // on the render thread every window shares, and closing this window then
    // frees a context the next window's make-current still unbinds.
    juce::OpenGLContext::deactivateCurrentContext();
}

void LumethEditor::renderOpenGL() { picture.render (openGlContext); }
void LumethEditor::openGLContextClosing() { picture.closing (openGlContext); }

void LumethEditor::showPictureError (const juce::String& text)
{
    pictureErrorText = text;
    repaint();
}
