#pragma once

// Sets the application's form flags (phone, tablet) for one scope and puts the desktop back.
#include "app/AppState.h"

namespace tonvane_test
{
struct Form_Factor
{
    Form_Factor(bool phone, bool tablet)
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    ~Form_Factor() { nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false; }
};
} // namespace tonvane_test
