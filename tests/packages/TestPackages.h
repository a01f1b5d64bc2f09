// Where the test programs find the design packages of tests/packages.
#pragma once

#include <string>

namespace test_packages {

// The file of test package `name` (a target of tests/packages), e.g. Path("testpkg_regorder").
inline std::string Path(const std::string& name) { return std::string(VOSTEL_BIN_DIR) + "/lib" + name + ".so"; }

}  // namespace test_packages
