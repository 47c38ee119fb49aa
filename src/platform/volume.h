// A stable identifier of the computer in the shape of a volume serial number.
//
// Settings files and the engine's folder are named after the serial number of the system
// drive C:. Linux has no such number, so the identifier comes from the machine id
// (/etc/machine-id, else /var/lib/dbus/machine-id), which the system keeps for the life of
// an installation; the label is that of the root file system, when it has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ventor::platform {

// The identifier of drive C (the system volume): hexadecimal digits, and " - " + label when
// withLabel is set and the root file system has a label. Other drive letters, and a computer
// without a machine id, give "". UTF-8.
std::string GetVolumeId(char drive, bool withLabel);

// The upper 16 bits of serial in upper-case hexadecimal with at least three digits, the
// lower 16 with four: 0x1ABC2DEF gives "1ABC2DEF", 0x0ABC2DEF "ABC2DEF"; then " - " + label
// when withLabel is set and the label is not empty.
std::string VolumeIdText(uint32_t serial, const std::string& label, bool withLabel);
// The 32-bit serial of a machine id (32 hexadecimal digits, blanks and a line end around
// them allowed): its four 32-bit words combined by exclusive or. nullopt for any other text.
std::optional<uint32_t> SerialFromMachineId(std::string_view text);

}  // namespace ventor::platform
