// The host parameter bridge under a processor whose wrapper type is VST3: slot layout, names,
// echo detection and gestures around a burst of edits.
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "midi/params/HostParameters.h"
#include "midi/params/Parameters.h"
#include "support/ManualClock.h"
#include "support/PatchFixtures.h"
#include "support/ProcessorAs.h"
#include "support/TestMIDIProcessor.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using tonvane_test::ManualClock;
using tonvane_test::Model_Fixture;

namespace
{
/** A processor with an application object; built after the wrapper type is set to VST3, it
    takes that type as the VST3 wrapper's processor does. */
class Vst3_Processor : public nep_audio_app::AudioProcessor_Base
{
public:
    Vst3_Processor()
    {
        app = std::make_unique<nep_audio_app::AudioApp_Base>(
            this, "2.1.1", std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"));
    }
};

// The processor is declared last and reset in the destructor, so it is gone before the parameter
// collection in f and the clock are destroyed. Keep that order when adding members, since the
// tests reach host parameters through both objects.
struct Host_Rig
{
    ManualClock clock;
    Model_Fixture f;
    std::unique_ptr<Vst3_Processor> processor;

    Host_Rig()
    {
        // The processor is built in the body, when the clock and the collection already exist. Its
        // application object is then handed to the collection, and the slots made by
        // create_host_map show up in processor->getParameters().
        processor = tonvane_test::make_processor_as<Vst3_Processor>(juce::AudioProcessor::wrapperType_VST3);
        f.params.set_app(processor->get_app());
    }

    ~Host_Rig() { processor.reset(); }

    // Adds a parameter that create_host_map will give a slot. A host_index of 0 or more asks for
    // that slot, while the default -1 leaves the number to create_host_map, which places such
    // parameters behind the fixed ones and the placeholders.
    Parameter* exposed(const juce::String& path, const juce::String& display, int host_index = -1)
    {
        auto* p = f.add(path, [host_index](Parameter& q) {
            q.host_exposed = true;
            q.host_exposed_fixed = true;
            q.host_index = host_index;
            q.cc = 20;
        });
        // Registration derives a display name from the path, so the wanted one has to be set after
        // add and before create_host_map.
        p->display_name = display;
        return p;
    }
};

struct Gesture_Counter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    // The conditional yields the counter itself rather than a copy, so the increment lands in
    // begins or ends.
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};

// Turns a 7-bit value into the 0 to 1 range of a host parameter. The divisor is 127, so 127 gives
// exactly 1.0 and 64 gives about 0.504.
float norm(int v)
{
    return (float) v / 127.0f;
}
} // namespace

