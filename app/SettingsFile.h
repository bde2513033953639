#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace nep_app
{
/** The application's settings file: JUCE's XML properties file, except that every value is
    written as its text. JUCE's own writer turns a value that parses as XML into an element, which
    then reads back on one line without its declaration; here an XML value reads back as it was
    written. A file holding such elements still reads (each comes back as its one-line text).

    Changes are written after the options' delay (on the message thread), by `save_if_needed`, and
    when the object goes. Values and the write are guarded by the property set's lock, so any
    thread may set a value. */
class Settings_File : public juce::PropertiesFile
{
public:
    explicit Settings_File(const Options& o);
    Settings_File(const juce::File& f, const Options& o);
    ~Settings_File() override;

    /** Writes the file when a value changed since it was read or last written. */
    bool save_if_needed();
    /** Writes the file (while held: keeps the changes pending and reports success). */
    bool save_now();

    /** While held nothing is written: changes wait, and a file that goes while held drops them.
        Releasing writes what waits. */
    void hold_writes(bool held);

    /** The file's own writer when it is a Settings_File, JUCE's otherwise. */
    static bool save_if_needed(juce::PropertiesFile& file);

protected:
    void propertyChanged() override;

private:
    struct Delay : juce::Timer
    {
        explicit Delay(Settings_File& f) : file(f) {}
        void timerCallback() override;
        Settings_File& file;
    };
    Delay delay{ *this };
    int delay_ms;
    bool do_not_save;
    bool held = false;
};

/** Owns the settings file, opened on first use: the part of JUCE's application properties that
    the program uses, under the same names. */
class Settings_Files
{
public:
    ~Settings_Files() { closeFiles(); }

    void setStorageParameters(const juce::PropertiesFile::Options& o);
    const juce::PropertiesFile::Options& getStorageParameters() const { return options; }
    Settings_File* getUserSettings();
    /** Writes pending changes and closes the file. */
    void closeFiles() { file.reset(); }
    /** `Settings_File::hold_writes`, for the file open now and the one opened later. */
    void hold_writes(bool held);

private:
    juce::PropertiesFile::Options options;
    std::unique_ptr<Settings_File> file;
    bool held = false;
};
} // namespace nep_app
