#pragma once

// The pointer images the windows show over their controls: a Qt resource path
// and the pixel that points, counted from the image's top-left corner.
// Written by make_images.py together with the images; redraw them with it.

namespace jiajian {

struct PointerImage {
    const char* resource;
    int hotX;
    int hotY;
};

inline constexpr PointerImage kBrush{":/assets/brush.xpm", 2, 29};
inline constexpr PointerImage kPen{":/assets/pen.xpm", 2, 29};
inline constexpr PointerImage kRulers{":/assets/rulers.xpm", 1, 1};
inline constexpr PointerImage kExit{":/assets/exit.xpm", 11, 1};

}  // namespace jiajian