TEST(ParametersHost, SlotLayoutWithFixedIndicesPlaceholdersAndClasses)
{
    Host_Rig rig;
    // k runs from 1 to 16 while slots count from 0, so "Custom 1" asks for slot 0 and "Custom 16"
    // for slot 15.
    for (int k = 1; k <= 16; ++k)
        rig.exposed("/custom/" + juce::String(k), "Custom " + juce::String(k), k - 1);
    auto* level = rig.exposed("/osc1/level", "Osc1 Level");
    auto* toggle = rig.exposed("/osc1/sync", "Osc1 Sync");
    toggle->control_type = nep_midi::Control_Type::combo;
    // The order of the texts decides the host class: "off", "on" becomes a bool parameter, while
    // the same words reversed become a choice, as the casts below check. Both fields are set
    // before create_host_map, which reads them.
    toggle->value_texts = { "off", "on" };
    auto* reversed = rig.exposed("/osc1/mode", "Osc1 Mode");
    reversed->control_type = nep_midi::Control_Type::combo;
    reversed->value_texts = { "on", "off" };
    auto* no_texts = rig.exposed("/osc1/menu", "Osc1 Menu");
    no_texts->control_type = nep_midi::Control_Type::radio;
    auto* hidden = rig.f.add("/osc1/hidden");

    // The slots come out as 0 to 15 for the fixed parameters, 16 to 31 for the placeholders, then
    // 32 for level, 33 for toggle and 34 for reversed, which makes 35.
    const int slots = rig.f.params.create_host_map(-1);
    // 20 exposed parameters and 16 placeholders; the one without texts is skipped.
    EXPECT_EQ(slots, 35);
    EXPECT_EQ(rig.processor->getParameters().size(), 35);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rig.f.params.host_params[(size_t) i]->host_index, i);
    // With k = 1 this looks at slot 16, named "Reserved1", and with k = 16 at slot 31, named
    // "Reserved16".
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(rig.f.params.host_params[(size_t) (15 + k)]->display_name, "Reserved" + juce::String(k));
    EXPECT_EQ(level->host_index, 32);
    EXPECT_EQ(toggle->host_index, 33);
    EXPECT_EQ(rig.f.params.host_params[32], level);
    // A parameter that is not exposed keeps index -1 and a null host_param, so code walking the
    // collection has to check for null.
    EXPECT_EQ(hidden->host_index, -1);
    EXPECT_EQ(hidden->host_param, nullptr);
    EXPECT_EQ(no_texts->host_param, nullptr);

    EXPECT_NE(dynamic_cast<nep_midi::TonvaneHostInt*>(level->host_param), nullptr);
    EXPECT_NE(dynamic_cast<nep_midi::TonvaneHostBool*>(toggle->host_param), nullptr);
    auto* choice = dynamic_cast<nep_midi::TonvaneHostChoice*>(reversed->host_param);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getIndex(), 1) << "a choice default of 0 becomes 1";
    EXPECT_EQ(choice->text_for_index(0), "on");
    // The choice has two texts, so index 2 is past the end and gives an empty string. An unknown
    // text gives -1 in the other direction.
    EXPECT_EQ(choice->text_for_index(2), "");
    EXPECT_EQ(choice->index_for_text("off"), 1);
    EXPECT_EQ(choice->index_for_text("none"), -1);
}

TEST(ParametersHost, GetNameShortensByCharacters)
{
    Host_Rig rig;
    auto* p = rig.exposed("/osc1/type", "Osc1 Type");
    // The literal is split after \x9c because a hex escape takes in as many hex digits as follow,
    // and the "b" and "e" of "ber" would be read as part of it.
    auto* wide = rig.exposed("/osc1/shape", juce::String::fromUTF8("\xc3\x9c"
                                                                   "ber Shape"));
    rig.f.params.create_host_map(-1);
    ASSERT_NE(p->host_param, nullptr);
    EXPECT_EQ(p->host_param->getName(4), "Osc1");
    // A limit of 0 gives an empty name, and a limit beyond the nine characters gives the whole
    // name without padding.
    EXPECT_EQ(p->host_param->getName(0), "");
    EXPECT_EQ(p->host_param->getName(100), "Osc1 Type");
    // Two characters are three bytes here, as the first letter takes two in UTF-8. Cutting by
    // bytes would return that letter alone.
    EXPECT_EQ(wide->host_param->getName(2), juce::String::fromUTF8("\xc3\x9c"
                                                                   "b"));
}

TEST(ParametersHost, StandaloneBuildCreatesNothing)
{
    Model_Fixture f;
    // With all three plugin flags off, create_host_map returns -1 instead of a slot count and
    // leaves host_param null even for an exposed parameter. The update_host call afterwards finds
    // nothing to write and sends nothing.
    nep_app::AppState::m_vst = nep_app::AppState::m_vst3 = nep_app::AppState::m_au = false;
    auto* p = f.add("/a/b", [](Parameter& q) { q.host_exposed = true; });
    EXPECT_EQ(f.params.create_host_map(-1), -1);
    EXPECT_EQ(p->host_param, nullptr);
    f.params.update_host(true, -1);
    EXPECT_TRUE(f.params.sent.empty());
}

