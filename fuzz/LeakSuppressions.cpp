// Linked into the libFuzzer programs only: names the suppression file beside
// this source (fuzz/lsan.supp) as LeakSanitizer's default; a suppressions
// option given in LSAN_OPTIONS at run time replaces it.
extern "C" const char* __lsan_default_options() { return "suppressions=" VESSA_LSAN_SUPPRESSIONS; }
