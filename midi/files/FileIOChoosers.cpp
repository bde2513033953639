// The file choosers and the single-instance alert every file operation goes through.
#include "midi/files/FileIO.h"

#include "app/Dialogs.h"
#include "midi/patches/Presets.h"

#include <juce_events/juce_events.h>

namespace nep_midi
{
std::atomic<bool> FileIO::m_showing_alert{ false };

namespace
{
using Request = nep_app::Dialogs::FileRequest;

juce::File& last_save_path()
{
    static juce::File path;
    return path;
}
} // namespace

juce::String FileIO::make_pattern(const juce::String& ext)
{
    return ext.startsWith("*.") ? ext : "*." + ext;
}

bool FileIO::read_stream(juce::InputStream& in, juce::MemoryBlock& bytes)
{
    const auto total = in.getTotalLength();
    if (total > max_read_bytes)
        return false;
    bytes.reset();
    juce::MemoryOutputStream out(bytes, false);
    const auto copied = out.writeFromInputStream(in, max_read_bytes + 1);
    out.flush();
    return copied <= max_read_bytes;
}

bool FileIO::read_text(juce::InputStream& in, juce::String& text)
{
    juce::MemoryBlock bytes;
    if (!read_stream(in, bytes))
        return false;
    return xml_input::text_from_utf8(bytes.getData(), bytes.getSize(), text);
}

bool FileIO::keep_aside_if_unreadable(const juce::File& file,
                                      const std::function<void(const juce::String&)>& log)
{
    if (!file.existsAsFile())
        return false;
    auto parsed = xml_input::parse(file);
    // A settings file keeps XML values as text that the library parses when they are asked for:
    // they are checked the same way.
    if (parsed.root != nullptr && parsed.root->hasTagName("PROPERTIES"))
        for (const auto* value : parsed.root->getChildIterator())
        {
            const auto text = value->getStringAttribute("val");
            if (!text.trimStart().startsWithChar('<'))
                continue;
            if (auto inner = xml_input::parse(text); inner.root == nullptr)
            {
                parsed.error = "the value " + value->getStringAttribute("name") + ": " + inner.error;
                parsed.root.reset();
                break;
            }
        }
    if (parsed.root != nullptr)
        return false;
    const auto bad = file.getSiblingFile(file.getFileName() + Presets::bad_suffix);
    bad.deleteFile();
    const bool kept = file.moveFileTo(bad);
    if (log)
        log("Cannot read " + file.getFullPathName() + " (" + parsed.error + ")" +
            (kept ? ", kept as " + bad.getFileName() : ", left in place"));
    return kept;
}

bool FileIO::read_xml(juce::InputStream& in, xml_input::Parsed& parsed, xml_input::Limits limits)
{
    juce::MemoryBlock bytes;
    if (!read_stream(in, bytes))
        return false;
    parsed = xml_input::parse(bytes, limits);
    return true;
}

void FileIO::choose_dir(const juce::String& title, const juce::String& patterns,
                        std::function<void(const juce::String&)> callback)
{
    Request request;
    request.mode = Request::Mode::choose_folder;
    request.title = title;
    request.patterns = patterns;
    nep_app::Dialogs::get().choose_files(request, [callback](juce::Array<juce::File> files) {
        if (callback)
            callback(files.isEmpty() ? juce::String() : files.getFirst().getFullPathName());
    });
}

void FileIO::choose_file_to_load(const juce::String& title, const juce::String& path_or_ext, bool ask,
                                 Load_Callback callback)
{
    if (!ask)
    {
        juce::FileInputStream in{ juce::File(path_or_ext) };
        if (in.openedOk() && callback)
            callback(&in, path_or_ext);
        return;
    }

    Request request;
    request.mode = Request::Mode::open_file;
    request.title = title;
    request.patterns = make_pattern(path_or_ext);
    nep_app::Dialogs::get().choose_files(request, [callback](juce::Array<juce::File> files) {
        if (files.isEmpty())
            return;
        const auto file = files.getFirst();
        const auto name = file.getFileName();
        juce::FileInputStream in(file);
        if (!in.openedOk())
        {
            nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, "Cannot open for reading",
                                                 name);
            return;
        }
        if (callback)
            callback(&in, name);
    });
}

void FileIO::choose_file_to_save(const juce::String& title, const juce::String& path_or_ext, bool ask,
                                 const juce::String& default_name, Completion done, Writer writer)
{
    auto& last = last_save_path();
    if (last == juce::File())
        last = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);

    if (!ask)
    {
        const bool ok = writer ? writer(juce::File(path_or_ext)) : false;
        if (done)
            done(ok);
        return;
    }

    Request request;
    request.mode = Request::Mode::save_file;
    request.title = title;
    request.patterns = make_pattern(path_or_ext);
    request.initial = last.getChildFile(default_name);
    request.warn_about_overwriting = true;
    nep_app::Dialogs::get().choose_files(request, [done, writer](juce::Array<juce::File> files) {
        if (files.isEmpty())
            return;
        const auto file = files.getFirst();
        last_save_path() = file.getParentDirectory();
        const bool ok = writer ? writer(file) : false;
        if (done)
            done(ok);
    });
}

void FileIO::show_alert(const juce::String& title, const juce::String& message)
{
    if (m_showing_alert.exchange(true))
        return;
    auto open = [title, message] {
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, title, message,
                                             [] { m_showing_alert = false; });
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        open();
    else
        juce::MessageManager::callAsync(open);
}
} // namespace nep_midi
