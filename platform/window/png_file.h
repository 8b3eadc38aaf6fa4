#pragma once
// PNG files through libpng: screenshots, and tests that read them back.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Writes 8-bit RGBA rows (top row first); false with the reason when it cannot.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height, std::string& error);
// Reads a PNG as 8-bit RGBA rows; false with the reason when it cannot.
bool readPng(const std::string& path, std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error);

}  // namespace eng
