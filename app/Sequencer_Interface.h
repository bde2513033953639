#pragma once

#include "app/Storage.h"

namespace nep_app
{
/** An application-side sequencer. It stores and restores its state into the "Seq" section of
    the sequencer pattern file (nep_midi::FileIO::load_seq, save_seq). The application holds it
    without owning it; editions without a sequencer hold none. Message thread. */
class Sequencer_Interface : public virtual Storage_Interface
{
};
} // namespace nep_app
