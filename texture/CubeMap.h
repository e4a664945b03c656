// CubeMap.h - one picture that holds a cube map's six faces (a cross or a strip), cut into the
// faces LoadCubeMap uploads. Internal to the module.
#pragma once

#include <array>
#include <string>

#include "OpenGLutils/Image.h"

namespace OpenGLutils::Gl {

enum class CubeLayout {
  None,
  HorizontalCross,
  VerticalCross,
  HorizontalStrip,
  VerticalStrip
};

// The layout a Width x Height picture is read as: 4:3 a horizontal cross, 3:4 a vertical cross,
// 6:1 and 1:6 strips; None for any other shape.
CubeLayout CubeLayoutFor(int Width, int Height);

// Picture's six faces in GL's order (+X, -X, +Y, -Y, +Z, -Z), each square, its rows top first,
// as docs/API.md draws the layouts: the vertical cross's -Z turned half a turn, so that it reads
// as the other faces do. Status::Ok, or Unsupported (with Message) for a shape that is no layout.
// Picture must hold Width x Height x Channels bytes of 8-bit samples.
Status CutCubeFaces(const Image& Picture, std::array<Image, 6>& Faces, std::string& Message);

}  // namespace OpenGLutils::Gl
