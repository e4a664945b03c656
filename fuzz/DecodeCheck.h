// DecodeCheck.h - one input through the modern decoding interface (DecodeImageFromMemory,
// ReadImageInfoFromMemory and, for DDS and KTX, ReadStoredTextureFromMemory) with its result
// contract checked: the fuzz targets of the formats beyond the classic four and their
// regression replay (tests/formats) share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "OpenGLutils/Image.h"

struct DecodeOutcome {
  OpenGLutils::Status Decode = OpenGLutils::Status::Unsupported;
  OpenGLutils::Status Info = OpenGLutils::Status::Unsupported;
  OpenGLutils::Status Stored = OpenGLutils::Status::UnknownFormat;
  std::string Violation;  // empty when the contract held
};

DecodeOutcome CheckDecode(const uint8_t* Data, size_t Size);
