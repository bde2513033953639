/*
 * Replaces the MIDI back end with devices that exist only in memory. A send is recorded on the
 * caller's thread and then passed to the device's responder; an injected message goes into a
 * queue, from which one delivery thread calls the started inputs of that device. Where locks are
 * nested, the order is delivery_mutex, devices_mutex, then the device's own mutex, while
 * queue_mutex is released before a delivery begins. Tests wait with flush for the incoming side
 * and with wait_until_sent for everything set off by a send.
 */
#include "support/FakeMIDIDevices.h"

#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>

namespace tonvane_test
{
class FakeMIDIDevices::FakeInput : public nep_midi::MIDIDevices::Input
{
public:
    FakeInput(FakeMIDIDevices& o, Device& d, InputCallback* cb) : owner(o), device(d), callback(cb) {}

    ~FakeInput() override
    {
        // Cleared before waiting, so that a delivery starting meanwhile no longer picks this
        // input. The delivery lock is recursive, which lets a callback on the delivery thread
        // close its own input without blocking on itself.
        started = false;
        // Waits for a delivery in progress, as a real back end does.
        const std::lock_guard<std::recursive_mutex> delivery(owner.delivery_mutex);
        const std::lock_guard<std::mutex> lock(owner.devices_mutex);
        auto& list = owner.inputs;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        const std::lock_guard<std::mutex> device_lock(device.mutex);
        --device.open_inputs;
    }

    void start() override { started = true; }
    void stop() override { started = false; }
    juce::MidiDeviceInfo get_info() const override { return { device.input_name, device.input_id }; }

    FakeMIDIDevices& owner;
    Device& device;
    InputCallback* callback;
    // Atomic because the delivery thread reads it while other threads start and stop the input.
    std::atomic<bool> started { false };
};

class FakeMIDIDevices::FakeOutput : public nep_midi::MIDIDevices::Output
{
public:
    explicit FakeOutput(Device& d) : device(d) {}

    ~FakeOutput() override
    {
        const std::lock_guard<std::mutex> lock(device.mutex);
        --device.open_outputs;
    }

    void send(const juce::MidiMessage& message) override
    {
        // A back end that is not safe for concurrent sends: notice overlapping callers.
        const int inside = ++device.in_send;
        // Raises the recorded maximum without a lock. With inside = 2 and seen = 1 it stores 2; if
        // another thread gets in first, the failed exchange reloads seen, and the loop ends once
        // the stored value is high enough.
        for (int seen = device.most_in_send.load(); inside > seen;)
            if (device.most_in_send.compare_exchange_weak(seen, inside))
                break;
        // Staying inside for a while gives a second caller the chance to overlap; without it a
        // send would be too short for that to show.
        for (int i = 0; i < 50; ++i)
            std::this_thread::yield();
        --device.in_send;

        // The responder is copied under the lock and called without it, as it may use the same
        // device, whose methods take this mutex and would block.
        std::function<void(const juce::MidiMessage&)> responder;
        {
            const std::lock_guard<std::mutex> lock(device.mutex);
            device.sent_messages.push_back(message);
            responder = device.responder;
        }
        // Counted after recording and before the responder runs, so that whoever sees the new
        // count also finds the message in the list.
        ++device.owner.sends;
        if (responder)
            responder(message);
    }

    juce::MidiDeviceInfo get_info() const override { return { device.output_name, device.output_id }; }

    Device& device;
};

// Device ----------------------------------------------------------------------------------------

void FakeMIDIDevices::Device::set_responder(std::function<void(const juce::MidiMessage&)> r)
{
    const std::lock_guard<std::mutex> lock(mutex);
    responder = std::move(r);
}

// Returns as soon as the message is queued; a test that needs it handled calls flush.
void FakeMIDIDevices::Device::inject(const juce::MidiMessage& message)
{
    owner.queue(this, message);
}

void FakeMIDIDevices::Device::inject(std::initializer_list<juce::uint8> bytes)
{
    std::vector<juce::uint8> data(bytes);
    inject(juce::MidiMessage(data.data(), (int) data.size()));
}

std::vector<juce::MidiMessage> FakeMIDIDevices::Device::sent() const
{
    owner.wait_until_sent();
    const std::lock_guard<std::mutex> lock(mutex);
    return sent_messages;
}

std::vector<std::vector<juce::uint8>> FakeMIDIDevices::Device::sent_bytes() const
{
    std::vector<std::vector<juce::uint8>> out;
    for (auto& m : sent())
        out.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
    return out;
}

std::vector<std::vector<juce::uint8>> FakeMIDIDevices::Device::take_sent_bytes()
{
    owner.wait_until_sent();
    std::vector<juce::MidiMessage> taken;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Reading and emptying are one locked step. With sent_bytes followed by clear_sent, a
        // message sent between the two calls would be lost unseen.
        taken.swap(sent_messages);
    }
    std::vector<std::vector<juce::uint8>> out;
    for (auto& m : taken)
        out.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
    return out;
}

