// The test host against a tiny plug-in that speaks the binary interface
// directly: loading, the host callback, events, buffers, chunks, and the
// command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/host/vst_host.h"
#include "tools/host/wav.h"

namespace {

// The tone plug-in is loaded from the test plug-in build folder; every test below that loads it
// depends on that build being present.
const std::string kTonePath = std::string(KT_TEST_PLUGIN_DIR) + "/raw_tone.so";

// Frequency from the mean spacing of rising zero crossings.
double measuredFrequency(const std::vector<float>& x, std::size_t from, std::size_t to, double rate) {
    // Each rising crossing between samples i-1 and i is placed by linear interpolation at i-1 +
    // x[i-1]/(x[i-1]-x[i]). The divisor is never zero because x[i-1] <= 0 < x[i]. For -0.5 then
    // 0.5 the crossing lands halfway, at i-0.5.
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] <= 0.0f && x[i] > 0.0f) crossings.push_back(i - 1 + x[i - 1] / (x[i - 1] - x[i]));
    // With fewer than two crossings there is no whole period to measure, so 0 is returned, which
    // fails any pitch check.
    if (crossings.size() < 2) return 0.0;
    // The span between the first and last crossing holds crossings.size()-1 whole periods. Three
    // crossings 218.18 samples apart end to end give 48000*2/218.18, about 440 Hz.
    return rate * (crossings.size() - 1) / (crossings.back() - crossings.front());
}

// Each test gets a fresh host with the tone plug-in opened at 48 kHz, 256-frame blocks and mains
// on. A failed load stops SetUp at the assertion, and gtest then does not run the test body.
class ToneHost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(host.load(kTonePath)) << host.error();
        host.open();
        host.setSampleRate(48000.0f);
        host.setBlockSize(256);
        host.mainsChanged(true);
    }
    kthost::Host host;
};

// Only a version answer of 0 stops the load; an answer of 1 is enough. Without a host callback the
// plug-in must still load and the host records no calls at all. With a callback, the plug-in must
// ask for the version exactly once.
TEST(HostLoading, VersionAnswersDecideWhetherAPluginIsOffered) {
    struct Case {
        vst2::intptr version;
        bool withCallback;
        bool offered;
    } cases[] = {{2400, true, true}, {0, true, false}, {1, true, true}, {2400, false, true}};
    for (const Case& c : cases) {
        kthost::Host host;
        kthost::HostOptions options;
        options.version = c.version;
        options.withCallback = c.withCallback;
        EXPECT_EQ(host.load(kTonePath, options), c.offered)
            << "version " << c.version << " callback " << c.withCallback;
        if (c.withCallback) {
            EXPECT_EQ(host.countCalls(vst2::audioMasterVersion), 1u);
        } else {
            EXPECT_TRUE(host.calls().empty());
        }
    }
}

// Loading a missing path must fail, give an error text containing "cannot load", and leave no
// effect pointer behind.
TEST(HostLoading, MissingFilesAndEntryPointsAreReported) {
    kthost::Host host;
    EXPECT_FALSE(host.load("/nonexistent/plugin.so"));
    EXPECT_NE(host.error().find("cannot load"), std::string::npos);
    EXPECT_EQ(host.effect(), nullptr);
}

// Gain set to 0.25 must read back exactly and display as "0.25". The plug-in must claim to receive
// MIDI events but not to send them.
TEST_F(ToneHost, ReadsTheEffectRecordAndTexts) {
    vst2::AEffect* e = host.effect();
    EXPECT_EQ(e->magic, vst2::kEffectMagic);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(host.effectName(), "Raw Tone");
    EXPECT_EQ(host.parameterName(0), "Gain");
    host.setParameter(0, 0.25f);
    EXPECT_EQ(host.parameter(0), 0.25f);
    EXPECT_EQ(host.parameterDisplay(0), "0.25");
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.canDo("sendVstMidiEvent"), 0);
}

// Note 69 at velocity 127 starts at frame 1000 of 9600, rendered in 256-frame blocks.
TEST_F(ToneHost, RendersANoteAtItsPitchAndPlace) {
    std::vector<kthost::MidiMessage> events;
    std::string error;
    ASSERT_TRUE(kthost::parsePattern("note:69:127@1000", 48000, 120, events, error)) << error;
    kthost::RenderResult r = kthost::renderSequence(host, events, 9600, 256);
    ASSERT_EQ(r.left.size(), 9600u);
    // Frame 1000 falls inside the fourth block (768..1023), so this checks the event's offset
    // within a block, not only block starts. Every earlier frame must be exact silence.
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(r.left[i], 0.0f) << i;
    EXPECT_NE(r.left[1001], 0.0f);
    // MIDI note 69 is 440 Hz. The measurement starts at the note and allows half a hertz either
    // way.
    EXPECT_NEAR(measuredFrequency(r.left, 1000, 9600, 48000), 440.0, 0.5);
    EXPECT_EQ(r.left, r.right);
}

