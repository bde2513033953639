// The parameter collection: lookups, prefix groups, walks, the section filter, colours, the
// dirty state and the mapping hook.
#include "midi/params/Parameters.h"
#include "support/MessageLoop.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using nep_midi::Parameter;
using nep_midi::Parameters;
using tonvane_test::Parameter_Fixture;

TEST(Parameters, LookupUsesOnlyTheChosenMap)
{
    Parameter_Fixture f;
    // One parameter is reachable under three spellings: the path, the display name with a space,
    // and the key name with an underscore. The two flags pick one map, and a miss there is not
    // retried in the others.
    auto* p = f.add("/oscs-osc1/type");
    EXPECT_EQ(f.params.get_param_("/osc1/type"), p);
    EXPECT_EQ(f.params.get_param_("Osc1 Type", true), p);
    EXPECT_EQ(f.params.get_param_("Osc1_Type", false, true), p);
    EXPECT_EQ(f.params.get_param_("Osc1_Type", true, true), p); // the key map wins

    EXPECT_EQ(f.params.get_param_("Osc1 Type"), nullptr);
    EXPECT_EQ(f.params.get_param_("/osc1/type", true), nullptr);
    EXPECT_EQ(f.params.get_param_("/osc1/type", false, true), nullptr);
    EXPECT_EQ(f.params.get_param_(""), nullptr);
}

TEST(Parameters, LookupByIndexMissesOutsideTheCollection)
{
    Parameter_Fixture f;
    auto* p = f.add("/a/b");
    EXPECT_EQ(f.params.get_param(0), p);
    // 1 is one past the end. An index out of range gives a null pointer, so a caller can probe
    // without asking for the count first.
    EXPECT_EQ(f.params.get_param(1), nullptr);
    EXPECT_EQ(f.params.get_param(-1), nullptr);
    EXPECT_EQ(f.params.get_num_params(), 1);
}

TEST(Parameters, InstanceNamesPrefixesAndPartNames)
{
    Parameter_Fixture f;
    auto& c = f.params;
    EXPECT_EQ(c.get_instance_param_name("/osc1/type", -1), "/osc1/type");
    // Instances count from 0 and paths from 1, so instance 0 becomes 1 and instance 2 becomes
    // /part3. -1 means no instance and leaves the name as it is.
    EXPECT_EQ(c.get_instance_param_name("/osc1/type", 0), "1/osc1/type");
    c.part_path_base = "/part";
    EXPECT_EQ(c.get_instance_param_name("/osc1/type", 0), "/part1/osc1/type");
    EXPECT_EQ(c.get_instance_param_name("/osc1/type", 2), "/part3/osc1/type");

    // This number already counts from 1, unlike the instance above: 2 gives /part2, and 0 clears
    // the prefix.
    c.set_match_prefix(2);
    EXPECT_EQ(c.match_prefix, "/part2");
    c.set_match_prefix(0);
    EXPECT_EQ(c.match_prefix, "");

    EXPECT_EQ(c.get_part_name_prefix(1, "/osc1/type"), "/osc1/type");

    auto* a = f.add("/env/attack");
    auto* d = f.add("/env/decay");
    c.prefix_groups["/env"] = {a, d};
    EXPECT_EQ(c.get_parameters_for_prefix("/env"), juce::Array<Parameter*>({a, d}));
    // The group is found by its exact key; /en is the beginning of /env and still finds nothing.
    EXPECT_TRUE(c.get_parameters_for_prefix("/en").isEmpty());
}

TEST(Parameters, ColourFallsBackToWhite)
{
    Parameter_Fixture f;
    // These two answers come from an empty list. Once it has two colours, index 7 is cut to the
    // last one, 1, in place of falling back to white.
    EXPECT_EQ(f.params.get_colour(0), juce::Colours::white);
    EXPECT_EQ(f.params.get_colour(5), juce::Colours::white);
    f.state.edit_colours().list = {juce::Colours::red, juce::Colours::blue};
    EXPECT_EQ(f.params.get_colour(1), juce::Colours::blue);
    EXPECT_EQ(f.params.get_colour(7), juce::Colours::blue); // bounded by the list
}

