// Change gestures by time: one gesture per burst, none from other threads, and the 32-bit wrap
// of the millisecond counter.
#include "midi/params/HostGestures.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <thread>

using nep_midi::Host_Gestures;
using tonvane_test::ManualClock;

namespace
{
struct Counting_Parameter : juce::AudioParameterFloat
{
    Counting_Parameter() : juce::AudioParameterFloat(juce::ParameterID("p", 0), "p", 0.0f, 1.0f, 0.0f) {}
};

struct Counter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    // One callback reports both ends of a gesture, so the flag picks the count: true adds to
    // begins, false to ends.
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    // Atomic because a write made in a std::thread may call the listener on that thread.
    std::atomic<int> changes{ 0 }, begins{ 0 }, ends{ 0 };
};

struct Gesture_Rig
{
    explicit Gesture_Rig(juce::int64 start = 1000000) : clock(start)
    {
        a.addListener(&count_a);
        b.addListener(&count_b);
    }
    ~Gesture_Rig()
    {
        a.removeListener(&count_a);
        b.removeListener(&count_b);
    }

    void tick(int ms)
    {
        // The clock moves first, so the callback sees the new time. Calling the callback by hand
        // lets a test pass 300 ms without waiting for them.
        clock.advance(ms);
        gestures.timerCallback();
    }

    ManualClock clock;
    Counting_Parameter a, b;
    Counter count_a, count_b;
    Host_Gestures gestures;
};
} // namespace

TEST(HostGestures, OneWriteEndsAfterTheIdleLimitAndStopsTheTimer)
{
    Gesture_Rig rig;
    rig.gestures.set_value(&rig.a, 0.5f);
    EXPECT_EQ(rig.count_a.begins, 1);
    EXPECT_EQ(rig.count_a.changes, 1);
    EXPECT_FLOAT_EQ(static_cast<juce::AudioProcessorParameter&>(rig.a).getValue(), 0.5f);
    EXPECT_TRUE(rig.gestures.isTimerRunning());
    rig.tick(299);
    EXPECT_EQ(rig.count_a.ends, 0);
    rig.tick(1); // exactly 300 ms idle
    EXPECT_EQ(rig.count_a.ends, 1);
    EXPECT_FALSE(rig.gestures.isTimerRunning());
}

TEST(HostGestures, TwoParametersEndIndependently)
{
    Gesture_Rig rig;
    rig.gestures.set_value(&rig.a, 0.1f);
    rig.tick(200);
    rig.gestures.set_value(&rig.b, 0.2f);
    // The gesture of a has now been idle for 200 + 100 = 300 ms and ends. That of b has been idle
    // for 100 ms, so the timer has to go on for it.
    rig.tick(100);
    EXPECT_EQ(rig.count_a.ends, 1);
    EXPECT_EQ(rig.count_b.ends, 0);
    EXPECT_TRUE(rig.gestures.isTimerRunning());
    rig.tick(200);
    EXPECT_EQ(rig.count_b.ends, 1);
    EXPECT_FALSE(rig.gestures.isTimerRunning());
}

TEST(HostGestures, WritesFromAnotherThreadSendNoGestureAndRefreshNothing)
{
    Gesture_Rig rig;
    std::thread([&rig] { rig.gestures.set_value(&rig.a, 0.7f); }).join();
    EXPECT_EQ(rig.count_a.begins, 0);
    EXPECT_EQ(rig.count_a.changes, 1);
    EXPECT_FALSE(rig.gestures.isTimerRunning());

    rig.gestures.set_value(&rig.a, 0.1f);
    rig.tick(250);
    std::thread([&rig] { rig.gestures.set_value(&rig.a, 0.2f); }).join();
    // This makes 250 + 50 = 300 ms since this thread's write. Had the other thread's write
    // restarted the count, only 50 ms would have passed and the gesture would still be open.
    rig.tick(50);
    EXPECT_EQ(rig.count_a.ends, 1) << "the other thread's write did not refresh the gesture";
}

TEST(HostGestures, AWrapOfTheCounterNeitherEndsEarlyNorLeavesItOpen)
{
    // The low 32 bits start at 2^32 - 101, read 49 after the first tick and 199 after the second.
    // Taken modulo 2^32, the differences from the start are 150 and then 300 ms.
    Gesture_Rig rig((juce::int64) 0xFFFFFFFFLL - 100);
    rig.gestures.set_value(&rig.a, 0.5f);
    rig.tick(150);
    EXPECT_EQ(rig.count_a.ends, 0);
    rig.tick(150);
    EXPECT_EQ(rig.count_a.ends, 1);
}

TEST(HostGestures, DestroyingWithAnOpenGestureSendsNoEnd)
{
    Counting_Parameter p;
    Counter counter;
    p.addListener(&counter);
    {
        // The inner scope destroys the helper with its gesture open while p and counter live on,
        // so an end sent during destruction would still be counted.
        ManualClock clock;
        Host_Gestures gestures;
        gestures.set_value(&p, 0.3f);
    }
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 0);
    p.removeListener(&counter);
}