void FakeMIDIDevices::Device::clear_sent()
{
    owner.wait_until_sent();
    const std::lock_guard<std::mutex> lock(mutex);
    sent_messages.clear();
}

// Sets how many of the next opens fail, replacing what was left of an earlier number. With 2, two
// opens of a present device return null and the third succeeds.
void FakeMIDIDevices::Device::fail_output_opens(int n)
{
    const std::lock_guard<std::mutex> lock(mutex);
    output_failures = n;
}

void FakeMIDIDevices::Device::fail_input_opens(int n)
{
    const std::lock_guard<std::mutex> lock(mutex);
    input_failures = n;
}

int FakeMIDIDevices::Device::output_open_attempts() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return output_attempts;
}

int FakeMIDIDevices::Device::input_open_attempts() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return input_attempts;
}

bool FakeMIDIDevices::Device::is_output_open() const
{
    // A count and not a flag, because a device can be opened more than once and stays open until
    // the last handle is gone.
    const std::lock_guard<std::mutex> lock(mutex);
    return open_outputs > 0;
}

bool FakeMIDIDevices::Device::is_input_open() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return open_inputs > 0;
}

// Device set ------------------------------------------------------------------------------------

FakeMIDIDevices::FakeMIDIDevices()
{
    // Started in the body, when the members the loop uses have been constructed; the set is
    // registered as the back end last.
    delivery_thread = std::thread([this] { deliver_loop(); });
    nep_midi::MIDIDevices::set(this);
}

FakeMIDIDevices::~FakeMIDIDevices()
{
    // Deregistered first, so that nothing new is opened through it. The loop ends only on an empty
    // queue, so messages still waiting are delivered before join returns.
    nep_midi::MIDIDevices::set(nullptr);
    {
        const std::lock_guard<std::mutex> lock(queue_mutex);
        stopping = true;
    }
    queue_changed.notify_all();
    delivery_thread.join();
}

FakeMIDIDevices::Device& FakeMIDIDevices::make(const juce::String& in_name, const juce::String& out_name)
{
    const std::lock_guard<std::mutex> lock(devices_mutex);
    auto device = std::unique_ptr<Device>(new Device(*this));
    // Both sides of a device share one number: with n = 3 they are "fake-in-3" and "fake-out-3". A
    // side without a name keeps an empty identifier.
    const int n = next_id++;
    if (in_name.isNotEmpty())
    {
        device->input_name = in_name;
        device->input_id = "fake-in-" + juce::String(n);
    }
    if (out_name.isNotEmpty())
    {
        device->output_name = out_name;
        device->output_id = "fake-out-" + juce::String(n);
    }
    devices.push_back(std::move(device));
    // The list holds pointers, so this reference stays valid when later devices make the list
    // grow.
    return *devices.back();
}

FakeMIDIDevices::Device& FakeMIDIDevices::add_device(const juce::String& name)
{
    return make(name, name);
}

FakeMIDIDevices::Device& FakeMIDIDevices::add_pair(const juce::String& base)
{
    return make(base + " in", base + " out");
}

FakeMIDIDevices::Device& FakeMIDIDevices::add_input(const juce::String& name)
{
    return make(name, {});
}

FakeMIDIDevices::Device& FakeMIDIDevices::add_output(const juce::String& name)
{
    return make({}, name);
}

void FakeMIDIDevices::remove(Device& device)
{
    const std::lock_guard<std::mutex> lock(device.mutex);
    // The device is only marked as gone. It leaves the lists and can no longer be opened, but
    // references and open handles to it stay valid.
    device.present = false;
}

juce::Array<juce::MidiDeviceInfo> FakeMIDIDevices::list_inputs()
{
    const std::lock_guard<std::mutex> lock(devices_mutex);
    juce::Array<juce::MidiDeviceInfo> out;
    for (auto& d : devices)
    {
        const std::lock_guard<std::mutex> device_lock(d->mutex);
        if (d->present && d->has_input())
            out.add({ d->input_name, d->input_id });
    }
    return out;
}

juce::Array<juce::MidiDeviceInfo> FakeMIDIDevices::list_outputs()
{
    const std::lock_guard<std::mutex> lock(devices_mutex);
    juce::Array<juce::MidiDeviceInfo> out;
    for (auto& d : devices)
    {
        const std::lock_guard<std::mutex> device_lock(d->mutex);
        if (d->present && d->has_output())
            out.add({ d->output_name, d->output_id });
    }
    return out;
}

