/*
 * Supplies the program's pointer cursors and its indexed background picture from data compiled
 * into the binary. Cursors are parsed from XPM text into a 32-bit colour bitmap and a one-bit
 * mask, which Windows then combines into a cursor. They are built together on the first cursor
 * request and shared afterwards. The picture stays as palette and pixels, and each draw builds a
 * bitmap header around it and scales it to the target dpi.
 */
#include "images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace jiajian::win32 {
namespace {

// The XPM files are C arrays of strings; they are included as they are.
#include "brush.xpm"
#include "exit.xpm"
#include "pen.xpm"
#include "rulers.xpm"

// One XPM image: the header line "width height colours chars-per-pixel
// hot-x hot-y", the colour lines ("<key> c None" or "<key> c #rrggbb"), then
// one string per row.
HCURSOR CursorFromXpm(const char* const* xpm) {
    int width = 0, height = 0, colours = 0, perPixel = 0, hotX = 0, hotY = 0;
    // All six numbers are required, so an XPM without a hot spot yields no cursor.
    if (std::sscanf(xpm[0], "%d %d %d %d %d %d", &width, &height, &colours, &perPixel, &hotX, &hotY) != 6 ||
        width <= 0 || height <= 0 || perPixel <= 0) {
        return nullptr;
    }
    struct Entry {
        // Views into the static XPM strings, which outlive the table.
        std::string_view key;
        bool transparent;
        std::uint32_t bgr;
    };
    std::vector<Entry> table;
    for (int i = 1; i <= colours; ++i) {
        const std::string_view line = xpm[i];
        const std::string_view key = line.substr(0, static_cast<std::size_t>(perPixel));
        // The value starts after the last space, so a key that is itself a space still parses.
        const std::string_view value = line.substr(line.rfind(' ') + 1);
        Entry entry{key, true, 0};
        // Any value not of the form #rrggbb, None included, leaves the entry transparent.
        if (value.size() == 7 && value[0] == '#') {
            const unsigned long rgb = std::strtoul(std::string(value.substr(1)).c_str(), nullptr, 16);
            entry.transparent = false;
            entry.bgr = static_cast<std::uint32_t>(rgb);  // 0x00RRGGBB is a DIB's B, G, R byte order
        }
        table.push_back(entry);
    }

    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;  // rows from the top
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    // The pixel memory belongs to the bitmap, so bits is valid only until colour is deleted.
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;

    // The mask: one bit a pixel, set where the screen shows through; rows
    // padded to 16 bits.
    const int maskStride = ((width + 15) / 16) * 2;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride * height), 0);
    auto* argb = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        // Rows follow the header and colour lines: with 3 colours, row 0 is xpm[4].
        const std::string_view row = xpm[1 + colours + y];
        for (int x = 0; x < width; ++x) {
            const std::string_view key = row.substr(static_cast<std::size_t>(x * perPixel),
                                                    static_cast<std::size_t>(perPixel));
            bool transparent = true;
            std::uint32_t pixel = 0;
            // The first matching key wins; a key missing from the table leaves the pixel
            // transparent.
            for (const Entry& entry : table) {
                if (entry.key == key) {
                    transparent = entry.transparent;
                    pixel = entry.bgr;
                    break;
                }
            }
            argb[y * width + x] = transparent ? 0 : (0xFF000000u | pixel);
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            if (transparent) mask[static_cast<std::size_t>(y * maskStride + x / 8)] |= 0x80 >> (x % 8);
        }
    }
    HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, mask.data());
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(hotX);
    info.yHotspot = static_cast<DWORD>(hotY);
    info.hbmMask = maskBitmap;
    info.hbmColor = colour;
    HCURSOR cursor = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are freed here whether or not it succeeded.
    DeleteObject(maskBitmap);
    DeleteObject(colour);
    return cursor;
}

}  // namespace

const IndexedPicture* PictureOf(forms::Picture picture) {
    switch (picture) {
    case forms::Picture::None: return nullptr;
    case forms::Picture::Sky: return &kSky;
    }
    return nullptr;
}

void DrawPicture(HDC dc, const IndexedPicture& picture, int x, int y, int dpi) {
    // BITMAPINFO declares room for one colour only; this layout puts all 256 directly after the
    // header.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = picture.width;
    info.header.biHeight = -picture.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t rgb = picture.palette[i];
        // RGBQUAD runs blue, green, red: 0x00336699 gives 0x99, 0x66, 0x33.
        info.colours[i] = RGBQUAD{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                                  static_cast<BYTE>((rgb >> 16) & 0xFF), 0};
    }
    // Only the size scales, not x and y: a width of 640 at 144 dpi becomes 960.
    const int width = MulDiv(picture.width, dpi, forms::kDesignDpi);
    const int height = MulDiv(picture.height, dpi, forms::kDesignDpi);
    // GDI expects rows padded to 4 bytes, so the unpadded pixels need a width divisible by 4, as
    // 640 is.
    StretchDIBits(dc, x, y, width, height, 0, 0, picture.width, picture.height, picture.pixels,
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
}

HCURSOR CursorOf(forms::Pointer pointer) {
    // The first call builds all four, even for None; the handles are shared, so callers must not
    // destroy them.
    static const HCURSOR brush = CursorFromXpm(brush_xpm);
    static const HCURSOR pen = CursorFromXpm(pen_xpm);
    static const HCURSOR rulers = CursorFromXpm(rulers_xpm);
    static const HCURSOR exit = CursorFromXpm(exit_xpm);
    switch (pointer) {
    case forms::Pointer::None: return nullptr;
    case forms::Pointer::Brush: return brush;
    case forms::Pointer::Pen: return pen;
    case forms::Pointer::Rulers: return rulers;
    case forms::Pointer::Exit: return exit;
    }
    return nullptr;
}

}  // namespace jiajian::win32
