// The web host's text inside the module, under Node: the faces handed over as the page hands them
// (a bad file refused with its fault, none measured before it is there), and the lines stacked at
// the face's own height, and kept. Node has no canvas, so every line measures as nothing here;
// the browser check (check_web_text.py) holds the measures to the built-in host's.
#include "clb/hosts/web/web_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/web/font_faces.h"

extern "C" {
std::uint8_t* clb_web_face_buffer(int size);
const char* clb_web_add_face(int face);
}

namespace clb::web {
namespace {

const char* HandOver(Face face, const std::vector<std::uint8_t>& bytes) {
  std::memcpy(clb_web_face_buffer(int(bytes.size())), bytes.data(), bytes.size());
  return clb_web_add_face(int(face));
}

std::vector<std::uint8_t> EmbeddedFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(WebText, FacesAreMeasuredOnlyOnceHandedOverWhole) {
  const raster::FontSpec serif{.Name = "Times New Roman", .Size = 8};
  try {
    LayOutText(serif, "x");
    ADD_FAILURE() << "measured without its face";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), kInvalidProcedureCall);
    EXPECT_NE(std::string(e.what()).find("DejaVuSerif.ttf is not loaded"), std::string::npos)
        << e.what();
  }
  const char* fault = HandOver(Face::kSerif, {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
  ASSERT_NE(fault, nullptr);
  EXPECT_NE(std::string(fault).find("not a TrueType"), std::string::npos) << fault;
  EXPECT_THROW(LayOutText(serif, "x"), RuntimeError);

  const std::vector<std::uint8_t> file = EmbeddedFile("/fonts/DejaVuSerif.ttf");
  ASSERT_GT(file.size(), 10000u);
  EXPECT_EQ(HandOver(Face::kSerif, file), nullptr);
  // Three lines of 13 pixels at 8 points; with no canvas each line's ink is its start on its
  // baseline, 10 pixels below its top.
  const auto layout = LayOutText(serif, "a\r\nb\n");
  EXPECT_EQ(layout->LogicalHeight(), 39);
  const raster::TextBox ink = layout->Ink();
  EXPECT_EQ(ink.y0, 10);
  EXPECT_EQ(ink.y1, 36);
  // The layout is kept: the same text in the same font is not laid out again; another font is.
  EXPECT_EQ(LayOutText(serif, "a\r\nb\n"), layout);
  raster::FontSpec bold = serif;
  bold.Bold = true;
  EXPECT_THROW(LayOutText(bold, "a\r\nb\n"), RuntimeError);  // its face is not loaded

  // A context the page never made is an error the caller can report, not a crash.
  try {
    DrawText(7, serif, "x", Rgb{}, 0, 0);
    ADD_FAILURE() << "drew on no context";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("no 2D context 7"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace clb::web
