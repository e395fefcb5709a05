#pragma once

class PlainSynthAudioProcessor;

/** The last processor the framework's wrapper had made on this thread, so that a format
    entry point can reach the instance it has just had made. */
PlainSynthAudioProcessor* lastProcessorMadeOnThisThread() noexcept;