// A second host renders the same two notes with changing block sizes and must match sample for
// sample. Event offsets and tone state therefore may not depend on where blocks split.
TEST_F(ToneHost, VaryingBlockSizesAndInPlaceBuffersGiveTheSameAudio) {
    std::vector<kthost::MidiMessage> events;
    std::string error;
    ASSERT_TRUE(kthost::parsePattern("note:60@100 note:64@3000", 48000, 120, events, error));
    kthost::RenderResult fixed = kthost::renderSequence(host, events, 6000, 256);

    kthost::Host other;
    ASSERT_TRUE(other.load(kTonePath));
    other.setSampleRate(48000.0f);
    other.mainsChanged(true);
    kthost::RenderResult varied = kthost::renderSequence(other, events, 6000, 0, {1, 7, 128, 333, 64});
    EXPECT_EQ(fixed.left, varied.left);

    // In place: the same buffers as inputs and outputs, pre-filled with junk.
    std::vector<float> left, right;
    // The trailing arguments request in-place processing with buffers pre-filled with 0.75. Any
    // sample still at 0.75 afterwards was never written by the plug-in.
    host.processBlock(64, left, right, true, 0.75f);
    for (float v : left) EXPECT_NE(v, 0.75f);
}

// The plug-in is expected to ask for the time once per block and report what it got through an
// idle call. The position goes in opt and the transport flags in index, or -1 when the host had no
// time to give.
TEST_F(ToneHost, ScriptedTimeInfoReachesThePlugin) {
    std::vector<float> left, right;
    host.setTimeInfo(kthost::Host::makeTimeInfo(97.5, true));
    // Clearing here drops the calls made during SetUp, so the counts below cover only the two
    // blocks.
    host.clearCalls();
    host.processBlock(32, left, right);
    host.setTimeInfo(std::nullopt);
    host.processBlock(32, left, right);
    std::vector<kthost::HostCall> seen;
    for (const kthost::HostCall& c : host.calls())
        if (c.opcode == vst2::audioMasterIdle) seen.push_back(c);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].opt, 97.5f);
    EXPECT_TRUE(seen[0].index & vst2::kVstTransportPlaying);
    EXPECT_EQ(seen[1].index, -1);  // no time information
    EXPECT_EQ(host.countCalls(vst2::audioMasterGetTime), 2u);
}

// The controller change is queued before clearCalls. It only takes effect, and calls the host,
// inside the block processed on the second thread.
TEST_F(ToneHost, RecordsCallsWithTheCallingThread) {
    std::vector<kthost::MidiMessage> events;
    std::string error;
    ASSERT_TRUE(kthost::parsePattern("cc:7:64@0", 48000, 120, events, error));
    host.sendEvents(events);
    host.clearCalls();
    std::thread::id audioThread;
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        std::vector<float> left, right;
        host.processBlock(64, left, right);
    });
    audio.join();
    ASSERT_EQ(host.countCalls(vst2::audioMasterAutomate), 1u);
    EXPECT_EQ(host.countCalls(vst2::audioMasterUpdateDisplay), 1u);
    for (const kthost::HostCall& c : host.calls()) {
        EXPECT_EQ(c.thread, audioThread);
        if (c.opcode == vst2::audioMasterAutomate) {
            // Controller value 64 reaches the host as the normalized 64/127, about 0.504.
            EXPECT_FLOAT_EQ(c.opt, 64.0f / 127.0f);
        }
    }
    EXPECT_NE(audioThread, std::this_thread::get_id());
}

// The chunk is eight bytes. Restoring it returns 1 and brings back 0.125 over 0.9, while a
// three-byte chunk is refused with 0.
TEST_F(ToneHost, ChunksRoundTrip) {
    host.setParameter(0, 0.125f);
    std::vector<std::uint8_t> chunk = host.getChunk();
    ASSERT_EQ(chunk.size(), 8u);
    host.setParameter(0, 0.9f);
    EXPECT_EQ(host.setChunk(chunk), 1);
    EXPECT_EQ(host.parameter(0), 0.125f);
    EXPECT_EQ(host.setChunk({1, 2, 3}), 0);
}

