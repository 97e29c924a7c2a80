#include "editor/edit/EditDelete.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/NetConnections.h"
#include "editor/document/NetEdits.h"
#include "editor/document/RouteTask.h"
#include "editor/edit/EngineWalk.h"
#include "editor/edit/EntityRecord.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/SelectElement.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

constexpr gdi::ColorRef kErase = 0xFFFFFF;
constexpr std::int32_t kRolePart = 1;
constexpr std::int32_t kRoleContact = 2;
constexpr std::int32_t kRoleDesignator = 3;
constexpr std::int32_t kRoleConnection = 6;

// Contact-set handling of one deletion.
enum ContactState { kNoContact = 0, kStoppedAtMember = 1, kStoppedAtHead = 2, kHeadPending = 3 };

bool IsContact(std::uint8_t kind, const entity_header& h) { return kind == VXPL_SEGMENT && h.role == kRoleContact; }

// The element and net files follow the drawing only in a model; elsewhere
// they may belong to another model (the start folder's), so they are left.
bool ModelFilesFollow() { return g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0; }

// The number and element record of element e's first part or contact; 0 and
// 0 when the element has none left.
struct FirstMember {
  std::int32_t number = 0, record = 0;
};
FirstMember FindFirstMember(list_db* db, std::int32_t e) {
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const entity_header h = vxpl_get<entity_header>(item);
    if (h.grouped == 1 && h.owner == e && (h.role == kRolePart || h.role == kRoleContact))
      return {h.number, h.owner_index};
  }
  return {};
}

// The element records and nets above the deleted numbers move down; a run of
// consecutive numbers moves them in one step.
void ShiftModelFilesBelow(std::vector<std::int32_t> numbers) {
  if (numbers.empty() || !ModelFilesFollow()) return;
  std::sort(numbers.begin(), numbers.end());
  const std::int32_t none[2] = {0, 0};
  // From the highest run down, so every run's numbers are still the old ones.
  for (size_t end = numbers.size(); end > 0;) {
    size_t begin = end - 1;
    while (begin > 0 && numbers[begin - 1] + 1 == numbers[begin]) --begin;
    const std::int32_t run = static_cast<std::int32_t>(end - begin);
    ShiftElementRecords(numbers[begin], run);
    RemoveContactFromNets(numbers[begin], none, 0, run);
    end = begin;
  }
}

// An element member, or (element 0) a connection piece, deleted on its own.
struct GoneMember {
  std::int32_t element = 0, record = 0, number = 0;
  std::int32_t ends[2] = {0, 0}; // a piece's end elements
};

// An element every member of which went, with its old object range.
struct GoneElement {
  std::int32_t element = 0, record = 0, first = 0, last = 0;
};

// The elements none of whose members is left in the drawing.
std::vector<GoneElement> WhollyGone(list_db* db, const std::vector<GoneMember>& members) {
  std::vector<GoneElement> out;
  for (const GoneMember& m : members) {
    if (m.element == 0) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const GoneElement& g) { return g.element == m.element; });
    if (it == out.end()) {
      out.push_back({m.element, m.record, m.number, m.number});
    } else {
      it->first = std::min(it->first, m.number);
      it->last = std::max(it->last, m.number);
    }
  }
  std::erase_if(out, [&](const GoneElement& g) { return FindFirstMember(db, g.element).number != 0; });
  std::sort(out.begin(), out.end(), [](const GoneElement& a, const GoneElement& b) { return a.element > b.element; });
  return out;
}

// Later elements' members and the connection pieces' ends follow element e
// down by one, as a whole-element deletion leaves them.
void LowerElementsAbove(list_db* db, std::int32_t e) {
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    entity_header h = vxpl_get<entity_header>(item);
    const std::uint8_t kind = vxpl_entity_kind(item);
    bool changed = false;
    if ((h.role == kRolePart || h.role == kRoleContact) && h.owner > e) {
      --h.owner;
      --h.owner_index;
      changed = true;
    }
    if (kind == VXPL_POLYLINE && h.role == kRoleConnection) {
      if (h.ref1 > e) --h.ref1, changed = true;
      if (h.ref3 > e) --h.ref3, changed = true;
    }
    if (changed) vxpl_put<entity_header>(item, h);
  }
}

