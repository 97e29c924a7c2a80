// The per-entity pieces of the edit engine's walk that its deletion and
// node-edit branches share with the pick and the edits.
#pragma once

#include <cstdint>

#include "objects/quorn/quorn.h"
#include "platform/gdi/gdi_types.h"

struct ViewSettings;

namespace gdi {
class DeviceContext;
}

// Whether an entity is passed over before any work, and whether it still
// takes a position when it is.
enum class EnginePass { Work, SkipCounted, SkipUncounted };
EnginePass EnginePrefilter(std::uint8_t kind, const entity_header& h);

// The width the engine draws an entity with (logical units).
double EngineDrawWidth(std::uint8_t kind, const entity_header& h, gdi::DeviceContext& dc, const ViewSettings* vs);

// The pen's own colour in the plotter mode, else blue.
gdi::ColorRef EngineNormalColour(const entity_header& h, const ViewSettings* vs);
