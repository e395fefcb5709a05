#include "MainWindow.h"

#include "SettingsFile.h"
#include "engine/PlainSynthAudioProcessor.h"

MainWindow::MainWindow (PlainSynthAudioProcessor& p, StructSetting* settingsToUse)
    : processor (p), settings (settingsToUse)
{
    if (settings != nullptr)
    {
        colourSchemeOn = (*settings)[Setting::colourScheme] == 1;
        snapOn = (*settings)[Setting::snap] == 1;
        arpEditOn = (*settings)[Setting::arpView] == 1;
    }

    setOpaque (true);
}

MainWindow::~MainWindow()
{
    writeSettings();
}

void MainWindow::writeSettings()
{
    if (settings == nullptr)
        return;

    auto& values = *settings;
    values[Setting::windowWidth] = currentWidth;
    values[Setting::colourScheme] = colourSchemeOn ? 1 : 0;
    values[Setting::snap] = snapOn ? 1 : 0;
    values[Setting::arpView] = arpEditOn ? 1 : 0;
    settingsFile::saveOrReport (values);
}

void MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
