// Any bytes as the phone kit file. What must hold: the file is read back
// exactly when the check accepts it (and never beyond 4096 bytes); a plug-in
// created beside a valid kit shows it; loading the kit twice, with changes
// between, gives the same state both times; the output stays finite and in
// range.
#include <fstream>

#include "instrument/kestrune_tessaly.h"
#include "instrument/phone_kit.h"
#include "tests/fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = phoneKitPath(kfuzz::contentFolder());
    static const bool folderMade = [&] {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return true;
    }();
    (void)folderMade;
    kfuzz::transportKnown() = false;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    const bool valid = isValidPhoneKit(data, size);
    FUZZ_CHECK(!valid || (size >= PhoneKitMinimumSize && size <= PhoneKitMaximumSize), "a kit's size is bounded");
    const std::vector<std::uint8_t> read = readPhoneKitFileAt(path);
    if (valid) {
        FUZZ_CHECK(read == std::vector<std::uint8_t>(data, data + size), "a valid kit is read as it is");
    } else {
        FUZZ_CHECK(read.empty(), "an invalid kit reads as none");
    }

    // A plug-in reads its kit once, when it is created: a new instance (the
    // costly part) for each kit the check accepts; the others it reads as
    // none through the same file read checked above.
    if (!valid) return 0;
    kfuzz::Instance plugin;
    plugin.start();
    FUZZ_CHECK(plugin.parameter(param::PhoneKitAvailable) == 1.0f, "the plug-in shows a valid kit");
    plugin.setParameter(param::LoadPhoneKit, 1.0f);
    const std::vector<std::uint8_t> once = plugin.chunk();
    // Values the kit holds; the editor's source selection, which a change of
    // faction moves, is no part of a kit.
    plugin.setParameter(param::Level, 0.1f);
    plugin.setParameter(param::Drive, 0.9f);
    plugin.setParameter(param::Tune, 0.0f);
    plugin.setParameter(param::LoadPhoneKit, 1.0f);
    FUZZ_CHECK(kfuzz::sameChunk(plugin.chunk(), once), "loading the kit again gives the same state");
    FUZZ_CHECK(plugin.parameter(param::LoadPhoneKit) == 0.0f, "loadPhoneKit is momentary");
    plugin.play();
    return 0;
}