struct DeleteRun {
  list_db* db;
  gdi::DeviceContext& dc;
  const ViewSettings* vs;
  bool confirmed = g_ed.DeleteState == 4;
  std::int32_t deleted = 0;
  std::int32_t pendingPosition = 0;
  int contactState = kNoContact;
  bool elementFlag = false;
  // Numbers of the entities deleted one by one, as they stood before.
  std::vector<std::int32_t> plainNumbers = {};
  // The element members and connection pieces among them (a window takes
  // an element piecemeal).
  std::vector<GoneMember> goneMembers = {};

  void notePlain(std::uint8_t kind, const entity_header& h) {
    plainNumbers.push_back(h.number);
    if (h.grouped == 1 && h.owner != 0 && (h.role == kRolePart || IsContact(kind, h)))
      goneMembers.push_back({h.owner, h.owner_index, h.number});
    else if (kind == VXPL_POLYLINE && h.role == kRoleConnection)
      goneMembers.push_back({0, 0, h.number, {h.ref1, h.ref3}});
  }

  // One walk from the head; true when it must start again (an element or a
  // grouped entity of no element was deleted and the files were updated).
  bool walk() {
    std::int32_t position = 0, lastElement = -1, first = 0, last = 0, elementRecord = 0;
    const bool window = g_ed.SaveBlocState != 0;
    EntityRecord r;
    obj_handle cursor = db->head;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
      const std::uint8_t kind = vxpl_entity_kind(item);
      if (!r.read(item)) continue;
      const EnginePass pass = EnginePrefilter(kind, r.h());
      if (pass == EnginePass::SkipUncounted) continue;
      ++position;
      if (pass == EnginePass::SkipCounted) continue;
      entity_header& h = r.h();
      if (confirmed && IsContact(kind, h) && contactState == kHeadPending && position > g_ed.PickFound) {
        // The contact after the picked member ends the walk.
        contactState = h.ref1 == 0 ? kStoppedAtHead : kStoppedAtMember;
        return false;
      }
      if (!(position == g_ed.PickFound || h.mark == 0)) continue;
      const double width = EngineDrawWidth(kind, h, dc, vs);
      if (!confirmed) {
        h.mark = 1;
        r.writeHeader(item);
        DrawEntityInColour(r, kind, dc, width, EngineNormalColour(h, vs));
        continue;
      }
      const bool elementPart = h.grouped == 1 && !window && !(kind == VXPL_POLYLINE && h.role == kRoleConnection);
      if (elementPart) {
        elementFlag = true;
        g_ed.PickCount = h.owner;
        if (g_ed.PickCount == lastElement) continue;
        g_ed.PickFound = h.number;
        elementRecord = h.owner_index;
        // The element's designator texts go first, each on its own; the
        // element then goes as if picked at its first member, so the gap
        // closes where the element stood and its own record goes.
        if (DeleteDesignatorsOf(h.owner)) {
          const FirstMember m = FindFirstMember(db, h.owner);
          if (m.number == 0) {
            g_ed.PickCount = 0;
            g_ed.PickFound = 0;
            return true;
          }
          g_ed.PickFound = m.number;
          elementRecord = m.record;
        }
        SelectElement(db, dc, h.owner, &first, &last);
        // Designator texts name their element by number too.
        if (g_ed.PickCount != 0) LowerDesignatorOwners(g_ed.PickCount);
        lastElement = g_ed.PickCount;
      }
      DrawEntityInColour(r, kind, dc, width, kErase);
      if (!elementPart && IsContact(kind, h) && h.ref1 == 0 && h.mark == 0) {
        contactState = kHeadPending;
        pendingPosition = position - deleted;
        continue;
      }
      if (vxpl_entity_kind(item) != VXPL_DELETED) {
        if (!elementPart) notePlain(kind, h);
        h.mark = 1;
        r.writeHeader(item);
        vxpl_delete_entity(item);
      }
      ++deleted;
      if (elementPart && endOfElement(lastElement, first, last, elementRecord)) return true;
    }
    return false;
  }

  // Deletes the designator texts of element e one by one, closing each gap
  // in the drawing and the model's files; true when there was one.
  bool DeleteDesignatorsOf(std::int32_t e) {
    if (e == 0) return false;
    bool any = false;
    for (;;) {
      std::int32_t number = 0;
      obj_handle cursor = db->head;
      for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
           item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
        const entity_header h = vxpl_get<entity_header>(item);
        if (h.grouped == 1 && h.role == kRoleDesignator && h.owner == e) {
          number = h.number;
          break;
        }
      }
      if (number == 0) return any;
      any = true;
      std::int32_t first = 0, last = 0;
      g_ed.PickFound = number;
      SelectElement(db, dc, 0, &first, &last);
      ShiftModelFilesBelow({number});
    }
  }

  void LowerDesignatorOwners(std::int32_t e) {
    obj_handle cursor = db->head;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
      entity_header h = vxpl_get<entity_header>(item);
      if (h.grouped != 1 || h.role != kRoleDesignator || h.owner <= e) continue;
      --h.owner;
      vxpl_put<entity_header>(item, h);
    }
  }

  // The files of a deleted element, or of a grouped entity of no element.
  bool endOfElement(std::int32_t lastElement, std::int32_t first, std::int32_t last, std::int32_t elementRecord) {
    const bool element = g_ed.PickCount != 0 && lastElement == g_ed.PickCount;
    const bool single = g_ed.PickCount == 0 && lastElement == 0;
    if (!element && !single) return false;
    if (ModelFilesFollow()) {
      if (element) {
        DeleteElementRecord(elementRecord, last - first + 1);
        DeleteElementNets(g_ed.PickCount, first - 1, last);
        WriteRouteTask(db);
      } else {
        const std::int32_t none[2] = {0, 0};
        ShiftElementRecords(g_ed.PickFound, 1);
        RemoveContactFromNets(g_ed.PickFound, none, 0, 0);
      }
    }
    g_ed.PickFound = 0;
    return true;
  }

  // The pending head of a contact set and every segment still marked.
  void deletePending() {
    std::int32_t live = 0;
    obj_handle cursor = db->head;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
      ++live;
      if (vxpl_entity_kind(item) != VXPL_SEGMENT) continue;
      entity_header h = vxpl_get<entity_header>(item);
      if (live != pendingPosition && h.mark != 0) continue;
      notePlain(VXPL_SEGMENT, h);
      h.mark = 1;
      vxpl_put<entity_header>(item, h);
      vxpl_delete_entity(item);
      ++deleted;
    }
  }
};

