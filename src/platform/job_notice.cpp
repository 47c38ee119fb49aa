#include "platform/job_notice.h"

#include "platform/single_instance.h"

namespace ventor::platform {

namespace {

bool ReadField(std::string_view record, const NoticeField& field, std::string& out) {
  const auto length = static_cast<unsigned char>(record[field.offset]);
  if (length > field.capacity) return false;
  out.assign(record.substr(field.offset + 1, length));
  return true;
}

bool WriteField(std::string& record, const NoticeField& field, const std::string& text, std::string* badField) {
  if (text.size() > field.capacity) {
    if (badField) *badField = field.name;
    return false;
  }
  record[field.offset] = static_cast<char>(text.size());
  record.replace(field.offset + 1, text.size(), text);
  return true;
}

}  // namespace

std::optional<JobNotice> ParseNoticeRecord(uint32_t command, std::string_view record) {
  if (record.size() < kNoticeRecordSize) return std::nullopt;
  JobNotice n;
  n.command = command;
  if (!ReadField(record, kFileNameField, n.fileName) || !ReadField(record, kOutputSubfolderField, n.outputSubfolder) ||
      !ReadField(record, kFolderField, n.folder) || !ReadField(record, kNoteField, n.note))
    return std::nullopt;
  n.flagA = static_cast<uint8_t>(record[kFlagAOffset]);
  n.flagB = static_cast<uint8_t>(record[kFlagBOffset]);
  n.minimise = static_cast<uint8_t>(record[kMinimiseOffset]);
  return n;
}

std::optional<std::string> EncodeNoticeRecord(const JobNotice& notice, std::string* badField) {
  std::string record(kNoticeRecordSize, '\0');
  if (!WriteField(record, kFileNameField, notice.fileName, badField) ||
      !WriteField(record, kOutputSubfolderField, notice.outputSubfolder, badField) ||
      !WriteField(record, kFolderField, notice.folder, badField) || !WriteField(record, kNoteField, notice.note, badField))
    return std::nullopt;
  record[kFlagAOffset] = static_cast<char>(notice.flagA);
  record[kFlagBOffset] = static_cast<char>(notice.flagB);
  record[kMinimiseOffset] = static_cast<char>(notice.minimise);
  return record;
}

std::string NoticeFrame(uint32_t command, std::string_view record, bool waitForResult) {
  std::string frame(1, waitForResult ? kRequestNoticeWait : kRequestNotice);
  for (int i = 0; i < 4; ++i) frame += static_cast<char>(command >> (8 * i));
  frame.append(record.substr(0, kNoticeRecordSize));
  return frame;
}

}  // namespace ventor::platform
