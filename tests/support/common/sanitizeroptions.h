#pragma once
// The sanitizer runtimes read these before main. Included once by each
// test, replay and fuzz program's main file of a sanitizer build. Leaks that
// Qt and the libraries below it keep until exit are suppressed by name (the
// file MH_LSAN_SUPPRESSIONS); leaks of our own code never are.

#ifdef MH_LSAN_SUPPRESSIONS
extern "C" const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" MH_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
