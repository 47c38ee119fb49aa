// The job notice: the 292-byte record a source program hands the print manager with a command
// code, and the frame that carries both over the print manager's local socket.
//
// Record (short strings: one length byte, then up to the capacity of code page 1250 bytes;
// bytes after the length are ignored):
//
//   offset  size  field
//        0     8  (not read)
//        8   101  FileName, capacity 100
//      109    28  OutputSubfolder, capacity 27
//      137   129  Folder, capacity 128 (ends with the separator: Folder + FileName is the path)
//      266    21  Note, capacity 20
//      287     1  NoticeFlagA
//      288     1  NoticeFlagB
//      289     2  (not read)
//      291     1  Minimise: nonzero minimises the print manager, zero restores it
//
// Frame on the socket: one kind byte ('J', or 'W' when the sender waits for the job's result),
// the command code as 4 bytes little endian, the record. docs/notices.md describes the
// answers. include/ventor_notice.h is the same layout for senders written in C.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ventor::platform {

inline constexpr size_t kNoticeRecordSize = 292;
inline constexpr size_t kNoticeFrameSize = 1 + 4 + kNoticeRecordSize;

// A field of the record: where its length byte stands and how many bytes may follow.
struct NoticeField {
  size_t offset;
  size_t capacity;
  const char* name;  // as the command line of ventorctl names it
};
inline constexpr NoticeField kFileNameField{8, 100, "--file"};
inline constexpr NoticeField kOutputSubfolderField{109, 27, "--out-subfolder"};
inline constexpr NoticeField kFolderField{137, 128, "--folder"};
inline constexpr NoticeField kNoteField{266, 20, "--note"};
inline constexpr size_t kFlagAOffset = 287;
inline constexpr size_t kFlagBOffset = 288;
inline constexpr size_t kMinimiseOffset = 291;

// The command codes with a meaning of their own; every other code announces a print job.
inline constexpr uint32_t kCommandConvertList = 2;
inline constexpr uint32_t kCommandConvertListAndEnd = 3;
inline constexpr uint32_t kCommandConvertListProtected = 4;
inline constexpr uint32_t kCommandConvertOneAndOpen = 5;

// One notice, its texts in code page 1250.
struct JobNotice {
  uint32_t command = 1;
  std::string fileName, outputSubfolder, folder, note;
  uint8_t flagA = 0, flagB = 0, minimise = 0;
};

// The notice of a record. Nothing when the record is shorter than 292 bytes or a length byte
// exceeds its field's capacity: such a record was not written by a source program. Bytes
// beyond the 292nd are not read.
std::optional<JobNotice> ParseNoticeRecord(uint32_t command, std::string_view record);

// The record of a notice. Nothing, with the field's name in badField, when a text is longer
// than its field's capacity: a text is never cut.
std::optional<std::string> EncodeNoticeRecord(const JobNotice& notice, std::string* badField = nullptr);

// The frame of a record (exactly kNoticeRecordSize bytes) and its command.
std::string NoticeFrame(uint32_t command, std::string_view record, bool waitForResult);

}  // namespace ventor::platform
