// kelvarin-textures FONTDIR OUTDIR [SHEET.png]: writes the show's 29 pictures as JPEG
// files into OUTDIR, the fonts taken from FONTDIR; with SHEET.png also a contact sheet.
#include <cstdio>
#include <string>

#include "tools/content/contact_sheet.h"
#include "tools/content/file_output.h"
#include "tools/content/jpeg_writer.h"
#include "tools/content/show_textures.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: kelvarin-textures FONTDIR OUTDIR [SHEET.png]\n");
    return 2;
  }
  const std::string fontDir = argv[1], outDir = argv[2];
  const content::Font bold(fontDir + "/" + content::kBoldFontFile);
  const content::Font regular(fontDir + "/" + content::kRegularFontFile);
  if (!bold.ok() || !regular.ok()) {
    std::fprintf(stderr, "kelvarin-textures: cannot open the fonts in %s\n", fontDir.c_str());
    return 1;
  }
  const auto pictures = content::ShowPictures({bold, regular});
  for (const content::Picture& p : pictures) {
    if (!content::WriteFile(outDir + "/" + p.name,
                                     content::EncodeJpeg(p.image, content::JpegQuality(p)))) {
      return 1;
    }
  }
  if (argc == 4 && !content::WriteContactSheet(pictures, regular, argv[3])) return 1;
  return 0;
}
