// ReaderMessages.h - the readers' one way to report a failure they detect (messages.cpp): to the
// host's handler when one is set (SetTextureMessageHandler in OpenGLutils.h), else one message
// box, no owner, MB_OK. Every reader's every message takes this route.
#pragma once

#include <string>

namespace OpenGLutils::Detail {

void ShowBox(const std::string& Text, const char* Caption);

// One text of a reader's message table: Before, then FileName as passed when WithName, then
// After, shown under Caption.
struct ReaderText {
  const char* Before;
  bool WithName;
  const char* After;
  const char* Caption;
};

inline void ShowBox(const ReaderText& Text, const std::string& FileName) {
  ShowBox(std::string(Text.Before) + (Text.WithName ? FileName : std::string()) + Text.After,
          Text.Caption);
}

}  // namespace OpenGLutils::Detail
