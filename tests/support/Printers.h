#pragma once

// Readable failure messages for JUCE types in gtest assertions.
#include <juce_core/juce_core.h>
#include <ostream>

namespace juce
{
inline void PrintTo(const String& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const StringArray& a, std::ostream* os)
{
    *os << "{ ";
    for (int i = 0; i < a.size(); ++i)
        *os << (i ? ", " : "") << '"' << a[i].toStdString() << '"';
    *os << " }";
}

inline void PrintTo(const var& v, std::ostream* os)
{
    *os << "var(" << v.toString().toStdString() << ')';
}

inline void PrintTo(const Array<int>& a, std::ostream* os)
{
    *os << "{ ";
    for (int i = 0; i < a.size(); ++i)
        *os << (i ? ", " : "") << a[i];
    *os << " }";
}

inline void PrintTo(const File& f, std::ostream* os)
{
    *os << "File(" << f.getFullPathName().toStdString() << ')';
}
} // namespace juce

namespace tonvane_test
{
/** A colour as "AARRGGBB", for messages and expected values. */
inline std::string hex(juce::Colour c)
{
    return c.toDisplayString(true).toStdString();
}
} // namespace tonvane_test
