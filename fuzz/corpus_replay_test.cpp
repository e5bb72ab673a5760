// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A fuzzer's kept corpus (fuzz/corpus/<fuzzer>) run as ordinary test cases through the
// fuzzer's own entry: every input that once reached new code, or once made it fail, is
// tried again in every test run, with or without libFuzzer. A fuzzer's checks abort, which
// ends the test program and fails the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusInput : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(CorpusInput, RunsCleanThroughTheFuzzer) {
    std::ifstream in(GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              0);
}

// The file's name (libFuzzer names inputs by their SHA-1; a kept crash by what it was), as
// a test name may spell it.
std::string CaseName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
    std::string name = info.param.filename().string();
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusInput, ::testing::ValuesIn(CorpusFiles()), CaseName);

TEST(Corpus, IsKeptInTheSourceTree) {
    EXPECT_FALSE(CorpusFiles().empty()) << "no inputs in " << FUZZ_CORPUS_DIR;
}

}  // namespace
