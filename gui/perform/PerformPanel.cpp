/*
 * Connects a performance panel to the engine's parameters, which it does not own.
 */
#include "gui/perform/PerformPanel.h"

#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
void Perform_Panel::init(MainGUI_Base*, nep_midi::MIDIProcessor* engine)
{
    if (engine != nullptr)
        parameters = engine->get_parameters();
}
} // namespace nep_gui
