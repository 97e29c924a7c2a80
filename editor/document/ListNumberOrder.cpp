#include "editor/document/ListNumberOrder.h"

#include <cstddef>
#include <vector>

#include "editor/document/PlotEntityBytes.h"
#include "objects/quorn/quorn.h"

using namespace plotbytes;

bool RelinkInNumberOrder(list_db* db, std::int32_t count) {
  if (!db || count < 2) return false;
  std::vector<std::int32_t> numbers;
  numbers.reserve(static_cast<std::size_t>(count));
  bool usable = true;
  obj_handle pair = db->head;
  while (usable && !vx_is_null(pair) && vx_type_eq(vx_get_obj_type(pair), db->pair_type)) {
    const obj_handle item = vx_get_first_obj(pair);
    const std::uint8_t kind = vx_type_kind(vx_get_obj_type(item));
    usable = vx_get_obj_ptr(pair)->refcount == 1 && kind < 32 && (VXPL_LIVE_KINDS & (1u << kind)) &&
             numbers.size() < static_cast<std::size_t>(count);
    if (usable) numbers.push_back(GetHeaderWord(item, kNumber));
    pair = vx_get_second_obj(pair);
  }
  if (!usable || numbers.size() != static_cast<std::size_t>(count)) return false;
  bool up = true, down = true;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    up = up && numbers[i] == static_cast<std::int32_t>(i) + 1;
    down = down && numbers[i] == count - static_cast<std::int32_t>(i);
  }
  if (up || down) return false;
  // Each number once: the pair of number k goes to place k - 1.
  std::vector<obj_handle> byNumber(numbers.size(), vx_null_handle());
  pair = db->head;
  for (const std::int32_t n : numbers) {
    if (n < 1 || n > count || !vx_is_null(byNumber[static_cast<std::size_t>(n - 1)])) return false;
    byNumber[static_cast<std::size_t>(n - 1)] = pair;
    pair = vx_get_second_obj(pair);
  }
  // The pairs come off the head one by one onto a list of their own and
  // go back highest number first, so that number 1 ends at the head; the
  // list's end object stays where it was.
  for (std::size_t i = 0; i < numbers.size(); ++i) vx_list_db_take_head(db);
  for (auto at = byNumber.rbegin(); at != byNumber.rend(); ++at) vx_list_db_push_pair(db, *at);
  return true;
}