// A window takes every connection piece with a point inside it, while the
// net files know a net only as one whole chain: each net the window cuts is
// dropped whole, drawing and files together, before anything else goes.
// False when a net could not be dropped (its files could not be written):
// then nothing more is deleted.
bool DropCutConnections(list_db* db, gdi::DeviceContext& dc) {
  std::vector<std::int32_t> nets;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE)); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE))) {
    const entity_header h = vxpl_get<entity_header>(item);
    if (h.role == kRoleConnection && h.mark == 0 && std::find(nets.begin(), nets.end(), h.owner) == nets.end())
      nets.push_back(h.owner);
  }
  for (std::int32_t net : nets)
    if (DeleteConnection(db, dc, net) == 0) return false;
  return true;
}

// The position of the last marked live entity, 0 when none is left.
std::int32_t LastMarkedPosition(list_db* db) {
  std::int32_t position = 0, found = 0;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const entity_header h = vxpl_get<entity_header>(item);
    if (EnginePrefilter(vxpl_entity_kind(item), h) == EnginePass::SkipUncounted) continue;
    ++position;
    if (h.mark == 0) found = position;
  }
  return found;
}

void UnmarkAll(list_db* db) {
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    entity_header h = vxpl_get<entity_header>(item);
    if (h.mark == 0) {
      h.mark = 1;
      vxpl_put<entity_header>(item, h);
    }
  }
}

} // namespace

