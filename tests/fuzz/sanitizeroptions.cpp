// libFuzzer brings its own main; the sanitizer options come with this file.
#include "tests/support/common/sanitizeroptions.h"
