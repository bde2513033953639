#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tonvane_test {
/** Bytes written as hex text, two digits a byte with blanks between: "F0 00 20 2B". */
inline std::vector<uint8_t> hex_bytes(const char* text)
{
    std::vector<uint8_t> bytes;
    for (auto& token : juce::StringArray::fromTokens(text, " ", ""))
        if (token.isNotEmpty())
            bytes.push_back((uint8_t) token.getHexValue32());
    return bytes;
}

/** The bytes of a text as they are, one per character. */
inline std::vector<uint8_t> ascii_bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

/** A Vurarazevi frame around a Base64 text: F0 00 20 2B 00 6F, the text, F7. */
inline std::vector<uint8_t> derid_frame(const std::string& base64_text)
{
    static const uint8_t header[] = {0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F};
    std::vector<uint8_t> f(sizeof(header) + base64_text.size() + 1);
    std::copy(std::begin(header), std::end(header), f.begin());
    std::copy(base64_text.begin(), base64_text.end(), f.begin() + sizeof(header));
    f.back() = 0xF7;
    return f;
}
} // namespace tonvane_test
