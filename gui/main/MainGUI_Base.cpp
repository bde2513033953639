#include "gui/main/MainGUI_Base.h"

namespace nep_gui
{
MainGUI_Base::MainGUI_Base(nep_app::AudioApp_Interface* app) : UIComponent_Base(app, "Main_GUI")
{
}

MainGUI_Base::~MainGUI_Base() = default;
} // namespace nep_gui
