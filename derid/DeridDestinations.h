#pragma once

#include "midi/params/ParameterMap.h"

namespace nep_tv::Derid
{
/** The modulation sources of the matrix's source rows: each entry's name, its source number
    (what goes over MIDI) and its position (what the image stores). 163 entries with firmware 2,
    161 without ("Voice Mod" and "Voice Mod +" missing). */
nep_midi::ParameterMap make_mod_sources(bool os2);

/** Size of the destination list that every macro target and modulation slot chooses from. */
constexpr int destination_count = 330;
} // namespace nep_tv::Derid
