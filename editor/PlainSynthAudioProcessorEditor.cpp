#include "PlainSynthAudioProcessorEditor.h"

#include "SettingsFile.h"
#include "engine/PlainSynthAudioProcessor.h"

PlainSynthAudioProcessorEditor::PlainSynthAudioProcessorEditor (PlainSynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    settings.userDataPath = processor.dataFolderPath;
    if (settings.userDataPath.isNotEmpty())
        settingsFile::load (settings, processor.legacyDataFolderPath);

    const auto width = settings[Setting::windowWidth];
    setSize (width, (int) ((float) width * heightRatio + 0.5f));

    mainWindow = std::make_unique<MainWindow> (processor, &settings);
    addAndMakeVisible (*mainWindow);

    // The corner resizer stays above the window it resizes.
    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);

    fitMainWindow();
}

PlainSynthAudioProcessorEditor::~PlainSynthAudioProcessorEditor()
{
    // The window writes the settings as it goes, while the record it writes from still exists.
    mainWindow.reset();
}

void PlainSynthAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
}

void PlainSynthAudioProcessorEditor::resized()
{
    limitWidthToDisplay();
    fitMainWindow();
}

void PlainSynthAudioProcessorEditor::limitWidthToDisplay()
{
    auto* limits = getConstrainer();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());

    if (limits == nullptr || display == nullptr)
        return;

    const auto displayWidth = display->userArea.getWidth();
    if (limits->getMaximumWidth() != displayWidth)
        limits->setMaximumWidth (displayWidth);
}

void PlainSynthAudioProcessorEditor::fitMainWindow()
{
    if (mainWindow == nullptr)
        return;

    const auto width = getWidth();
    mainWindow->setBounds (0, 0, MainWindow::designWidth, MainWindow::designHeight);
    mainWindow->currentWidth = width;

    if (! mainWindow->isVisible())
        return;

    const auto scale = (float) width / (float) MainWindow::designWidth;
    mainWindow->setTransform (juce::AffineTransform::scale (scale));
    // Height follows width; the pass of resized this may cause finds nothing left to change.
    setBounds (getX(), getY(), width, (int) ((float) width * heightRatio));
}
