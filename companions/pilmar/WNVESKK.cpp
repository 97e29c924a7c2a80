// Connection index records of Serv\Nvesk.ink.
#include "companions/pilmar/pilmar_state.h"

#include <string>

using namespace pilmar;

extern "C" std::int32_t pilmar_crtnt(const std::int32_t* pairs, std::int32_t count, std::int16_t first,
                                     std::int16_t last, std::int16_t netrec) {
  Cycle& c = cycle();
  if (!c.open) return c.failure ? c.failure : rec::kNotOpen;
  if (c.refused) return rec::kBadArgument;
  if (!pins_fit(pairs, count)) {
    c.refused = true;
    return note(rec::kBadArgument);
  }
  // Integer division drops an unpaired last value, so a count of 7 gives three pins.
  const std::int32_t k = count / 2;
  std::int16_t used = 0;
  if (int rc = read_last_record(used)) return note(rc);

  std::string words;
  // Length in words of the record that follows: k element numbers and four more values, so three
  // pins store 7.
  rec::put_i16(words, static_cast<std::int16_t>(k + 4));
  if (int rc = c.index.write(used + 1, words.data(), words.size())) return note(rc);

  words.clear();
  for (std::int32_t i = 0; i < k; ++i) rec::put_i16(words, static_cast<std::int16_t>(pairs[2 * i]));
  rec::put_i16(words, first);
  rec::put_i16(words, last);
  rec::put_i16(words, netrec);
  // Net-list records taken by the net. zpcepn sets list_next, so it must run earlier in the cycle.
  rec::put_i16(words, static_cast<std::int16_t>(c.list_next - netrec));
  if (int rc = c.index.write(used + 2, words.data(), words.size())) return note(rc);

  // Record 1 moves on last, so a failed write above leaves it naming the old last record.
  words.clear();
  rec::put_i32(words, used + 2);
  return note(c.index.write(1, words.data(), words.size()));
}
