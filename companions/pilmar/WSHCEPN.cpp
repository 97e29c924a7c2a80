// Net list records of Serv\Shcepn.g.
#include "companions/pilmar/pilmar_state.h"

namespace pilmar {

bool pins_fit(const std::int32_t* pairs, std::int32_t count) {
  if (count < 0 || count / 2 > kPilmarMaxPins || (count > 1 && !pairs)) return false;
  for (std::int32_t i = 0; i + 1 < count; i += 2) {
    const auto element = static_cast<std::int16_t>(pairs[i]);
    const auto pin = static_cast<std::int16_t>(pairs[i + 1]);
    if (element < 0 || pin < 0 || pin > kPilmarMaxPin) return false;
  }
  return true;
}

} // namespace pilmar

using namespace pilmar;

extern "C" std::int16_t pilmar_zpcepn(const std::int32_t* pairs, std::int32_t count, std::int16_t record) {
  Cycle& c = cycle();
  if (!c.open || c.refused) return -1;
  // A net that would overrun the index record or print asterisks into the
  // net list is refused before anything of it is written.
  if (!pins_fit(pairs, count) || record < 2) {
    c.refused = true;
    note(rec::kBadArgument);
    return -1;
  }
  constexpr int kEntriesPerRecord = 8;
  const std::int32_t entries = count / 2;
  int r = record;
  for (std::int32_t e = 0; e < entries;) {
    rec::FieldWriter line;
    line.lit(e == 0 ? "CEP " : "    ");
    for (int k = 0; k < kEntriesPerRecord && e < entries; ++k, ++e)
      line.i(static_cast<std::int16_t>(pairs[2 * e]), 5, 5).lit(",").i(static_cast<std::int16_t>(pairs[2 * e + 1]), 2, 2).lit(",");
    line.lit(e < entries ? ":" : ";");
    if (note(c.list.write(r++, line.str()))) return -1;
  }
  c.list_next = static_cast<std::int16_t>(r);
  return c.list_next;
}
