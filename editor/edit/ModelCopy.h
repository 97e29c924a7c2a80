// The copies an edit makes while the model's files are in use: each copy of
// an element part becomes part of a new element, travels through the copy
// store Handler1.dat, and the whole batch is added after one compaction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/quorn/quorn.h"

class ModelCopyBatch {
public:
  ModelCopyBatch() = default;
  ~ModelCopyBatch();
  ModelCopyBatch(const ModelCopyBatch&) = delete;
  ModelCopyBatch& operator=(const ModelCopyBatch&) = delete;

  // Reads the next element record number from Serv\Zapis.ink and creates the
  // copy store. False, with a message, when either cannot be opened: then no
  // copy may be made.
  bool Open();

  // A copy that is no designator text becomes part of a new element; the
  // parts of one source element (lastElement unchanged) share it.
  void Renumber(entity_header& copy, std::int32_t lastElement);

  // Appends one copy to the store.
  void Append(std::uint8_t kind, const void* entity);

  // Closes the store, compacts db and adds the copies to it.
  void Finish(list_db*& db);

  // EntityCount when the walk began.
  std::int32_t savedCount = 0;

private:
  std::FILE* store_ = nullptr;
  std::string path_;
  std::int32_t next_ = 0;
  std::int32_t startCount_ = 0; // EntityCount before any copy
  // Per new element record line, the numbers its copies actually took.
  struct Range {
    std::int32_t line, low, high;
  };
  std::vector<Range> ranges_;
  bool writeFailed_ = false;
};
