// The plug-in object: construction, teardown, prepare and reset, and the
// small parameter helpers every other part of the instrument uses.
#include "instrument/kestrune_tessaly.h"

#include <cmath>
#include <cstdlib>

#include "instrument/catalogue/catalogue.h"
#include "instrument/parameter_table.h"

KestruneTessaly::KestruneTessaly() {
    effectName = "Kestrune Tessaly";
    vendorName = "Kestrune";
    uniqueId = vst2::fourCC('K', 'R', 'X', '1');
    vendorVersion = 1200;
    isSynth = true;
    numInputs = 0;
    numOutputs = 2;
    receivesMidi = true;
    sendsMidi = false;
    initialDelay = 0;
    tailSize = 0;

    engine = static_cast<DrumEngine*>(std::calloc(1, engineSize()));
    engineRelease = std::free;

    // Building the tables may throw; the engine block must not leak then
    // (the base and the members tear themselves down).
    try {
        const uint64_t factoryDefault = packSoundAndGain(SourceCodeDefault, 1.0f);
        for (PadMapEntry& entry : padMap) {
            entry.soundAndGain.store(factoryDefault, std::memory_order_relaxed);
            entry.levelDb.store(0.0f, std::memory_order_relaxed);
        }

        addInstrumentParameters(*this);

        // No AEffect and no host callback exist yet, so none of this reaches
        // the host.
        refreshMappedPads();
        refreshSourceInfo();
        takePhoneKitSnapshot();
        if (numParameters() > param::PhoneKitAvailable) {
            setCellValue(param::PhoneKitAvailable,
                         parameters[param::PhoneKitAvailable].toNormalized(hasPhoneKit ? 1.0f : 0.0f));
            parameterChanged(param::PhoneKitAvailable, plainValue(param::PhoneKitAvailable));
        }
        shuffleGallery(makeGallerySeed(), false);

        addInstrumentPrograms(*this);
    } catch (...) {
        DrumEngine* block = engine;
        engine = nullptr;
        if (block != nullptr) engineRelease(block);
        throw;
    }
}

KestruneTessaly::~KestruneTessaly() {
    DrumEngine* block = engine;
    engine = nullptr;
    if (block != nullptr) engineRelease(block);
}

void KestruneTessaly::prepare(int32_t, double rate) {
    const int32_t program = currentProgramIndex();
    loadedProgram = program;
    if (engine == nullptr) return;
    engineInit(engine, ProgramKitDesign[program], static_cast<float>(rate));
    // Forget what the engine was sent so that syncEngine sends everything
    // again, and the next block the tempo.
    appliedPadMapVersion = 0;
    for (float& m : lastMacro) m = -1.0f;
    lastTempo = -1.0f;
    syncEngine();
}

void KestruneTessaly::reset() {
    liveNoteCount = 0;
    if (engine == nullptr) return;
    engineAllNotesOff(engine);
    syncEngine();
}

void KestruneTessaly::addToggleParameter(const std::string& id, const std::string& name) {
    vqd::Parameter p = vqd::makeChoiceParameter(id, name, {"Off", "On"}, 0);
    p.automatable = false;
    addParameter(p);
}

int32_t KestruneTessaly::intParameter(int32_t index) const {
    if (!isParameter(index)) return 0;
    // A NaN or huge plain value must never become an index: NaN gives 0 and
    // the conversion saturates.
    return vqd::truncateToInt32(vqd::roundHalfAwayFromZero(plainValue(index)));
}

int32_t KestruneTessaly::currentProgramIndex() const {
    int32_t f = intParameter(param::Faction);
    int32_t s = intParameter(param::Slot);
    f = f < 0 ? 0 : (f > FactionCount - 1 ? FactionCount - 1 : f);
    s = s < 0 ? 0 : (s > ProgramsPerFaction - 1 ? ProgramsPerFaction - 1 : s);
    return f * ProgramsPerFaction + s;
}

void KestruneTessaly::setParameterValue(int32_t index, float plain) {
    if (!isParameter(index)) return;
    const vqd::Parameter& p = parameters[static_cast<std::size_t>(index)];
    if (std::fabs(p.toPlain(cellValue(index)) - plain) <= 1e-6f) return;
    setCellValue(index, p.toNormalized(plain));
    parameterChanged(index, plainValue(index));
    notifyHost(index);
}

void KestruneTessaly::setParameterQuietly(int32_t index, float plain) {
    if (!isParameter(index)) return;
    setCellValue(index, parameters[static_cast<std::size_t>(index)].toNormalized(plain));
    parameterChanged(index, plainValue(index));
}

void KestruneTessaly::notifyHost(int32_t index) {
    if (!isParameter(index)) return;
    callHost(vst2::audioMasterAutomate, index, 0, nullptr, cellValue(index));
}

void KestruneTessaly::updateHostDisplay() {
    callHost(vst2::audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
}
