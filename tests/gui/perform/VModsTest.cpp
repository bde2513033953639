// The V-Mod page over the edition's table and the modulation fixture: the rows and the LFO panels
// configure the engine's model from their parameters.
#include "gui/perform/VMods.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "support/DeridPanelRig.h"
#include "support/EditionFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using tonvane_test::Derid_Panel_Rig;

namespace
{
struct VMod_Page_Rig
{
    VMod_Page_Rig()
    {
        tonvane_test::add_vmod_rows(rig.table.params);
        page.build(&rig.table.params);
    }

    nep_midi::VMod& slot(int i) { return *rig.engine->get_vmod(i); }

    Derid_Panel_Rig rig;
    nep_gui::VMods page{ nullptr, 0, rig.engine };
};
} // namespace

TEST(VModPage, RowsConfigureTheirSlots)
{
    VMod_Page_Rig r;
    auto& params = r.rig.table.params;
    ASSERT_EQ(r.page.rows.size(), 8);
    EXPECT_EQ(r.page.lfos.panels.size(), 4);
    EXPECT_EQ(r.page.envs.panels.size(), 4);
    EXPECT_EQ(r.page.destination_names[0], "None");
    EXPECT_EQ(r.page.destinations[0], nullptr);

    auto& row = *r.page.rows[1];
    ASSERT_EQ(row.bound_count, 5);
    EXPECT_EQ(row.getName(), "V-Mod 2");
    auto& dest = r.rig.param("/vmodb/dest");
    EXPECT_EQ(dest.max, params.get_num_params()) << "positions 1..N name the parameters";

    // A destination: the slot gets the parameter and its range; the sources and depth work.
    auto* target = &r.rig.param("/env1/attackcurve");
    dest.set_val(target->index + 1, true);
    EXPECT_EQ(r.slot(1).destination, target);
    EXPECT_EQ(r.slot(1).destination_min, -64);
    EXPECT_EQ(r.slot(1).destination_max, 64);
    for (auto* suffix : { "/source1", "/source2", "/depth" })
        EXPECT_TRUE(row.control_for(suffix)->isEnabled()) << suffix;

    r.rig.param("/vmodb/source1").set_val(3, true);
    EXPECT_TRUE(r.rig.engine->get_lfo(2)->has_listener(&r.slot(1)));
    r.rig.param("/vmodb/source2").set_val(1, true); // both drive the one source: the later wins
    EXPECT_FALSE(r.rig.engine->get_lfo(2)->has_listener(&r.slot(1)));
    EXPECT_TRUE(r.rig.engine->get_lfo(0)->has_listener(&r.slot(1)));
    r.rig.param("/vmodb/depth").set_val(90, true);
    EXPECT_EQ(r.slot(1).depth, 90);
    for (int v : { 1, 0 })
    {
        r.rig.param("/vmodb/bypass").set_val(v, true);
        EXPECT_EQ(r.slot(1).off, v == 1);
    }

    // "None": no destination, so no output, and the sources and depth are disabled.
    dest.set_val(0, true);
    EXPECT_EQ(r.slot(1).destination, nullptr);
    EXPECT_EQ(row.current_destination, 0);
    for (auto* suffix : { "/source1", "/source2", "/depth" })
        EXPECT_FALSE(row.control_for(suffix)->isEnabled()) << suffix;
    r.rig.clear();
    r.slot(1).lfo_updated(20);
    EXPECT_TRUE(r.rig.sent().empty());
}

TEST(VModPage, LFOPanelsSetTheWave)
{
    VMod_Page_Rig r;
    auto& lfo = *r.rig.engine->get_lfo(3);
    EXPECT_EQ(r.page.lfos.panels[3]->getName(), "LFO 4");
    EXPECT_EQ(r.page.lfos.panels[3]->bound_count, 5);
    r.rig.param("/vlfo4/type").set_val(4, true);
    EXPECT_EQ(lfo.wave, &nep_midi::LFO::m_buf_square);
    r.rig.param("/vlfo4/type").set_val(5, true);
    EXPECT_EQ(lfo.type, 5);
    EXPECT_EQ(lfo.wave, nullptr) << "a type beyond the five leaves no table";
    r.rig.param("/vlfo4/offset").set_val(17, true);
    EXPECT_EQ(lfo.offset, 17);
    EXPECT_EQ(r.rig.engine->get_lfo(0)->offset, 0);
}
