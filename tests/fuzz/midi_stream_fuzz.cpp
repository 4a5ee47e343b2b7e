// Any bytes as a host session: MIDI events (more per block than the queue
// holds, live or not, any offset), parameter values (any index, any float),
// transport changes, programs, sample rates, block sizes and switching off
// and on, with blocks of audio between them. What must hold: every sample
// of every block is finite and within the clip ceiling.
#include <limits>

#include "tests/fuzz/fuzz_host.h"

namespace {

// Reads the input in order and answers zeros once it is spent, so any input, however short,
// decodes to a whole session. Words and floats are little-endian, and real() copies raw bits, so
// NaNs and infinities can reach the plug-in.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    float real() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Chosen by one byte modulo 10. The table holds values beyond ordinary rates as well: 0, -1 and
// NaN.
const float SampleRates[] = {48000.0f, 44100.0f,  96000.0f, 8000.0f, 192000.0f,
                             22050.0f, 384000.0f, 0.0f,     -1.0f,   std::numeric_limits<float>::quiet_NaN()};
const double Tempos[] = {120.0, 60.0, 174.0, 20.0, 999.0, 0.0, -5.0, std::numeric_limits<double>::infinity()};

// The step is the first byte modulo StepCount (8), so for example byte 9 selects Events.
enum Step : std::uint8_t { Event, Events, Parameter, Transport, Block, Program, Rate, Switch, StepCount };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kfuzz::contentFolder();
    // Cleared for every input, so a Transport step from one input does not carry over into the
    // next.
    kfuzz::transportKnown() = false;
    // One instance serves all inputs. Restarting it from the first chunk it wrote puts every input
    // at the same starting state.
    static kfuzz::Instance plugin;
    static const std::vector<std::uint8_t> known = [] {
        plugin.start();
        return plugin.chunk();
    }();
    plugin.restart(known);

    Reader in(data, size);
    std::vector<kfuzz::Instance::Midi> pending;
    // Sends everything queued since the last block, then renders. Clearing the queue keeps events
    // from being sent again with a later block.
    auto renderPending = [&](int frames) {
        plugin.send(pending);
        pending.clear();
        plugin.render(frames);
    };
    int steps = 0;
    // The pre-increment caps a session at 4095 steps, however long the input is.
    while (!in.done() && ++steps < 4096) {
        switch (in.byte() % StepCount) {
            case Event:
                pending.push_back(
                    {{in.byte(), in.byte(), in.byte()}, static_cast<std::int8_t>(in.byte()), (in.byte() & 1) != 0});
                break;
            case Events: {
                // A run of notes, enough to pass the queue's 1,024 entries.
                const int count = 1 + in.word() % 1500;
                const std::uint8_t status = in.byte();
                for (int i = 0; i < count; ++i)
                    pending.push_back({{status, static_cast<std::uint8_t>(i), 100}, i % 300, i % 2 == 0});
                break;
            }
            case Parameter:
                // The index runs from -8 to 247, so negative and out-of-range indices both occur.
                plugin.setParameter(static_cast<vst2::int32>(in.byte()) - 8, in.real());
                break;
            case Transport: {
                const std::uint8_t how = in.byte();
                kfuzz::transportKnown() = (how & 1) != 0;
                vst2::VstTimeInfo& t = kfuzz::transport();
                t.tempo = Tempos[(how >> 1) % (sizeof Tempos / sizeof Tempos[0])];
                t.ppqPos = static_cast<double>(in.real());
                t.sampleRate = 48000.0;
                t.timeSigNumerator = in.byte() % 17;
                t.timeSigDenominator = in.byte() % 17;
                // The shift leaves bit 0 of the flags always clear.
                t.flags = static_cast<vst2::int32>(in.word()) << 1;
                break;
            }
            case Block:
                renderPending(1 + in.word() % 4096);
                break;
            case Program:
                // Programs from -4 to 251, so below and above the valid range too.
                plugin.dispatch(vst2::effSetProgram, 0, static_cast<vst2::intptr>(in.byte()) - 4);
                break;
            case Rate:
                plugin.dispatch(vst2::effSetSampleRate, 0, 0, nullptr,
                                SampleRates[in.byte() % (sizeof SampleRates / sizeof SampleRates[0])]);
                break;
            case Switch: {
                const std::uint8_t how = in.byte();
                // An odd byte first changes the block size. Every Switch then turns the plug-in
                // off and on again.
                if ((how & 1) != 0) plugin.dispatch(vst2::effSetBlockSize, 0, 1 + in.word() % 4096);
                plugin.dispatch(vst2::effMainsChanged, 0, 0);
                plugin.dispatch(vst2::effMainsChanged, 0, 1);
                break;
            }
        }
    }
    // Renders once more, so events queued after the last Block step still reach the plug-in.
    renderPending(256);
    return 0;
}
