#pragma once

#include "app/Storage.h"

namespace nep_app
{
/** An application-side pattern sequencer. It stores and restores its state into the
    "PatternSeq" section of the sequencer pattern file (nep_midi::FileIO::load_seq, save_seq).
    The application holds it without owning it; editions without one hold none. Message thread. */
class PatternSequencer_Interface : public virtual Storage_Interface
{
};
} // namespace nep_app
