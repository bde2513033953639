#pragma once

#include "app/SafeFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace nep_app
{
/** The application's settings file: JUCE's XML properties file, except that every value is
    written as its text. JUCE's own writer turns a value that parses as XML into an element, which
    then reads back on one line without its declaration; here an XML value reads back as it was
    written. A file holding such elements still reads (each comes back as its one-line text).

    Several instances share the file (two standalone windows, plug-in instances in one host): a
    write takes the file's lock, reads the file as it is on disk, applies the values this
    instance set or removed since it last read or wrote the file, and moves the result into
    place through a hidden temporary file. The other values are the file's, and this object takes
    them too.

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
    /** Writes this instance's changes into the file (while held: keeps them pending and
        reports success). */
    bool save_now();
    /** How the last write went. */
    Write_Result last_result() const { return last; }

    /** Told of every write that failed (on the thread that wrote). */
    using Failure = std::function<void(const juce::File&, Write_Result)>;
    Failure on_failure;

    /** While held nothing is written: changes wait, and a file that goes while held drops them.
        Releasing writes what waits. */
    void hold_writes(bool held);

    /** The file's own writer when it is a Settings_File, JUCE's otherwise. */
    static bool save_if_needed(juce::PropertiesFile& file);
    /** How the last write of `file` went (a file of JUCE's own: failed or written, as it said). */
    static Write_Result last_result_of(juce::PropertiesFile& file, bool saved);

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
    // The values as the file held them when this object last read or wrote it; what differs
    // from them in memory is this instance's change.
    juce::StringPairArray synced;
    Write_Result last = Write_Result::written;
    bool held = false;
};

/** Owns the settings file, opened on first use: the part of JUCE's application properties that
    the program uses, under the same names. */
class Settings_Files
{
public:
    ~Settings_Files() { closeFiles(); }

    void setStorageParameters(const juce::PropertiesFile::Options& o);
    /** Given to the file when it opens (see `Settings_File::on_failure`). */
    void set_on_failure(Settings_File::Failure f) { on_failure = std::move(f); }
    const juce::PropertiesFile::Options& getStorageParameters() const { return options; }
    Settings_File* getUserSettings();
    /** Writes pending changes and closes the file. */
    void closeFiles() { file.reset(); }
    /** `Settings_File::hold_writes`, for the file open now and the one opened later. */
    void hold_writes(bool held);

private:
    juce::PropertiesFile::Options options;
    Settings_File::Failure on_failure;
    std::unique_ptr<Settings_File> file;
    bool held = false;
};
} // namespace nep_app