namespace
{
// Runs the walk with a visitor that notes indexes, so tests can compare which parameters were
// reached and in which order. A Visit says whether the parameter counts as applied, the value for
// a bound control, and whether to go on; stop_at_first ends the walk after one.
std::vector<int> visited_indices(Parameters& c, int section, const juce::String& prefix,
                                 bool stop_at_first = false)
{
    std::vector<int> seen;
    c.iterate_parameters(
        "test",
        [&](Parameter& p) {
            seen.push_back(p.index);
            return Parameters::Visit{true, 0, !stop_at_first};
        },
        false, false, false, juce::dontSendNotification, section, prefix);
    return seen;
}
} // namespace

TEST(Parameters, WalkVisitsOnlyTheEnginesCurrentPartAndInstance)
{
    Parameter_Fixture f;
    f.add_current("/a/one");
    f.add("/a/other_part", [](Parameter& p) {
        p.part = 2;
        p.instance = 0;
    });
    f.add("/a/other_instance", [](Parameter& p) {
        p.part = 1;
        p.instance = 1;
    });
    f.add_current("/a/two");
    EXPECT_EQ(visited_indices(f.params, -1, {}), (std::vector<int>{0, 3}));

    // The instance stays 0, so with part 2 current the walk finds index 1 and drops the two it
    // found before.
    f.params.get_engine_state().current_part = 2;
    EXPECT_EQ(visited_indices(f.params, -1, {}), (std::vector<int>{1}));
}

TEST(Parameters, WalkStopsWhenTheVisitorSaysSo)
{
    Parameter_Fixture f;
    f.add_current("/a/one");
    f.add_current("/a/two");
    EXPECT_EQ(visited_indices(f.params, -1, {}, true), (std::vector<int>{0}));
}

TEST(Parameters, WalkSkipsUnselectedAndDefaultlessParameters)
{
    Parameter_Fixture f;
    f.add_current("/a/plain");
    // Both walk flags have to be off for the walk to pass over a parameter; half_walked, with one
    // left on, is still visited.
    f.add_current("/a/unwalked", [](Parameter& p) {
        p.walk_flag = false;
        p.walk_flag2 = false;
    });
    f.add_current("/a/half_walked", [](Parameter& p) { p.walk_flag = false; });
    f.add_current("/a/no_default", [](Parameter& p) { p.def_val = -1; });
    // def_val -1 means no default, and no_default is skipped for it. A 14-bit NRPN with a 14-bit
    // default is the exception and is walked even at -1.
    f.add_current("/a/msb_default", [](Parameter& p) {
        p.def_val = -1;
        p.nrpn = 3;
        p.fourteen_bit = true;
        p.fourteen_bit_default = true;
    });
    EXPECT_EQ(visited_indices(f.params, -1, {}), (std::vector<int>{0, 2, 4}));
}

TEST(Parameters, WalkFiltersBySectionAndName)
{
    Parameter_Fixture f;
    f.add_current("/osc/level", [](Parameter& p) { p.ui_section = 105; });
    f.add_current("/osc/tune", [](Parameter& p) { p.ui_section = 105; });
    f.add_current("/env/attack", [](Parameter& p) { p.ui_section = 106; });
    f.add_current("/patch/name"); // no section
    EXPECT_EQ(visited_indices(f.params, 105, {}), (std::vector<int>{0, 1}));
    EXPECT_EQ(visited_indices(f.params, -1, {}), (std::vector<int>{0, 1, 2, 3}));
    // A parameter without a section passes every walk over all sections, filter or not.
    EXPECT_EQ(visited_indices(f.params, -1, "tune"), (std::vector<int>{1, 3}));
    // A name filter takes the place of the section test, so tune is found although it sits in 105
    // and not 106. The parameter without a section is left out, because the walk asks for a
    // section other than -1.
    EXPECT_EQ(visited_indices(f.params, 106, "tune"), (std::vector<int>{1}));
}

