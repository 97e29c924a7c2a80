// What Open makes of a chosen file, and the import of a model's files into
// the editor's model folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a chosen file is read.
enum class OpenReader { Drawing, Bloc, Dxf, Grf, TaskGraph, Gerber, Hpgl };

struct OpenKind {
  OpenReader reader;
  std::int32_t documentKind; // DocumentKindValue
};

// The kind of the file at `path`: the extension compares without regard to
// case, the routing task's name "Veskd8" exactly (either all-capital form).
OpenKind OpenKindOf(std::string_view path);

// The view the model's Prizn1.dat in `folder` asks for (ModelViewValue):
// 'M' first the board, any other first character the scheme, none 0.
std::int32_t ModelViewOf(const std::string& folder);

// Copies a model's files from its folder into the model folder `model`:
// the service files into `model`/Serv (an old Serv\Prizn.dat is replaced after
// the two messages), then the work files the router and the model keep, the
// numbered results up to the first gap. The working drawing is not copied:
// Open writes it anew. Every other file an earlier model left in `model` is
// removed first. Returns false when a folder or a copy failed.
bool ImportModelFiles(const std::string& from, const std::string& model);
