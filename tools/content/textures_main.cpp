// kelvarin-textures FONTDIR OUTDIR [SHEET.png]: writes the show's 29 pictures as JPEG
// files into OUTDIR, the fonts taken from FONTDIR; with SHEET.png also a contact sheet.
#include <cstdio>
#include <string>

#include "tools/cli/standard_options.h"
#include "tools/content/contact_sheet.h"
#include "tools/content/file_output.h"
#include "tools/content/jpeg_writer.h"
#include "tools/content/show_textures.h"

namespace {

constexpr ProgramText kProgram{
    "kelvarin-textures",
    "usage: kelvarin-textures FONTDIR OUTDIR [SHEET.png]\n"
    "Writes the show's pictures as JPEG files into OUTDIR, the lettering set in the DejaVu\n"
    "fonts of FONTDIR; with SHEET.png also a contact sheet of every picture.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = AnswerHelpOrVersion(argc, argv, kProgram)) return *answered;
  const auto operands = OperandsOnly(argc, argv, kProgram);
  if (!operands) return kExitUsage;
  if (operands->size() != 2 && operands->size() != 3)
    return UsageError(kProgram, "needs a font folder, an output folder and maybe a sheet");
  const std::string& fontDir = (*operands)[0];
  const std::string& outDir = (*operands)[1];
  // Both fonts are opened up front, so if either is missing the tool exits 1 before writing any
  // picture.
  const content::Font bold(fontDir + "/" + content::kBoldFontFile);
  const content::Font regular(fontDir + "/" + content::kRegularFontFile);
  if (!bold.ok() || !regular.ok()) {
    std::fprintf(stderr, "kelvarin-textures: cannot open the fonts in %s\n", fontDir.c_str());
    return 1;
  }
  // ShowPictures returns them in its fixed order, loading.jpg first, and the sheet keeps that
  // order.
  const auto pictures = content::ShowPictures({bold, regular});
  for (const content::Picture& p : pictures) {
    // Each picture is encoded at its own JpegQuality. The first failed write stops the run, so
    // later pictures are not written.
    if (!content::WriteFile(outDir + "/" + p.name,
                                     content::EncodeJpeg(p.image, content::JpegQuality(p)))) {
      return 1;
    }
  }
  // The optional sheet is written only after every picture succeeded, and its labels use the
  // regular font.
  if (operands->size() == 3 && !content::WriteContactSheet(pictures, regular, (*operands)[2]))
    return 1;
  return 0;
}
