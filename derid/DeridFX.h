#pragma once

#include <juce_core/juce_core.h>

namespace nep_tv::Derid
{
/** The display texts of the FX rows, one per value 0..1024. */
juce::StringArray make_reverb_pre_delay_texts(); // "0.5" .. "250.0"; the row adds " ms"
juce::StringArray make_reverb_time_texts();      // 128 steps of eight values, then "Freeze"
juce::StringArray make_delay_time_texts();       // "1.0 ms" .. "3.00 s"

/** The delay time of a "/fx/del/time" value, in milliseconds: straight lines between the
    synth's times at every 64th value. */
double delay_time_ms(int value);
} // namespace nep_tv::Derid
