// SolidJpeg.h - single-colour JPEG files for the scene's tests, written with libjpeg.
#pragma once

#include <string>

// Writes a Width x Height baseline JPEG of one colour; false when the file cannot be written.
bool WriteSolidJpeg(const std::string& Path, int Width, int Height, int R, int G, int B);
