// A folder of its own for a test of a tool: made fresh under the test temporary folder with a
// name no other run shares (several builds may run the same tests on one machine at once), and
// removed with everything in it when the object goes, however the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace testrun {

class TTempFolder {
public:
    // `prefix` begins the folder's name ("formconv" gives /tmp/formconv-Ab12Cd).
    explicit TTempFolder(const std::string& prefix = "vostel") {
        std::string name = testing::TempDir();
        if (!name.empty() && name.back() != '/') name += '/';
        name += prefix + "-XXXXXX";
        if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder like " + name);
        dir_ = name;
    }
    ~TTempFolder() {
        std::error_code ec;  // a folder that cannot be removed is no failure of the test
        std::filesystem::remove_all(dir_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Dir() const { return dir_; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return dir_ / name; }
    // The path of `name` in the folder, as a string for command lines.
    [[nodiscard]] std::string Path(const std::filesystem::path& name) const { return (dir_ / name).string(); }
    // Writes `bytes` as the file `name` (its folders made as needed) and gives its path.
    std::string Write(const std::filesystem::path& name, const std::string& bytes) const {
        const std::filesystem::path file = dir_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        return file.string();
    }
    // The bytes of the file `name`; empty for a file that is not there.
    [[nodiscard]] std::string Read(const std::filesystem::path& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path dir_;
};

}  // namespace testrun
