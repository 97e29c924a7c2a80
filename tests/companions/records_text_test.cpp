/*
 * Covers the files whose records have a fixed length and are reached by number, the line file that
 * is read in order, and the column formatting of numbers. What the file classes write is compared
 * byte for byte through slurp, so an error shared by their reading and writing cannot hide. The
 * field tests run while CommaLocale has changed the process-wide locale, since formatting and
 * parsing must give the same result there.
 */
#include "companions/common/record_files.h"
#include "records_test_util.h"

#include <clocale>
#include <cstdio>
#include <locale>

using namespace rectest;

namespace {

class RecordsText : public TempDirTest {};

TEST_F(RecordsText, TextRecordsAre80ColumnsAndCrLfAtTheirPlace) {
  rec::TextRecordFile f;
  ASSERT_EQ(f.open("Shcepn.g", rec::Status::Either, 80), rec::kOk);
  ASSERT_EQ(f.write(3, "third"), rec::kOk); // records 1 and 2 are made blank
  ASSERT_EQ(f.write(1, std::string(90, 'L')), rec::kOk); // cut to 80
  EXPECT_EQ(f.records(), 3);
  ASSERT_EQ(f.close(), rec::kOk);

  const std::string data = slurp(path("Shcepn.g"));
  // Three records of 80 columns plus CR LF make 3 * 82 = 246 bytes; record k starts at byte (k -
  // 1) * 82.
  ASSERT_EQ(data.size(), 246u);
  EXPECT_EQ(data.substr(0, 82), std::string(80, 'L') + "\r\n");
  EXPECT_EQ(data.substr(82, 82), std::string(80, ' ') + "\r\n");
  EXPECT_EQ(data.substr(164, 82), "third" + std::string(75, ' ') + "\r\n"); // bytes 164..245

  ASSERT_EQ(f.open("SHCEPN.G", rec::Status::Existing, 80), rec::kOk);
  ASSERT_EQ(f.write(2, "two"), rec::kOk); // in place
  std::string text;
  ASSERT_EQ(f.read(3, text), rec::kOk);
  EXPECT_EQ(text, "third" + std::string(75, ' '));
  ASSERT_EQ(f.read(2, text), rec::kOk);
  // The blank after the word shows that a short text written in place is padded too.
  EXPECT_EQ(text.substr(0, 4), "two ");
  EXPECT_EQ(f.read(4, text), rec::kEndOfFile);
  // Records count from 1, so 0 is a bad number, while 4 is merely past the end.
  EXPECT_EQ(f.read(0, text), rec::kBadRecordNumber);
  EXPECT_EQ(f.close(rec::Disposition::Delete), rec::kOk);
  EXPECT_FALSE(std::filesystem::exists(path("Shcepn.g")));
}

TEST_F(RecordsText, BinaryRecordsArePaddedWithZeros) {
  rec::BinaryRecordFile f;
  ASSERT_EQ(f.open("Nvesk.ink", rec::Status::New, 240), rec::kOk);
  const std::string two = bytes({0x01, 0x00});
  ASSERT_EQ(f.write(2, two.data(), 2), rec::kOk);
  // Unlike a text record, which is cut to its length, a binary record one byte too long is
  // refused. Record 1 then keeps the zeros it got when record 2 was written first, as the file
  // comparison below confirms.
  EXPECT_EQ(f.write(1, std::string(241, 'x').data(), 241), rec::kBadRecordNumber);
  char word[2];
  EXPECT_EQ(f.read(3, word, 2), rec::kEndOfFile);
  ASSERT_EQ(f.read(2, word, 2), rec::kOk);
  EXPECT_EQ(std::string(word, 2), two);
  ASSERT_EQ(f.close(), rec::kOk);
  EXPECT_EQ(slurp(path("Nvesk.ink")), std::string(240, '\0') + two + std::string(238, '\0'));
}

TEST_F(RecordsText, TextFileLinesAndFreeLists) {
  spit(path("let1.dat"), "3 0\r\n12, 7\n  5 old tail\r\nrest\r\n");
  rec::TextFile f;
  ASSERT_EQ(f.open("LET1.DAT", rec::Status::Existing), rec::kOk);
  std::vector<double> v;
  // Each call replaces the contents of v; were values appended, the second comparison would find 3
  // and 0 in front.
  ASSERT_EQ(f.read_values(2, v), rec::kOk);
  EXPECT_EQ(v, (std::vector<double>{3, 0}));
  // Values go on over lines; the rest of the last line read is dropped.
  ASSERT_EQ(f.read_values(3, v), rec::kOk);
  EXPECT_EQ(v, (std::vector<double>{12, 7, 5}));
  std::string line;
  ASSERT_EQ(f.read_line(line), rec::kOk);
  EXPECT_EQ(line, "rest");
  EXPECT_EQ(f.read_line(line), rec::kEndOfFile);
  EXPECT_EQ(f.read_values(1, v), rec::kEndOfFile);
  ASSERT_EQ(f.close(), rec::kOk);

  spit(path("bad.dat"), "1 x 3\r\n");
  ASSERT_EQ(f.open("bad.dat"), rec::kOk);
  // A field that is no number is an error, unlike the words "old tail" above, which come after the
  // last value wanted and are not parsed.
  EXPECT_EQ(f.read_values(3, v), rec::kBadField);
  f.close();
}

TEST_F(RecordsText, FirstWriteCutsTheFileAtThePosition) {
  spit(path("t.txt"), "keep\r\nold 1\r\nold 2\r\n");
  rec::TextFile f;
  ASSERT_EQ(f.open("t.txt", rec::Status::Existing), rec::kOk);
  std::string line;
  ASSERT_EQ(f.read_line(line), rec::kOk);
  // The read left the position after "keep", so this write drops both old lines. The next write
  // goes on from there, and its empty line is just CR LF.
  ASSERT_EQ(f.write_line("new"), rec::kOk);
  ASSERT_EQ(f.write_line(""), rec::kOk);
  ASSERT_EQ(f.close(), rec::kOk);
  EXPECT_EQ(slurp(path("t.txt")), "keep\r\nnew\r\n\r\n");
}

// Numbers in the record files never depend on the user's locale.
class CommaLocale {
public:
  // Sets a decimal comma in both the C and the C++ locale, because library functions follow one or
  // the other.
  CommaLocale() {
    // setlocale returns a pointer to storage that a later call may overwrite, hence the copy into
    // a string.
    old_ = std::setlocale(LC_ALL, nullptr);
    // The first locale installed on the machine is taken; if there is none, the C locale stays as
    // it was.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "de_DE.utf8", "ru_RU.utf8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_ALL, name)) break;
    struct Comma : std::numpunct<char> {
      char do_decimal_point() const override { return ','; }
    };
    // This facet needs no installed locale, so the C++ side has its comma on every machine. The
    // locale object owns the facet and deletes it.
    old_global_ = std::locale::global(std::locale(std::locale::classic(), new Comma));
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, old_.c_str());
    std::locale::global(old_global_);
  }
  // Asks the C library by formatting a number, so the answer reflects what is in effect, whichever
  // name was accepted.
  bool c_library_uses_comma() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    return std::string(buf) == "1,5";
  }

