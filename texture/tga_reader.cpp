// placeholder until the TGA reader lands
#include "OpenGLutils.h"
bool ReadTgaTexture(const std::string&, GLuint&, GLenum, GLenum, bool) { return false; }
