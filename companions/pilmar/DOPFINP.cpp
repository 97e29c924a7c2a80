// Opening and closing of a Pilmar cycle, and the task file's blocks.
#include "companions/pilmar/pilmar_state.h"

#include "platform/sys/sys.h"

#include <cstring>
#include <string>

extern "C" {
std::int16_t pilmar_IKZC = 0;
std::int16_t pilmar_IKZNZ = 0;
std::int16_t pilmar_NNTR = 0;
}

namespace pilmar {

namespace {

constexpr std::size_t kMaxName = 75;
constexpr const char* kTaskName = "Veskd8.dat";
constexpr int kValuesPerRecord = 10;

bool name_ok(const char* name) {
  if (!name) return false;
  std::size_t len = strnlen(name, kMaxName + 1);
  return len > 0 && len <= kMaxName;
}

std::string task_header(const float* p, std::int16_t next) {
  rec::FieldWriter w;
  for (int i = 0; i < 6; ++i) w.f(p[i], 8, 2);
  w.f(p[6], 8, 4).f(p[7], 8, 4).i(next, 8);
  return w.str();
}

std::string list_header(std::int16_t next) { return rec::FieldWriter().lit(":").i(next, 8).str(); }

// A next-free record read from a header must lie behind the header and
// leave room for the records that follow it.
bool next_record_ok(long long next) { return next >= 2 && next <= 32000; }

void close_all(Cycle& c, rec::Disposition disp) {
  for (int rc : {c.index.is_open() ? c.index.close(disp) : 0, c.list.is_open() ? c.list.close(disp) : 0,
                 c.task.is_open() ? c.task.close(disp) : 0})
    if (rc) note(rc);
}

// Takes the three files as they stand before anything of a cycle is written.
bool remember_files(Cycle& c, const char* indexname, const char* listname) {
  c.names[0] = indexname;
  c.names[1] = listname;
  c.names[2] = kTaskName;
  for (int i = 0; i < 3; ++i) {
    c.before[i].reset();
    if (!psys::file_exists(c.names[i])) continue;
    std::string bytes;
    if (!psys::read_file(c.names[i], bytes)) return false;
    c.before[i] = std::move(bytes);
  }
  return true;
}

// Closes the files of a failed cycle and puts them back as the cycle found
// them: a net written halfway (the task's end block overwritten, the index
// refused by a full disk or a read-only file) would leave a task that the
// router refuses. Only files that changed are written, so a read-only file
// that the cycle could not change is left alone.
void roll_back(Cycle& c) {
  close_all(c, rec::Disposition::Keep);
  for (int i = 0; i < 3; ++i) {
    const bool exists = psys::file_exists(c.names[i]);
    if (!c.before[i]) {
      if (exists) psys::delete_file(c.names[i]);
      continue;
    }
    std::string now;
    if (exists && psys::read_file(c.names[i], now) && now == *c.before[i]) continue;
    psys::write_file(c.names[i], *c.before[i]);
  }
}

// Ends a cycle: a cycle with a failure leaves no trace in the files.
std::int32_t finish(Cycle& c, rec::Disposition disp) {
  if (c.failure)
    roll_back(c);
  else
    close_all(c, disp);
  if (c.failure) roll_back(c); // closing itself failed (buffers that could not be flushed)
  for (auto& b : c.before) b.reset();
  return c.failure;
}

} // namespace

Cycle& cycle() {
  static Cycle c;
  return c;
}

int note(int code) {
  Cycle& c = cycle();
  if (code && !c.failure) c.failure = code;
  return code;
}

int read_last_record(std::int16_t& last) {
  unsigned char word[2];
  int rc = cycle().index.read(1, word, 2);
  if (rc) return rc;
  last = rec::get_i16(word);
  // L is 1 for an empty index and 2 x nets + 1 after; anything else is a
  // broken index that must not be written through.
  if (last < 1 || last > 32000) return rec::kBadField;
  return rec::kOk;
}

} // namespace pilmar

using namespace pilmar;

