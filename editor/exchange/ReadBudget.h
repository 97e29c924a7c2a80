// How much of a drawing one file may make. Every reader of outside data
// (HPGL, DXF, Gerber, text graphics, the drawing file) counts the entities
// and points it is about to add against one budget for the whole file,
// sized far above any real drawing (the largest boards and schemes hold some
// tens of thousands of entities). A file past it is taken for a damaged one:
// the reader stops with one message and keeps nothing of it, instead of
// freezing the editor and exhausting memory with a few bytes that ask for
// millions of entities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/tessary/tessary.h"

namespace exchange {

inline constexpr std::uint64_t kFileEntityBudget = 500000;
inline constexpr std::uint64_t kFilePointBudget = 5000000;
// The characters of all the file's texts: a text is one entity however long
// it is, and its characters are what painting it costs. Designators and
// notes of the largest drawings come to some tens of thousands.
inline constexpr std::uint64_t kFileTextCharBudget = 200000;

// The editor's own drawing and bloc files. Every entity and point in them
// takes bytes of the file, so no few bytes can ask for millions of them: the
// budget guards memory only, and stands well above the largest drawings the
// editor is built to handle (a million entities), so it always opens what it
// saved.
inline constexpr std::uint64_t kDrawingEntityBudget = 4000000;
inline constexpr std::uint64_t kDrawingPointBudget = 40000000;

class ReadBudget {
public:
  ReadBudget() = default;
  ReadBudget(std::uint64_t entities, std::uint64_t points) : maxEntities_(entities), maxPoints_(points) {}

  // Counts `entities` entities of `points` points in all (counts as reals, so
  // products of a file's repeat counts cannot overflow); false once the
  // file has asked for more than the budget, and from then on.
  bool Take(double entities, double points) {
    if (!(entities >= 0) || !(points >= 0)) exceeded_ = true;
    entities_ += entities;
    points_ += points;
    if (entities_ > static_cast<double>(maxEntities_) || points_ > static_cast<double>(maxPoints_)) exceeded_ = true;
    return !exceeded_;
  }
  // Counts the characters of a text; false once the file's texts hold more
  // than the budget, and from then on.
  bool TakeTextChars(double chars) {
    if (!(chars >= 0)) exceeded_ = true;
    chars_ += chars;
    if (chars_ > static_cast<double>(maxChars_)) exceeded_ = true;
    return !exceeded_;
  }
  bool Exceeded() const { return exceeded_; }

  // The one message of a file past the budget.
  static std::string Message(std::uint64_t entities = kFileEntityBudget, std::uint64_t points = kFilePointBudget) {
    return "The file makes more than " + std::to_string(entities) + " entities or " + std::to_string(points) +
           " points: it is probably damaged, and nothing of it was read.";
  }

  static std::string TextCharMessage(std::uint64_t chars = kFileTextCharBudget) {
    return "The file's texts hold more than " + std::to_string(chars) +
           " characters: it is probably damaged, and nothing of it was read.";
  }

private:
  std::uint64_t maxEntities_ = kFileEntityBudget, maxPoints_ = kFilePointBudget;
  std::uint64_t maxChars_ = kFileTextCharBudget;
  double entities_ = 0, points_ = 0, chars_ = 0;
  bool exceeded_ = false;
};

// Takes back every item added at the head of `db` since `head` was its head
// (a reader stopped at the budget keeps nothing half-made). Taking pairs off
// allocates nothing, so this cannot fail.
inline void TakeBackTo(list_db* db, obj_handle head) {
  if (!db) return;
  while (!vx_handle_eq(db->head, head) && !vx_handle_eq(db->head, db->nil)) {
    const obj_handle pair = vx_list_db_take_head(db);
    if (vx_is_null(pair)) break;
    vx_untie_obj(pair);
  }
}

// Moves every item of `from` to the head of `to`, in the order they stand,
// as if they had been added to `to` one by one; `from` is left empty.
inline void MoveAllItems(list_db* from, list_db* to) {
  if (!from || !to) return;
  std::vector<obj_handle> pairs;
  for (obj_handle pair = vx_list_db_take_head(from); !vx_is_null(pair); pair = vx_list_db_take_head(from))
    pairs.push_back(pair);
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) vx_list_db_push_pair(to, *it);
}

} // namespace exchange
