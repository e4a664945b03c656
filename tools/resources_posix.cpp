// resources_posix.cpp - --embed without resources in the executable: the files become the
// module's registered resources (RegisterResourceCopy), and this process does the load.
#include "Resources.h"
#include "Vcl.h"

bool HandOffToCopyWithResources(std::vector<Embed>&, int&) { return false; }

bool AddResources(std::vector<Embed>& Files) {
  if (!ReadEmbedFiles(Files)) return false;
  for (Embed& E : Files) RegisterResourceCopy(E.Name, E.Type, std::move(E.Bytes));
  return true;
}
