// The command lines of the tools: one library (CLI11), one look of the help and of the errors.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

namespace vostel_tools {

// Options with the names of their values only; which options go together is said when they
// do not.
class TFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* o) const override {
        return o->get_type_size() == 0 || o->get_type_name().empty() ? std::string() : " " + o->get_type_name();
    }
};

inline void UseFormatter(CLI::App& app, std::size_t columnWidth) {
    app.formatter(std::make_shared<TFormatter>());
    app.get_formatter()->column_width(columnWidth);
}

// Parses the command line. -1: go on; 0: the help was printed; 2: what is wrong was said on
// standard error (an unknown option, a missing value, two options that do not go together).
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, const char* program) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s\nRun %s --help for the options.\n", program, e.what(), program);
        return 2;
    }
    return -1;
}

}  // namespace vostel_tools
