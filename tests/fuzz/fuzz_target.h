// What every fuzz target of a reader provides: the entry point that libFuzzer
// calls, and a small seed corpus made by the project's own writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Seeds of the target, each a valid input as the project writes it.
std::vector<std::string> FuzzSeeds();

namespace fuzz {

// A private working folder, made once and entered; readers that take file
// names work there.
const std::string& WorkDir();

// Several files in one input: a count byte, then per file a name byte (an
// index into `names`), a 32-bit little-endian length and the bytes. A length
// past the end takes what is left, so mutated inputs still unpack.
std::vector<std::pair<std::string, std::string>> Unpack(const std::uint8_t* data, std::size_t size,
                                                        const std::vector<std::string>& names);
std::string Pack(const std::vector<std::pair<int, std::string>>& files);

// The bytes of a file, empty when it cannot be read.
std::string ReadAll(const std::string& path);

// Writes each unpacked file into the working folder, after removing every
// file named in `names`.
void PutFiles(const std::vector<std::pair<std::string, std::string>>& files,
              const std::vector<std::string>& names);

} // namespace fuzz
