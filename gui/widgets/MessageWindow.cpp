#include "gui/widgets/MessageWindow.h"

#include "gui/widgets/LookAndFeelRules.h"

namespace nep_app
{
namespace
{
// JUCE's alert layout: the edge round the text, the title's row, the gap above the buttons and
// the gap it leaves before a component added below the text.
constexpr int edge = 10;
constexpr int above_title = 16;
constexpr int title_row = 24;
constexpr int above_buttons = 20;
constexpr int component_gap = 10;
} // namespace

MessageWindow::MessageWindow(const juce::String& title, const juce::String& text,
                             juce::MessageBoxIconType icon)
    : juce::AlertWindow(title, text, icon), message(text)
{
}

juce::Rectangle<int> MessageWindow::text_area() const
{
    return { edge, edge, getWidth() - 2 * edge, getHeight() - edge };
}

void MessageWindow::fit_text()
{
    if (getAlertType() == juce::MessageBoxIconType::NoIcon || is_fitted)
        return;
    auto& lf = getLookAndFeel();
    juce::AttributedString text;
    text.append(getName(), lf.getAlertWindowTitleFont());
    if (message.isNotEmpty())
        text.append("\n\n" + message, lf.getAlertWindowMessageFont());
    text.setColour(findColour(juce::AlertWindow::textColourId));
    text.setJustification(juce::Justification::topLeft);
    const int room = text_area().getWidth() - nep_gui::laf_rules::alert_icon_column;
    fitted.createLayoutWithBalancedLineLengths(text, (float) juce::jmax(1, room));
    is_fitted = true;

    // What JUCE's own layout took, read back from the height it gave the window.
    const int buttons = getNumButtons() > 0 ? above_buttons + lf.getAlertWindowButtonHeight() : 0;
    const int taken = getHeight() - above_title - title_row - buttons;
    const int more = (int) std::ceil(fitted.getHeight()) - taken;
    if (more > 0)
    {
        spacer.setSize(1, juce::jmax(0, more - component_gap));
        addCustomComponent(&spacer);
    }
}

void MessageWindow::paint(juce::Graphics& g)
{
    if (!is_fitted)
    {
        juce::AlertWindow::paint(g);
        return;
    }
    getLookAndFeel().drawAlertBox(g, *this, text_area(), fitted);
}
} // namespace nep_app
