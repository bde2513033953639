// The step sequence of a patch: defaults, assignment, the "Seq" element and reading it back.
#include "midi/patches/SynthSeqData.h"

#include "app/AudioApp_Interface.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <limits>

using nep_midi::SynthSeqData;

namespace
{
// One line without a header makes the output independent of indentation, so a test can compare the
// whole text, attribute order included.
juce::String one_line(const juce::XmlElement& xml)
{
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    auto xml = juce::parseXML(text);
    // A fatal assertion can't be used in a function that returns a value. A parse failure is
    // therefore recorded with its text and the null pointer is still returned.
    EXPECT_NE(xml, nullptr) << text;
    return xml;
}

// One flag per character, true only for the digit 1. Comparing vectors also compares their length,
// so an expected row needs all 16 characters.
std::vector<bool> flags(const char* row)
{
    std::vector<bool> v;
    for (auto* c = row; *c != 0; ++c)
        v.push_back(*c == '1');
    return v;
}

const char* const all_on = "1111111111111111";
const char* const all_off = "0000000000000000";

// Values that differ from the defaults, so that a field lost in copying or storing shows up. Only
// track 1 has step values; tracks 0, 2 and 3 stay at 0. The length of 12 also differs from the 16
// steps.
SynthSeqData make_filled()
{
    SynthSeqData data;
    data.step_enables = flags("1010101010101010");
    data.step_activations = flags("0000111100001111");
    data.tempo = 123.5f;
    data.swing = 62;
    data.resolution = 3;
    data.gate = 45;
    data.length = 12;

    auto& t1 = *data.get_track(1);
    for (int s = 0; s < 16; ++s)
    {
        t1.steps[(size_t) s].note = 36 + s;
        t1.steps[(size_t) s].velocity = s % 2 == 0 ? 100 : 0;
        t1.steps[(size_t) s].gate = 50;
        // The triggers fall on every fourth step and the second flags on every third. The two rows
        // differ, so exchanging them would be noticed.
        t1.steps[(size_t) s].trigger = s % 4 == 0;
        t1.steps[(size_t) s].second_flag = s % 3 == 0;
    }
    // Step 5 is odd and had velocity 0. The negative value checks that the sign survives each
    // route.
    t1.steps[5].velocity = -3;
    return data;
}

// Compares the tracks only; the rows and settings of the whole sequence need their own checks. The
// size assertions come before the indexing, and when one fails they leave this helper but not the
// calling test.
void expect_same_steps(const SynthSeqData& a, const SynthSeqData& b)
{
    ASSERT_EQ(a.tracks.size(), b.tracks.size());
    for (size_t t = 0; t < a.tracks.size(); ++t)
    {
        EXPECT_EQ(a.tracks[t].track_index, b.tracks[t].track_index);
        ASSERT_EQ(a.tracks[t].steps.size(), b.tracks[t].steps.size());
        for (size_t s = 0; s < a.tracks[t].steps.size(); ++s)
        {
            const auto& x = a.tracks[t].steps[s];
            const auto& y = b.tracks[t].steps[s];
            EXPECT_EQ(x.note, y.note) << "track " << t << " step " << s;
            EXPECT_EQ(x.velocity, y.velocity) << "track " << t << " step " << s;
            EXPECT_EQ(x.gate, y.gate) << "track " << t << " step " << s;
            EXPECT_EQ(x.trigger, y.trigger) << "track " << t << " step " << s;
            EXPECT_EQ(x.second_flag, y.second_flag) << "track " << t << " step " << s;
        }
    }
}
} // namespace

