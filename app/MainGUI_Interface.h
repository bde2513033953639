#pragma once

#include <vector>

namespace nep_app
{
/** The main window as the application sees it. */
class MainGUI_Interface
{
public:
    virtual ~MainGUI_Interface() = default;

    /** The window's width and height first. */
    virtual std::vector<int> get_window_size() const = 0;
};
} // namespace nep_app
