#pragma once

#include <string>

// Writes the sheets of the frame description into outDir; 0 on success.
int WriteFrames(const std::string& description, const std::string& outDir);
