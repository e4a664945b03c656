// FormatSeeds.h - the seeds of the formats beyond TGA, BMP, JPEG and PNG (format_seeds.cpp).
#pragma once

#include <string>
#include <vector>

// Writes each seed through Save(kind, name, bytes); kinds as DecodeCheck.h names them.
void MakeFormatSeeds(void (*Save)(const std::string& Kind, const std::string& Name,
                                  const std::vector<unsigned char>& Bytes));
