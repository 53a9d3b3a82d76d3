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

// dxflib leaves a number whose value line is empty unset (the stream it reads
// with fails before writing), so the import got whatever the memory held:
// two imports of one text could differ. Such a value is refused.
struct EmptyValue {
    const char* name;
    std::string entities;
    const char* error;
};
void PrintTo(const EmptyValue& c, std::ostream* os) { *os << c.name; }

class EmptyNumberIsRefused : public ::testing::TestWithParam<EmptyValue> {};

TEST_P(EmptyNumberIsRefused, InsteadOfReadingUnsetMemory) {
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + GetParam().entities + "0\nENDSEC\n0\nEOF\n";
    for (const zemsnap::Curves curves : {zemsnap::Curves::Arcs, zemsnap::Curves::Chords}) {
        zemsnap::DxfImportOptions options;
        options.curves = curves;
        try {
            zemsnap::ImportDxfText(text, "t.dxf", options, nullptr);
            ADD_FAILURE() << "the drawing was accepted";
        } catch (const zemsnap::InputError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("t.dxf: ") + GetParam().error);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fuzzed, EmptyNumberIsRefused,
    ::testing::Values(
        EmptyValue{"LwPolylineVertex", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n10\n\n20\n0\n42\n1\n10\n0\n20\n0\n",
                   "empty value (group 10) in LWPOLYLINE"},
        EmptyValue{"VertexBulge",
                   "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n42\n \n0\nVERTEX\n8\n0\n10\n1\n20\n0\n0\n"
                   "SEQEND\n8\n0\n",
                   "empty value (group 42) in VERTEX"},
        EmptyValue{"CircleRadius", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n\n", "empty value (group 40) in CIRCLE"},
        // dxflib reads the entities of a section whatever its name.
        EmptyValue{
            "InASectionOfAnotherName",
            "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\xff\n0\nLWPOLYLINE\n8\n0\n90\n2\n10\n\n20\n0\n42\n-0.5\n10\n0\n20\n3\n",
            "empty value (group 10) in LWPOLYLINE"}),
    [](const ::testing::TestParamInfo<EmptyValue>& param) { return param.param.name; });

}  // namespace
