#pragma once

// A section over two parameters of the Vurarazevi table ("/voice/detune", "/voice/density") on a
// MIDI engine over fake devices; the loaded patch holds the defaults, so it starts clean.
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"
#include "support/DeridTable.h"
#include "support/MIDIEngineRig.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"
#include "app/AudioAppState.h"

#include <memory>

namespace tonvane_test
{
template <typename Section = nep_gui::UIComponent_Section> struct Section_Rig_Of
{
    template <typename Make> explicit Section_Rig_Of(Make make)
    {
        synth = &rig.devices.add_device("Synth");
        engine = &rig.start();
        engine->set_parameters(&table.params, &table.params);
        table.params.set_midi_processor(engine);
        engine->open_out(0, "Synth", false);
        detune = table.get("/voice/detune");
        density = table.get("/voice/density");
        for (auto* p : { detune, density })
        {
            p->patch_val = p->get_default();
            p->set_val(p->get_default(), false);
        }
        section = make(detune->get_ui_section());
        section->init(nullptr, engine);
        section->set_parameters({ detune, density }, false, false, false);
        section->setBounds(0, 0, 400, 200);
        drain_messages();
    }
    Section_Rig_Of()
        : Section_Rig_Of([](int number) {
              return std::make_unique<Section>(nullptr, "/voice", "Voice", number, nep_gui::Section_Options{});
          })
    {
    }
    ~Section_Rig_Of()
    {
        section.reset();
        table.params.set_midi_processor(nullptr);
        engine->set_parameters(nullptr, nullptr);
    }

    juce::String title() const { return section->m_title_label.getText(); }

    Derid_Table table;
    MIDIEngineRig rig;
    FakeMIDIDevices::Device* synth = nullptr;
    TestMIDIProcessor* engine = nullptr;
    nep_midi::Parameter* detune = nullptr;
    nep_midi::Parameter* density = nullptr;
    std::unique_ptr<Section> section;
};
using Section_Rig = Section_Rig_Of<>;

/** A settings file in the test home attached to the section's application state for its
    lifetime, so the named value slots are written to it. */
struct Slot_Settings
{
    explicit Slot_Settings(nep_gui::UIComponent_Section& section)
        : file(TestHome::current()->folder().getChildFile("slots.properties")),
          properties((file.deleteFile(), file), options())
    {
        store = dynamic_cast<nep_audio_app::AppState*>(section.get_app_state());
        if (store != nullptr)
            store->load_settings(&properties);
    }
    ~Slot_Settings()
    {
        if (store != nullptr)
            store->load_settings(nullptr);
    }
    static juce::PropertiesFile::Options options()
    {
        juce::PropertiesFile::Options o;
        o.millisecondsBeforeSaving = -1;
        return o;
    }

    juce::File file;
    juce::PropertiesFile properties;
    nep_audio_app::AppState* store = nullptr;
};
} // namespace tonvane_test
