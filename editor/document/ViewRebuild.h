// The model's two views: the whole drawing rebuilt from the element list,
// every element loaded again in its board version at its board point or in
// its scheme version at its scheme point, the connections carried over to
// the contacts' new places. Free drawing and designators do not survive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/state/EditorState.h"

struct list_db;

enum class RebuildResult {
  kNoList,  // the model has no element list: nothing rebuilt, the view noted
  kRefused, // an element file is missing or a line names none: nothing changed
  kRebuilt,
};

// One element to load: its drawing, its companion and where it goes. The
// bytes are the ones found whole by the plan, shared by every element of
// the same file, so the load reads exactly what was checked.
struct RebuildElement {
  std::string file, companion; // companion empty when there is none
  std::shared_ptr<const std::string> bytes, companionBytes;
  IntPoint at;
};

// The elements of the model's list for a view (1 board, 2 scheme), every
// file found first. False (and `problem` says which) when one is missing or
// a line names no file; false with an empty problem when there is no list.
bool PlanRebuild(std::int32_t view, std::vector<RebuildElement>& plan, std::string& problem);

// The rebuild of PlotDb as the view; messages are shown through the core
// message handler. ModelView takes the view unless the rebuild is refused.
RebuildResult RebuildModelView(std::int32_t view);

// The entities of a model's drawing that no rebuild gives back: drawn by
// hand, that is no part of an element, no connection, no router trace and
// no designator.
int HandDrawnEntities(const list_db* db);
