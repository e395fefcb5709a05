#include "PlainSynthAudioProcessorEditor.h"

#include "SettingsFile.h"
#include "engine/PlainSynthAudioProcessor.h"

PlainSynthAudioProcessorEditor::Corner::Corner (PlainSynthAudioProcessorEditor& owner)
    : juce::ResizableCornerComponent (&owner, owner.getConstrainer()), editor (owner)
{
}

void PlainSynthAudioProcessorEditor::Corner::mouseDown (const juce::MouseEvent& e)
{
    editor.resizingItself = true;
    juce::ResizableCornerComponent::mouseDown (e);
}

void PlainSynthAudioProcessorEditor::Corner::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseUp (e);
    editor.resizingItself = false;
}

PlainSynthAudioProcessorEditor::PlainSynthAudioProcessorEditor (PlainSynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Width over height; the corner, the host's frame and the standalone window all keep it.
    proportions.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    proportions.setFixedAspectRatio (1.0 / (double) heightRatio);
    setConstrainer (&proportions);
    setResizable (true, false);

    settings.userDataPath = processor.dataFolderPath;
    if (settings.userDataPath.isNotEmpty())
        settingsFile::load (settings, processor.legacyDataFolderPath);

    const auto width = juce::jlimit (minimumWidth, maximumWidth, settings[Setting::windowWidth]);
    setSize (width, heightFor (width));

    mainWindow = std::make_unique<MainWindow> (processor, &settings);
    addAndMakeVisible (*mainWindow);
    // Made once the constrainer it works through exists; it stays above the window it resizes.
    corner = std::make_unique<Corner> (*this);
    addAndMakeVisible (*corner);
    corner->setAlwaysOnTop (true);
    resized();
}

PlainSynthAudioProcessorEditor::~PlainSynthAudioProcessorEditor()
{
    // The window writes the settings as it goes, while the record it writes from still exists.
    mainWindow.reset();
    corner.reset();
    setConstrainer (nullptr);
}

void PlainSynthAudioProcessorEditor::setWindowWidth (int width)
{
    const juce::ScopedValueSetter<bool> choosing (resizingItself, true);
    setBoundsConstrained (getBounds().withSize (width, heightFor (width)));
}

void PlainSynthAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Shows only beside a window that a host has given another shape.
    g.fillAll (mainWindow != nullptr ? mainWindow->findColour (juce::ResizableWindow::backgroundColourId) : juce::Colour (0xff808080));
}

void PlainSynthAudioProcessorEditor::resized()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (resizingItself)
    {
        ownChoice = getBounds();
        ownChoiceTime = now;
    }
    else if (const auto kept = sizeToKeepAgainstHost())
    {
        setBounds (*kept); // resized again, with nothing left to change
        return;
    }

    limitWidthToDisplay();
    fitMainWindow();
    constexpr int cornerSize = 18;
    if (corner != nullptr)
        corner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
}

std::optional<juce::Rectangle<int>> PlainSynthAudioProcessorEditor::sizeToKeepAgainstHost() const
{
    // A host whose window does not shrink answers a smaller size the user chose with the size
    // it had: the editor keeps the choice, and the window can then be made smaller around it.
    if (! ownChoice.isEmpty() && juce::Time::getMillisecondCounter() - ownChoiceTime < hostAnswerMilliseconds
        && getWidth() > ownChoice.getWidth())
        return getBounds().withSize (ownChoice.getWidth(), ownChoice.getHeight());

    // A box that the constrainer's proportions overflow (a host's window made wider only):
    // the largest window in proportion that fits it.
    const auto* parent = getParentComponent();
    if (parent == nullptr || parent->getLocalBounds().contains (getBounds()))
        return std::nullopt;

    const auto box = parent->getLocalBounds().getIntersection (getBounds());
    const auto width = juce::jlimit (minimumWidth, maximumWidth, juce::jmin (box.getWidth(), (int) ((float) box.getHeight() / heightRatio)));
    if (width >= getWidth())
        return std::nullopt;
    return getBounds().withSize (width, heightFor (width));
}

void PlainSynthAudioProcessorEditor::limitWidthToDisplay()
{
    auto* limits = getConstrainer();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());

    if (limits == nullptr || display == nullptr)
        return;

    // A display narrower than the largest window limits it further, a wider one does not widen it.
    const auto widest = juce::jlimit (minimumWidth, maximumWidth, display->userArea.getWidth());
    if (limits->getMaximumWidth() != widest)
        limits->setMaximumWidth (widest);
}

juce::AffineTransform PlainSynthAudioProcessorEditor::fitting (int width, int height)
{
    // The design height in proportion to its width, as the editor's own height is.
    const auto designWidth = (float) MainWindow::designWidth;
    const auto scale = juce::jmin ((float) width / designWidth, (float) height / (designWidth * heightRatio));
    const auto left = juce::roundToInt (((float) width - designWidth * scale) * 0.5f);
    const auto top = juce::roundToInt (((float) height - designWidth * heightRatio * scale) * 0.5f);
    return juce::AffineTransform::scale (scale).translated ((float) juce::jmax (0, left), (float) juce::jmax (0, top));
}

void PlainSynthAudioProcessorEditor::fitMainWindow()
{
    if (mainWindow == nullptr)
        return;

    mainWindow->setBounds (0, 0, MainWindow::designWidth, MainWindow::designHeight);
    const auto transform = fitting (getWidth(), getHeight());
    // The width the window is drawn at is what the next opening takes.
    mainWindow->currentWidth = juce::roundToInt ((float) MainWindow::designWidth * transform.mat00);

    if (mainWindow->isVisible())
        mainWindow->setTransform (transform);

    repaint();
}
