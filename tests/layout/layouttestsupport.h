#pragma once

// Layouts for the layout model's tests: the boards kept in tests/data/layouts and small ones
// written in a test.
#include "layout/layoutreader.h"

#include <fstream>
#include <iterator>
#include <string>

namespace layouttest {

inline std::string layoutText(const std::string &file)
{
    std::ifstream in(std::string(TOVRIK_DATA_DIR) + "/layouts/" + file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline layout::KeyboardLayout readBoard(const std::string &file)
{
    const std::string text = layoutText(file);
    if (text.empty())
        throw std::runtime_error("no layout " + file);
    return layout::readLayout(text, file).layout;
}

inline layout::KeyboardLayout readText(const std::string &json)
{
    return layout::readLayout(json, "test.json").layout;
}

} // namespace layouttest
