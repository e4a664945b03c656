// ReaderMessages.h - the readers' one way to report a failure they detect (messages.cpp): to the
// host's handler when one is set (SetTextureMessageHandler in OpenGLutils.h), else one message
// box, no owner, MB_OK. Every reader's every message takes this route.
#pragma once

#include <string>

void ShowBox(const std::string& Text, const char* Caption);
