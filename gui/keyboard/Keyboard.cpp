#include "gui/keyboard/Keyboard.h"

namespace nep_gui
{
Keyboard::Keyboard(Listener* l, Mode m) : listener(l), mode(m)
{
    setName(m == Mode::keyboard ? keyboard_name : drumpad_name);
    addAndMakeVisible(link_button);
    addAndMakeVisible(quant_button);
}

Keyboard::~Keyboard() = default;
} // namespace nep_gui
