// resource_name.cpp - ResourceNameOf (OpenGLutils.h): the resource that a file name names, which
// the readers' resource branch opens.
#include "OpenGLutils.h"

std::string ResourceNameOf(const std::string& FileName) {
  size_t Dot = FileName.find('.');
  return Dot == std::string::npos ? std::string() : FileName.substr(0, Dot);
}
