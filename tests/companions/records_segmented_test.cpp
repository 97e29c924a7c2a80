/*
 * Checks the framing of segmented record files from both ends: written bytes are compared as hex
 * dumps, and the reader gets files the writer made as well as files built byte by byte. A file is
 * the lead byte 4B, the framed records and the end byte 82. Within a record each segment of at
 * most 128 bytes stands between two equal length bytes. The tests on TempDirTest run inside their
 * own folder, so a bare name given to a reader or writer and path() of that name mean the same
 * file.
 */
#include "companions/common/record_files.h"
#include "records_test_util.h"

using namespace rectest;

namespace {

// A record of `n` bytes whose bytes count 0, 1, 2 ... so misplaced segments show.
std::string counting(std::size_t n) {
  std::string s;
  // The mask keeps the values in 0 to 127, so the pattern starts again at byte 128: counting(129)
  // ends with a 0 byte.
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i & 0x7F);
  return s;
}

// A length byte of 81 means 128 bytes with more of the record to follow; 00 to 80 is the size of
// the last segment. So 128 bytes need one segment marked 80, while 129 bytes give a segment marked
// 81 and then one marked 01.
TEST(RecordsFraming, RecordsAreCutInto128ByteSegments) {
  const std::string d = counting(256);
  struct Case {
    std::size_t size;
    std::string framed;
  } cases[] = {
      {0, bytes({0x00, 0x00})},
      {2, bytes({0x02}) + d.substr(0, 2) + bytes({0x02})},
      {128, bytes({0x80}) + d.substr(0, 128) + bytes({0x80})},
      {129, bytes({0x81}) + d.substr(0, 128) + bytes({0x81, 0x01}) + d.substr(128, 1) + bytes({0x01})},
      {256, bytes({0x81}) + d.substr(0, 128) + bytes({0x81, 0x80}) + d.substr(128, 128) + bytes({0x80})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex(rec::frame_record(d.data(), c.size)), hex(c.framed)) << c.size << " bytes";
}

class RecordsSegmented : public TempDirTest {};

TEST_F(RecordsSegmented, FileHoldsLeadByteRecordsAndEndByte) {
  rec::SegmentedWriter w;
  ASSERT_EQ(w.open("empty.i"), rec::kOk);
  EXPECT_EQ(w.close(), rec::kOk);
  EXPECT_EQ(hex(slurp(path("empty.i"))), "4B 82");

  ASSERT_EQ(w.open("two.i"), rec::kOk);
  ASSERT_EQ(w.write_record(bytes({0x02, 0x00})), rec::kOk);
  ASSERT_EQ(w.write_record(""), rec::kOk);
  ASSERT_EQ(w.close(), rec::kOk);
  // Split up: 4B, then 02 around the bytes 02 00, then 00 00 for the empty record, then 82.
  EXPECT_EQ(hex(slurp(path("two.i"))), "4B 02 02 00 02 00 00 82");
}

// The new file has 5 bytes against the old 1000, so a writer that did not shorten the file would
// leave 55 bytes after the end byte.
TEST_F(RecordsSegmented, RewritingALongerFileLeavesNoTrace) {
  spit(path("old.i"), std::string(1000, '\x55'));
  rec::SegmentedWriter w;
  ASSERT_EQ(w.open("OLD.I", rec::Status::Existing), rec::kOk); // names match without regard to case
  ASSERT_EQ(w.write_record(bytes({1})), rec::kOk);
  ASSERT_EQ(w.close(), rec::kOk);
  EXPECT_EQ(hex(slurp(path("old.i"))), "4B 01 01 01 82");
}

TEST_F(RecordsSegmented, ReaderReturnsRecordsAndSkipsWhatIsNotAskedFor) {
  rec::SegmentedWriter w;
  ASSERT_EQ(w.open("r.i"), rec::kOk);
  // Each size serves one read below: an empty record, one that runs into a second segment, one
  // read only in part, and one shorter than the request.
  for (std::size_t n : {0u, 129u, 256u, 6u}) w.write_record(counting(n));
  ASSERT_EQ(w.close(), rec::kOk);

  rec::SegmentedReader r;
  ASSERT_EQ(r.open("r.i"), rec::kOk);
  std::string got;
  ASSERT_EQ(r.read_record(got), rec::kOk);
  EXPECT_EQ(got, "");
  ASSERT_EQ(r.read_record(got), rec::kOk);
  EXPECT_EQ(got, counting(129));
  // Asking for 4 of 256 bytes skips the other 252: the next read starts at the next record.
  char head[4];
  ASSERT_EQ(r.read(head, 4), rec::kOk);
  EXPECT_EQ(std::string(head, 4), counting(4));
  // Asking for more than the record holds fails, and consumes the record.
  char big[10];
  EXPECT_EQ(r.read(big, 10), rec::kRecordTooShort);
  EXPECT_EQ(r.read_record(got), rec::kEndOfData);
  EXPECT_EQ(r.close(), rec::kOk);
}

TEST_F(RecordsSegmented, MalformedFilesAreReportedNotFatal) {
  const std::string seg128 = bytes({0x80}) + std::string(128, 'x');
  struct Case {
    const char* what;
    std::string content;
    int open_rc;
    int read_rc; // of the first record read, when open succeeded
  } cases[] = {
      {"empty file", "", rec::kEndOfFile, 0},
      {"wrong lead byte", bytes({0x4C, 0x82}), rec::kBadLeadByte, 0},
      {"closing byte differs", bytes({0x4B, 0x02, 1, 2, 0x03, 0x82}), rec::kOk, rec::kBadFrame},
      {"length byte out of range", bytes({0x4B, 0x90}), rec::kOk, rec::kBadFrame},
      {"end byte inside a record", bytes({0x4B, 0x81}) + std::string(128, 'x') + bytes({0x81, 0x82}), rec::kOk,
       rec::kBadFrame},
      {"no end byte", bytes({0x4B, 0x01, 7, 0x01}), rec::kOk, rec::kOk},
      {"cut inside a segment", bytes({0x4B}) + seg128.substr(0, 60), rec::kOk, rec::kEndOfFile},
  };
  // The reader must refuse 82 where a segment marked 81 promised another one; the same byte is a
  // proper end only between records.
  for (const Case& c : cases) {
    spit(path("bad.i"), c.content);
    rec::SegmentedReader r;
    ASSERT_EQ(r.open("bad.i"), c.open_rc) << c.what;
    if (c.open_rc != rec::kOk) {
      EXPECT_FALSE(r.message().empty()) << c.what;
      continue;
    }
    std::string got;
    EXPECT_EQ(r.read_record(got), c.read_rc) << c.what;
    // The record before the missing end byte is whole, so it is still delivered; the next read
    // then reports the end of the file, not kEndOfData.
    if (c.read_rc == rec::kOk) EXPECT_EQ(r.read_record(got), rec::kEndOfFile) << c.what;
  }
}

TEST_F(RecordsSegmented, FailedOpenMakesLaterCallsReportIt) {
  rec::SegmentedWriter w;
  EXPECT_EQ(w.open("no_such_folder/x.i"), rec::kOpenFailed);
  // The open error sticks: writing and closing return it again instead of a code of their own.
  EXPECT_EQ(w.write_record(bytes({1, 2})), rec::kOpenFailed);
  EXPECT_EQ(w.close(), rec::kOpenFailed);
  EXPECT_NE(w.message().find("no_such_folder/x.i"), std::string::npos);

  rec::SegmentedReader r;
  EXPECT_EQ(r.open("missing.i"), rec::kNotFound);
  std::string got;
  EXPECT_EQ(r.read_record(got), rec::kNotFound);

  // Opened as new over an existing file: refused, and a delete-on-close
  // request of the failed file object must not touch the existing file.
  spit(path("keep.i"), "data");
  EXPECT_EQ(w.open("keep.i", rec::Status::New), rec::kAlreadyExists);
  w.close(rec::Disposition::Delete);
  EXPECT_EQ(slurp(path("keep.i")), "data");
}

TEST(RecordsSegmentedDisk, FullDiskIsReportedAtClose) {
  rec::SegmentedWriter w;
  ASSERT_EQ(w.open("/dev/full"), rec::kOk);
  // The result is left unchecked because buffering may hide the error until later; what counts is
  // that close reports it.
  w.write_record(std::string(300, 'a'));
  EXPECT_EQ(w.close(), rec::kWriteFailed);
}

} // namespace