TEST(ParametersHost, AnEchoWithinOneSecondIsStoredWithoutSendingAndALaterOneIsAnEdit)
{
    Host_Rig rig;
    auto* p = rig.exposed("/osc1/level", "Osc1 Level");
    rig.f.params.create_host_map(-1);
    auto* host = p->host_param;
    ASSERT_NE(host, nullptr);

    // The flag is raised by hand before the write. update_host_from_synth passes 64 to the host
    // parameter, whose change comes back during the same call, and the flag is down again when it
    // returns.
    p->update_from_midi = true;
    EXPECT_TRUE(rig.f.params.update_host_from_synth(*p, 64, false, false));
    EXPECT_EQ(p->val.load(), 64) << "the synchronous echo stores the value";
    EXPECT_FALSE(p->update_from_midi.load());
    EXPECT_TRUE(rig.f.params.sent.empty());

    // The host reports the same value again within a second: still an echo.
    p->val = 10;
    // The value was set to 10 just before, so finding 64 afterwards proves that setValue stored
    // it. At 500 ms the write of 64 still counts as recent.
    rig.clock.advance(500);
    host->setValue(norm(64));
    EXPECT_EQ(p->val.load(), 64);
    EXPECT_TRUE(rig.f.params.sent.empty());
    EXPECT_FALSE(p->update_from_host);

    // After more than a second it is a new edit from the host.
    EXPECT_TRUE(rig.f.params.update_host_from_synth(*p, 30, false, false));
    p->val = 10;
    // The write of 30 is now 1001 ms old, just past the one-second window. The same number that
    // would have been an echo is therefore sent to the synth and marks the parameter as updated
    // from the host.
    rig.clock.advance(1001);
    host->setValue(norm(30));
    EXPECT_EQ(p->val.load(), 30);
    ASSERT_EQ(rig.f.params.sent.size(), 1u);
    EXPECT_EQ(rig.f.params.sent[0].value, 30);
    EXPECT_TRUE(p->update_from_host);
}

TEST(ParametersHost, ALateEchoOfAnOlderWriteIsIgnored)
{
    Host_Rig rig;
    auto* p = rig.exposed("/osc1/level", "Osc1 Level");
    rig.f.params.create_host_map(-1);
    rig.f.params.update_host_from_synth(*p, 10, false, false);
    rig.f.params.update_host_from_synth(*p, 20, false, false);
    ASSERT_EQ(p->val.load(), 20);
    // Both writes happen at the same clock time, so 10 is recent but no longer the newest. Taking
    // it as an edit would put the old value back over 20 and send it to the synth.
    rig.f.params.audioProcessorParameterChanged(nullptr, p->host_index, norm(10));
    EXPECT_EQ(p->val.load(), 20);
    EXPECT_TRUE(rig.f.params.sent.empty());
}

TEST(ParametersHost, AValueTheSynthAlreadyHasIsAnEchoAndOutOfRangeIndicesAreIgnored)
{
    Host_Rig rig;
    auto* p = rig.exposed("/osc1/level", "Osc1 Level");
    rig.f.params.create_host_map(-1);
    // No write to the host came before this, so the time window cannot explain the echo. The
    // reported 90 equals cached_midi_value, and that alone makes it stored but not sent.
    rig.f.params.cached_midi_value = 90;
    rig.f.params.audioProcessorParameterChanged(nullptr, p->host_index, norm(90));
    EXPECT_EQ(p->val.load(), 90);
    EXPECT_TRUE(rig.f.params.sent.empty());

    // The index comes from the caller, so one below zero and one far past the last slot have to
    // return before host_params is indexed.
    rig.f.params.audioProcessorParameterChanged(nullptr, -1, 0.5f);
    rig.f.params.audioProcessorParameterChanged(nullptr, 5000, 0.5f);
    // The flag works once: the next change is dropped, leaving 90 instead of 3, and the flag is
    // cleared so that later changes count again.
    p->skip_host_change = true;
    rig.f.params.audioProcessorParameterChanged(nullptr, p->host_index, norm(3));
    EXPECT_EQ(p->val.load(), 90);
    EXPECT_FALSE(p->skip_host_change);
}

