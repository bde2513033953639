/*
 * Sizes the information area from a reference panel before the base layout runs.
 */
#include "derid/gui/DeridStatusBar.h"

namespace nep_tv::Derid
{
void StatusBar::resized()
{
    if (info_reference != nullptr)
        info_w = info_reference->getWidth() - info_width_reduction;
    nep_gui::StatusBar::resized();
}
} // namespace nep_tv::Derid
