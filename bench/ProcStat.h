// Fields of a process's /proc/<pid>/stat line, for the benchmarks that watch processes.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace tonvane_bench
{
/** Field `number` (1-based, as proc(5) counts them) of the stat line at `path`, or 0 when the
    file or the field is missing. The command name may hold blanks: the fields are counted after
    its closing parenthesis. */
inline unsigned long long stat_field(const std::string& path, int number)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto i = text.rfind(')');
    if (i == std::string::npos)
        return 0;
    ++i;
    for (int field = 3; i < text.size(); ++field)
    {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const auto end = text.find(' ', i);
        if (field == number)
            return std::stoull(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        if (end == std::string::npos)
            return 0;
        i = end;
    }
    return 0;
}
} // namespace tonvane_bench