TEST(ParametersHost, ABurstOfEditsMakesOneBeginAndOneEndGesture)
{
    Host_Rig rig;
    auto* p = rig.exposed("/osc1/level", "Osc1 Level");
    p->cc = -1;
    rig.f.params.create_host_map(-1);
    Gesture_Counter counter;
    p->host_param->addListener(&counter);

    auto& gestures = rig.f.params.gestures;
    // Each edit carries a new value, so the listener sees 20 changes. The timer callback is called
    // by hand after each 100 ms step, which keeps the gesture timing on the manual clock. At each
    // callback the last edit is 100 ms old, too recent to close the gesture.
    for (int i = 1; i <= 20; ++i)
    {
        EXPECT_TRUE(rig.f.params.update_host(*p, i, false, true, false));
        rig.clock.advance(100);
        gestures.timerCallback();
    }
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 0);
    EXPECT_EQ(counter.changes, 20);

    // The last edit is now 300 ms old, so this callback ends the gesture. With no gesture left
    // open the timer stops as well.
    rig.clock.advance(200);
    gestures.timerCallback();
    EXPECT_EQ(counter.ends, 1);
    EXPECT_FALSE(gestures.isTimerRunning());
    // The counter is destroyed before the rig that holds the host parameter, so it has to be taken
    // off the listener list first.
    p->host_param->removeListener(&counter);
}

TEST(ParametersHost, UpdateHostWritesEveryMappedValueAndLocalControlsOnlyInRemoteMode2)
{
    Host_Rig rig;
    tonvane_test::TestMIDIProcessor engine;
    rig.f.params.set_midi_processor(&engine);
    auto* level = rig.exposed("/osc1/level", "Osc1 Level");
    auto* custom = rig.exposed("/custom/1", "Custom 1", 0);
    // This flag keeps the parameter from being written to the host until remote_mode is 2. The
    // parameter still has its slot in the map.
    custom->dc_flag = true;
    rig.f.params.create_host_map(-1);
    level->val = 100;
    custom->val = 50;

    rig.f.params.update_host(false, -1);
    EXPECT_FLOAT_EQ(level->host_param->getValue(), norm(100));
    EXPECT_FLOAT_EQ(custom->host_param->getValue(), 0.0f);
    // The single-parameter form refuses as well and returns false. The 60 is not stored either,
    // since the later update writes the 50 set above.
    EXPECT_FALSE(rig.f.params.update_host(*custom, 60, false, false, false));

    engine.get_settings().remote_mode = 2;
    rig.f.params.update_host(false, -1);
    EXPECT_FLOAT_EQ(custom->host_param->getValue(), norm(50));
    EXPECT_TRUE(rig.f.params.sent.empty()) << "values written to the host are echoes";
}

TEST(ParametersHost, AHostChangeOfAPlaceholderOrATextReachesNothing)
{
    Host_Rig rig;
    auto* level = rig.exposed("/osc1/level", "Osc1 Level");
    auto* name = rig.exposed("/patch/name", "Patch Name");
    name->value_type = nep_midi::Value_Type::patch_name;
    rig.f.params.create_host_map(-1);
    // No parameter here asks for a fixed slot, so the placeholders start at slot 0.
    auto* placeholder = rig.f.params.get_host_param(0);
    ASSERT_NE(placeholder, nullptr);
    ASSERT_EQ(placeholder->display_name, "Reserved1");
    // The starting values are remembered instead of assumed, so the check holds whatever
    // registration sets.
    const int placeholder_before = placeholder->val.load();
    const int name_before = name->val.load();

    // Through the host parameters, as a host's automation arrives, and through the processor's
    // listener call.
    for (auto* p : { placeholder, name })
    {
        SCOPED_TRACE(p->display_name);
        p->host_param->setValue(0.5f);
        rig.f.params.audioProcessorParameterChanged(nullptr, p->host_index, 0.75f);
    }
    EXPECT_EQ(placeholder->val.load(), placeholder_before);
    EXPECT_EQ(name->val.load(), name_before);
    EXPECT_TRUE(rig.f.params.sent.empty());

    // Beside them, a synth parameter's change still goes out.
    level->host_param->setValue(norm(40));
    // Exactly one entry also shows that none of the four calls in the loop left something behind
    // to be sent.
    ASSERT_EQ(rig.f.params.sent.size(), 1u);
    EXPECT_EQ(rig.f.params.sent[0].value, 40);
}
