/*
 * Renders each requested program's factory kit through a hosted plug-in and measures the result:
 * per pad one hit, per program a two-bar groove. measureContent pins the library, then worker
 * threads take program indices from a shared atomic counter and run measureProgram, which restarts
 * the instance before every render and fills that program's slice of the output. After all workers
 * join, each hit's loudness is expressed relative to its program's pad 0, and near-twin hits are
 * linked across the whole set. reKickClassOf and medianReKick then summarise those relative
 * figures by class and faction range.
 */
#include "tools/levels/content_render.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

#include "instrument/catalogue/catalogue.h"
#include "tools/host/vst_host.h"
#include "tools/levels/content_engine.h"

namespace ktlevels {
namespace {

// At 48 kHz a sixteenth is 48000*60/120/4 = 6000 frames and a bar 96000.
constexpr double GrooveTempo = 120.0;
constexpr double GrooveTailSeconds = 2.0;

std::string trimmedName(const char* name) {
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::string t = suffix;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The closed and open hat pads of a program: the hat-category pads named
// "... CH" and "... OH", else the first and second hat pad.
void hatPads(int program, int* closed, int* open) {
    *closed = -1;
    *open = -1;
    std::vector<int> hats;
    for (int pad = 0; pad < PadsPerKit; ++pad) {
        if (PadCategory[program][pad] != CategoryHats) continue;
        hats.push_back(pad);
        const std::string name = trimmedName(SoundNames[program][pad]);
        // The `< 0` tests keep the first pad whose name matches, should several do.
        if (endsWith(name, " CH") && *closed < 0) *closed = pad;
        if (endsWith(name, " OH") && *open < 0) *open = pad;
    }
    // Without name matches the first hat serves as closed and the second as open; a kit with a
    // single hat has no open hat (-1).
    if (*closed < 0 && !hats.empty()) *closed = hats[0];
    if (*open < 0 && hats.size() > 1) *open = hats[1];
}

kthost::MidiMessage noteOn(std::int64_t frame, int note) {
    kthost::MidiMessage m;
    m.frame = frame;
    // 0x90 is a MIDI note-on on channel 1; every hit uses the same fixed velocity.
    m.bytes[0] = 0x90;
    m.bytes[1] = static_cast<std::uint8_t>(note);
    m.bytes[2] = HitVelocity;
    return m;
}

// A fresh instance of the plug-in on the program, as a host starts it.
bool startInstance(kthost::Host& host, const std::string& path, int program, std::string& error) {
    if (!host.load(path)) {
        error = host.error();
        return false;
    }
    host.open();
    host.setSampleRate(static_cast<float>(RenderRate));
    host.setBlockSize(RenderBlock);
    host.setTimeInfo(kthost::Host::makeTimeInfo(GrooveTempo, true, RenderRate));
    // Rate, block size and tempo are set before mainsChanged(true), then the program is chosen
    // last.
    host.mainsChanged(true);
    host.setProgram(program);
    return true;
}

kthost::RenderResult render(kthost::Host& host, const std::vector<kthost::MidiMessage>& events, double seconds) {
    // Seconds become whole frames, e.g. HitSeconds 3.0 gives 144000 frames.
    return kthost::renderSequence(host, events, static_cast<std::int64_t>(std::lround(seconds * RenderRate)),
                                  RenderBlock);
}

std::vector<float> monoOf(const kthost::RenderResult& r) {
    std::vector<float> mono(r.left.size());
    // Averages the channels rather than summing, keeping mono within the range of either channel.
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (r.left[i] + r.right[i]);
    return mono;
}

void measureHit(const kthost::RenderResult& r, PadHit& hit) {
    const std::vector<float> mono = monoOf(r);
    // Loudness and energy use both channels; the envelope, band share and twin window use the mono
    // mix.
    hit.lufs = integratedLoudness(r.left.data(), r.right.data(), r.left.size(), RenderRate);
    hit.energyDb = weightedEnergyDb(r.left.data(), r.right.data(), r.left.size(), RenderRate);
    const Envelope env = envelopeOf(mono.data(), mono.size(), RenderRate);
    hit.t60 = t60Seconds(env);
    hit.cliff = findCliff(env);
    hit.lowShare = lowShare(mono.data(), mono.size(), RenderRate);
    hit.twin = twinWindowOf(mono.data(), mono.size(), RenderRate);
}

// Two bars of 16ths at 120 BPM: kick on beats 1 and 3 and the 16th before
// beat 3 of bar 2, snare on 2 and 4, closed hat on every 8th but the last,
// where the open hat plays.
std::vector<kthost::MidiMessage> grooveEvents(int program) {
    // Rounded once so every event lands on a whole frame: 6000 at 120 BPM and 48 kHz.
    const std::int64_t sixteenth = static_cast<std::int64_t>(std::lround(RenderRate * 60.0 / GrooveTempo / 4.0));
    const std::int64_t bar = 16 * sixteenth;
    int closed = 2, open = 3;
    hatPads(program, &closed, &open);
    std::vector<kthost::MidiMessage> events;
    for (int b = 0; b < 2; ++b) {
        events.push_back(noteOn(b * bar, FirstPadNote + 0));
        events.push_back(noteOn(b * bar + 8 * sixteenth, FirstPadNote + 0));
        events.push_back(noteOn(b * bar + 4 * sixteenth, FirstPadNote + 1));
        events.push_back(noteOn(b * bar + 12 * sixteenth, FirstPadNote + 1));
        for (int e = 0; e < 8; ++e) {
            // Only the eighth at bar 2, sixteenth 14 (frame 180000) takes the open hat.
            const bool last = b == 1 && e == 7;
            const int pad = last ? open : closed;
            // A program without the needed hat pad (-1) simply leaves those notes out.
            if (pad >= 0) events.push_back(noteOn(b * bar + 2 * e * sixteenth, FirstPadNote + pad));
        }
    }
    // Frame 96000 + 7*6000 = 138000, one sixteenth before beat 3 of bar 2.
    events.push_back(noteOn(bar + 7 * sixteenth, FirstPadNote + 0));
    return events;
}

void describeHit(int program, int pad, PadHit& hit) {
    hit.program = program;
    hit.pad = pad;
    // Integer division groups consecutive programs into factions.
    hit.faction = program / ProgramsPerFaction;
    hit.design = static_cast<int>(ProgramKitDesign[program]);
    hit.category = PadCategory[program][pad];
    hit.name = trimmedName(SoundNames[program][pad]);
    int closed = -1, open = -1;
    hatPads(program, &closed, &open);
    hit.closedHat = pad == closed;
    hit.openHat = pad == open;
    hit.gated = padIsGated(hit.design, pad);
    hit.padGainDb = designPadGainDb(hit.design, pad);
}

// One job: a program's sixteen hits and its groove.
bool measureProgram(const std::string& path, int program, PadHit* hits, ProgramGroove& groove, std::string& error) {
    kthost::Host host;
    for (int pad = 0; pad < PadsPerKit; ++pad) {
        // Every pad's render follows a full load, open and program change rather than the previous
        // hit; a failure returns with the host's message and the hits so far partly filled.
        if (!startInstance(host, path, program, error)) return false;
        describeHit(program, pad, hits[pad]);
        measureHit(render(host, {noteOn(0, FirstPadNote + pad)}, HitSeconds), hits[pad]);
    }
    if (!startInstance(host, path, program, error)) return false;
    const kthost::RenderResult r =
        render(host, grooveEvents(program), 4.0 * 60.0 / GrooveTempo * 2.0 + GrooveTailSeconds);
    groove.program = program;
    groove.lufs = integratedLoudness(r.left.data(), r.right.data(), r.left.size(), RenderRate);
    host.close();
    return true;
}

// Near twins among all hits: cheap features first (same decay, close band
// shares), the correlation only for those candidates.
void findTwins(ContentMeasurement& m) {
    // Sorting indices, not hits, keeps the stored twin indices pointing into m.hits.
    std::vector<std::size_t> order(m.hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m.hits[a].t60 < m.hits[b].t60; });
    for (std::size_t x = 0; x < order.size(); ++x) {
        PadHit& a = m.hits[order[x]];
        for (std::size_t y = x + 1; y < order.size(); ++y) {
            PadHit& b = m.hits[order[y]];
            // Sorted by T60: once b decays too much longer, so do all after it.
            if (!sameDecay(a.t60, b.t60)) break;
            if (!twinCandidates(a.twin, b.twin)) continue;
            if (twinCorrelation(a.twin, b.twin, RenderRate) <= TwinCorrelation) continue;
            // Links are stored on both hits, so the relation is symmetric.
            a.twins.push_back(static_cast<int>(order[y]));
            b.twins.push_back(static_cast<int>(order[x]));
        }
    }
    // Links arrive in T60 order; sorting leaves each list in ascending hit index.
    for (PadHit& h : m.hits) std::sort(h.twins.begin(), h.twins.end());
}

}  // namespace

const char* const ReKickClassNames[ReKickClassCount] = {"snare", "clap", "closed hat", "open hat", "cymbal"};

bool measureContent(const std::string& pluginPath, const std::vector<int>& programs, int threads,
                    ContentMeasurement& out, std::string& error) {
    std::vector<int> list = programs;
    // An empty request means every program.
    if (list.empty()) {
        for (int p = 0; p < ProgramCount; ++p) list.push_back(p);
    }
    // Keep the library loaded between the instances.
    void* pin = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pin == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + pluginPath + ": " + (why ? why : "unknown error");
        return false;
    }
    // Job j owns hits j*PadsPerKit .. j*PadsPerKit+15 and grooves[j], so workers write disjoint
    // slots.
    out.hits.assign(list.size() * PadsPerKit, PadHit{});
    out.grooves.assign(list.size(), ProgramGroove{});
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // One error string per worker so no two threads write the same string; a thread count below 1
    // still gets one worker.
    std::vector<std::string> errors(static_cast<std::size_t>(std::max(threads, 1)));
    auto work = [&](std::size_t worker) {
        // next++ hands each program index to exactly one worker; once any job fails, workers take
        // no new jobs, though running ones finish.
        for (std::size_t j = next++; j < list.size() && !failed; j = next++) {
            if (!measureProgram(pluginPath, list[j], &out.hits[j * PadsPerKit], out.grooves[j], errors[worker])) {
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t w = 0; w < errors.size(); ++w) pool.emplace_back(work, w);
    for (std::thread& t : pool) t.join();
    // Closed only after every thread has joined.
    dlclose(pin);
    if (failed) {
        // If several workers failed, the last non-empty message in worker order is reported.
        for (const std::string& e : errors) {
            if (!e.empty()) error = e;
        }
        return false;
    }
    for (std::size_t j = 0; j < list.size(); ++j) {
        // Pad 0 is taken as the kit's kick: a snare at -18 LUFS over a kick at -14 gets -4.
        const double kick = out.hits[j * PadsPerKit].lufs;
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            PadHit& h = out.hits[j * PadsPerKit + static_cast<std::size_t>(pad)];
            h.lufsReKick = h.lufs - kick;
        }
    }
    findTwins(out);
    return true;
}

double median(std::vector<double> values) {
    // Sorts its own copy; e.g. {3,1,2,4} gives (2+3)/2 = 2.5, {5,1,9} gives 5.
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

int reKickClassOf(const PadHit& hit) {
    // The hat flags win over category, so a hat pad chosen as neither closed nor open falls to -1.
    if (hit.closedHat) return ReKickClosedHat;
    if (hit.openHat) return ReKickOpenHat;
    switch (hit.category) {
        case CategorySnare:
            return ReKickSnare;
        case CategoryClap:
            return ReKickClap;
        case CategoryCymbals:
            return ReKickCymbal;
        default:
            return -1;
    }
}

double medianReKick(const ContentMeasurement& m, int cls, int firstFaction, int lastFaction) {
    std::vector<double> values;
    for (const PadHit& h : m.hits) {
        // The faction range is inclusive; first == last selects one faction.
        if (h.faction >= firstFaction && h.faction <= lastFaction && reKickClassOf(h) == cls) {
            values.push_back(h.lufsReKick);
        }
    }
    return median(values);
}

}  // namespace ktlevels
