#pragma once
// fontconfig keeps its patterns' values as offsets from the pattern rather than as pointers, so
// LeakSanitizer, which follows pointers, takes the font caches built while a text is laid out
// for leaks. They are let go at exit (FcFini); a target that lays out text names them here so
// that the fuzzer's leak check after each input looks at everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
