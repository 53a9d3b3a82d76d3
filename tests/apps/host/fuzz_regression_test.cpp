// Regression cases found by fuzzing zemsnap's scene reader and DXF import
// (fuzz/scene_fuzzer.cpp, fuzz/dxf_fuzzer.cpp).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/ZemDxfImport.h"
#include "host/ZemHostError.h"
#include "host/ZemScene.h"

namespace {

struct BadScene {
    const char* name;
    std::string text;
};
void PrintTo(const BadScene& scene, std::ostream* os) { *os << scene.name; }

// Text quoted from the input into an error message (a key, an event or tool
// name) must not break the message's one line, whatever characters it holds.
class ErrorMessageStaysOneLine : public ::testing::TestWithParam<BadScene> {};

TEST_P(ErrorMessageStaysOneLine, WhateverTheQuotedTextHolds) {
    try {
        zemsnap::ReadSceneText(GetParam().text, "scene.json");
        FAIL() << "the scene was accepted";
    } catch (const zemsnap::InputError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("scene.json"), std::string::npos) << message;
        for (char c : message) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fuzzed, ErrorMessageStaysOneLine,
    ::testing::Values(BadScene{"UnknownEventWithNewline", R"({"events": [{"m\nove\r": [1, 2]}]})"},
                      BadScene{"UnknownKeyWithTab", "{\"aper\\ture\": 1}"},
                      BadScene{"UnknownToolWithEscape", R"({"tools": ["CZem\u001bPointSnapTool"]})"},
                      BadScene{"ToolSetWithDelete", R"({"tools": "fu\u007fll"})"},
                      BadScene{"KeyInMoveWithNewline", R"({"events": [{"move": [1, 2], "a\nperture": 1}]})"}),
    [](const ::testing::TestParamInfo<BadScene>& param) { return param.param.name; });

}  // namespace
