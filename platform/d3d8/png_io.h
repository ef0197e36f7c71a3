// PNG files of 0xAARRGGBB pixels, for trace textures, replayed frames and captures.
// Depends on libpng (its simplified API).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `width` x `height` pixels as RGBA (alpha kept when `withAlpha`) or RGB.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              bool withAlpha, std::string* error);

// Reads any PNG as 0xAARRGGBB pixels, rows top-down. False with `error` set on failure.
bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, int& width,
             int& height, std::string* error);