TEST(Parameters, RefreshingWalkVisitsBoundParametersAndMarksThem)
{
    Parameter_Fixture f;
    auto* bound = f.add_current("/a/bound");
    f.add_current("/a/unbound");
    tonvane_test::Recording_Control control;
    // A refreshing walk passes over parameters without a control, which is why one is applied and
    // not two. The 42 from the Visit goes to the control, with the control itself as the source.
    bound->control = &control;

    const int applied = f.params.iterate_parameters("test",
                                                    [](Parameter&) {
                                                        return Parameters::Visit{true, 42, true};
                                                    },
                                                    false, false, true, juce::dontSendNotification, -1, {});
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(bound->awaiting_update.load());
    ASSERT_EQ(control.xy_values, (std::vector<int>{42}));
    EXPECT_EQ(control.xy_sources[0], &control);
}

TEST(Parameters, WalkCountsOnlyAppliedParameters)
{
    Parameter_Fixture f;
    for (int i = 0; i < 4; ++i)
        f.add_current("/a/p" + juce::String(i));
    const int applied = f.params.iterate_parameters("test",
                                                    [](Parameter& p) {
                                                        return Parameters::Visit{p.index % 2 == 0, 0, true};
                                                    },
                                                    false, false, false, juce::dontSendNotification, -1, {});
    EXPECT_EQ(applied, 2);
}

TEST(Parameters, SectionFilter)
{
    Parameter_Fixture f;
    auto& c = f.params;
    // The parameter is not in the collection; match_section judges the fields it is handed, so the
    // test can change the name and section between calls.
    Parameter p("/x/y", 0);
    p.name = "/osc1/type";

    // Without a section: only the "every section" walks take it.
    p.ui_section = -1;
    EXPECT_TRUE(c.match_section(p, {}, -1, {}, true));
    EXPECT_FALSE(c.match_section(p, {}, 0, {}, true));

    p.ui_section = 203;
    EXPECT_TRUE(c.match_section(p, {}, 203, {}, true));
    EXPECT_FALSE(c.match_section(p, {}, 204, {}, true));
    // Section flags are indexed by section mod 100.
    EXPECT_TRUE(c.match_section(p, {false, false, false, true}, -2, {}, true));
    EXPECT_FALSE(c.match_section(p, {true, true, true, false}, -2, {}, true));
    EXPECT_FALSE(c.match_section(p, {true}, -1, {}, true)); // past the end of the flags
    // A filter replaces the section test.
    EXPECT_TRUE(c.match_section(p, {}, 999, "osc1", true));
    EXPECT_FALSE(c.match_section(p, {}, 203, "env", true));

    // Part-specific names ("/p1/...") against the match prefix.
    c.part_path_base = "/p";
    p.name = "/p1/osc/type";
    EXPECT_TRUE(c.match_section(p, {}, 203, {}, true));
    EXPECT_FALSE(c.match_section(p, {}, -3, {}, true)); // parts 1 and 2 are left out of -3
    p.name = "/p3/osc/type";
    EXPECT_TRUE(c.match_section(p, {}, -3, {}, true));
    // From here on the prefix is /p1, so /p3/osc/type fails although its section fits, and
    // /p1/osc/type passes.
    c.set_match_prefix(1);
    EXPECT_FALSE(c.match_section(p, {}, 203, {}, true));
    p.name = "/p1/osc/type";
    EXPECT_TRUE(c.match_section(p, {}, 203, {}, true));
    p.name = "/osc1/type"; // not part-specific: always
    EXPECT_TRUE(c.match_section(p, {}, 203, {}, true));
}