void DeleteWalk(list_db*& db, gdi::DeviceContext& dc, const ViewSettings* vs) {
  if (!db || (g_ed.DeleteState != 3 && g_ed.DeleteState != 4)) return;
  // Positions stand for numbers until the first entity goes, and the
  // element and net files follow the numbers: another order changes nothing.
  if (g_ed.DeleteState == 4 && !CheckNumberOrder(db, NumberOrder::Ascending)) return;
  if (g_ed.DeleteState == 4 && g_ed.SaveBlocState != 0 && ModelFilesFollow()) {
    if (!DropCutConnections(db, dc)) {
      UnmarkAll(db);
      g_ed.PickFound = 0;
      return;
    }
    // The pick's position may have moved with the pieces that went.
    g_ed.PickFound = LastMarkedPosition(db);
    if (g_ed.PickFound == 0) return;
  }
  DeleteRun run{db, dc, vs};
  // Every deleted element starts the walk again, so each further marked
  // element is found and deleted in turn.
  while (run.walk()) {
  }
  if (!run.confirmed) return;
  if (run.contactState != kNoContact) run.deletePending();
  if (!run.elementFlag && g_ed.PickFound != 0) {
    g_doc.EntityCount -= run.deleted;
    // A window may take every member of an element: the element itself goes
    // then, its range handled once as the element's, not as plain entities.
    const std::vector<GoneElement> gone = WhollyGone(db, run.goneMembers);
    std::vector<std::int32_t> plain;
    for (std::int32_t n : run.plainNumbers) {
      // The element's members and the pieces that ended at it are closed
      // by the element's own net edit.
      const auto isGone = [&](std::int32_t e) {
        return e != 0 && std::any_of(gone.begin(), gone.end(), [&](const GoneElement& g) { return g.element == e; });
      };
      const bool member = std::any_of(run.goneMembers.begin(), run.goneMembers.end(), [&](const GoneMember& m) {
        return m.number == n && (isGone(m.element) || (m.element == 0 && (isGone(m.ends[0]) || isGone(m.ends[1]))));
      });
      if (!member) plain.push_back(n);
    }
    RenumberEntities(db);
    // The model's files name objects by number: they follow the closed gaps,
    // from the highest down so every step still sees the old numbers.
    for (const GoneElement& g : gone) {
      std::vector<std::int32_t> above;
      std::erase_if(plain, [&](std::int32_t n) {
        if (n <= g.last) return false;
        above.push_back(n);
        return true;
      });
      ShiftModelFilesBelow(above);
      if (ModelFilesFollow()) {
        DeleteElementRecord(g.record, g.last - g.first + 1);
        DeleteElementNets(g.element, g.first - 1, g.last);
      }
      LowerElementsAbove(db, g.element);
      run.LowerDesignatorOwners(g.element);
    }
    ShiftModelFilesBelow(plain);
    if (!gone.empty() && ModelFilesFollow()) WriteRouteTask(db);
  }
}

void RenumberEntities(list_db* db) {
  std::int32_t c = 0, q = 0, owner = 0;
  obj_handle cursor = db ? db->head : vx_null_handle();
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    entity_header h = vxpl_get<entity_header>(item);
    h.number = ++c;
    if (IsContact(vxpl_entity_kind(item), h)) {
      if (h.owner != owner) q = 0;
      owner = h.owner;
      if (h.ref1 == 0) q = 0;
      else h.ref1 = ++q;
    }
    vxpl_put<entity_header>(item, h);
  }
}
