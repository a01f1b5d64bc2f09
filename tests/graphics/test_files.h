// Test helpers: reading files of tests/data and of the shared corpus.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace testfiles {

inline std::vector<std::uint8_t> Read(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path Data(const std::string& rel) { return std::filesystem::path(VOSTEL_SOURCE_DIR) / "tests/data" / rel; }
inline std::filesystem::path Corpus(const std::string& rel = "") { return std::filesystem::path(VOSTEL_CORPUS_DIR) / rel; }
inline bool HaveCorpus() { return std::filesystem::is_directory(Corpus()); }

// The files of a corpus folder, sorted.
inline std::vector<std::filesystem::path> CorpusFiles(const std::string& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(Corpus(dir))) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace testfiles

// A copy in a buffer of exactly its size, so that the sanitizers see any read past the end.
struct Exact {
    explicit Exact(const std::vector<std::uint8_t>& v) : size(v.size()), data(new std::uint8_t[v.size() ? v.size() : 1]) {
        if (size) std::memcpy(data.get(), v.data(), size);
    }
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> data;
};
