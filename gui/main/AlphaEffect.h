#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
/** Draws a component faded to 20 % opacity while active, nothing while not. */
class AlphaEffect : public juce::ImageEffectFilter
{
public:
    static constexpr float dim_alpha = 0.2f;

    /** `alpha` (the component's own) is not used. */
    void applyEffect(juce::Image& image, juce::Graphics& g, float scale, float alpha) override
    {
        juce::ignoreUnused(scale, alpha);
        if (!active || !image.isValid() || g.getClipBounds().isEmpty())
            return;
        g.setOpacity(dim_alpha);
        g.drawImageTransformed(image, juce::AffineTransform());
    }

    bool active = true;
};

/** The busy indicator: a spinning wait animation in white over a transparent background,
    repainted on its own timer while running. Message thread. */
class Spinner : public juce::Component, private juce::Timer
{
public:
    Spinner() { setInterceptsMouseClicks(false, false); }
    ~Spinner() override { stopTimer(); }

    void start() { startTimer(50); }
    void stop() { stopTimer(); }
    bool is_running() const { return isTimerRunning(); }

    void paint(juce::Graphics& g) override
    {
        getLookAndFeel().drawSpinningWaitAnimation(g, juce::Colours::white, 0, 0, getWidth(), getHeight());
    }

private:
    void timerCallback() override { repaint(); }
};
} // namespace nep_gui
