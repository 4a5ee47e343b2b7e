// The phone kit: one kit prepared outside the host, "Phone Kit.tkz" in
// Content/User Kits under the content folder. It is a state chunk of
// version 2 with 10 to 14 of the named values below and a version-3
// instrument block, checked more strictly than a host's chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/kestrune_tessaly.h"

constexpr std::size_t PhoneKitMinimumSize = 437;
constexpr std::size_t PhoneKitMaximumSize = 4096;
constexpr int32_t PhoneKitRequiredValues = 10;

// A value a phone kit may hold: its parameter's id and plain range.
struct PhoneKitValue {
    const char* name;
    float minimum;
    float maximum;
    bool wholeNumbers;
};

// The first PhoneKitRequiredValues must be present, the others may be.
extern const PhoneKitValue PhoneKitValueSpec[PhoneKitValueCount];
// The parameter each value sets.
extern const int32_t PhoneKitParamIndex[PhoneKitValueCount];

// The file a content folder ("" for none: relative to the current
// directory) would hold.
std::string phoneKitPath(const std::string& contentFolder);
// The bytes of the file at path when it is a regular file that can be read, holds at most 4096
// bytes and is a valid phone kit; else no bytes.
std::vector<uint8_t> readPhoneKitFileAt(const std::string& path);
// readPhoneKitFileAt(phoneKitPath(contentFolder())).
std::vector<uint8_t> readPhoneKitFile();
bool isValidPhoneKit(const uint8_t* data, std::size_t size);
