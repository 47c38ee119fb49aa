#include "platform/volume.h"

#include <QStorageInfo>

#include <cstdio>

#include "util/text_file.h"

namespace ventor::platform {

std::string VolumeIdText(uint32_t serial, const std::string& label, bool withLabel) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03X%04X", serial >> 16, serial & 0xFFFF);
  std::string text = buf;
  if (withLabel && !label.empty()) text += " - " + label;
  return text;
}

std::optional<uint32_t> SerialFromMachineId(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() != 32) return std::nullopt;
  uint32_t serial = 0;
  for (size_t word = 0; word < 4; ++word) {
    uint32_t v = 0;
    for (size_t k = 0; k < 8; ++k) {
      const char c = text[word * 8 + k];
      uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
      else return std::nullopt;
      v = v << 4 | d;
    }
    serial ^= v;
  }
  return serial;
}

std::string GetVolumeId(char drive, bool withLabel) {
  if (drive != 'C' && drive != 'c') return {};
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::optional<uint32_t> serial;
    try {
      serial = SerialFromMachineId(util::ReadFileBytes(path));
    } catch (const util::FileError&) {
      continue;
    }
    if (!serial) continue;
    const std::string label = withLabel ? QStorageInfo::root().name().toStdString() : std::string();
    return VolumeIdText(*serial, label, withLabel);
  }
  return {};
}

}  // namespace ventor::platform
