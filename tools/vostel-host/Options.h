// The command line of vostel-host.
#pragma once

#include <string>
#include <vector>

namespace vostel_host {

struct Options {
    bool json = false;
    bool services = false;
    bool check = false;
    bool strict = false;
    std::string palettePng;
    std::string contactSheet;
    std::string editMenuForm;
    std::string editMenuName;
    std::string editMenuOut;
    std::string windowPng;
    bool window = false;
    bool save = false;
    bool design = false;
    std::string designForm;
    std::string designPictures;
    std::vector<std::string> checkForms;
    std::vector<std::string> packages;
};

// Reads the command line into `opt`. Returns -1 to go on, otherwise the exit code: 0 after the
// help text was printed, 2 after a wrong command line was named on standard error (an unknown
// option, a missing value, or two options that do not go together, both named).
int ParseOptions(int argc, char** argv, Options& opt);

}  // namespace vostel_host
