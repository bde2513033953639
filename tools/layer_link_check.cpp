// Linked with one layer's library whole, over the libraries below it, by the build: a call from
// that layer into a higher one leaves a symbol undefined, and the build fails. Never run.
#include <juce_audio_processors/juce_audio_processors.h>

// The one call a lower layer makes upward by design: JUCE's standalone holder, which the
// application layer's window uses, makes the plug-in through the edition's factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return nullptr;
}

int main()
{
    return 0;
}