extern "C" std::int32_t pilmar_podgfile(const char* indexname, const char* listname, std::int16_t start,
                                        float* params) {
  Cycle& c = cycle();
  if (c.open) close_all(c, rec::Disposition::Keep); // a cycle left open is ended first
  c.open = false;
  c.failure = 0;
  c.refused = false;
  pilmar_NNTR = 1;
  pilmar_IKZNZ = pilmar_IKZC = start;
  if (params) std::memcpy(c.params, params, sizeof c.params);
  else std::memset(c.params, 0, sizeof c.params);
  if (!name_ok(indexname) || !name_ok(listname) || !params) return note(rec::kBadArgument);

  // Files that this call creates are removed again when it fails, and the
  // others are left as they were.
  if (!remember_files(c, indexname, listname)) return note(rec::kOpenFailed);
  const bool new_index = !c.before[0];
  auto give_up = [&](int rc) {
    note(rc);
    return finish(c, rec::Disposition::Keep);
  };

  int rc = c.index.open(indexname, rec::Status::Either, kPilmarIndexRecord);
  if (rc) return give_up(rc);
  if (new_index) {
    unsigned char one[2] = {1, 0};
    if ((rc = c.index.write(1, one, 2))) return give_up(rc);
  } else {
    std::int16_t last = 1;
    if ((rc = read_last_record(last))) return give_up(rc);
    pilmar_NNTR = last;
  }

  if ((rc = c.list.open(listname, rec::Status::Either, kPilmarTextRecord))) return give_up(rc);
  if ((rc = c.task.open(kTaskName, rec::Status::Either, kPilmarTextRecord))) return give_up(rc);

  if (pilmar_NNTR > 1) {
    // Read both headers before anything is written, so a broken file is
    // reported and left as it was.
    std::string text;
    long long list_next = 0, task_next = 0;
    if ((rc = c.list.read(1, text))) return give_up(rc);
    rec::FieldReader lr(text);
    lr.x(1).i(8, list_next);
    if (text[0] != ':' || !lr.ok() || !next_record_ok(list_next)) return give_up(rec::kBadField);
    if ((rc = c.task.read(1, text))) return give_up(rc);
    float p[8];
    rec::FieldReader tr(text);
    for (int i = 0; i < 6; ++i) tr.f(8, 2, p[i]);
    tr.f(8, 4, p[6]).f(8, 4, p[7]).i(8, task_next);
    if (!tr.ok() || !next_record_ok(task_next)) return give_up(rec::kBadField);
    pilmar_IKZC = static_cast<std::int16_t>(list_next);
    pilmar_IKZNZ = static_cast<std::int16_t>(task_next);
    std::memcpy(c.params, p, sizeof p);
    std::memcpy(params, p, sizeof p);
  } else {
    if ((rc = c.list.write(1, list_header(start)))) return give_up(rc);
    if ((rc = c.task.write(1, task_header(c.params, start)))) return give_up(rc);
  }
  c.task_next = pilmar_IKZNZ;
  c.list_next = pilmar_IKZC;
  c.open = true;
  return 0;
}

extern "C" std::int16_t pilmar_zpkoor(const float* values, std::int32_t count, std::int16_t record) {
  Cycle& c = cycle();
  if (!c.open || c.refused) return -1;
  if (count < 0 || count > 2 * kPilmarMaxPins || (count > 0 && !values) || record < 2) {
    note(rec::kBadArgument);
    return -1;
  }
  int r = record;
  if (note(c.task.write(r++, rec::FieldWriter().i(count + 1, 8).str()))) return -1;
  // The values ten to a record, the closing 0.0 after the last of them.
  rec::FieldWriter line;
  for (std::int32_t i = 0; i <= count; ++i) {
    line.f(i < count ? values[i] : 0.0, 8, 2);
    if ((i + 1) % kValuesPerRecord == 0 || i == count) {
      if (note(c.task.write(r++, line.str()))) return -1;
      line = rec::FieldWriter();
    }
  }
  c.task_next = static_cast<std::int16_t>(r);
  return c.task_next;
}

extern "C" std::int32_t pilmar_zakrfile(std::int32_t n) {
  Cycle& c = cycle();
  if (!c.open) return c.failure ? c.failure : rec::kNotOpen;
  c.open = false;
  if (n < 1 || c.failure) return finish(c, rec::Disposition::Keep);
  std::int16_t last = 0;
  int rc = read_last_record(last);
  if (rc) {
    // An index that cannot be read says nothing about the nets: the files
    // go back to what they were.
    note(rc);
    return finish(c, rec::Disposition::Keep);
  }
  if (last == 1) return finish(c, rec::Disposition::Delete);
  note(c.task.write(1, task_header(c.params, c.task_next)));
  note(c.task.write(c.task_next, rec::FieldWriter().i(1, 8).str()));
  note(c.task.write(c.task_next + 1, rec::FieldWriter().f(9888.0, 8, 2).str()));
  note(c.list.write(1, list_header(c.list_next)));
  return finish(c, rec::Disposition::Keep);
}