private:
  std::string old_;
  std::locale old_global_;
};

TEST(RecordsFields, FormatsAreFixedUnderADecimalCommaLocale) {
  // Must stand before the table: the rows are formatted while the array is being built.
  CommaLocale comma;
  if (!comma.c_library_uses_comma())
    std::fprintf(stderr, "note: no decimal-comma C locale installed; C++ locale only\n");
  struct Case {
    rec::FieldWriter w;
    const char* want;
  } cases[] = {
      {rec::FieldWriter().i(7, 5, 5), "00007"},
      {rec::FieldWriter().i(12, 5, 5), "00012"},
      {rec::FieldWriter().i(123456, 5), "*****"},
      {rec::FieldWriter().i(100, 2, 2), "**"},
      {rec::FieldWriter().i(-42, 8), "     -42"},
      {rec::FieldWriter().i(9, 8), "       9"},
      {rec::FieldWriter().f(9888.0, 8, 2), " 9888.00"},
      {rec::FieldWriter().f(1.006, 8, 2), "    1.01"},
      {rec::FieldWriter().f(2.344, 8, 2), "    2.34"},
      {rec::FieldWriter().f(-12.5, 8, 2), "  -12.50"},
      {rec::FieldWriter().f(123456.0, 8, 2), "********"},
      {rec::FieldWriter().f(3.0, 8, 4), "  3.0000"},
      {rec::FieldWriter().f(0.12345, 8, 4), "  0.1235"},
      {rec::FieldWriter().f(1234.5, 8, 4), "********"},
      {rec::FieldWriter().lit("CEP ").i(5, 5, 5).lit(",").i(3, 2, 2).lit(","), "CEP 00005,03,"},
      {rec::FieldWriter().a("abc", 5).a("abcdef", 2).x(1), "abc  ab "},
  };
  // A value too wide for its field fills it with stars: 1234.5 with four decimals needs 9
  // characters and has 8. The third argument of i is the least number of digits, so 7 becomes
  // 00007.
  for (const Case& c : cases) EXPECT_EQ(c.w.str(), c.want);
}

TEST(RecordsFields, ReaderTakesFixedColumns) {
  CommaLocale comma;
  // The start values of -1 differ from every expected result, so a field that was never stored
  // would show.
  double p1 = -1, p2 = -1, p7 = -1;
  std::int16_t next = -1;
  long long beyond = -1;
  std::string text;
  rec::FieldReader r("    1.00 9888.00  3.0000       5ab");
  // The fields take 8, 8, 8, 8 and 4 columns, but the line ends after 34, so the text gets two
  // blanks and the last number is read from nothing but blanks, giving 0.
  r.f(8, 2, p1).f(8, 2, p2).f(8, 4, p7).i(8, next).a(4, text).i(8, beyond);
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(p1, 1.0);
  EXPECT_DOUBLE_EQ(p2, 9888.0);
  EXPECT_DOUBLE_EQ(p7, 3.0);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(text, "ab  "); // columns beyond the line read as blanks
  EXPECT_EQ(beyond, 0);

  std::int16_t small = 0;
  // The largest 16-bit value is 32767; the reader reports a failure rather than storing a wrapped
  // number.
  EXPECT_FALSE(rec::FieldReader("   40000").i(8, small).ok()); // does not fit 16 bits
  double d = 0;
  EXPECT_FALSE(rec::FieldReader("    1,50").f(8, 2, d).ok());   // a comma is no decimal point here
}

} // namespace
