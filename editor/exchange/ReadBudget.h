// How much of a drawing one file may make. A reader of outside data counts
// the entities and points it is about to add against one budget for the
// whole file, sized far above any real drawing (the largest boards and
// schemes hold some tens of thousands of entities). A file past it is taken
// for a damaged one: the reader stops with one message and adds nothing of
// it, instead of freezing the editor and exhausting memory with a few bytes
// that ask for millions of entities.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

inline constexpr double kFileEntityBudget = 500000;
inline constexpr double kFilePointBudget = 5000000;

class ReadBudget {
public:
  // Counts `entities` entities of `points` points in all (counts as reals, so
  // products of a file's repeat counts cannot overflow); false once the
  // file has asked for more than the budget, and from then on.
  bool Take(double entities, double points) {
    if (!(entities >= 0) || !(points >= 0)) exceeded_ = true;
    entities_ += entities;
    points_ += points;
    if (entities_ > kFileEntityBudget || points_ > kFilePointBudget) exceeded_ = true;
    return !exceeded_;
  }
  bool Exceeded() const { return exceeded_; }

  // The one message of a file past the budget; `file` names it for the user
  // ("The text graphics file").
  static std::string Message(std::string_view file) {
    return std::string(file) + " makes more than " + std::to_string(static_cast<long>(kFileEntityBudget)) +
           " entities or " + std::to_string(static_cast<long>(kFilePointBudget)) +
           " points: it is probably damaged, and nothing of it was read.";
  }

private:
  double entities_ = 0, points_ = 0;
  bool exceeded_ = false;
};

} // namespace exchange
