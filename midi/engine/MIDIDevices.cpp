#include "midi/engine/MIDIDevices.h"

#include "midi/engine/JuceMIDIDevices.h"

#include <atomic>

namespace nep_midi
{
namespace
{
JuceMIDIDevices& system_devices()
{
    static JuceMIDIDevices devices;
    return devices;
}

std::atomic<MIDIDevices*> installed_devices { nullptr };
} // namespace

MIDIDevices& MIDIDevices::get()
{
    if (auto* d = installed_devices.load(std::memory_order_acquire))
        return *d;
    return system_devices();
}

void MIDIDevices::set(MIDIDevices* devices)
{
    installed_devices.store(devices, std::memory_order_release);
}
} // namespace nep_midi
