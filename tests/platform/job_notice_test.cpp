#include "platform/job_notice.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/single_instance.h"
#include "platform/ventor_notice.h"

using namespace ventor::platform;

namespace {

JobNotice Sample() {
  JobNotice n;
  n.command = 7;
  n.fileName = "faktura.brex";
  n.outputSubfolder = "pdf";
  n.folder = "/home/eva/ventor/brex/";
  n.note = "\x8A" "koda 12";  // "Škoda 12" in code page 1250
  n.flagA = 1;
  n.flagB = 0xFE;
  n.minimise = 1;
  return n;
}

TEST(JobNoticeRecord, EncodesAtThePartsOffsetsAndParsesBack) {
  const std::optional<std::string> record = EncodeNoticeRecord(Sample());
  ASSERT_TRUE(record);
  ASSERT_EQ(record->size(), kNoticeRecordSize);
  EXPECT_EQ((*record)[8], 12);
  EXPECT_EQ(record->substr(9, 12), "faktura.brex");
  EXPECT_EQ((*record)[109], 3);
  EXPECT_EQ((*record)[137], 22);
  EXPECT_EQ(record->substr(138, 22), "/home/eva/ventor/brex/");
  EXPECT_EQ((*record)[266], 8);
  EXPECT_EQ((*record)[287], 1);
  EXPECT_EQ(static_cast<unsigned char>((*record)[288]), 0xFE);
  EXPECT_EQ((*record)[291], 1);
  const std::optional<JobNotice> back = ParseNoticeRecord(7, *record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileName, "faktura.brex");
  EXPECT_EQ(back->outputSubfolder, "pdf");
  EXPECT_EQ(back->folder, "/home/eva/ventor/brex/");
  EXPECT_EQ(back->note, Sample().note);
  EXPECT_EQ(back->flagA, 1);
  EXPECT_EQ(back->flagB, 0xFE);
  EXPECT_EQ(back->minimise, 1);
  EXPECT_EQ(back->command, 7u);
}

TEST(JobNoticeRecord, BytesAfterTheLengthAndTheUnreadBytesAreIgnored) {
  std::string record = *EncodeNoticeRecord(Sample());
  record.replace(0, 8, "XXXXXXXX");
  record[9 + 12] = 'Z';  // after FileName's length
  record[289] = record[290] = '\x7F';
  record += "more than a record";
  const std::optional<JobNotice> n = ParseNoticeRecord(1, record);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->fileName, "faktura.brex");
}

TEST(JobNoticeRecord, MalformedRecordsAreRefused) {
  const std::string good = *EncodeNoticeRecord(Sample());
  EXPECT_FALSE(ParseNoticeRecord(1, good.substr(0, kNoticeRecordSize - 1)));
  EXPECT_FALSE(ParseNoticeRecord(1, ""));
  // A length byte one beyond each field's capacity; the capacity itself is fine.
  for (const NoticeField& f : {kFileNameField, kOutputSubfolderField, kFolderField, kNoteField}) {
    std::string record = good;
    record[f.offset] = static_cast<char>(f.capacity + 1);
    EXPECT_FALSE(ParseNoticeRecord(1, record)) << f.name;
    record[f.offset] = static_cast<char>(f.capacity);
    EXPECT_TRUE(ParseNoticeRecord(1, record)) << f.name;
  }
  std::string full = good;
  full[kFileNameField.offset] = '\xFF';
  EXPECT_FALSE(ParseNoticeRecord(1, full));
}

TEST(JobNoticeRecord, TextsBeyondTheirCapacityAreNeverCut) {
  for (const auto& [field, capacity] : std::initializer_list<std::pair<std::string JobNotice::*, size_t>>{
           {&JobNotice::fileName, 100}, {&JobNotice::outputSubfolder, 27}, {&JobNotice::folder, 128}, {&JobNotice::note, 20}}) {
    JobNotice n = Sample();
    n.*field = std::string(capacity, 'a');
    EXPECT_TRUE(EncodeNoticeRecord(n));
    n.*field = std::string(capacity + 1, 'a');
    std::string bad;
    EXPECT_FALSE(EncodeNoticeRecord(n, &bad));
    EXPECT_FALSE(bad.empty());
  }
}

TEST(JobNoticeFrame, KindCommandLittleEndianAndTheRecord) {
  const std::string record(kNoticeRecordSize, 'r');
  const std::string frame = NoticeFrame(0x01020304, record, false);
  ASSERT_EQ(frame.size(), kNoticeFrameSize);
  EXPECT_EQ(frame.substr(0, 5), std::string("J\x04\x03\x02\x01"));
  EXPECT_EQ(frame.substr(5), record);
  EXPECT_EQ(NoticeFrame(1, record, true)[0], kRequestNoticeWait);
}

// The C header that senders install describes the same record.
TEST(JobNoticeCHeader, SameLayoutAsTheRecord) {
  static_assert(sizeof(ventor_notice_record) == kNoticeRecordSize);
  EXPECT_EQ(offsetof(ventor_notice_record, file_name), kFileNameField.offset);
  EXPECT_EQ(sizeof(ventor_notice_record::file_name), kFileNameField.capacity + 1);
  EXPECT_EQ(offsetof(ventor_notice_record, output_subfolder), kOutputSubfolderField.offset);
  EXPECT_EQ(sizeof(ventor_notice_record::output_subfolder), kOutputSubfolderField.capacity + 1);
  EXPECT_EQ(offsetof(ventor_notice_record, folder), kFolderField.offset);
  EXPECT_EQ(sizeof(ventor_notice_record::folder), kFolderField.capacity + 1);
  EXPECT_EQ(offsetof(ventor_notice_record, note), kNoteField.offset);
  EXPECT_EQ(sizeof(ventor_notice_record::note), kNoteField.capacity + 1);
  EXPECT_EQ(offsetof(ventor_notice_record, flag_a), kFlagAOffset);
  EXPECT_EQ(offsetof(ventor_notice_record, flag_b), kFlagBOffset);
  EXPECT_EQ(offsetof(ventor_notice_record, minimise), kMinimiseOffset);

  ventor_notice_record r;
  ventor_notice_clear(&r);
  EXPECT_EQ(ventor_notice_set(r.note, sizeof r.note, std::string(20, 'n').c_str()), 0);
  EXPECT_EQ(ventor_notice_set(r.note, sizeof r.note, std::string(21, 'n').c_str()), -1);
  EXPECT_EQ(r.note[0], 20) << "a refused text leaves the field as it was";
  EXPECT_EQ(ventor_notice_set(r.file_name, sizeof r.file_name, "a.brex"), 0);
  const std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
  const std::optional<JobNotice> n = ParseNoticeRecord(1, bytes);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->fileName, "a.brex");
  EXPECT_EQ(n->note, std::string(20, 'n'));
}

}  // namespace
