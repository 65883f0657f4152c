#pragma once
// The sanitizer runtimes read these before main. Included once by each
// test, replay and fuzz program's main file of a sanitizer build. Leaks that
// Qt and the libraries below it keep until exit are suppressed by library
// name; leaks of our own code never are.

#ifdef MH_SANITIZER_OPTIONS
// intercept_tls_get_addr=0: with it, the leak check at exit reads a thread's
// dynamic TLS blocks as the runtime recorded them, and after the print path
// has loaded its libraries one of them is recorded with a bogus address; the
// check then crashes in its own tracer ("Tracer caught signal 11") although
// the test passed. Static TLS and every thread's stack are still scanned.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// Only libraries below our code belong here, never a function of ours. They
// are compiled in rather than read from a file, so no path of one checkout
// ends up in the programs.
extern "C" const char* __lsan_default_suppressions() {
  // The font configuration Qt asks for when a widget first needs a font.
  return "leak:libfontconfig.so\n";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
