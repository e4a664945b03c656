// placeholder until the BMP reader lands
#include "OpenGLutils.h"
bool ReadBmpTexture(const std::string&, GLuint&, GLenum, GLenum, bool) { return false; }
