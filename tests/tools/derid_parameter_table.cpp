// Prints every parameter of the Vurarazevi table as one CSV line (columns: see
// support/DeridTable.h). Options: --no-os2 builds the table without firmware 2, --no-vmacro
// without the virtual macros.
#include "support/DeridTable.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    bool os2 = true, vmacro = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--no-os2") == 0)
            os2 = false;
        else if (std::strcmp(argv[i], "--no-vmacro") == 0)
            vmacro = false;
        else
        {
            std::cerr << "usage: " << argv[0] << " [--no-os2] [--no-vmacro]\n";
            return 2;
        }
    }

    juce::ScopedJuceInitialiser_GUI juce_init;
    tonvane_test::Derid_Table table(os2, vmacro);
    std::cout << tonvane_test::csv_header() << "\n";
    for (auto& line : tonvane_test::csv_lines(table.params))
        std::cout << line << "\n";
    return 0;
}
