// resources_posix.cpp - --embed without resources in the executable: the files become the
// module's registered resources (RegisterResourceCopy), and this process does the load.
#include "Resources.h"
#include "Vcl.h"

bool HandOffToCopyWithResources(std::vector<Embed>&, int&) { return false; }

bool AddResources(std::vector<Embed>& Files) {
  if (!ReadEmbedFiles(Files)) return false;
  for (Embed& e : Files) RegisterResourceCopy(e.Name, e.Type, std::move(e.Bytes));
  return true;
}