TEST(SynthSeqData, FreshObjectStoresTheDefaults)
{
    // Built with 7 and 9, the object still has four tracks, 16 steps and a length of 16.
    SynthSeqData data(7, 9);
    ASSERT_EQ(data.tracks.size(), 4u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(data.get_track(t)->track_index, t);
    EXPECT_EQ(data.get_step_count(), 16);
    EXPECT_EQ(data.length, 16);

    juce::XmlElement patch("Patch");
    data.store(patch);
    // No track holds a value, so no Track element is written at all. The sequence's own attributes
    // are written even at their defaults.
    EXPECT_EQ(one_line(patch), "<Patch><Seq on=\"1111111111111111\" active=\"1111111111111111\" len=\"16\" "
                               "gate=\"0\" bpm=\"20.0\" swing=\"0\" res=\"0\"/></Patch>");
}

TEST(SynthSeqData, OptionsDefaultsLeaveTheSequencerOff)
{
    const nep_app::AudioApp_Interface::Options::SynthSeq o;
    EXPECT_EQ(o.track_count, 0);
    EXPECT_EQ(o.num_steps, 0);
    EXPECT_EQ(o.note_min, 0);
    EXPECT_EQ(o.note_max, 127);
    EXPECT_EQ(o.bpm_min, 20);
    EXPECT_EQ(o.bpm_max, 240);
    EXPECT_EQ(o.bpm_interval, 1.0f);
    EXPECT_EQ(o.swing_min, 50);
    EXPECT_EQ(o.swing_max, 75);
    EXPECT_TRUE(o.lanes.isEmpty());
    EXPECT_EQ(o.get_lane(0).kind, -1) << "a missing lane draws nothing";

    // The change is made on a copy, so the default options checked above stay as they are.
    auto with_lane = o;
    nep_app::AudioApp_Interface::Options::SynthSeq::Lane lane;
    lane.kind = 2;
    lane.name = "Note";
    with_lane.lanes.add(lane);
    EXPECT_EQ(with_lane.get_lane(0).name, "Note");
    // An index past the end or below 0 gives a lane of kind -1 instead of failing, so callers can
    // ask for any lane.
    EXPECT_EQ(with_lane.get_lane(1).kind, -1);
    EXPECT_EQ(with_lane.get_lane(-1).kind, -1);
}

TEST(SynthSeqData, StoreWritesOnlyTheListsThatHoldValues)
{
    SynthSeqData data;
    // Track 2 is filled before track 0, but the output below follows the track order. Tracks 1 and
    // 3 hold nothing and get no element.
    data.get_track(2)->steps[3].trigger = true;
    auto& t0 = *data.get_track(0);
    t0.steps[0].note = 60;
    t0.steps[15].note = 72;
    t0.steps[1].velocity = -3;

    juce::XmlElement patch("Patch");
    data.store(patch);
    // One value other than 0 is enough to write a list, and the list then covers all 16 steps so
    // that positions stay right. Lists of zeros are left out: track 0 has notes and velocities
    // only, track 2 just its triggers.
    EXPECT_EQ(one_line(*patch.getChildElement(0)),
              "<Seq on=\"1111111111111111\" active=\"1111111111111111\" len=\"16\" gate=\"0\" bpm=\"20.0\" "
              "swing=\"0\" res=\"0\">"
              "<Track index=\"0\" notes=\"60:0:0:0:0:0:0:0:0:0:0:0:0:0:0:72:\" "
              "vels=\"0:-3:0:0:0:0:0:0:0:0:0:0:0:0:0:0:\"/>"
              "<Track index=\"2\" trigs=\"0001000000000000\"/>"
              "</Seq>");

    SynthSeqData read;
    read.restore(patch);
    // Lists that were left out read back as 0, so dropping them loses nothing.
    expect_same_steps(read, data);
    EXPECT_EQ(read.get_track(0)->steps[1].velocity, -3);
    EXPECT_TRUE(read.get_track(2)->steps[3].trigger);
    EXPECT_EQ(read.get_track(2)->steps[3].note, 0);
}

TEST(SynthSeqData, TheSecondFlagTravelsInItsOwnAttributeOnlyWhenSet)
{
    SynthSeqData data;
    // Steps 2 and 15 give a row whose third and last digits are 1; the first digit belongs to step
    // 0.
    data.get_track(1)->steps[2].second_flag = true;
    data.get_track(1)->steps[15].second_flag = true;

    juce::XmlElement patch("Patch");
    data.store(patch);
    EXPECT_EQ(one_line(*patch.getChildElement(0)),
              "<Seq on=\"1111111111111111\" active=\"1111111111111111\" len=\"16\" gate=\"0\" bpm=\"20.0\" "
              "swing=\"0\" res=\"0\"><Track index=\"1\" flags=\"0010000000000001\"/></Seq>");

    SynthSeqData read;
    read.restore(patch);
    expect_same_steps(read, data);

    SynthSeqData copy;
    // A separate statement, because an initialiser would call the copy constructor and not the
    // assignment.
    copy = data;
    EXPECT_TRUE(copy.get_track(1)->steps[2].second_flag);

    // A track element without the attribute clears the flags of the steps it covers.
    juce::XmlElement old_form("Patch");
    // The parent element takes ownership of the child, hence the release.
    old_form.addChildElement(juce::parseXML("<Seq><Track index=\"1\" trigs=\"1\"/></Seq>").release());
    // The same object is used again on purpose. It still holds the flags from the restore above,
    // so their absence afterwards shows that they were cleared.
    read.restore(old_form);
    EXPECT_FALSE(read.get_track(1)->steps[2].second_flag);
    EXPECT_TRUE(read.get_track(1)->steps[0].trigger);
}

TEST(SynthSeqData, RoundTripThroughThePatchElement)
{
    auto written = make_filled();
    juce::XmlElement patch("Patch");
    written.store(patch);

    SynthSeqData read;
    // 7 is neither the default 16 nor the written 12, so the check at the end can tell an
    // untouched length from a reset or a restored one.
    read.length = 7;
    read.restore(patch);

    expect_same_steps(read, written);
    EXPECT_EQ(read.step_enables, written.step_enables);
    EXPECT_EQ(read.step_activations, written.step_activations);
    // Exact comparison is intended: the text form must not round the tempo.
    EXPECT_EQ(read.tempo, 123.5f);
    EXPECT_EQ(read.swing, 62);
    EXPECT_EQ(read.resolution, 3);
    EXPECT_EQ(read.gate, 45);
    EXPECT_EQ(read.length, 7) << "the length is not carried by the element";
    EXPECT_EQ(read.get_step_count(), 16);
}

TEST(SynthSeqData, TempoSurvivesEveryFloat)
{
    // Values such as 1/3 and 120.1 have no exact binary form, so the written text needs enough
    // digits to find the same float again. Zero, the negative value and ten million also show that
    // the tempo isn't limited to the range in the options.
    for (float tempo : { 0.0f, 1.0f / 3.0f, 120.1f, 99.99f, -4.25f, 1.0e7f })
    {
        SynthSeqData data;
        data.tempo = tempo;
        juce::XmlElement patch("Patch");
        data.store(patch);
        SynthSeqData read;
        read.restore(patch);
        EXPECT_EQ(read.tempo, tempo);
    }
}

TEST(SynthSeqData, AbsentAttributesReadAsOffAndZero)
{
    struct Case
    {
        const char* xml;
        const char* on;
        const char* active;
        float tempo;
        int gate;
    };
    // Each row gives the element and what must be left after reading it. Only the digit 1 turns a
    // flag on: "1x1" gives steps 0 and 2, "21" gives step 1 alone. A tempo that is no number reads
    // as 0, and the Seq tag is found in any case.
    const Case cases[] = {
        // Without "bpm" the tempo becomes 0; without "on" every enable flag goes off.
        { "<Seq active=\"1111111111111111\" gate=\"5\"/>", all_off, all_on, 0.0f, 5 },
        { "<Seq on=\"11\" bpm=\"90\"/>", "1100000000000000", all_off, 90.0f, 0 },
        { "<Seq on=\"1x1\" active=\"21\" bpm=\"fast\" gate=\"-2\"/>", "1010000000000000", "0100000000000000",
          0.0f, -2 },
        // A patch element without a "Seq" child is read itself: everything off and 0.
        { "<Patch name=\"Bass\" on=\"1\"><Motion/></Patch>", "1000000000000000", all_off, 0.0f, 0 },
        { "<Patch><SEQ on=\"0111\" bpm=\"33.5\"/></Patch>", "0111000000000000", all_off, 33.5f, 0 },
        // An exponent too long for any counter: the largest tempo a float holds.
        { "<Seq bpm=\"1e9999999999\"/>", all_off, all_off, std::numeric_limits<float>::max(), 0 },
        { "<Seq bpm=\"-1e99999999999999999999\"/>", all_off, all_off, -std::numeric_limits<float>::max(), 0 },
        { "<Seq bpm=\"1e-9999999999\"/>", all_off, all_off, 0.0f, 0 },
    };
    for (auto& c : cases)
    {
        // Starting from filled data means that each 0 or cleared flag seen below was put there by
        // restore.
        auto data = make_filled();
        data.restore(*parse(c.xml));
        EXPECT_EQ(data.step_enables, flags(c.on)) << c.xml;
        EXPECT_EQ(data.step_activations, flags(c.active)) << c.xml;
        EXPECT_EQ(data.tempo, c.tempo) << c.xml;
        EXPECT_EQ(data.gate, c.gate) << c.xml;
        // No row has a swing or a resolution, so both must fall from 62 and 3 to 0. The length
        // alone keeps its 12.
        EXPECT_EQ(data.swing, 0) << c.xml;
        EXPECT_EQ(data.resolution, 0) << c.xml;
        EXPECT_EQ(data.length, 12) << c.xml;
    }
}

TEST(SynthSeqData, TracksAreMatchedByIndexAndReadLeniently)
{
    auto data = make_filled();
    // A snapshot taken before restore, for the track that must not change.
    const auto before = data;
    // Indexes 4 and -1 lie outside the four tracks and are skipped. Unlike Seq, the Track tag is
    // matched with its case, so the lower-case element has no effect; had it been read, the first
    // note of track 2 would be 1.
    data.restore(*parse("<Seq len=\"8\">"
                        "<Track index=\"4\" notes=\"1:\"/>"
                        "<Track index=\"-1\" notes=\"1:\"/>"
                        "<track index=\"2\" notes=\"1:\"/>"
                        "<Track index=\"3\" notes=\"60:x:+5:\" trigs=\"1\"/>"
                        "<Track gates=\"7:\"/>"
                        "</Seq>"));

    EXPECT_EQ(data.get_step_count(), 16) << "\"len\" is not read";
    // Track 1 is not named: it keeps its steps; track 2 is named only in lower case.
    EXPECT_EQ(data.get_track(1)->steps[0].note, before.get_track(1)->steps[0].note);
    EXPECT_EQ(data.get_track(2)->steps[0].note, 0);

    // The list "60:x:+5:" gives 60, then 0 for the unreadable field, then 5. Steps after its end
    // become 0, replacing nothing older here because track 3 was empty.
    const auto& t3 = data.get_track(3)->steps;
    EXPECT_EQ(t3[0].note, 60);
    EXPECT_EQ(t3[1].note, 0);
    EXPECT_EQ(t3[2].note, 5);
    EXPECT_EQ(t3[3].note, 0);
    EXPECT_TRUE(t3[0].trigger);
    EXPECT_FALSE(t3[1].trigger);

    // No "index": track 0, whose missing lists read as 0.
    const auto& t0 = data.get_track(0)->steps;
    EXPECT_EQ(t0[0].gate, 7);
    EXPECT_EQ(t0[1].gate, 0);
    EXPECT_EQ(t0[0].note, 0);
}

TEST(SynthSeqData, AssignmentCopiesEverything)
{
    const auto source = make_filled();
    SynthSeqData target;
    // Assigned after construction so that the assignment operator is what is tested.
    target = source;

    expect_same_steps(target, source);
    EXPECT_EQ(target.step_enables, source.step_enables);
    EXPECT_EQ(target.step_activations, source.step_activations);
    // Assignment carries the length over, while the XML element doesn't.
    EXPECT_EQ(target.length, 12);
    EXPECT_EQ(target.tempo, 123.5f);
    EXPECT_EQ(target.swing, 62);
    EXPECT_EQ(target.resolution, 3);
    EXPECT_EQ(target.gate, 45);
    EXPECT_EQ(target.get_step_count(), 16);

    // The index is assigned too: the track built as 9 becomes 1. Code that copies one track over
    // another must set the index again if the target is to keep its own.
    SynthSeqData::Track track(9);
    track = source.tracks[1];
    EXPECT_EQ(track.track_index, 1);
    EXPECT_EQ(track.steps[5].velocity, -3);
}

TEST(SynthSeqData, ResetZeroesStepsAndTurnsFlagsOn)
{
    auto data = make_filled();
    // Reset clears the tracks and turns both flag rows on, so it can be compared with a new
    // object. Tempo and length are kept, as the last two checks show.
    data.reset();
    expect_same_steps(data, SynthSeqData());
    EXPECT_EQ(data.step_enables, flags(all_on));
    EXPECT_EQ(data.step_activations, flags(all_on));
    EXPECT_EQ(data.tempo, 123.5f) << "the sequence-wide settings stay";
    EXPECT_EQ(data.length, 12);
}

TEST(SynthSeqData, RowsShorterThanTheStepsAreHarmless)
{
    SynthSeqData data;
    // Three flags remain, all on by default. Store still writes 16 digits and fills up with 0,
    // which gives 111 and thirteen zeros.
    data.step_activations.resize(3);
    // Two steps remain, and the missing fourteen are written as 0 in the note list.
    data.get_track(0)->steps.resize(2);
    data.get_track(0)->steps[1].note = 5;

    juce::XmlElement patch("Patch");
    data.store(patch);
    EXPECT_EQ(patch.getChildElement(0)->getStringAttribute("active"), "1110000000000000");
    EXPECT_EQ(patch.getChildElement(0)->getChildElement(0)->getStringAttribute("notes"),
              "0:5:0:0:0:0:0:0:0:0:0:0:0:0:0:0:");

    data.restore(patch);
    // Restore reads 16 values into a track of two steps. It drops the surplus and doesn't grow the
    // track.
    EXPECT_EQ(data.get_track(0)->steps.size(), 2u);
    // A step or track beyond the end comes back as null, so callers have to check the pointer.
    EXPECT_EQ(data.get_track(0)->get_step(2), nullptr);
    EXPECT_EQ(data.get_track(7), nullptr);
}