// Times are frames, beats (b) or seconds (s); at 120 bpm and 48 kHz, one beat and half a second
// are both 24000 frames. A third note field is a 1-based channel, so channel 10 gives status
// 0x90|9 = 0x99.
TEST(HostMidi, PatternItemsAndTimeUnits) {
    std::vector<kthost::MidiMessage> m;
    std::string error;
    ASSERT_TRUE(kthost::parsePattern("note:36:90:10@1b cc:0:1@0 pc:5@0.5s off:36@2000", 48000, 120, m, error)) << error;
    ASSERT_EQ(m.size(), 4u);
    // Output is sorted by frame: the cc at 0 comes first, then the note-off at 2000, then the two
    // events at 24000.
    EXPECT_EQ(m[0].frame, 0);
    EXPECT_EQ(m[0].bytes[0], 0xB0);
    EXPECT_EQ(m[1].frame, 2000);
    EXPECT_EQ(m[1].bytes[0], 0x80);
    // Equal times keep the order of the text.
    EXPECT_EQ(m[2].frame, 24000);  // one beat at 120 bpm
    EXPECT_EQ(m[2].bytes[0], 0x99);
    EXPECT_EQ(m[2].bytes[1], 36);
    EXPECT_EQ(m[2].bytes[2], 90);
    EXPECT_EQ(m[3].frame, 24000);
    EXPECT_EQ(m[3].bytes[0], 0xC0);
    EXPECT_EQ(m[3].length, 2);

    // Each of these is refused: no time, note 128, channel 17, a cc without a value, an unknown
    // kind, a negative or non-numeric time, and times whose frame count would overflow.
    for (const char* bad : {"note:36", "note:128@0", "note:1:2:17@0", "cc:1@0", "beep@0", "note:1@-1", "note:1@x",
                            "note:1@1e300b", "note:1@1e300s"}) {
        std::vector<kthost::MidiMessage> out;
        EXPECT_FALSE(kthost::parsePattern(bad, 48000, 120, out, error)) << bad;
    }
}

// At 90 bpm the three events fall at frames 0, 32000 and 64000. Writing and reading must turn them
// into ticks and back without drift.
TEST(HostMidi, MidiFilesOfBothTypesReadWithTheirTempoMap) {
    const std::string dir = ::testing::TempDir();
    std::vector<kthost::MidiMessage> in, out;
    std::string error;
    ASSERT_TRUE(kthost::parsePattern("note:36@0 note:38@1b pc:3@2b", 48000, 90, in, error));
    ASSERT_TRUE(kthost::writeMidiFile(dir + "/type0.mid", in, 48000, 90, error)) << error;
    ASSERT_TRUE(kthost::readMidiFile(dir + "/type0.mid", 48000, out, error)) << error;
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].frame, in[i].frame);
        EXPECT_EQ(out[i].bytes[0], in[i].bytes[0]);
        EXPECT_EQ(out[i].bytes[1], in[i].bytes[1]);
    }

    // Type 1: a tempo track (120 bpm, then 60 bpm from beat 1) and a note
    // track with running status; 96 ticks per quarter.
    const std::uint8_t type1[] = {'M',  'T',  'h',  'd',  0,    0,    0,    6,   0,   1, 0,
                                  2,    0,    96,   'M',  'T',  'r',  'k',  0,   0,   0, 18,
                                  0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                  0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1000000 us at tick 96
                                  0x00, 0xFF, 0x2F, 0x00, 'M',  'T',  'r',  'k', 0,   0, 0,
                                  12,   0x00, 0x90, 36,   100,  0x81, 0x40, 38,  100,  // running status, tick 192
                                  0x00, 0xFF, 0x2F, 0x00};
    const std::string path = dir + "/type1.mid";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(type1, 1, sizeof type1, f);
    std::fclose(f);
    out.clear();
    ASSERT_TRUE(kthost::readMidiFile(path, 48000, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].frame, 0);
    // The first 96 ticks run at 500000 us per quarter (0.5 s, 24000 frames) and the next 96 at
    // 1000000 us (1 s, 48000 frames), putting tick 192 at frame 72000. The tempo change must apply
    // from its own tick onward.
    EXPECT_EQ(out[1].frame, 24000 + 48000);  // half a second, then a second
    EXPECT_EQ(out[1].bytes[1], 38);

    out.clear();
    // A missing file counts as a failure, not as an empty list.
    EXPECT_FALSE(kthost::readMidiFile(dir + "/missing.mid", 48000, out, error));
}

// Samples must come back bit for bit. That includes 1e-7 and 3.0, which lies outside -1..1 and so
// must not be clipped.
TEST(HostWav, FloatStereoRoundTrip) {
    std::vector<float> left = {0.0f, 0.5f, -1.0f, 1e-7f}, right = {1.0f, -0.25f, 0.0f, 3.0f};
    const std::string path = ::testing::TempDir() + "/round.wav";
    ASSERT_TRUE(kthost::writeWavFloatStereo(path, left, right, 44100));
    std::vector<float> l2, r2;
    int rate = 0;
    ASSERT_TRUE(kthost::readWavFloatStereo(path, l2, r2, rate));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(l2, left);
    EXPECT_EQ(r2, right);
    // The peak is the largest magnitude over both channels, here 3.0 from the right channel.
    kthost::SignalSummary s = kthost::summarize(left, right);
    EXPECT_EQ(s.peak, 3.0f);
    EXPECT_EQ(s.frames, 4u);
}

}  // namespace