TEST(Parameters, DirtyStateStopsAtTheFirstDirtyParameter)
{
    Parameter_Fixture f;
    f.state.set_setting("param_show_dirty", 1, false);
    std::vector<std::unique_ptr<tonvane_test::Recording_Control>> controls;
    std::vector<Parameter*> ps;
    for (int i = 0; i < 3; ++i)
    {
        ps.push_back(f.add_current("/a/p" + juce::String(i)));
        controls.push_back(std::make_unique<tonvane_test::Recording_Control>());
        ps.back()->control = controls.back().get();
    }
    tonvane_test::Recording_Listener listener;
    f.params.add_listener(&listener);

    ps[0]->val = 5; // dirty against patch value 0
    ps[2]->val = 5;
    // The search ends at ps[0], so the later controls get no mark. The listener is told of ps[2],
    // the parameter passed in as changed, and not of the one that was found.
    EXPECT_TRUE(f.params.update_dirty_state(true, ps[2]));
    EXPECT_EQ(controls[0]->dirty_marks, (std::vector<bool>{true}));
    EXPECT_TRUE(controls[1]->dirty_marks.empty());
    EXPECT_TRUE(controls[2]->dirty_marks.empty());
    ASSERT_EQ(listener.dirty_states, (std::vector<bool>{true}));
    EXPECT_EQ(listener.dirty_changed[0], ps[2]);

    // refresh_dirty re-marks them all.
    f.params.refresh_dirty();
    EXPECT_EQ(controls[1]->dirty_marks, (std::vector<bool>{false}));
    EXPECT_EQ(controls[2]->dirty_marks, (std::vector<bool>{true}));

    // With the setting off every control shows clean.
    f.state.set_setting("param_show_dirty", 0, false);
    // ps[2] is still dirty at this point, yet its control gets a false mark, because the setting
    // rules the display and not the state.
    f.params.refresh_dirty();
    EXPECT_EQ(controls[2]->dirty_marks, (std::vector<bool>{true, false}));

    ps[0]->val = 0;
    ps[2]->val = 0;
    EXPECT_FALSE(f.params.update_dirty_state(false, nullptr));
    EXPECT_FALSE(f.params.is_dirty());
    EXPECT_EQ(listener.dirty_states.size(), 1u);
    // The listener was declared after the fixture and is destroyed before it, so it has to be
    // taken out while its address is still valid.
    f.params.remove_listener(&listener);
}

TEST(Parameters, DirtyRule)
{
    Parameter p("/a/b", 0);
    p.val = 3;
    p.patch_val = 3;
    EXPECT_FALSE(Parameters::is_param_dirty(p));
    p.val = 4;
    EXPECT_TRUE(Parameters::is_param_dirty(p));
    p.never_dirty = true;
    EXPECT_FALSE(Parameters::is_param_dirty(p));
    p.never_dirty = false;
    // The values still differ, 4 against 3. Equal texts make the parameter clean all the same,
    // because a set text is compared in their place.
    p.text_val = juce::String("A");
    p.patch_text_val = juce::String("A");
    EXPECT_FALSE(Parameters::is_param_dirty(p)); // texts decide when set
    p.patch_text_val = juce::String("B");
    EXPECT_TRUE(Parameters::is_param_dirty(p));
}

TEST(Parameters, DirtyStateFromAnotherThreadIsComputedOnTheMessageThread)
{
    Parameter_Fixture f;
    auto* p = f.add_current("/a/b");
    tonvane_test::Recording_Listener listener;
    f.params.add_listener(&listener);
    std::thread midi_thread([p] { p->set_val(9, true); });
    // After join the write is done, yet the listener has heard nothing: the callback waits until
    // the message loop runs on this thread.
    midi_thread.join();
    EXPECT_TRUE(listener.dirty_states.empty());
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !listener.dirty_states.empty(); }));
    EXPECT_TRUE(listener.dirty_states[0]);
    EXPECT_EQ(listener.dirty_changed[0], p);
    f.params.remove_listener(&listener);
}

namespace
{
/** A collection of the current part and instance with the kinds of parameter the dirty rule
    treats apart, and one of another instance. */
struct Dirty_Count_Fixture
{
    Dirty_Count_Fixture()
    {
        plain = f.add_current("/a/plain");
        text = f.add_current("/a/text");
        never = f.add_current("/a/never", [](Parameter& p) { p.never_dirty = true; });
        no_default = f.add_current("/a/nodef", [](Parameter& p) { p.def_val = -1; });
        other = f.add("/a/other", [](Parameter& p) {
            p.part = 1;
            p.instance = 1;
        });
    }

    // Recomputes the state without notifying, for the part and instance current at the time of the
    // call.
    bool state() { return f.params.update_dirty_state(false, nullptr); }