std::unique_ptr<nep_midi::MIDIDevices::Input> FakeMIDIDevices::open_input(const juce::String& identifier,
                                                                          InputCallback* callback)
{
    const std::lock_guard<std::mutex> lock(devices_mutex);
    for (auto& d : devices)
    {
        // An output-only device has an empty input identifier, so an empty request must not match
        // it.
        if (d->input_id != identifier || identifier.isEmpty())
            continue;
        const std::lock_guard<std::mutex> device_lock(d->mutex);
        // Counted before the checks below, so refused opens are included. An absent device or a
        // null callback does not use up a planned failure.
        ++d->input_attempts;
        if (!d->present || callback == nullptr)
            return nullptr;
        if (d->input_failures > 0)
        {
            --d->input_failures;
            return nullptr;
        }
        ++d->open_inputs;
        auto input = std::make_unique<FakeInput>(*this, *d, callback);
        // The list keeps a plain pointer beside the caller's ownership; the input's destructor
        // takes it out again.
        inputs.push_back(input.get());
        return input;
    }
    return nullptr;
}

std::unique_ptr<nep_midi::MIDIDevices::Output> FakeMIDIDevices::open_output(const juce::String& identifier)
{
    const std::lock_guard<std::mutex> lock(devices_mutex);
    for (auto& d : devices)
    {
        if (d->output_id != identifier || identifier.isEmpty())
            continue;
        const std::lock_guard<std::mutex> device_lock(d->mutex);
        ++d->output_attempts;
        if (!d->present)
            return nullptr;
        if (d->output_failures > 0)
        {
            --d->output_failures;
            return nullptr;
        }
        ++d->open_outputs;
        return std::make_unique<FakeOutput>(*d);
    }
    return nullptr;
}

// Delivery --------------------------------------------------------------------------------------

void FakeMIDIDevices::queue(Device* device, const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> lock(queue_mutex);
        pending.push_back({ device, message });
    }
    queue_changed.notify_all();
}

void FakeMIDIDevices::deliver_loop()
{
    std::unique_lock<std::mutex> lock(queue_mutex);
    for (;;)
    {
        queue_changed.wait(lock, [this] { return stopping || !pending.empty(); });
        // The wait ends with an empty queue only when stopping is set, so queued messages come
        // before the exit.
        if (pending.empty())
            return; // stopping
        auto next = std::move(pending.front());
        pending.pop_front();
        // Set before the lock is released: the queue may now be empty, and without this mark flush
        // and idle would report rest while the message is still being handled.
        delivering = true;
        lock.unlock();
        {
            const std::lock_guard<std::recursive_mutex> delivery(delivery_mutex);
            // The targets are gathered under the list lock and called after its release, so a
            // callback can list or open devices without blocking.
            std::vector<FakeInput*> targets;
            {
                const std::lock_guard<std::mutex> list_lock(devices_mutex);
                for (auto* input : inputs)
                    if (&input->device == next.device && input->started)
                        targets.push_back(input);
            }
            for (auto* input : targets)
                input->callback->handleIncomingMidiMessage(input, next.message);
        }
        lock.lock();
        delivering = false;
        // Counts messages taken from the queue, including those for which no started input was
        // found.
        ++delivered;
        queue_changed.notify_all();
    }
}

void FakeMIDIDevices::flush()
{
    std::unique_lock<std::mutex> lock(queue_mutex);
    // Must not be called from an input callback: the delivering mark stays set until the callback
    // returns, so the wait would never end.
    queue_changed.wait(lock, [this] { return pending.empty() && !delivering; });
}

bool FakeMIDIDevices::idle() const
{
    const std::lock_guard<std::mutex> lock(queue_mutex);
    return pending.empty() && !delivering;
}

void FakeMIDIDevices::set_busy_check(std::function<bool()> busy)
{
    const std::lock_guard<std::mutex> lock(busy_mutex);
    busy_check = std::move(busy);
}

void FakeMIDIDevices::wait_until_sent() const
{
    // Waiting here means running the message loop, which only the message thread can do. Elsewhere
    // the call returns at once, and the caller sees what has been sent so far.
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;
    std::function<bool()> busy;
    {
        const std::lock_guard<std::mutex> lock(busy_mutex);
        // Copied so that the check runs without the lock held.
        busy = busy_check;
    }
    const auto at_rest = [&] { return idle() && !(busy && busy()); };
    // A posted message may send, or post another that does: quiet means some turns in a row in
    // which the posted messages ran and nothing more was sent.
    constexpr int quiet_turns = 3, most_turns = 200;
    // A turn that sends something starts the count again: quiet, sending, quiet, quiet, quiet
    // takes five turns. Traffic that never settles fails after 200 turns instead of hanging the
    // test.
    for (int turn = 0, quiet = 0; quiet < quiet_turns; ++turn)
    {
        require(turn < most_turns, "what was sent comes to rest");
        const int before = sent_count();
        require(run_messages_until(at_rest, 20000), "what was sent has gone out");
        require(run_posted_messages(), "the messages posted meanwhile have run");
        // The count is compared as well, because a posted message may have sent something that is
        // already finished by now.
        quiet = at_rest() && sent_count() == before ? quiet + 1 : 0;
    }
}

int FakeMIDIDevices::delivered_count() const
{
    const std::lock_guard<std::mutex> lock(queue_mutex);
    return delivered;
}
} // namespace tonvane_test
