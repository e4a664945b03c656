// AsciiCase.h - the case folding of the system's names (window classes, resource names and
// types, file-name extensions): the letters a to z against A to Z, every other byte, 8-bit ones
// included, as it is, whatever the C locale says.
#pragma once

#include <cstring>
#include <string>

inline char AsciiUpper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

inline std::string AsciiUpperCased(std::string Text) {
  for (char& C : Text) C = AsciiUpper(C);
  return Text;
}

// A and B (null-terminated) are the same but for the case of their letters a to z.
inline bool AsciiSameIgnoringCase(const std::string& A, const char* B) {
  size_t N = std::strlen(B);
  if (A.size() != N) return false;
  for (size_t I = 0; I < N; ++I)
    if (AsciiUpper(A[I]) != AsciiUpper(B[I])) return false;
  return true;
}
