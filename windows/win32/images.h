#pragma once

// The images the windows draw, carried as data in the program itself: the
// pointer images are the XPM files of assets/ (their hot spot in each
// header), the sky picture is assets/sky.png turned into palette and pixels
// at build time. A static library's resources would be dropped by the
// linker; data is not.

#include "forms.h"

#include <windows.h>

#include <cstdint>

namespace jiajian::win32 {

// A 256-colour picture: palette entries 0x00RRGGBB, one byte a pixel, rows
// from the top.
struct IndexedPicture {
    int width;
    int height;
    const std::uint32_t* palette;
    const std::uint8_t* pixels;
};

// The results window's background, 640 x 480.
extern const IndexedPicture kSky;

// The picture of that id, or nullptr for none.
const IndexedPicture* PictureOf(forms::Picture picture);

// Draws the picture unscaled at the design dpi (scaled by dpi / 96
// otherwise) with its top-left corner at x, y.
void DrawPicture(HDC dc, const IndexedPicture& picture, int x, int y, int dpi);

// The pointer image of that id as a cursor with its hot spot, made once and
// kept for the run; nullptr for none.
HCURSOR CursorOf(forms::Pointer pointer);

}  // namespace jiajian::win32