    Parameter_Fixture f;
    Parameter* plain;
    Parameter* text;
    Parameter* never;
    Parameter* no_default;
    Parameter* other;
};
} // namespace

TEST(Parameters, DirtyStateFollowsEveryWriteOfTheValueFields)
{
    struct Case
    {
        const char* what;
        std::function<void(Dirty_Count_Fixture&)> write;
        bool dirty;
    };
    const std::vector<Case> cases{
        {"value away from the patch", [](auto& d) { d.plain->val = 5; }, true},
        {"value back to the patch", [](auto& d) { d.plain->val = 5; d.plain->val = 0; }, false},
        {"patch value follows the value", [](auto& d) { d.plain->val = 5; d.plain->patch_val = 5; }, false},
        {"patch value moved away", [](auto& d) { d.plain->patch_val.store(3); }, true},
        {"checked setter", [](auto& d) { d.plain->set_val(7, false); }, true},
        {"plain store", [](auto& d) { d.plain->set_val(7); }, true},
        {"from MIDI", [](auto& d) { d.plain->set_val_from_midi(9, false); }, true},
        {"exchange", [](auto& d) { d.plain->val.exchange(4); }, true},
        {"text set", [](auto& d) { d.text->set_val(juce::String("Pad"), false); }, true},
        {"text matched by the patch text",
         [](auto& d) {
             d.text->text_val = juce::String("Pad");
             d.text->patch_text_val = juce::String("Pad");
         },
         false},
        {"text decides over the value",
         [](auto& d) {
             d.text->patch_text_val.set("Pad");
             d.text->text_val.set("Pad");
             d.text->val = 12;
         },
         false},
        {"never dirty", [](auto& d) { d.never->val = 5; }, false},
        {"no default: not walked", [](auto& d) { d.no_default->val = 5; }, false},
        {"another instance", [](auto& d) { d.other->val = 5; }, false},
        {"another instance made current",
         [](auto& d) {
             d.other->val = 5;
             d.f.params.get_engine_state().current_instance = 1;
         },
         true},
        {"clean again after the other instance",
         [](auto& d) {
             // plain stays at 5, but it belongs to instance 0. With instance 1 current the walk
             // reaches other instead, and that is back at 0.
             d.plain->val = 5;
             d.other->val = 5;
             d.other->val = 0;
             d.f.params.get_engine_state().current_instance = 1;
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Dirty_Count_Fixture d;
        // A new fixture is built for each case and checked clean first, so whatever state follows
        // comes from the write in that case alone.
        EXPECT_FALSE(d.state());
        c.write(d);
        EXPECT_EQ(d.state(), c.dirty);
        EXPECT_EQ(d.f.params.is_dirty(), c.dirty);
    }
}

TEST(Parameters, ValueSetOnTheRecordBeforeAddingCounts)
{
    Parameter_Fixture f;
    // The value is set while the record is being filled in, before it joins the collection, so
    // adding has to take the existing difference into account.
    f.add_current("/a/b", [](Parameter& p) { p.val = 5; });
    EXPECT_TRUE(f.params.update_dirty_state(false, nullptr));

    // A copy of a registered parameter is no part of the collection: its writes count nothing.
    Parameter_Fixture g;
    auto* p = g.add_current("/a/c");
    Parameter copy(*p);
    copy.val = 9;
    EXPECT_FALSE(g.params.update_dirty_state(false, nullptr));
}

TEST(Parameters, DirtyStateAfterWritesFromTwoThreads)
{
    Parameter_Fixture f;
    auto* shared = f.add_current("/a/shared");
    auto* busy = f.add_current("/a/busy");
    constexpr int writes = 20000;
    // Both threads write 1 to 50 into the same parameter, half a cycle apart, since the second
    // starts at 1 + 25 = 26. Each ends with 0, so whichever finishes last leaves the patch value.
    auto writer = [&](int offset) {
        for (int i = 0; i < writes; ++i)
            shared->val = 1 + (i + offset) % 50;
        shared->val = 0; // both end at the patch value
    };
    std::thread a(writer, 0), b(writer, 25);
    // This thread writes to another parameter meanwhile, and i % 3 takes it back and forth between
    // clean at 0 and dirty at 1 or 2.
    for (int i = 0; i < writes; ++i)
        busy->val = i % 3;
    busy->val = 0;
    a.join();
    b.join();
    // All values are back at the patch, so a dirty state here would mean that a racing write was
    // lost from the bookkeeping. The single writes after it check that the state still turns both
    // ways.
    EXPECT_FALSE(f.params.update_dirty_state(false, nullptr));
    shared->val = 2;
    EXPECT_TRUE(f.params.update_dirty_state(false, nullptr));
    shared->val = 0;
    EXPECT_FALSE(f.params.update_dirty_state(false, nullptr));
}

TEST(Parameters, ClearedParametersLeaveNoDirtyState)
{
    Parameter_Fixture f;
    f.add_current("/a/b")->val = 5;
    EXPECT_TRUE(f.params.update_dirty_state(false, nullptr));
    // The removed parameter was dirty. Its share has to go with it, or the new one of the same
    // name would start in a dirty collection.
    f.params.clear_parameters();
    f.add_current("/a/b");
    EXPECT_FALSE(f.params.update_dirty_state(false, nullptr));
}

TEST(Parameters, RandomisingLeavesTheDirtyStateAlone)
{
    Parameter_Fixture f;
    auto* p = f.add_current("/a/b");
    p->val = 5;
    f.params.randomising = true;
    // The value differs from its patch value, but while randomising is set the update leaves the
    // state clean, as it began.
    EXPECT_FALSE(f.params.update_dirty_state(true, nullptr));
}

TEST(Parameters, MappingClickSetsWhetherTheParameterTakesPart)
{
    Parameter_Fixture f;
    auto* p = f.add("/a/b");
    juce::Component control, inner, stranger;
    control.addChildComponent(inner);
    p->control = &control;

    // The click lands on a child component, and the parameter is found through the control around
    // it. A value of 0 takes the parameter out and 1 brings it back.
    EXPECT_FALSE(f.params.control_selected(&inner, Parameters::mapping_randomise, 0, 0));
    EXPECT_FALSE(p->may_randomise);
    EXPECT_TRUE(p->may_morph);
    f.params.control_selected(&control, Parameters::mapping_morph, 0, 0);
    EXPECT_FALSE(p->may_morph);
    f.params.control_selected(&control, Parameters::mapping_randomise, 1, 0);
    EXPECT_TRUE(p->may_randomise);
    // Neither a component without a parameter nor the assign mapping touches may_randomise.
    f.params.control_selected(&stranger, Parameters::mapping_randomise, 0, 0);
    f.params.control_selected(&control, Parameters::mapping_assign, 0, 0);
    EXPECT_TRUE(p->may_randomise);
    EXPECT_FALSE(f.params.control_selected(nullptr, Parameters::mapping_randomise, 0, 0));
}

TEST(Parameters, ClearEmptiesEveryLookup)
{
    Parameter_Fixture f;
    f.add_current("/oscs-osc1/type", [](Parameter& p) { p.sysex_offset = 4; });
    f.params.clear_parameters();
    EXPECT_EQ(f.params.get_num_params(), 0);
    EXPECT_EQ(f.params.get_param_("/osc1/type"), nullptr);
    EXPECT_EQ(f.params.get_param_("Osc1 Type", true), nullptr);
    // The maps for image 0 can still be fetched after clearing, but both are empty, so a parameter
    // with a sysex offset leaves nothing behind.
    ASSERT_NE(f.params.get_image_maps(0), nullptr);
    EXPECT_TRUE(f.params.get_image_maps(0)->order_map.empty());
    EXPECT_TRUE(f.params.get_image_maps(0)->offset_map.empty());
    auto* again = f.add_current("/oscs-osc1/type", [](Parameter& p) { p.sysex_offset = 4; });
    // Numbering starts again at 0 after a clear, so an index kept from before may now mean another
    // parameter.
    EXPECT_EQ(again->index, 0);
    EXPECT_NE(again->entry_id, -1);
}
