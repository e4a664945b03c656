/* keep_libraries.c - preloaded into every process of a sanitizer test run: dlclose keeps the
 * library loaded, so that LeakSanitizer can still name the module (Mesa's driver, unloaded at
 * context destruction) of what it reports at exit, and the suppressions can match it. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
