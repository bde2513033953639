#pragma once

// XML texts that the library's parser mishandles: each reads past its end, never returns or
// overflows the stack when handed to the parser unchecked. A test writes one where a file, a
// host state or a scanned file is read and expects the clear refusal.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tonvane_test
{
struct Hostile_Xml
{
    const char* what;
    std::string bytes;
};

/** The hostile texts, each with `root` as its outer element (around a "Patch" element where
    the fault allows one). */
inline std::vector<Hostile_Xml> hostile_xml(const std::string& root)
{
    const std::string open = "<?xml version=\"1.0\"?>\n<" + root + ">";
    const std::string close = "</" + root + ">\n";
    std::string deep = open;
    constexpr int depth = 100000;
    for (int i = 0; i < depth; ++i)
        deep += "<a>";
    for (int i = 0; i < depth; ++i)
        deep += "</a>";
    deep += close;
    return {
        // Overlong UTF-8 in an attribute: the decoded length understates the bytes.
        { "overlong UTF-8",
          open + "<Patch name=\"\xF0\x80\x80\xBB\xF0\x80\x80\xBB\xF0\x80\x80\xBB\xF0\x80\x80\xBBZ\"/>" + close },
        { "text ending inside a sequence", open + "<Patch name=\"A\"/>" + close + "\xE2\x82" },
        { "text ending inside a character reference", open + "<Patch name=\"A&#x4142" },
        { "processing instruction inside an element", open + "<Patch><?x?>a</Patch>" + close },
        { "100,000 nested elements", deep },
    };
}
} // namespace tonvane_test
