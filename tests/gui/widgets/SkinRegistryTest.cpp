// The skin list, the fallback rule and how the current skin is chosen.
#include "gui/widgets/SkinRegistry.h"
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridAudioProcessor.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/PictureSkins.h"
#include "gui/widgets/TabletSkin.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/ProcessorAs.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
// Starts the plug-in's processor as a standalone application; the tests reach the application
// object through it.
std::unique_ptr<nep_tv::Derid::AudioProcessor> start()
{
    return tonvane_test::make_processor_as<nep_tv::Derid::AudioProcessor>(
        juce::AudioProcessor::wrapperType_Standalone);
}

// True also for a class derived from T. A skin without a renderer gives false, since casting a
// null pointer yields null.
template <typename T> bool is(const nep_app::Skin& s)
{
    return dynamic_cast<T*>(s.renderer.get()) != nullptr;
}
} // namespace

TEST(SkinRegistry, SevenSkinsInOrderWithTheCornerSize)
{
    juce::Array<nep_app::Skin> list;
    nep_gui::add_skins(list, true, 5);
    // Stops the test on a wrong size, so the checks by index below do not run on a list that is
    // too short.
    ASSERT_EQ(list.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        // A skin's id equals its position in the list. Stored settings hold the id, so moving a
        // skin would change what a saved choice means.
        EXPECT_EQ(list[i].id, i);
        EXPECT_EQ(list[i].button_corner_size, 5);
        EXPECT_NE(list[i].renderer, nullptr);
    }
    EXPECT_TRUE(is<nep_gui::Orig_Skin>(list[0]));
    EXPECT_TRUE(is<nep_gui::Tablet_Skin>(list[1]));
    EXPECT_TRUE(is<nep_gui::Real1_Skin>(list[2]));
    EXPECT_TRUE(is<nep_gui::Real2_Skin>(list[3]));
    EXPECT_TRUE(is<nep_gui::Image_Skin>(list[4]));
    EXPECT_TRUE(is<nep_gui::Vurarazevi_Skin>(list[5]));
    EXPECT_TRUE(is<nep_gui::Dodazuriri_Skin>(list[6]));
    // The texts start at 1 and the ids at 0: the image skin has id 4 and is listed as "5".
    EXPECT_EQ(nep_gui::skin_items(), juce::StringArray({ "1", "2", "3", "4", "5", "6", "7" }));
}

TEST(SkinRegistry, TheApplicationBuildsTheListOnceAndAnswersUnknownIdsEmpty)
{
    tonvane_test::TestHome::current()->reset();
    auto processor = start();
    auto* app = processor->get_app();
    // The list is a static member, reached without the application object.
    ASSERT_EQ(nep_audio_app::AudioApp_Base::m_skins.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(app->get_skin(i).id, i);
    // One past the end and two negative ids. Each must give the empty skin, with id -1 and no
    // renderer, and not a neighbour from the list.
    for (int id : { 7, -5, -1 })
    {
        const auto none = app->get_skin(id);
        EXPECT_EQ(none.id, -1) << id;
        EXPECT_EQ(none.button_corner_size, 7) << id;
        EXPECT_EQ(none.renderer, nullptr) << id;
    }
    // A second setup must not append to the list again, which would make it 14 long.
    app->setup_data_access();
    EXPECT_EQ(nep_audio_app::AudioApp_Base::m_skins.size(), 7);
}

TEST(SkinRegistry, FirstStartStoresSkinFourAndTheNextStartUsesIt)
{
    tonvane_test::TestHome::current()->reset();
    {
        // The inner scope ends the first run before the second processor starts, so the second
        // sees what the first left behind.
        auto processor = start();
        auto* state = processor->get_app()->get_app_state();
        EXPECT_TRUE(nep_gui::store_default_skin(*state));
        // The default of -1 is no skin's id, so a setting that was not stored would show up here.
        EXPECT_EQ(state->get_setting_int("skin", -1), 4);
        EXPECT_TRUE(state->get_setting_bool("default_skin_set", false));
        // Once set, a user's later choice is not overwritten.
        state->set_setting("skin", 1, true);
        // The flag stored beside the skin makes the second call answer false and leave the setting
        // alone.
        EXPECT_FALSE(nep_gui::store_default_skin(*state));
        EXPECT_EQ(state->get_setting_int("skin", -1), 1);
    }
    auto processor = start();
    auto* engine = processor->get_app()->get_midi_processor();
    ASSERT_NE(engine, nullptr);
    // Restoring carries the stored id into both the engine's settings and the static current skin.
    engine->restore(*processor->get_app()->get_main_properties());
    EXPECT_EQ(engine->get_settings().skin, 1);
    EXPECT_EQ(nep_app::AppState::m_current_skin.id, 1);
}

TEST(SkinRegistry, FallbackIsTheRenderersOwnElseOneProcessWideVectorSkin)
{
    auto& last = nep_gui::last_fallback();
    // The checks below compare addresses, which shows that one shared object is handed out and not
    // an equal copy.
    EXPECT_NE(dynamic_cast<nep_gui::Orig_Skin*>(&last), nullptr);
    EXPECT_EQ(&nep_gui::get_fallback(nep_app::Skin::empty()), &last);
    EXPECT_EQ(&nep_gui::get_fallback({ 4, 0, std::make_shared<nep_gui::Image_Skin>(false) }), &last);

    // A renderer that brings its own fallback as a member, so the expected address is known.
    struct Own_Fallback : nep_gui::Tablet_Skin
    {
        nep_gui::Tablet_Skin inner;
        nep_app::Skin_Renderer* get_fallback() override { return &inner; }
    };
    auto own = std::make_shared<Own_Fallback>();
    // The test's own pointer keeps the renderer alive after the temporary skin is gone, so its
    // member can still be compared.
    EXPECT_EQ(&nep_gui::get_fallback({ 5, 0, own }), &own->inner);
}

TEST(SkinRegistry, ChoosingASkinRepaintsTheEditorAndIsRemembered)
{
    tonvane_test::TestHome::current()->reset();
    auto processor = start();
    auto* app = processor->get_app();
    auto* engine = app->get_midi_processor();

    // Counts the look-and-feel changes that reach it. It sits inside the editor, so the count
    // shows that the news travels down to child components.
    struct Watcher : juce::Component
    {
        int changes = 0;
        void lookAndFeelChanged() override { ++changes; }
    };
    juce::Component editor;
    Watcher child;
    editor.addAndMakeVisible(child);

    // One call changes the current skin, the engine's setting and the editor; the count of 1 shows
    // that the children are told once.
    nep_gui::choose_skin(*app, engine, 1, &editor);
    EXPECT_EQ(nep_app::AppState::m_current_skin.id, 1);
    EXPECT_TRUE(is<nep_gui::Tablet_Skin>(nep_app::AppState::m_current_skin));
    EXPECT_EQ(engine->get_settings().skin, 1);
    EXPECT_EQ(child.changes, 1);

    // A number no skin has leaves no skin: everything draws the built-in way.
    nep_gui::choose_skin(*app, engine, 9, nullptr);
    EXPECT_EQ(nep_app::AppState::m_current_skin.renderer, nullptr);
}
