#pragma once
// Files of the build and of the source tree, for tests and benchmarks. The
// programs find them from where they run (<build>/bin/<program>) and take
// paths relative to the build's top folder, so no absolute path of one
// checkout is compiled in and a compiler cache serves every checkout alike.
// The folders come from CMake as such relative paths (mh_build_relative).

#include <QString>

namespace testsupport {

// <build>/<relative>; "../resources/templates" reaches into the source tree.
QString InBuild(const char* relative);

}  // namespace testsupport
